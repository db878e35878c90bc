/*
 * Builds a grid of expansion icons from the image files in the data folder and lays it out in
 * rows. Files, buttons and captions are matched by index alone, so iconFiles[i] belongs to
 * buttons[i] and captions[i]. updateContent() lists the files again, appends icons where they run
 * short, then renews names, images and size. Painting compares the accent colour with the last one
 * used and tints the images again when it has changed.
 */
#include "pages/library/ExpansionContent.h"

#include "pages/presets/SavePage.h"

#include "state/PluginState.h"
#include "ui/FileNameComparator.h"
#include "ui/TessanDefaultLookAndFeel.h"

ExpansionContent::ExpansionContent (tessan::PluginState* s)
    : state (s)
{
}

// With no state the list ends up empty rather than keeping its former files.
void ExpansionContent::getPackImagesFiles()
{
    iconFiles.clear();
    if (state == nullptr)
        return;
    auto found = state->dataFolder.getChildFile ("Expansion Icons")
                     .findChildFiles (juce::File::findFiles, false, "*.tessan");
    // The user's own expansion leads somewhere only once something is saved in it.
    const auto userPresets =
        state->dataFolder.getChildFile ("Presets").getChildFile (SavePage::userExpansionName);
    const auto hasUserPresets =
        !userPresets
             .findChildFiles (juce::File::findFiles, true, juce::String ("*") + SavePage::presetFileExtension)
             .isEmpty();
    if (!hasUserPresets)
        for (int i = found.size(); --i >= 0;)
            if (found.getReference (i).getFileNameWithoutExtension() == SavePage::userExpansionName)
                found.remove (i);
    tessan::FileNameComparator comparator;
    found.sort (comparator);
    iconFiles = found;
}

ImageDropButton* ExpansionContent::appendIcon (const juce::String& caption)
{
    auto* button = buttons.add (new ImageDropButton());
    button->state = state;
    button->setTriggeredOnMouseDown (true);
    auto* label = captions.add (new juce::Label ({}, caption));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setFont (juce::Font (20.0f));
    addAndMakeVisible (button);
    addAndMakeVisible (label);
    return button;
}

// The icons must exist before the listeners are added, since addListener() reaches only the
// buttons present at that moment.
void ExpansionContent::buildGrid (juce::Button::Listener* buttonListener,
                                  ImageDropButton::FileListener* fileListener)
{
    updateContent (false);
    addListener (buttonListener, fileListener);
}

juce::Colour ExpansionContent::accentColour() const
{
    return findColour (tessan::TessanDefaultLookAndFeel::mainColourId);
}

void ExpansionContent::setIconImages()
{
    const auto overlay = lastAccentColour.withAlpha ((juce::uint8) 0x40);
    for (int i = 0; i < iconFiles.size() && i < buttons.size(); ++i)
    {
        // The cache keeps the decoded image, so a new accent reads no file.
        const auto image = juce::ImageCache::getFromFile (iconFiles[i]);
        buttons[i]->setImages (false, true, false, image, 1.0f, juce::Colours::transparentBlack, {}, 1.0f,
                               overlay, {}, 1.0f, juce::Colours::transparentBlack);
    }
}

void ExpansionContent::updateContent (bool addPlaceholder)
{
    getPackImagesFiles();
    // The placeholder counts as a button below: with three icons and a fourth file just added, it
    // takes that file and no further icon is appended.
    if (addPlaceholder)
        appendIcon ({});
    // A file that has no icon yet gets one at the end.
    for (int i = buttons.size(); i < iconFiles.size(); ++i)
        appendIcon ({});
    // Names go by sorted position. If icons A and C are followed by a placeholder and the files
    // are now A, B, C, the second icon becomes B and the placeholder C.
    for (int i = 0; i < iconFiles.size() && i < buttons.size(); ++i)
    {
        const auto name = iconFiles[i].getFileNameWithoutExtension();
        captions[i]->setText (name, juce::dontSendNotification);
        buttons[i]->setName (name);
    }
    lastAccentColour = accentColour();
    setIconImages();

    if (buttons.size() > columns)
        contentHeight = heightForRows();
    setBounds (0, 0, getWidth(), contentHeight);
    // JUCE calls resized() from setBounds() only when the size changes, and a new icon in a row
    // with room leaves it unchanged.
    resized();
    lastIconCount = iconFiles.size();
}

// Rounds up to whole rows: 11 icons at five to a row give (11 + 4) / 5 = 3 rows, so 3 * 147 = 441
// pixels.
int ExpansionContent::heightForRows() const
{
    const int rows = (buttons.size() + columns - 1) / columns;
    return rows * (iconSize + 47);
}

void ExpansionContent::addListener (juce::Button::Listener* buttonListener,
                                    ImageDropButton::FileListener* fileListener)
{
    for (auto* button : buttons)
    {
        if (buttonListener != nullptr)
            button->addListener (buttonListener);
        if (fileListener != nullptr)
            button->fileListeners.add (fileListener);
    }
}

// The name comes from the file and not from the caption, which may hold an error message.
juce::String ExpansionContent::getExpansionNameFromButton (juce::Button* button) const
{
    const int index = buttons.indexOf (dynamic_cast<ImageDropButton*> (button));
    if (index < 0 || index >= iconFiles.size())
        return {};
    return iconFiles[index].getFileNameWithoutExtension();
}

// Icon 7 lands in column 2 of row 1, at x = 24 + 2 * 146 = 316 and y = 4 + 146 = 150. Its caption
// reaches 30 pixels past it on both sides.
void ExpansionContent::resized()
{
    const int step = iconSize + 46;
    for (int k = 0; k < buttons.size(); ++k)
    {
        const int x = leftMargin + (k % columns) * step;
        const int y = topMargin + (k / columns) * step;
        buttons[k]->setBounds (x, y, iconSize, iconSize);
        captions[k]->setBounds (x - 30, y + iconSize, iconSize + 60, 40);
    }
}

void ExpansionContent::paintOverChildren (juce::Graphics& g)
{
    const auto accent = accentColour();
    if (accent != lastAccentColour)
    {
        // Stored first, because setIconImages() derives the overlay from it and the next paint
        // then finds no difference.
        lastAccentColour = accent;
        setIconImages();
    }
    g.setColour (accent);
    for (auto* button : buttons)
        g.drawRect (button->getBounds(), 1);
}
