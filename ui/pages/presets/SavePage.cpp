/*
 * Turns two text fields and a drop-down of folders into preset files on disk. Buttons and the
 * Return key lead to the same two actions: one makes a folder and lists the folders again, the
 * other asks the plugin state to write a file into the chosen folder. The chosen name is kept in
 * category, refreshed both directly and through the box's change callback. A timer wipes a success
 * message but leaves a failure standing, and listeners hear of successes only.
 */
#include "pages/presets/SavePage.h"

#include "state/PluginState.h"
#include "ui/TessanDefaultLookAndFeel.h"

namespace
{
void setUpEditor (juce::TextEditor& editor, const juce::String& hint)
{
    editor.setMultiLine (false, true);
    // With this off, Return is passed to textEditorReturnKeyPressed, which creates or saves,
    // instead of breaking the line.
    editor.setReturnKeyStartsNewLine (false);
    editor.setReadOnly (false);
    editor.setScrollbarsShown (false);
    editor.setCaretVisible (true);
    editor.setPopupMenuEnabled (false);
    editor.setText (juce::String(), false);
    editor.setFont (juce::Font (24.0f));
    editor.setTextToShowWhenEmpty (hint, juce::Colours::grey);
}

void setUpLabel (juce::Label& label)
{
    label.setFont (juce::Font (30.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
}

int near (float fraction, int size)
{
    return juce::roundToInt (fraction * (float) size);
}
} // namespace

SavePage::SavePage (tessan::PluginState& s)
    : state (&s)
{
    categoryNameEditor = std::make_unique<juce::TextEditor>();
    presetNameEditor = std::make_unique<juce::TextEditor>();
    setUpEditor (*categoryNameEditor, "Category name...");
    setUpEditor (*presetNameEditor, "Preset name...");
    for (auto* e : { categoryNameEditor.get(), presetNameEditor.get() })
    {
        addAndMakeVisible (e);
        e->addListener (this);
    }

    categoryBox = std::make_unique<juce::ComboBox>();
    categoryBox->setEditableText (false);
    categoryBox->setJustificationType (juce::Justification::centredLeft);
    categoryBox->setTextWhenNothingSelected ("Select Category");
    categoryBox->setTextWhenNoChoicesAvailable (noCategoryText);
    categoryBox->addListener (this);
    categoryBox->setOpaque (false);
    addAndMakeVisible (categoryBox.get());

    categoryLabel = std::make_unique<juce::Label> (juce::String(), "Select Category");
    statusLabel = std::make_unique<juce::Label> (juce::String(), juce::String());
    titleLabel = std::make_unique<juce::Label> ("new label", "Save your Custom Presets");
    for (auto* l : { categoryLabel.get(), statusLabel.get(), titleLabel.get() })
    {
        setUpLabel (*l);
        addAndMakeVisible (l);
    }
    // Small enough that a failure's reason fits on one line.
    statusLabel->setFont (juce::Font (22.0f));
    categoryLabel->setColour (juce::Label::textColourId, juce::Colour (0xff3ed513));
    statusLabel->setColour (juce::Label::textColourId, juce::Colours::red);

    saveButton = std::make_unique<juce::TextButton> ("Save Preset..");
    createButton = std::make_unique<juce::TextButton> ("Create Category..");
    for (auto* b : { saveButton.get(), createButton.get() })
    {
        b->setOpaque (false);
        b->addListener (this);
        addAndMakeVisible (b);
    }

    // Calls resized() at once, which places every child, so all of them must exist by this line.
    setSize (defaultWidth, defaultHeight);
    userPresetFolder = state->dataFolder.getChildFile ("Presets").getChildFile ("CUSTOM");
    setupCategories();
}

SavePage::~SavePage()
{
    stopTimer();
    categoryNameEditor->removeListener (this);
    presetNameEditor->removeListener (this);
    categoryBox->removeListener (this);
    saveButton->removeListener (this);
    createButton->removeListener (this);
}

void SavePage::addListener (Listener* listener)
{
    // A listener added twice is still called once. The pointers are not owned, so a listener has
    // to remove itself before it is destroyed.
    listeners.addIfNotAlreadyThere (listener);
}

void SavePage::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

bool SavePage::isPlainName (const juce::String& name)
{
    // getChildFile follows separators and "..", so such a name could lead out of the folder it is
    // meant for. "Pads/Dark" and ".." fail, while "Bass 1.2" passes. Both slashes are refused on
    // every platform.
    return name.isNotEmpty() && name != "." && name != ".." && !name.containsAnyOf ("/\\");
}

void SavePage::setupCategories()
{
    // The notice arrives later, when comboBoxChanged reads whatever the box shows by then, so the
    // emptied box does not wipe category if a new selection follows.
    categoryBox->clear (juce::sendNotificationAsync);

    juce::StringArray names;
    if (userPresetFolder.isDirectory())
        for (const auto& entry :
             juce::RangedDirectoryIterator (userPresetFolder, false, "*", juce::File::findDirectories))
            names.add (entry.getFile().getFileName());
    // The file system gives no order of its own on every platform.
    names.sort (true);

    // Until there is a category the box says how to make one.
    categoryBox->setTextWhenNothingSelected (names.isEmpty() ? noCategoryText : "Select Category");
    int id = 1;
    for (const auto& name : names)
        categoryBox->addItem (name, id++);

    if (!names.isEmpty())
    {
        categoryBox->setSelectedId (1, juce::sendNotificationAsync);
        // The box tells the page later; the first save may come before that.
        category = categoryBox->getText();
    }
}

void SavePage::savePreset()
{
    const auto name = presetNameEditor->getText();
    if (category.isEmpty() || name.isEmpty())
        return;
    // The typed name and the chosen category become one file and one folder
    // name inside the user preset folder; anything else is not saved.
    if (!isPlainName (name) || !isPlainName (category))
        return;

    const auto file = userPresetFolder.getChildFile (category).getChildFile (name + presetFileExtension);
    if (!state->savePreset (file))
    {
        // Nothing was saved, so the window hears of nothing; the reason stays
        // until the next save.
        stopTimer();
        statusLabel->setColour (juce::Label::textColourId, juce::Colours::red);
        // Only words the failure; length alone stops no save. The extension takes 13 bytes, so a
        // 187-byte name gives 200 and is not too long, while 188 gives 201 and is. Bytes are
        // counted in UTF-8, so 94 two-byte letters already reach 188.
        const auto tooLong = (int) (name + presetFileExtension).getNumBytesAsUTF8() > maxNameBytes;
        statusLabel->setText (tooLong ? juce::String ("Not saved: the name is too long.")
                                      : "Not saved: cannot write in \"" + category + "\".",
                              juce::dontSendNotification);
        return;
    }

    statusLabel->setColour (juce::Label::textColourId, findColour (juce::ToggleButton::textColourId));
    statusLabel->setText (savedText, juce::dontSendNotification);
    startTimer (statusMs);
    // Loops over a copy, so a listener may add or remove itself in the call without upsetting the
    // loop.
    for (auto* l : juce::Array<Listener*> (listeners))
        l->presetSaved (category, name);
}

void SavePage::createCategory()
{
    const auto text = categoryNameEditor->getText();
    if (text.isEmpty() || !isPlainName (text))
        return;

    // An existing folder counts as success, so typing the exact name of a category selects it.
    // Missing parent folders are made too, which covers the very first category.
    userPresetFolder.getChildFile (text).createDirectory();
    setupCategories();
    // setupCategories has selected the first entry, so the new one is chosen here. The synchronous
    // notice updates category before this returns, so a save straight after goes into the new
    // folder; if the new one sorts first, category already holds it.
    categoryBox->setText (text, juce::sendNotificationSync);
}

void SavePage::buttonClicked (juce::Button* button)
{
    if (button == saveButton.get())
        savePreset();
    else if (button == createButton.get())
        createCategory();
}

void SavePage::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == categoryNameEditor.get())
        createCategory();
    else if (&editor == presetNameEditor.get())
        savePreset();
}

