/*
 * Checks the page that joins the effect tabs, their panels and the rack's order. The order object
 * is shared: a drag on the page writes to it, the processor's rack reads it, and the page listens
 * to it to place the tabs. The selected tab is kept in the state's values, so a page built anew
 * finds it again. The tests drive the page through its mouse handlers and buttons, then look at
 * the tabs, the order, the parameters and the rack.
 */
#include "pages/effects/MultiFXComponent.h"
#include "Identifiers.h"
#include "pages/effects/EmptyEffectComponent.h"
#include "pages/effects/MultiEQComponent.h"
#include "pages/effects/ReverbComponent.h"
#include "pages/effects/TranceGateComponent.h"

#include "support/MessageLoop.h"
#include "ui/EffectPageFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tavori::test;

namespace
{
// p is where the pointer is now and down where the button was pressed. The last argument reports a
// drag as soon as the two differ, so the press itself does not count as one.
juce::MouseEvent pageEvent (juce::Component& page, juce::Point<int> p, juce::Point<int> down)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &page, &page, now, down.toFloat(), now, 1, p != down);
}

// Hears the order's changes and checks that the order's lock is free then:
// another thread can take it.
struct LockFreeWhenTold : tessan::EffectRackOrder::Listener
{
    explicit LockFreeWhenTold (tessan::EffectRackOrder& o)
        : order (o)
    {
    }
    void effectOrderChanged() override
    {
        bool taken = false;
        // Trying the lock on the notifying thread would prove little, since a thread may be able
        // to take a recursive lock it already holds.
        std::thread other (
            [&]
            {
                if (order.getLock().try_lock())
                {
                    taken = true;
                    order.getLock().unlock();
                }
            });
        // After the join, the other thread's write to taken is complete and can be read here.
        other.join();
        ++calls;
        // Once false it stays false, so a single call under the lock is enough to fail the test.
        freeEachTime = freeEachTime && taken;
    }
    tessan::EffectRackOrder& order;
    int calls = 0;
    bool freeEachTime = true;
};

// Records the position at which each effect of a rack ran.
struct TurnRecorder : tessan::AudioComponent
{
    TurnRecorder (int& counter, int& turn)
        : next (counter)
        , mine (turn)
    {
        isOn = true;
    }
    using tessan::AudioComponent::process;
    // Takes the counter's value and then raises it, so the first effect to run gets turn 0. The
    // audio itself is left untouched.
    void process (float*, float*, int) override { mine = next++; }
    // References to the test's own counter and turn slot: the counter is shared by all recorders,
    // the slot belongs to one effect.
    int& next;
    int& mine;
};

class MultiFXComponentTest : public EffectPageFixture
{
protected:
    void SetUp() override
    {
        EffectPageFixture::SetUp();
        makePage();
    }
    void TearDown() override
    {
        unbindAll();
        page.reset();
    }
    // Also used within a test to close and reopen the page. The old page is unbound and destroyed
    // before the new one is bound, so no parameter still points into it.
    void makePage()
    {
        unbindAll();
        page.reset();
        page = std::make_unique<MultiFXComponent>();
        page->setSize (1000, 600); // tabs 0.082 x 600 = 49 pixels high
        page->bindToState (state(), EFFECT_RACK);
    }

    tessan::EffectRackOrder& order() { return *state().getEffectRackOrder (EFFECT_RACK); }
    // Takes the effect's index, not its slot: tabs[3] remains the same effect wherever it has been
    // dragged.
    int tabTop (int effect) { return page->tabs[effect]->getY(); }
    // A drag on the page from y0 to y1 in one-pixel steps, released at the end.
    void drag (int y0, int y1, const std::function<void (int)>& after = {})
    {
        const juce::Point<int> down (50, y0);
        page->mouseDown (pageEvent (*page, down, down));
        // Works in both directions and includes y1 itself: from 20 to 60 it sends 40 moves, 21 to
        // 60. Single-pixel steps let a test see the exact position at which the order changes.
        const int step = y1 > y0 ? 1 : -1;
        for (int y = y0 + step; y != y1 + step; y += step)
        {
            page->mouseDrag (pageEvent (*page, { 50, y }, down));
            if (after)
                after (y);
        }
        page->mouseUp (pageEvent (*page, { 50, y1 }, down));
    }

