/*
 * Keeps buttons and pages in two arrays matched by index, so a tab's number finds both. Adding a
 * tab appends to each; a click leads to the selection method, which shows one page, sets the
 * buttons and then tells the listeners. Painting and layout share the bar's ratio and side, and
 * both leave the bar alone once an image tab has been added.
 */
#include "window/TabbedScreen.h"

namespace
{
constexpr int tabRadioGroup = 1;
constexpr float listLeft = 0.01f;
// Pages beside the list take the remaining 0.6 of the width, a figure written out in placePages,
// so change the two together.
constexpr float listWidth = 0.4f;
} // namespace

TabbedScreen::TabbedScreen() = default;

TabbedScreen::~TabbedScreen()
{
    // The owner deletes its pages; the buttons are ours, last first.
    pages.clear();
    for (int i = tabButtons.size(); --i >= 0;)
        tabButtons.remove (i, true);
    listeners.clear();
}

void TabbedScreen::addPage (tessan::ImageToggleButton* button, juce::Component* page)
{
    jassert (page != nullptr);
    // Read before the button is added, so the first tab gets 0.
    button->tabIndex = tabButtons.size();
    button->setRadioGroupId (tabRadioGroup);
    button->addListener (this);
    tabButtons.add (button);
    pages.add (page);
    // Adds the page without making it visible; setTabToShow does that.
    addChildComponent (page);
}

void TabbedScreen::addTab (const juce::String& text, juce::Component* page, bool hideButton)
{
    auto* button = new tessan::ImageToggleButton();
    button->setButtonText (text);
    addPage (button, page);
    addAndMakeVisible (button);
    // A hidden button keeps its index and page but takes no room in the bar.
    if (hideButton)
        button->setVisible (false);
}

void TabbedScreen::addTab (tessan::ImageToggleButton* button, juce::Component* page, bool)
{
    managesTabButtons = false;
    addPage (button, page);
}

void TabbedScreen::setTabToShow (int index)
{
    for (int i = 0; i < pages.size(); ++i)
    {
        pages.getUnchecked (i)->setVisible (i == index);
        // Sent silently, or the change would come back through buttonClicked.
        tabButtons.getUnchecked (i)->setToggleState (i == index, juce::dontSendNotification);
    }
    // JUCE calls the last registered listener first.
    listeners.call ([this, index] (Listener& l) { l.tabSelected (this, index); });
}

void TabbedScreen::buttonClicked (juce::Button* button)
{
    auto* tab = dynamic_cast<tessan::ImageToggleButton*> (button);
    if (tab == nullptr)
        return;

    // Our previous tab switched off by the radio group while one of our own
    // tabs is being clicked: that click selects in a moment. Selecting the old
    // tab here would switch off, silently, the tab of a screen that shares
    // our buttons' parent.
    if (!tab->getToggleState())
        for (auto* other : tabButtons)
            if (other != tab && (other->mouseIsDown || other->isDown()))
                return;

    // Also reached when another screen's click switched our tab off; selecting it again lights it.
    setTabToShow (tab->tabIndex);
}

void TabbedScreen::paint (juce::Graphics& g)
{
    if (!managesTabButtons)
        return;

    const float w = (float) getWidth();
    const float h = (float) getHeight();
    g.setColour (barColour);
    if (layout == barAtTop)
        g.fillRect (0.0f, 0.0f, w, h * barRatio);
    else if (layout == barAtBottom)
        g.fillRect (0.0f, h - h * barRatio, w, h * barRatio);
}

void TabbedScreen::placePages (float top, float heightLeft)
{
    for (int i = 0; i < pages.size(); ++i)
    {
        if (layout == listOnLeft)
        {
            // The page always ends at the right edge: with a side margin of 0.1 it starts at 0.5
            // and is 0.5 wide.
            pages.getUnchecked (i)->setBoundsRelative (sideMargin + listWidth, top, 0.6f - sideMargin,
                                                       heightLeft);
        }
        else
        {
            // The default index of -1 matches no tab. Margins of 0.1 and 0.05 add up to 0.15 on
            // each side, leaving a width of 0.7.
            const float margin = sideMargin + (i == extraMarginTab ? extraMargin : 0.0f);
            pages.getUnchecked (i)->setBoundsRelative (margin, top, 1.0f - 2.0f * margin, heightLeft);
        }
    }
}

void TabbedScreen::resized()
{
    if (tabButtons.isEmpty() || layout < barAtBottom || layout > listOnLeft)
        return;

    if (!managesTabButtons)
    {
        if (layout == listOnLeft)
            placePages (listTop, 1.0f - listTop);
        else
            placePages (0.0f, 1.0f);
        return;
    }

    juce::Array<tessan::ImageToggleButton*> shown;
    for (auto* b : tabButtons)
        if (b->isVisible())
            shown.add (b);
    // May be zero when all buttons are hidden, but then the loop that divides by it does not run.
    // With four shown, the third starts at 0.5 and is 0.25 wide.
    const float n = (float) shown.size();

    for (int k = 0; k < shown.size(); ++k)
    {
        auto* b = shown.getUnchecked (k);
        if (layout == barAtTop)
            b->setBoundsRelative ((float) k / n, 0.0f, 1.0f / n, barRatio);
        else if (layout == barAtBottom)
            b->setBoundsRelative ((float) k / n, 1.0f - barRatio, 1.0f / n, barRatio);
        else
            b->setBoundsRelative (listLeft, listTop + (float) k * barRatio, listWidth, barRatio);
    }

    // Pages get what the bar leaves. Beside a list they stop one bar height above the bottom: a
    // top of 0.05 and a ratio of 0.1 give a height of 0.85, ending at 0.9.
    if (layout == barAtTop)
        placePages (barRatio, 1.0f - barRatio);
    else if (layout == barAtBottom)
        placePages (0.0f, 1.0f - barRatio);
    else
        placePages (listTop, 1.0f - (barRatio + listTop));
}
