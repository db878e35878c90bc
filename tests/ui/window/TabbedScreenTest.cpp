/*
 * Tests a tabbed screen through its public fields, its child components and its listener calls.
 * Text tabs get buttons made and placed by the screen; image tabs bring their own button, which
 * stays under its own parent while the screen switches its page. Clicks travel through the message
 * queue, so a test that clicks must run the message loop before it checks anything, while
 * setTabToShow takes effect within the call. The later fixtures cover two screens whose buttons
 * share one parent and radio group, and who deletes what when a screen goes.
 */
#include "window/TabbedScreen.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavori::test;

namespace
{
// Where setBoundsRelative puts a fraction of the screen.
juce::Rectangle<int> rel (juce::Component& parent, float x, float y, float w, float h)
{
    // Position and size are rounded separately, each from its own product. On an 800 by 400
    // parent, (0.05, 0.1, 0.9, 0.9) gives (40, 40, 720, 360).
    const float pw = (float) parent.getWidth();
    const float ph = (float) parent.getHeight();
    return { juce::roundToInt (x * pw), juce::roundToInt (y * ph), juce::roundToInt (w * pw),
             juce::roundToInt (h * ph) };
}

// Several recorders can write to one log, so the order of the pairs shows the order in which the
// listeners were called. The log is held by reference and must outlive the recorder.
struct Recorder : TabbedScreen::Listener
{
    Recorder (std::vector<std::pair<int, int>>& logToUse, int idToUse)
        : log (logToUse)
        , id (idToUse)
    {
    }
    void tabSelected (TabbedScreen*, int index) override { log.emplace_back (id, index); }
    std::vector<std::pair<int, int>>& log;
    int id;
};

// An image-tab button that notes when it goes.
struct NotingButton : tessan::ImageToggleButton
{
    NotingButton (std::vector<int>& logToUse, int idToUse)
        : log (logToUse)
        , id (idToUse)
    {
    }
    // Writes through a reference, so the log has to be declared before whatever deletes the
    // button.
    ~NotingButton() override { log.push_back (id); }
    std::vector<int>& log;
    int id;
};

class TabbedScreenTest : public ::testing::Test
{
protected:
    // Three text tabs; tab 1's button hidden.
    void addTextTabs()
    {
        screen.addTab ("One", &pages[0], false);
        screen.addTab ("Two", &pages[1], true);
        screen.addTab ("Three", &pages[2], false);
    }