    std::unique_ptr<MultiFXComponent> page;
};
} // namespace

TEST_F (MultiFXComponentTest, TwelveTabsInTheRacksOrderBesideTheirPanels)
{
    ASSERT_EQ (page->tabs.size(), 12);
    ASSERT_EQ (page->panels.size(), 12);
    EXPECT_FLOAT_EQ (page->tabHeightFraction, 0.083f);
    EXPECT_EQ (page->rackOrder, &order());
    EXPECT_EQ (page->rackName, EFFECT_RACK);
    // The tabs share out the margin of 0.01, which leaves 0.082 of the page's height for each. Tab
    // e starts at 6 + 49.2 * e pixels, rounded: 6, 55, 104, 154. Top and height are rounded
    // separately, so neighbours can be a pixel apart.
    const float h = 0.083f - 0.01f / 10.0f;
    EXPECT_NEAR (h, 0.082f, 1e-6f);
    for (int e = 0; e < 12; ++e)
    {
        auto& tab = *page->tabs[e];
        EXPECT_EQ (tab.tabIndex, e);
        EXPECT_EQ (tab.nameButton.getButtonText(), page->effectNames[e]);
        EXPECT_EQ (tab.nameButton.getTooltip(), "Drag and drop to reorder the effects.");
        EXPECT_TRUE (tab.nameButton.getTriggeredOnMouseDown());
        EXPECT_TRUE (tab.onOffButton.isAlwaysOnTop());
        EXPECT_EQ (tab.getBounds(),
                   juce::Rectangle<int> (0, juce::roundToInt ((0.01f + (float) e * h) * 600.0f), 300,
                                         juce::roundToInt (h * 600.0f)));
        EXPECT_EQ (tab.onOffButton.getBounds(), juce::Rectangle<int> (15, 4, 42, 44));
        EXPECT_EQ (tab.nameButton.getBounds(), juce::Rectangle<int> (3, 0, 300, 49));
        EXPECT_EQ (parameter (MultiFXComponent::onOffParameterIDs()[e]).button, &tab.onOffButton);

        auto& panel = *page->panels[e];
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (301, 6, 699, 594));
        // These two panels are drawn at full size, the others at 95 percent.
        const bool fullSize = page->effectNames[e] == "EQ" || page->effectNames[e] == "Trance Gate";
        EXPECT_EQ (panel.getTransform().isIdentity(), fullSize) << page->effectNames[e];
        if (!fullSize)
        {
            // The scale is taken about the page's origin, so a panel also shifts: its left edge
            // goes from 301 to 285.95, its right edge from 1000 to about 950, and the result is
            // widened to whole pixels.
            EXPECT_EQ (panel.getBoundsInParent(), panel.getBounds()
                                                      .toFloat()
                                                      .transformedBy (juce::AffineTransform::scale (0.95f))
                                                      .getSmallestIntegerContainer());
        }
        EXPECT_EQ (panel.isVisible(), e == 0);
    }
    EXPECT_NE (dynamic_cast<ReverbComponent*> (page->panels[0]), nullptr);
    EXPECT_NE (dynamic_cast<TranceGateComponent*> (page->panels[6]), nullptr);
    EXPECT_NE (dynamic_cast<MultiEQComponent*> (page->panels[7]), nullptr);
    EXPECT_TRUE (page->tabs[0]->nameButton.getToggleState());
    EXPECT_TRUE (page->tabs[0]->onOffButton.onSelectedTab);
}

TEST_F (MultiFXComponentTest, UnknownNamesGiveTheEmptyPanel)
{
    // The name has to match exactly; a small first letter or a trailing space already counts as
    // unknown.
    for (auto name : { "----", "", "reverb", "Reverb " })
    {
        // The caller owns the panel that is returned.
        std::unique_ptr<EffectComponent> panel (page->createEffectComponentForTab (name));
        EXPECT_NE (dynamic_cast<EmptyEffectComponent*> (panel.get()), nullptr) << name;
    }
}

