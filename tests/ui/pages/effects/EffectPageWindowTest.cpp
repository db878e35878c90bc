/*
 * Drives the effect page by feeding mouse events to the peer of a real desktop window. SetUp binds
 * the page to the state before the window gets its peer, and each test then sends a move, a press
 * and further moves, with a buttonless event as the release. The expected tab positions depend on
 * the 600 pixel window height.
 */
#include "Identifiers.h"
#include "pages/effects/MultiFXComponent.h"

#include "support/MessageLoop.h"
#include "ui/EffectPageFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavori::test;

namespace
{
// The effect page in a window of its own on the desktop, driven through the
// window's peer as the desktop's mouse drives it.
class EffectPageWindowTest : public EffectPageFixture
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "the desktop's mouse needs a display";
        EffectPageFixture::SetUp();
        window.setSize (1000, 600);
        page.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (page);
        page.bindToState (state(), EFFECT_RACK);
        window.addToDesktop (0);
        window.setVisible (true);
        peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
    }
    void TearDown() override
    {
        // GoogleTest runs this after a skipped or failed SetUp too, when there may be no peer. The
        // buttonless event ends a press that a failed test left held, 1000 pixels below the first
        // tab.
        if (peer != nullptr)
            send (page.tabs[0]->getBounds().getCentre().toFloat() + juce::Point<float> (0, 1000), {});
        unbindAll();
        window.removeFromDesktop();
    }

    void send (juce::Point<float> inWindow, juce::ModifierKeys mods)
    {
        // Time moves on by 30 ms per event, so events keep their order without waiting.
        time += 30;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }
    // A point on a tab's name, right of its switch.
    juce::Point<float> onName (int effect) const
    {
        return page.tabs[effect]->getBounds().toFloat().getCentre().translated (60.0f, 0.0f);
    }

    // Declared before the page, so the page is destroyed first and leaves its parent while that
    // still exists.
    juce::Component window;
    MultiFXComponent page;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
    const juce::ModifierKeys left{ juce::ModifierKeys::leftButtonModifier };
};
} // namespace

TEST_F (EffectPageWindowTest, PressingATabNameSelectsItBeforeTheRelease)
{
    send (onName (4), {});
    send (onName (4), left);
    EXPECT_TRUE (page.panels[4]->isVisible());
    EXPECT_FALSE (page.panels[0]->isVisible());
    EXPECT_EQ ((int) state().values["effectTab"], 4);
    send (onName (4), {});
    EXPECT_TRUE (page.tabs[4]->nameButton.getToggleState());
}

TEST_F (EffectPageWindowTest, DraggingATabWithTheDesktopMouseReordersTheRack)
{
    auto& order = *state().getEffectRackOrder (EFFECT_RACK);
    auto p = onName (11);
    send (p, {});
    send (p, left);
    while (p.y > 5.0f)
    {
        p.y -= 7.0f;
        send (p, left);
        // On the way up the tab is either dimmed as dragged or already in the top slot.
        EXPECT_TRUE (order.getSlot (0) == 11 || page.tabs[11]->getAlpha() == 0.6f);
    }
    send (p, {});
    EXPECT_EQ (order.getSlot (0), 11);
    // The tab is inserted and not swapped: effect 0 moves from slot 0 to slot 1.
    EXPECT_EQ (order.getSlot (1), 0);
    EXPECT_EQ (page.tabs[11]->getAlpha(), 1.0f);
    // Snapped into the top slot, the others one slot down.
    EXPECT_EQ (page.tabs[11]->getY(), 6);
    // 0.092 of 600 is 55.2, rounded to 55; the top slot's 6 is 0.01 of 600.
    EXPECT_EQ (page.tabs[0]->getY(), juce::roundToInt ((0.01f + 0.082f) * 600.0f));
    // The processor must still point to the very order object that the drag changed.
    EXPECT_EQ (processor->effectRack.order, &order);
}
