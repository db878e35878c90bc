/*
 * Picks a sample from the real pop-up menu with simulated mouse input and checks that it is loaded
 * and shown. The fixture writes three samples, builds the page from them and puts it in a desktop
 * window, in that order, because the menu is read at construction and the peer exists only once
 * the window is on the desktop. Without a display the test is skipped.
 */
#include "pages/sound/AtmosphereComponent.h"
#include "ui/DesktopPopUp.h"

#include "Identifiers.h"
#include "processor/ProcessorFixture.h"
#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavori::test;

namespace
{
// The atmosphere page in a window on the desktop; its sample menu is JUCE's
// own pop-up, driven through the windows' peers as the desktop's mouse drives them.
class AtmosphereWindowTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        // Skipping returns before anything is built, but TearDown still runs, so it must cope with
        // a null page.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "the pop-up menu needs a display";
        build();
        processor->sampleLayerWave.clear();
        for (const auto* name : { "Air.wav", "Bell.wav", "Choir.wav" })
        {
            const auto file = dataFolder().getChildFile ("Samples").getChildFile (name);
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (writeSampleFile (file, SampleFormat::wav, 1, 44100.0, 4410));
        }
        page = std::make_unique<AtmosphereComponent> (&processor->state);
        page->setLookAndFeel (&processor->state.getLookAndFeel());
        window.setSize (1456, 312);
        page->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*page);
        window.setOpaque (true);
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
        window.toFront (true);
        peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        // Lets the events of the newly shown window be handled before the mouse is used.
        pumpMessages (100);
    }

    // Menus are dismissed and their messages handled while the page still exists. The page then
    // drops the processor's look-and-feel before it is destroyed.
    void TearDown() override
    {
        // This is a static shared by later tests, so a simulated button press must not remain in
        // it.
        juce::ModifierKeys::currentModifiers = {};
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (20);
        if (page != nullptr)
            page->setLookAndFeel (nullptr);
        window.removeFromDesktop();
        page.reset();
    }

    // Declared before the page, so it is destroyed after it; the window does not own its child.
    juce::Component window;
    std::unique_ptr<AtmosphereComponent> page;
    juce::ComponentPeer* peer = nullptr;
};
} // namespace

TEST_F (AtmosphereWindowTest, ASampleChosenFromThePopUpWithTheMouseLoadsAndShows)
{
    // A click in the middle of the menu, between its arrows, opens the pop-up;
    // item 3 is "Bell" ("---" and the three files).
    const auto bell = dataFolder().getChildFile ("Samples/Bell.wav");
    DesktopPopUp popUp (window, page->sampleCombo.getBounds().getCentre().toFloat());
    // Index 2 of the four items is "Bell", the same position the combo reports below. The
    // condition needs both the file and an idle wave, as either can hold before the load is done.
    ASSERT_TRUE (popUp.pick (2, 4,
                             [&] {
                                 return processor->sampleLayerWave.getFile() == bell &&
                                        !processor->sampleLayerWave.isBusy();
                             }));
    // An idle wave may also have failed to load, so the result is checked separately.
    EXPECT_EQ (processor->sampleLayerWave.getLoadResult(), Wave::LoadResult::loaded);
    EXPECT_EQ (processor->state.getStringParameter (SAMPLE_NAME)->value, "Bell");
    EXPECT_EQ (page->sampleCombo.getText(), "Bell");
    EXPECT_EQ (page->sampleCombo.getSelectedItemIndex(), 2);
    EXPECT_EQ (parameter (SAMPLE_ON).getValue(), 1.0f);
    EXPECT_EQ (popUp.findMenuWindow(), nullptr);
}
