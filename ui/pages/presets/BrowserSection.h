#pragma once

#include "ui/ZelListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PresetBrowser;

// One column of the preset browser: the banks on the left or the presets of
// the chosen bank on the right. It shows a name list the browser owns,
// paints its own rows (selection bar, hover tint, favourite star, name) and
// turns clicks, right clicks and arrow keys into calls of the browser. In the
// presets column the selection bar's width shows the chosen preset's load
// progress.
//
// Threads: message thread only.
class BrowserSection : public tessan::ZelListBox, public juce::ListBoxModel
{
public:
    BrowserSection (juce::StringArray& items, PresetBrowser* owner);
    ~BrowserSection() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    juce::String getTooltipForRow (int row) override;

    void rowRightClicked (int row) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;

    // Makes the first entry equal to name the current row and selects it
    // (no entry: -1, which clears the selection), then shows and repaints it.
    void selectByName (const juce::String& name);
    // The entry at row, empty when out of range.
    juce::String nameAt (int row) const;

    // Black on bright accents, white on dark ones.
    static juce::Colour textColourOn (juce::Colour accent);

    static constexpr int rowHeight = 30;
    static constexpr int starInset = 4;
    static constexpr int textLeft = 32;
    static constexpr float cornerSize = 4.0f;
    static constexpr juce::uint8 hoverAlpha = 0x33;

    // Presets column: the part of the selected row's bar that is filled.
    float loadProgress = 1.0f;
    bool isPresetColumn = false;
    int currentRow = 0;
    PresetBrowser* owner = nullptr;
    juce::StringArray& items;

private:
    bool browsingFavourites() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserSection)
};
