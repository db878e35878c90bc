/*
 * A list box that is its own model: it holds the names, draws the rows and passes selections on to
 * onSelect. Clicks and key presses reset the progress bar that is drawn in the selected row.
 */
#include "BrowserSection.h"

BrowserSection::BrowserSection()
{
    setModel (this);
    setRowHeight (32);
}

BrowserSection::~BrowserSection()
{
    // The model base is destroyed before the list box base, so the list must let go of it here.
    setModel (nullptr);
}

void BrowserSection::setItems (const juce::StringArray& names)
{
    items = names;
    // Mutes onSelect while the list is refilled and restores the previous value on return.
    const juce::ScopedValueSetter<bool> quiet (reportSelection, false);
    deselectAllRows();
    updateContent();
    repaint();
}

void BrowserSection::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may ask for rows past the end of the list when it fills its visible area.
    if (!juce::isPositiveAndBelow (row, items.size()))
        return;
    if (selected)
    {
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.fillRect (0, 0, width, height);
        if (loadProgress > 0.0f)
        {
            g.setColour (juce::Colours::white.withAlpha (0.25f));
            // The clamp keeps the bar inside the row: at 0.5 a 200-pixel row is filled to 100.
            g.fillRect (0.0f, 0.0f, (float) width * juce::jlimit (0.0f, 1.0f, loadProgress), (float) height);
        }
    }
    g.setColour (juce::Colours::white.withAlpha (selected ? 1.0f : 0.75f));
    g.setFont ((float) height * 0.55f);
    g.drawText (items[row], 8, 0, width - 16, height, juce::Justification::centredLeft, true);
}

void BrowserSection::selectedRowsChanged (int lastRowSelected)
{
    if (reportSelection && onSelect && juce::isPositiveAndBelow (lastRowSelected, items.size()))
        onSelect (lastRowSelected);
}

void BrowserSection::listBoxItemClicked (int, const juce::MouseEvent&)
{
    loadProgress = 0.0f;
}

bool BrowserSection::keyPressed (const juce::KeyPress& key)
{
    loadProgress = 0.0f;
    return tessan::ZelListBox::keyPressed (key);
}
