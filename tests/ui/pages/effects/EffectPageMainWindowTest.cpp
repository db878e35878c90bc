#include "Identifiers.h"
#include "pages/effects/MultiFXComponent.h"
#include "window/TabbedScreen.h"

#include "support/MessageLoop.h"
#include "support/Snapshot.h"
#include "ui/EditorFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavori::test;

namespace
{
class EffectPageMainWindowTest : public EditorFixture
{
protected:
    MultiFXComponent& page() const { return *mainUI().effectPage; }

    // Brings the centre screen's tab that holds the effect page to the front.
    bool showEffectPage() const
    {
        for (int i = 0; i < 12 && !page().isVisible(); ++i)
            mainUI().centerScreen->setTabToShow (i);
        return page().isVisible();
    }
};
} // namespace

TEST_F (EffectPageMainWindowTest, SelectedTabSurvivesClosingAndReopeningTheEditor)
{
    openEditor();
    ASSERT_EQ (page().rackName, EFFECT_RACK);
    ASSERT_EQ (page().tabs.size(), 12);
    page().effectTabChanged (false, &page().tabs[4]->nameButton, 4, "Delay");
    EXPECT_EQ ((int) processor->state.values["effectTab"], 4);

    closeEditor();
    openEditor();
    for (int e = 0; e < 12; ++e)
    {
        EXPECT_EQ (page().panels[e]->isVisible(), e == 4) << e;
        EXPECT_EQ (page().tabs[e]->nameButton.getToggleState(), e == 4) << e;
    }
}

// The composed window on the desktop: a tab of its effect page dragged with
// the desktop's mouse, through the editor's peer, reorders the rack.
TEST_F (EffectPageMainWindowTest, TabDraggedInTheRealWindowReordersTheRack)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "the desktop's mouse needs a display";
    auto& ed = openEditor();
    ed.addToDesktop (0);
    ed.setVisible (true);
    auto* peer = ed.getPeer();
    ASSERT_NE (peer, nullptr);
    pumpMessages (50);
    // A fresh settings root has no library: its page would cover the window.
    if (auto* notice = mainUI().findLibraryPage.get())
        notice->setVisible (false);
    ASSERT_TRUE (showEffectPage());
    ASSERT_TRUE (page().isShowing());

    auto& order = *processor->state.getEffectRackOrder (EFFECT_RACK);
    auto& reverse = *page().tabs[11];
    juce::int64 time = juce::Time::currentTimeMillis();
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    auto send = [&] (juce::Point<float> inEditor, juce::ModifierKeys mods)
    {
        time += 30;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inEditor, mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    };

    // Pressed on its name, right of the switch, and dragged up past the top
    // in steps of the window's own pixels (the editor scales the page).
    auto p = ed.getLocalPoint (
        &reverse, juce::Point<float> ((float) reverse.getWidth() * 0.6f, (float) reverse.getHeight() * 0.5f));
    send (p, {});
    send (p, left);
    EXPECT_TRUE (page().panels[11]->isVisible()) << "selected on the press";
    for (int step = 0; step < 400 && p.y > 0.0f; ++step)
    {
        p.y -= 5.0f;
        send (p, left);
        if (order.getSlot (0) != 11)
            EXPECT_EQ (reverse.getAlpha(), 0.6f);
    }
    send (p, {});
    EXPECT_EQ (order.getSlot (0), 11);
    EXPECT_EQ (reverse.getAlpha(), 1.0f);
    EXPECT_EQ (processor->effectRack.order, &order);
    for (float scale : { 1.0f, 2.0f })
        saveSnapshot (ed.createComponentSnapshot (ed.getLocalBounds(), true, scale),
                      "main-window-effect-page-" + juce::String ((int) scale) + "x");
    ed.removeFromDesktop();
}