    // Declared before the screen, so they are destroyed after it: the screen still finds its pages
    // alive when it goes.
    juce::Component pages[3];
    TabbedScreen screen;
};

TEST_F (TabbedScreenTest, TextTabsAreMadeNumberedAndShownByTheScreen)
{
    EXPECT_TRUE (screen.managesTabButtons);
    EXPECT_EQ (screen.barColour, juce::Colours::transparentBlack);
    EXPECT_FLOAT_EQ (screen.barRatio, 0.1f);
    EXPECT_EQ (screen.extraMarginTab, -1);
    EXPECT_EQ (screen.layout, TabbedScreen::barAtBottom);

    addTextTabs();
    // Asserted, not expected: the loop below indexes both lists up to 2.
    ASSERT_EQ (screen.tabButtons.size(), 3);
    ASSERT_EQ (screen.pages.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        auto* b = screen.tabButtons[i];
        EXPECT_EQ (b->tabIndex, i);
        EXPECT_EQ (b->getRadioGroupId(), 1);
        EXPECT_EQ (b->getParentComponent(), &screen);
        EXPECT_EQ (screen.pages[i], &pages[i]);
        EXPECT_EQ (pages[i].getParentComponent(), &screen);
        // Adding a tab selects nothing; each page stays hidden until a click or setTabToShow.
        EXPECT_FALSE (pages[i].isVisible());
    }
    EXPECT_EQ (screen.tabButtons[0]->getButtonText(), "One");
    EXPECT_TRUE (screen.tabButtons[0]->isVisible());
    EXPECT_FALSE (screen.tabButtons[1]->isVisible());

    // A click on a tab selects it.
    screen.tabButtons[2]->triggerClick();
    // triggerClick only posts a message, so the page cannot appear before the loop has run.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return pages[2].isVisible(); }));
    EXPECT_TRUE (screen.tabButtons[2]->getToggleState());
    EXPECT_FALSE (pages[0].isVisible());
}

TEST_F (TabbedScreenTest, LayoutsPlaceVisibleButtonsAndEveryPage)
{
    addTextTabs();
    screen.sideMargin = 0.05f;
    screen.extraMarginTab = 2;
    screen.extraMargin = 0.02f;
    screen.listTop = 0.2f;
    // The size must be set before the cases below are built, because r reads the screen's width
    // and height at once.
    screen.setSize (1000, 500);

    struct Case
    {
        int layout;
        juce::Rectangle<int> firstButton, secondButton, page0, page2;
    };
    // In layouts 0 and 1 a page is inset on both sides: 0.05 leaves a width of 0.9, and page 2's
    // 0.05 + 0.02 = 0.07 leaves 0.86. In layout 2 the buttons stack from listTop in steps of 0.1,
    // and the pages start at 0.4 + 0.05 = 0.45, with 1 - 0.2 - 0.1 = 0.7 of the height.
    const auto r = [this] (float x, float y, float w, float h) { return rel (screen, x, y, w, h); };
    // Tab 1's button is hidden: the other two share the bar. Page 2 gets the
    // extra margin in layouts 0 and 1 only.
    for (const auto& c : { Case{ 0, r (0, 0.9f, 0.5f, 0.1f), r (0.5f, 0.9f, 0.5f, 0.1f),
                                 r (0.05f, 0, 0.9f, 0.9f), r (0.07f, 0, 0.86f, 0.9f) },
                           Case{ 1, r (0, 0, 0.5f, 0.1f), r (0.5f, 0, 0.5f, 0.1f),
                                 r (0.05f, 0.1f, 0.9f, 0.9f), r (0.07f, 0.1f, 0.86f, 0.9f) },
                           Case{ 2, r (0.01f, 0.2f, 0.4f, 0.1f), r (0.01f, 0.3f, 0.4f, 0.1f),
                                 r (0.45f, 0.2f, 0.55f, 0.7f), r (0.45f, 0.2f, 0.55f, 0.7f) } })
    {
        SCOPED_TRACE (c.layout);
        screen.layout = c.layout;
        // Called directly because the size stays the same, and JUCE calls resized by itself only
        // when the size changes.
        screen.resized();
        EXPECT_EQ (screen.tabButtons[0]->getBounds(), c.firstButton);
        EXPECT_EQ (screen.tabButtons[2]->getBounds(), c.secondButton);
        EXPECT_TRUE (screen.tabButtons[1]->getBounds().isEmpty());
        EXPECT_EQ (pages[0].getBounds(), c.page0);
        // Hiding a tab's button does not take its page out of the layout.
        EXPECT_EQ (pages[1].getBounds(), c.page0);
        EXPECT_EQ (pages[2].getBounds(), c.page2);
    }

    // Every button hidden: no button moves, the pages are still placed.
    screen.layout = 1;
    screen.tabButtons[0]->setVisible (false);
    screen.tabButtons[2]->setVisible (false);
    const auto before = screen.tabButtons[0]->getBounds();
    screen.setSize (800, 400);
    EXPECT_EQ (screen.tabButtons[0]->getBounds(), before);
    // The bar's tenth of the height stays reserved even with no button in it.
    EXPECT_EQ (pages[0].getBounds(), rel (screen, 0.05f, 0.1f, 0.9f, 0.9f));

    // Another layout number places nothing.
    screen.layout = 3;
    screen.setSize (600, 300);
    // These are the bounds left from 800 by 400; layout 1 at 600 by 300 would have given (30, 30,
    // 540, 270).
    EXPECT_EQ (pages[0].getBounds(), juce::Rectangle<int> (40, 40, 720, 360));
}

TEST_F (TabbedScreenTest, TheFirstImageTabStopsTheBarForGood)
{
    screen.barColour = juce::Colours::red;
    screen.addTab ("One", &pages[0], false);
    screen.setSize (400, 200);
    auto barPixel = [&]
    { return screen.createComponentSnapshot (screen.getLocalBounds(), false).getPixelAt (5, 195); };
    // At 400 by 200 the bar is the bottom tenth, rows 180 to 199, so row 195 lies inside it.
    EXPECT_EQ (barPixel(), juce::Colours::red);

    // The screen, a member, outlives the owner below and deletes the button.
    auto* image = new tessan::ImageToggleButton();
    juce::Component owner;
    owner.addAndMakeVisible (image);
    image->setBounds (7, 8, 30, 20);
    screen.addTab (image, &pages[1], false);
    EXPECT_FALSE (screen.managesTabButtons);
    EXPECT_EQ (image->tabIndex, 1);
    EXPECT_EQ (image->getRadioGroupId(), 1);
    // Only the page becomes a child of the screen; the button keeps the parent it was given.
    EXPECT_EQ (image->getParentComponent(), &owner);
    EXPECT_EQ (pages[1].getParentComponent(), &screen);

    screen.addTab ("Three", &pages[2], false);
    screen.tabButtons[0]->setBounds (1, 2, 3, 4);
    screen.setSize (500, 300);
    // Buttons stay where their owners put them; pages take the whole height.
    EXPECT_EQ (screen.tabButtons[0]->getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    // A text tab added after an image tab still gets its button, but nobody gives it bounds.
    EXPECT_TRUE (screen.tabButtons[2]->getBounds().isEmpty());
    EXPECT_EQ (image->getBounds(), juce::Rectangle<int> (7, 8, 30, 20));
    EXPECT_EQ (pages[2].getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
    EXPECT_EQ (barPixel().getAlpha(), 0);

    // A click on the image tab selects its page.
    image->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return pages[1].isVisible(); }));

