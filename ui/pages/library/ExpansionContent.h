#pragma once

#include "pages/library/ImageDropButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class PluginState;
}

// The grid of expansion icons: one icon button and one caption per image
// file "*.tessan" in the data folder's "Expansion Icons", in reading order of
// their names, five to a row. Placeholders (icons without a file) are only
// ever appended; the grid never shrinks while it lives.
class ExpansionContent : public juce::Component
{
public:
    explicit ExpansionContent (tessan::PluginState* state);

    // Lists the icon files again.
    void getPackImagesFiles();
    // The first fill: one icon per file, images set with the current accent.
    void buildGrid (juce::Button::Listener* buttonListener, ImageDropButton::FileListener* fileListener);
    // Gives icons and captions the files' images and names, optionally after
    // appending one empty icon, and sizes the grid.
    void updateContent (bool addPlaceholder);
    // Appends an empty icon with the given caption and returns it.
    ImageDropButton* appendIcon (const juce::String& caption);
    // Registers both on every icon; either may be null.
    void addListener (juce::Button::Listener* buttonListener, ImageDropButton::FileListener* fileListener);
    // The expansion an icon stands for; "" for a placeholder or a stranger.
    juce::String getExpansionNameFromButton (juce::Button* button) const;
    // The grid's height for its icons when they fill more than one row.
    int heightForRows() const;

    void resized() override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;

    juce::Array<juce::File> iconFiles;
    int lastIconCount = 0;
    tessan::PluginState* state = nullptr;
    juce::OwnedArray<juce::Label> captions;
    juce::OwnedArray<ImageDropButton> buttons;
    juce::Colour lastAccentColour{ 0x00000000 };
    int topMargin = 4;
    int leftMargin = 24;
    int columns = 5;
    int iconSize = 100;
    int contentHeight = 138;

private:
    juce::Colour accentColour() const;
    void setIconImages();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionContent)
};