TEST_F (MultiFXComponentTest, SelectionStoresTheTabAndSurvivesReopening)
{
    page->effectTabChanged (false, &page->tabs[4]->nameButton, 4, "Delay");
    // The index is written to the state's values, not to the page, which is why it outlives the
    // page.
    EXPECT_EQ ((int) state().values["effectTab"], 4);
    for (int e = 0; e < 12; ++e)
    {
        EXPECT_EQ (page->panels[e]->isVisible(), e == 4);
        EXPECT_EQ (page->tabs[e]->nameButton.getToggleState(), e == 4);
        EXPECT_EQ (page->tabs[e]->onOffButton.onSelectedTab, e == 4);
    }

    makePage();
    EXPECT_TRUE (page->panels[4]->isVisible());
    EXPECT_TRUE (page->tabs[4]->nameButton.getToggleState());
    EXPECT_FALSE (page->panels[0]->isVisible());

    // A stored index outside the tabs shows no panel and marks no tab.
    state().values.set ("effectTab", 17);
    makePage();
    for (int e = 0; e < 12; ++e)
        EXPECT_FALSE (page->panels[e]->isVisible() || page->tabs[e]->nameButton.getToggleState());
}

TEST_F (MultiFXComponentTest, OnOffSwitchTogglesItsEffectAndKeepsTheSelection)
{
    // Selects a tab other than the one whose switch is clicked, so that a selection following the
    // click would show.
    page->effectTabChanged (false, nullptr, 2, "Phaser");
    auto& sw = page->tabs[7]->onOffButton;
    const float before = parameter (MULTIEQ_ONOFF).getValue();
    sw.triggerClick();
    // triggerClick posts the click as a message, so nothing has happened until the queue has run.
    pumpMessages (30);
    EXPECT_NE (parameter (MULTIEQ_ONOFF).getValue(), before);
    // The processor's effect follows the parameter, so the switch is checked right through to the
    // audio side.
    EXPECT_EQ (processor->effectRack.eq->isOn.load(), parameter (MULTIEQ_ONOFF).getValue() != 0.0f);
    EXPECT_TRUE (page->panels[2]->isVisible());
    EXPECT_FALSE (page->panels[7]->isVisible());
    EXPECT_EQ ((int) state().values["effectTab"], 2);
}

TEST_F (MultiFXComponentTest, NameButtonStateMarksItsSwitch)
{
    // A tab without a page shows that the name button marks its switch by itself.
    EffectTab tab (3, "Chorus");
    tab.nameButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (tab.onOffButton.onSelectedTab);
    tab.nameButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (tab.onOffButton.onSelectedTab);

    // On the page, pressing the selected tab's name leaves it selected.
    auto& selected = *page->tabs[0];
    // Asks for the selected button to go off. The page has to turn it on again within the
    // synchronous notification, since a page without a marked tab would contradict the panel
    // shown.
    selected.nameButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (selected.nameButton.getToggleState());
    EXPECT_TRUE (selected.onOffButton.onSelectedTab);
    EXPECT_TRUE (page->panels[0]->isVisible());
}

TEST_F (MultiFXComponentTest, DraggingTheTopTabReordersOnceItsTopReachesHalfATab)
{
    // The pixel numbers below rest on this height and top: half of 49 is 24.5, so 25 is the first
    // whole position past it.
    ASSERT_EQ (page->tabs[0]->getHeight(), 49);
    ASSERT_EQ (tabTop (0), 6);
    LockFreeWhenTold listener (order());
    order().addListener (&listener);
    int movedWhenTopWas = -1;
    int lastTop = tabTop (0);
    bool sawOpacity = false;
    drag (20, 60,
          [&] (int)
          {
              sawOpacity = sawOpacity || page->tabs[0]->getAlpha() == 0.6f;
              // lastTop still holds the top from the step before, the position at which the step
              // that changed the order found the tab. The test for a negative value keeps the
              // first change and ignores later ones.
              if (movedWhenTopWas < 0 && order().getSlot (0) != 0)
                  movedWhenTopWas = lastTop;
              lastTop = tabTop (0);
          });
    EXPECT_TRUE (sawOpacity);
    EXPECT_EQ (movedWhenTopWas, 25);
    EXPECT_EQ (order().getSlot (0), 1);
    EXPECT_EQ (order().getSlot (1), 0);
    EXPECT_EQ (page->tabs[0]->getAlpha(), 1.0f);
    EXPECT_EQ (tabTop (0), juce::roundToInt ((0.01f + 0.082f) * 600.0f));
    EXPECT_EQ (tabTop (1), 6);
    // Forty moves, but one change of order, so the listeners may be told just once.
    EXPECT_EQ (listener.calls, 1);
    EXPECT_TRUE (listener.freeEachTime);
    // The listener is a local variable and has to leave the order before it is destroyed.
    order().removeListener (&listener);
}

