/*
 * Shows one column of the preset browser as a list box that is its own model. Clicks, arrow keys
 * and right-clicks are turned into a name and a row and passed to the owning browser. Choosing a
 * row sets loadProgress to zero; in the preset column that value sets how much of the selected row
 * is filled and holds back repeated clicks until it reaches one.
 */
#include "pages/presets/BrowserSection.h"

#include "pages/presets/PresetBrowser.h"

#include "ui/TessanDefaultLookAndFeel.h"

#include <cmath>

BrowserSection::BrowserSection (juce::StringArray& itemsToShow, PresetBrowser* browser)
    : owner (browser)
    , items (itemsToShow)
{
    setRowHeight (rowHeight);
    getViewport()->setSingleStepSizes (20, 30);
    setModel (this);
    updateContent();
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // A press below the last row lands on the viewport's content.
    getViewport()->getViewedComponent()->addMouseListener (this, false);
}

BrowserSection::~BrowserSection()
{
    if (auto* content = getViewport()->getViewedComponent())
        content->removeMouseListener (this);
    // The model is this same object, so it is detached before its parts are destroyed and the list
    // box can no longer call into it.
    setModel (nullptr);
}

int BrowserSection::getNumRows()
{
    return items.size();
}

juce::String BrowserSection::nameAt (int row) const
{
    return juce::isPositiveAndBelow (row, items.size()) ? items[row] : juce::String();
}

// A weighted brightness from 0 to 1 decides: pure red gives about 0.49 and so white text, pure
// green about 0.83 and so black.
juce::Colour BrowserSection::textColourOn (juce::Colour accent)
{
    const auto r = (double) accent.getRed();
    const auto g = (double) accent.getGreen();
    const auto b = (double) accent.getBlue();
    const auto brightness = std::sqrt (0.241 * r * r + 0.691 * g * g + 0.068 * b * b) / 255.0;
    return brightness >= 0.5 ? juce::Colours::black : juce::Colours::white;
}

void BrowserSection::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // The array can have shrunk since the list last updated its rows.
    if (!juce::isPositiveAndBelow (row, items.size()))
        return;

    const auto accent =
        findColour (tessan::TessanDefaultLookAndFeel::mainColourId).withAlpha ((juce::uint8) 0xFF);
    auto textColour = accent;

    if (rowIsSelected)
    {
        // With a width of 202 and a progress of 0.25 the fill is 50 pixels wide. Columns other
        // than the preset column are filled completely.
        const float fill = isPresetColumn ? juce::jlimit (0.0f, 1.0f, loadProgress) : 1.0f;
        g.setColour (accent);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) (width - 2) * fill, (float) getRowHeight(), cornerSize);
        textColour = textColourOn (accent);
    }
    else if (row == hoveredRow)
    {
        g.setColour (accent.withAlpha (hoverAlpha));
        g.fillRect (0, 0, width, height);
    }

    const auto name = items[row];
    if (owner != nullptr && owner->favouritesList.contains (name) && owner->starImage.isValid())
        g.drawImageAt (owner->starImage, starInset, starInset);

    const float fontHeight = 0.75f * (float) getRowHeight();
    g.setColour (textColour);
    g.setFont (fontHeight);
    g.drawFittedText (name, textLeft, 0, (int) ((float) width - (float) textLeft - fontHeight),
                      getRowHeight(), juce::Justification::centredLeft, 1);
}

void BrowserSection::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // The chosen preset is still loading: a second click would restart it.
    if (isPresetColumn && row == currentRow && loadProgress < 1.0f)
        return;
    if (!juce::isPositiveAndBelow (row, items.size()))
        return;

    // Both values are set before the owner is told, so anything it changes during the call is not
    // overwritten.
    loadProgress = 0.0f;
    currentRow = row;
    if (owner != nullptr)
        owner->browserItemChanged (this, nameAt (row), row);
}

juce::String BrowserSection::getTooltipForRow (int)
{
    return getTooltip();
}

// No owner counts as browsing favourites, which makes rowRightClicked return before it uses the
// pointer.
bool BrowserSection::browsingFavourites() const
{
    return owner == nullptr || owner->isBrowsingFavourites();
}

void BrowserSection::rowRightClicked (int row)
{
    if (!isPresetColumn || browsingFavourites() || !juce::isPositiveAndBelow (row, items.size()))
        return;
    owner->browserItemFavourited (nameAt (row), row, false);
    repaintRow (row);
}

bool BrowserSection::keyPressed (const juce::KeyPress& key)
{
    // The list box handles the key first, so getSelectedRow below already gives the new row. Keys
    // other than up and down return false and stay available to the parent.
    tessan::ZelListBox::keyPressed (key);

    const bool up = key.getKeyCode() == juce::KeyPress::upKey;
    const bool down = key.getKeyCode() == juce::KeyPress::downKey;
    if (!up && !down)
        return false;

    loadProgress = 0.0f;
    const auto name = nameAt (getSelectedRow());
    currentRow += down ? 1 : -1;
    if (owner != nullptr)
        owner->browserItemChangedFromKeypress (this, name, currentRow);
    return true;
}

void BrowserSection::mouseDown (const juce::MouseEvent& e)
{
    // The listener leaves out nested components, so a press on the content arrives here from the
    // empty area and not from a row. It marks loading as finished, which fills the selected row
    // and lets it be clicked again.
    if (isPresetColumn && e.mods.isLeftButtonDown())
    {
        loadProgress = 1.0f;
        repaint();
    }
}

void BrowserSection::selectByName (const juce::String& name)
{
    // The first match wins when names repeat. An unknown name gives -1, and scrolling and
    // repainting are skipped.
    currentRow = items.indexOf (name);
    selectRowInternal (currentRow, true, true, false);
    if (currentRow >= 0)
    {
        scrollToEnsureRowIsOnscreen (currentRow);
        repaintRow (currentRow);
    }
}