    // In the list layout the pages sit right of the list.
    screen.layout = 2;
    screen.sideMargin = 0.02f;
    screen.listTop = 0.1f;
    screen.resized();
    // The list's 0.4 plus the margin of 0.02 gives x = 0.42 and leaves a width of 0.58. With no
    // bar to subtract, the height is 1 - 0.1 = 0.9.
    EXPECT_EQ (pages[0].getBounds(), rel (screen, 0.42f, 0.1f, 0.58f, 0.9f));
}

TEST_F (TabbedScreenTest, SelectingOutsideTheTabsHidesEverythingAndStillTellsTheListeners)
{
    addTextTabs();
    std::vector<std::pair<int, int>> log;
    Recorder first (log, 1), second (log, 2);
    screen.listeners.add (&first);
    screen.listeners.add (&second);

    // A hidden tab's page is shown by code.
    screen.setTabToShow (1);
    EXPECT_TRUE (pages[1].isVisible());
    EXPECT_TRUE (screen.tabButtons[1]->getToggleState());
    // The listener added last is called first, as JUCE's ListenerList iterates backwards.
    EXPECT_EQ (log, (std::vector<std::pair<int, int>>{ { 2, 1 }, { 1, 1 } }));

    // The nearest indices on either side of the valid range 0 to 2. The first pass hides page 1;
    // the second starts with nothing selected and must notify all the same.
    for (const int index : { -1, 3 })
    {
        log.clear();
        screen.setTabToShow (index);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FALSE (pages[i].isVisible()) << index;
            EXPECT_FALSE (screen.tabButtons[i]->getToggleState()) << index;
        }
        // Listeners receive the index as it was passed, not clamped to a real tab.
        EXPECT_EQ (log, (std::vector<std::pair<int, int>>{ { 2, index }, { 1, index } }));
    }
    // The recorders are locals and die before the fixture's screen, which must not keep pointers
    // to them.
    screen.listeners.remove (&first);
    screen.listeners.remove (&second);
}

