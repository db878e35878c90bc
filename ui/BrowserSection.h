#pragma once

#include "ui/ZelListBox.h"

#include <functional>

// One column of the preset browser: a list of names, the selected one
// reported through onSelect. The presets column paints loadProgress (0 to 1)
// in its selected row while the library is still arriving.
class BrowserSection : public tessan::ZelListBox, public juce::ListBoxModel
{
public:
    BrowserSection();
    ~BrowserSection() override;

    // Shows these names; nothing selected afterwards.
    void setItems (const juce::StringArray& names);

    int getNumRows() override { return items.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress& key) override;

    juce::StringArray items;
    std::function<void (int row)> onSelect;
    float loadProgress = 0.0f;
    // Whether selecting from code reports through onSelect.
    bool reportSelection = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserSection)
};
