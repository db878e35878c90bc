/*
 * Builds the list of preset categories from the folders on disk, then writes the plugin state
 * under a typed name and tells the listeners. A click on Save goes through buttonClicked to
 * savePreset, which does the checking and can also be called directly. While categoryFolder is
 * empty, as when the state has no data folder, savePreset returns false.
 */
#include "SavePage.h"

#include "state/PluginState.h"

SavePage::SavePage (tessan::PluginState& s)
    : state (s)
{
    if (state.dataFolder != juce::File())
        categoryFolder = state.dataFolder.getChildFile ("Presets").getChildFile ("CUSTOM");
    if (categoryFolder.isDirectory())
        for (const auto& f : categoryFolder.findChildFiles (juce::File::findDirectories, false, "*"))
            categories.add (f.getFileName());
    categories.sort (true);
    // The list holds at least one entry after this, so categories[0] in buttonClicked is valid.
    // The "User" folder need not exist yet, as savePreset creates it.
    if (categories.isEmpty())
        categories.add ("User");
    nameEditor.setTextToShowWhenEmpty (juce::translate ("Preset name"), juce::Colours::grey);
    saveButton.addListener (this);
    addAndMakeVisible (nameEditor);
    addAndMakeVisible (saveButton);
    setSize (408, 232);
}

SavePage::~SavePage()
{
    listeners.clear();
}

bool SavePage::savePreset (const juce::String& name, const juce::String& category)
{
    const auto trimmed = name.trim();
    // A name or category is one file name, never a path out of the folder.
    for (const auto& part : { trimmed, category })
        if (part.isEmpty() || part.containsAnyOf ("/\\:") || part.contains (".."))
            return false;
    if (categoryFolder == juce::File())
        return false;
    const auto folder = categoryFolder.getChildFile (category);
    if (!folder.createDirectory())
        return false;
    // For example, " Bass " in "User" is written to User/Bass.tavoriPreset. Only the name is
    // trimmed; the category is used as given.
    if (!state.savePreset (folder.getChildFile (trimmed + presetExtension)))
        return false;
    // Reached only after a successful write, so listeners can rely on the file being there.
    listeners.call ([&] (Listener& l) { l.presetSaved (trimmed, category); });
    return true;
}

void SavePage::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        savePreset (nameEditor.getText(), categories[0]);
}

void SavePage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
    g.setColour (juce::Colours::white);
    g.setFont (20.0f);
    g.drawText (juce::translate ("Save preset"), getLocalBounds().removeFromTop (50),
                juce::Justification::centred);
}

void SavePage::resized()
{
    auto area = getLocalBounds().reduced (20);
    area.removeFromTop (40);
    nameEditor.setBounds (area.removeFromTop (40));
    area.removeFromTop (20);
    saveButton.setBounds (area.removeFromTop (40).withSizeKeepingCentre (120, 40));
}