// The main window puts the centre and lower screens' image tabs into one parent.
class SharedParentTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        const bool aFirst = GetParam();
        for (auto* s : { &a, &b })
            for (int i = 0; i < 2; ++i)
                buttons[s].push_back (new tessan::ImageToggleButton());
        // The two parameter values differ only in the order of the window's children. A radio
        // group works through its parent's children, so the result must not depend on that order.
        for (auto* s : aFirst ? std::vector<TabbedScreen*>{ &a, &b } : std::vector<TabbedScreen*>{ &b, &a })
            for (auto* button : buttons[s])
                window.addAndMakeVisible (button);
        for (int i = 0; i < 2; ++i)
        {
            a.addTab (buttons[&a][(size_t) i], &aPages[i], false);
            b.addTab (buttons[&b][(size_t) i], &bPages[i], false);
        }
        // All four buttons are in group 1 under one parent, so selecting b's tab also switches off
        // a's button, while a's page stays selected.
        a.setTabToShow (0);
        b.setTabToShow (0);
    }

    bool on (TabbedScreen& s, int i) { return buttons[&s][(size_t) i]->getToggleState(); }

    void click (TabbedScreen& s, int i)
    {
        auto* button = buttons[&s][(size_t) i];
        button->triggerClick();
        // Meant for a button that is off: one already on would end the wait before the click
        // arrives. A failed assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return button->getToggleState(); }));
        // Lets messages that follow the click be handled too, so that the checks see the settled
        // state of both screens.
        pumpMessages (10);
    }

    // The window and the pages come before the screens, so they outlive them; the screens delete
    // the buttons while the window still exists.
    juce::Component window;
    juce::Component aPages[2], bPages[2];
    TabbedScreen a, b;
    // Plain pointers for lookup; once addTab has taken a button, its screen owns it.
    std::map<TabbedScreen*, std::vector<tessan::ImageToggleButton*>> buttons;
};

TEST_P (SharedParentTest, EachScreenKeepsOneHighlightedButtonAfterAClick)
{
    // From code the radio group switches the other screen's button off silently.
    EXPECT_FALSE (on (a, 0));
    EXPECT_TRUE (on (b, 0));

    click (a, 1);
    EXPECT_TRUE (on (a, 1));
    EXPECT_FALSE (on (a, 0));
    EXPECT_TRUE (aPages[1].isVisible());
    // Unlike a selection from code, a click must leave the other screen's highlight in place,
    // although the radio group spans both screens.
    EXPECT_TRUE (on (b, 0));
    EXPECT_FALSE (on (b, 1));
    EXPECT_TRUE (bPages[0].isVisible());

    click (b, 1);
    EXPECT_TRUE (on (b, 1));
    EXPECT_FALSE (on (b, 0));
    EXPECT_TRUE (bPages[1].isVisible());
    EXPECT_TRUE (on (a, 1));
    EXPECT_TRUE (aPages[1].isVisible());
}

INSTANTIATE_TEST_SUITE_P (ButtonOrder, SharedParentTest, ::testing::Bool(),
                          [] (const auto& info)
                          { return info.param ? "FirstScreensButtonsFirst" : "SecondScreensButtonsFirst"; });

TEST (TabbedScreenLifetimeTest, DestructionDeletesTheButtonsLastFirstAndNeverThePages)
{
    // The log, pages and owner sit outside the inner scope, so they can be inspected after the
    // screen is gone.
    std::vector<int> gone;
    juce::Component pages[3];
    juce::Component owner;
    {
        TabbedScreen screen;
        for (int i = 0; i < 3; ++i)
        {
            auto* button = new NotingButton (gone, i);
            owner.addAndMakeVisible (button);
            screen.addTab (button, &pages[i], false);
        }
    }
    EXPECT_EQ (gone, (std::vector<int>{ 2, 1, 0 }));
    // A JUCE component leaves its parent when it is deleted, so an empty owner confirms that no
    // button is left behind.
    EXPECT_EQ (owner.getNumChildComponents(), 0);
    for (auto& page : pages)
        EXPECT_EQ (page.getParentComponent(), nullptr);
}
} // namespace