TEST_F (MultiFXComponentTest, DragsBeyondTheColumnStopAtItsEnds)
{
    // The page is 600 pixels high, so the pointer leaves it well before 900; the tab must stop in
    // slot 11.
    drag (30, 900);
    EXPECT_EQ (order().getSlot (11), 0);
    EXPECT_EQ (order().getSlot (0), 1);
    // From the bottom up past the top.
    drag (580, -300);
    EXPECT_EQ (order().getSlot (0), 0) << order().getAsText();
    // The second drag grabs slot 11, which covers y 547 to 596 and now holds effect 0. Bringing it
    // back to the top must restore the other eleven as well.
    EXPECT_EQ (order().getAsText(), "0,1,2,3,4,5,6,7,8,9,10,11");
}

TEST_F (MultiFXComponentTest, TheRackRunsTheDraggedOrderFromTheNextBlock)
{
    // Reverse dragged from the bottom to the top.
    drag (11 * 49 + 20, 5);
    // The press at 11 * 49 + 20 = 559 falls within the last tab, which starts at 547.
    EXPECT_EQ (order().getSlot (0), 11);

    // The processor's rack reads this very order.
    EXPECT_EQ (processor->effectRack.order, &order());
    // A second rack with recorders in place of effects, given the same order object, makes the
    // running order visible.
    tessan::EffectRack probe;
    int counter = 0;
    int turns[12] = {};
    for (int i = 0; i < 12; ++i)
        probe.addEffect (juce::String (i), new TurnRecorder (counter, turns[i]));
    probe.order = &order();
    float left[16] = {}, right[16] = {};
    probe.process (left, right, 16);
    // The order is now 11, 0, 1 and so on to 10: effect 11 runs at turn 0, effect 0 at turn 1, and
    // effect 10 comes last at turn 11.
    EXPECT_EQ (turns[11], 0);
    EXPECT_EQ (turns[0], 1);
    EXPECT_EQ (turns[10], 11);
}

TEST_F (MultiFXComponentTest, PresetOrderMovesTheTabs)
{
    // Each position in the text is a slot and each number an effect, so effect 7 takes the top
    // slot and effect 0 the second.
    order().setFromText ("7,0,1,2,3,4,5,6,8,9,10,11");
    const auto preset = savePresetAs ("EQ First");
    order().setFromText ("");
    // Setting the text is followed by an explicit notification, so that the tabs go back to the
    // default order before the load.
    order().notifyListeners();
    ASSERT_EQ (tabTop (0), 6);
    ASSERT_TRUE (state().loadPreset (preset));
    // Neither a notification nor a wait comes after the load, so the tabs have to be moved before
    // loadPreset returns.
    EXPECT_EQ (tabTop (7), 6);
    EXPECT_EQ (tabTop (0), juce::roundToInt ((0.01f + 0.082f) * 600.0f));
}

TEST_F (MultiFXComponentTest, KnobOnAPanelMovesItsEffectAndPresetsMoveTheKnob)
{
    auto* eq = dynamic_cast<MultiEQComponent*> (page->panels[7]);
    ASSERT_NE (eq, nullptr);
    auto& knob = eq->bandwidthKnobs[0];
    // The synchronous notification sets the parameter before the next line reads it.
    knob.setValue (knob.getMaximum(), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameter (EQ_BAND1_BANDWIDTH).getValue(), 1.0f);

    setNormalised (EQ_BAND1_BANDWIDTH, 0.0f);
    const auto preset = savePresetAs ("Narrow");
    setNormalised (EQ_BAND1_BANDWIDTH, 1.0f);
    pumpMessages (30);
    ASSERT_TRUE (state().loadPreset (preset));
    // After a load the knob follows by message, hence the wait.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return knob.getValue() == knob.getMinimum(); }));
}

TEST_F (MultiFXComponentTest, PageLeavesTheOrdersListenersWhenItGoes)
{
    // Compared with the count before, since the order may have other listeners than the page.
    const int before = order().listeners.size();
    unbindAll();
    page.reset();
    EXPECT_EQ (order().listeners.size(), before - 1);
}