void SavePage::comboBoxChanged (juce::ComboBox* box)
{
    if (box == categoryBox.get())
        category = categoryBox->getText();
}

void SavePage::timerCallback()
{
    statusLabel->setText (juce::String(), juce::dontSendNotification);
    // Makes the timer fire once per save rather than every 4000 ms.
    stopTimer();
}

void SavePage::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (juce::Colour (0xff828282));
    g.drawRect (near (0.0931f, w), near (0.4483f, h), near (0.3578f, w), near (0.1035f, h), 2);
    g.setColour (juce::Colour (0xff464646));
    g.fillPath (arrow);

    // The skin's accent, which every skin sets off against its pages (the
    // text colour of a lit button is meant for the accent under it).
    const auto text = findColour (tessan::TessanDefaultLookAndFeel::mainColourId).withAlpha (1.0f);
    // Done in paint so that the labels follow a change of skin. Setting a colour a label already
    // has triggers no repaint, so this does not loop.
    categoryLabel->setColour (juce::Label::textColourId, text);
    titleLabel->setColour (juce::Label::textColourId, text);
}

void SavePage::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    auto place = [w, h] (juce::Component& c, float x, float y, float cw, float ch)
    { c.setBounds (near (x, w), near (y, h), near (cw, w), near (ch, h)); };
    place (*categoryNameEditor, 0.098f, 0.2414f, 0.3529f, 0.1035f);
    place (*createButton, 0.4902f, 0.2414f, 0.3529f, 0.1035f);
    place (*categoryBox, 0.098f, 0.4483f, 0.3529f, 0.1035f);
    place (*categoryLabel, 0.4902f, 0.4483f, 0.348f, 0.1035f);
    // Under both columns: the left one is free at this height, and a failure
    // needs the room.
    place (*statusLabel, 0.098f, 0.5517f, 0.7451f, 0.1035f);
    place (*presetNameEditor, 0.098f, 0.6552f, 0.3529f, 0.1035f);
    place (*saveButton, 0.4902f, 0.6552f, 0.348f, 0.1035f);
    place (*titleLabel, 0.0392f, 0.069f, 0.9412f, 0.1035f);

    // resized runs again on each change of size, so the old triangle is dropped first. At 408 by
    // 232 the points are (192, 120), (198, 112) and (186, 112): it points down, between the box
    // ending at 184 and the right column starting at 200.
    arrow.clear();
    // Beside the category box, clear of its text.
    arrow.startNewSubPath ((float) near (0.4706f, w), (float) near (0.5172f, h));
    arrow.lineTo ((float) near (0.4853f, w), (float) near (0.4828f, h));
    arrow.lineTo ((float) near (0.4559f, w), (float) near (0.4828f, h));
    arrow.closeSubPath();
}
