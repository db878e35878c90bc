#include "ui/EditorFixture.h"
#include "ui/WindowPointer.h"

#include "LibraryDownloader.h"
#include "support/MessageLoop.h"

#include <cstdlib>

using namespace tavori::test;

namespace
{
// The stand-alone window on the desktop with no output device, clicked
// through its peer as the desktop delivers the clicks.
class AudioDeviceNoticeDesktopTest : public EditorFixture, protected WindowPointer
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "a real window needs a display";
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        build();
        const auto bank = dataFolder().getChildFile ("Presets").getChildFile ("ALL").getChildFile ("Keys");
        ASSERT_TRUE (bank.createDirectory());
        for (const char* name : { "Bright", "Calm" })
            ASSERT_TRUE (processor->state.savePreset (
                bank.getChildFile (juce::String (name) + MainUI::presetFileExtension)));
        // The browser lists a bank's files once no library download runs.
        if (auto* downloader = processor->libraryDownloader.get())
            downloader->done = true;
        processor->state.libraryFound = true;
        processor->state.bankName = "Keys";
        processor->state.presetName = "Bright";
        processor->releaseResources();
        openEditor();
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        attachPointer (*editor);
        ASSERT_NE (peer, nullptr);
        pumpMessages (50);
    }

    void TearDown() override
    {
        if (peer != nullptr)
            send (editor.get(), { -50.0f, -50.0f }, {});
        if (editor != nullptr)
            editor->removeFromDesktop();
        juce::JUCEApplicationBase::createInstance = previous;
    }

    decltype (juce::JUCEApplicationBase::createInstance) previous = juce::JUCEApplicationBase::createInstance;
};

TEST_F (AudioDeviceNoticeDesktopTest, TabsArrowsAndTheBankButtonAnswerClicksWhileTheNoticeShows)
{
    auto& w = mainUI();
    ASSERT_TRUE (w.audioDeviceNotice->isShowing());
    // The test's presets name no installed instrument: no missing-instrument
    // page may come up over the window meanwhile.
    w.stopTimer();
    auto& centre = *w.centerScreen;

    // Each centre tab, from the last shown one away.
    for (const int tab : { 5, 3, 2, 1, 0 })
    {
        SCOPED_TRACE (tab);
        click (centre.tabButtons[tab]);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return centre.pages[tab]->isVisible(); }, 10000));
    }
    click (w.expansionButton.get());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return centre.pages[4]->isVisible(); }, 10000))
        << "the bank button opens the expansions page";

    click (w.nextPresetButton.get());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor->state.presetName == "Calm"; }, 20000))
        << processor->state.presetName;
    click (w.previousPresetButton.get());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor->state.presetName == "Bright"; }, 20000))
        << processor->state.presetName;
    EXPECT_TRUE (w.audioDeviceNotice->isShowing());
}
} // namespace
