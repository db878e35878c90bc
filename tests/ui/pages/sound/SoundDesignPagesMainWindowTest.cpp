/*
 * Opens the editor as a desktop window on two chosen tabs and checks that three pages are visible
 * at once, then picks a sample from the atmosphere menu by mouse. The fixture writes the sample
 * files and sets the tabs before it opens the editor, so the window comes up with both in place.
 * The pick is then followed from the menu through the loader to the parameters and the widgets.
 * Waits pump the message loop, because loading and some of the repainting finish later.
 */
#include "ui/EditorFixture.h"

#include "Identifiers.h"
#include "pages/sound/AtmosphereComponent.h"
#include "pages/sound/FilterComponent.h"
#include "pages/sound/StepSequencerUI.h"
#include "support/SampleFiles.h"
#include "ui/DesktopPopUp.h"
#include "window/BottomTabbedScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavori::test;

namespace
{
// The real editor in a window on the desktop, opened on the sequencer page
// and the atmosphere page; mouse events go through the windows' peers as the
// desktop's mouse sends them.
class SoundDesignPagesMainWindowTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // GoogleTest leaves SetUp here and skips the test body, but still calls TearDown.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "the window and its pop-up need a display";
        build();
        processor->sampleLayerWave.clear();
        for (const auto* name : { "Air.wav", "Bell.wav", "Choir.wav" })
        {
            const auto file = dataFolder().getChildFile ("Samples").getChildFile (name);
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (writeSampleFile (file, SampleFormat::wav, 1, 44100.0, 4410));
        }
        processor->state.libraryFound = true; // no library page over the window
        processor->state.values.set ("centerTab", 1);
        processor->state.values.set ("bottomTab", 4);
        openEditor();
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (true);
        peer = editor->getPeer();
        // A window has a peer only while it is on the desktop. A fatal failure here keeps the test
        // body from running.
        ASSERT_NE (peer, nullptr);
        pumpMessages (100);
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (20);
        // The editor is still null when SetUp was skipped or stopped early. Removing it from the
        // desktop also ends the life of the peer that the fixture points to.
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    juce::ComponentPeer* peer = nullptr;
};
} // namespace

TEST_F (SoundDesignPagesMainWindowTest, TheThreePagesShowAndASampleIsChosenWithTheMouse)
{
    auto& w = mainUI();
    auto& atmosphere = *w.bottomScreen->atmospherePage;
    const auto windowArea = editor->getLocalBounds();
    for (juce::Component* page : { (juce::Component*) w.sequencerPage.get(),
                                   (juce::Component*) w.filterPanel.get(), (juce::Component*) &atmosphere })
    {
        EXPECT_TRUE (page->isShowing());
        const auto area = editor->getLocalArea (page, page->getLocalBounds());
        EXPECT_FALSE (area.isEmpty());
        // Overlap is enough here: a page may reach beyond the window, as a scrolled or clipped one
        // does.
        EXPECT_TRUE (windowArea.intersects (area));
    }
    EXPECT_EQ (w.filterPanel->getWidth(), 400);
    EXPECT_EQ (w.filterPanel->getHeight(), 800);
    EXPECT_TRUE (w.filterPanel->cutoffKnob.isShowing());
    EXPECT_FALSE (w.filterPanel->display.isShowing());
    EXPECT_TRUE (w.sequencerPage->display.isShowing());
    // The grid is taller than its viewport, so it has rows to scroll to.
    EXPECT_GT (w.sequencerPage->display.getHeight(), w.sequencerPage->viewport->getHeight());

    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("TAVORI_SNAPSHOT_DIR", {});
        dir.isNotEmpty())
    {
        juce::File file (dir + "/main-window-sequencer-atmosphere.png");
        // A FileOutputStream appends to a file that exists, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (editor->createComponentSnapshot (windowArea, true, 1.0f),
                                                   out);
    }

    // The atmosphere menu's middle, between its arrows, in window coordinates.
    auto& combo = atmosphere.sampleCombo;
    const auto centre = editor->getLocalPoint (&combo, combo.getLocalBounds().getCentre().toFloat());
    // Makes sure no other component covers the menu at that point, or the click would land
    // elsewhere.
    ASSERT_EQ (editor->getComponentAt (centre.roundToInt()), &combo);
    // Item 4 is "Choir" ("---" and the three files).
    const auto choir = dataFolder().getChildFile ("Samples/Choir.wav");
    DesktopPopUp popUp (*editor, centre);
    ASSERT_TRUE (popUp.pick (3, 4,
                             [&] {
                                 // Both conditions matter: the right file must be set and the
                                 // loader must be idle before the result is read.
                                 return processor->sampleLayerWave.getFile() == choir &&
                                        !processor->sampleLayerWave.isBusy();
                             }));
    EXPECT_EQ (processor->sampleLayerWave.getLoadResult(), Wave::LoadResult::loaded);
    EXPECT_EQ (processor->state.getStringParameter (SAMPLE_NAME)->value, "Choir");
    EXPECT_EQ (combo.getText(), "Choir");
    EXPECT_EQ (parameter (SAMPLE_ON).getValue(), 1.0f);
    // The parameter is read at once above, while the button's text may need further messages
    // before it follows.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return atmosphere.sampleOnButton.getButtonText() == "On"; }));
}
