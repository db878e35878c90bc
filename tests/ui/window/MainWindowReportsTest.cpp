/*
 * Calls the main window's report, timer and preset-selection handlers directly and checks what
 * reaches the alerts, the expansion grid, the progress values, the colours and the browser. A
 * recording presenter takes the place of the alert boxes: it stores each alert and answers at once
 * with the result the test has chosen. The window's own timer is stopped in the set-up, so a test
 * decides when a tick happens. The last test opens no window; it shares one level meter between
 * two threads, using the same ready flag that the rainbow test checks before its tick.
 */
#include "ui/EditorFixture.h"

#include "ContentSettings.h"
#include "Identifiers.h"
#include "ui/TessanDefaultLookAndFeel.h"
#include "window/AlertPresenter.h"

#include <atomic>
#include <thread>

using namespace tavori::test;

namespace
{
// Records every alert and answers it with a chosen result; it also notes
// whether the import button was enabled when the alert came.
class RecordingAlerts : public AlertPresenter
{
public:
    struct Alert
    {
        juce::MessageBoxIconType icon;
        juce::String title;
        juce::String message;
        juce::StringArray buttons;
        bool importEnabled;
    };

    // The answer is given inside this call, so what a button choice sets off has already run when
    // the call returns. The parent component is not recorded.
    void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
               const juce::StringArray& buttons, juce::Component*, std::function<void (int)> done) override
    {
        // The alert is stored before the callback runs, so an alert raised from within that
        // callback would land after this one in the list.
        alerts.push_back (
            { icon, title, message, buttons, importButton != nullptr && importButton->isEnabled() });
        // An alert raised without a callback is still recorded; calling an empty std::function
        // would throw.
        if (done)
            done (answer);
    }

    std::vector<Alert> alerts;
    // The result handed to the callback. In the download alerts 1 stands for "Try Again!" and 0
    // for "Cancel".
    int answer = 0;
    // Not owned. While it is null, importEnabled is recorded as false.
    juce::Button* importButton = nullptr;
};

class MainWindowReportsTest : public EditorFixture
{
protected:
    // The window must exist before its timer and import button can be reached. The recorder is
    // installed last, so alerts raised while the editor opens are not counted and each test starts
    // with an empty list.
    void SetUp() override
    {
        build();
        openEditor();
        mainUI().stopTimer(); // ticks come from the test
        alerts.importButton = &mainUI().expansionsPage->importButton;
        AlertPresenter::set (&alerts);
    }

    // The presenter pointer is taken back first: it points into this fixture, and the base class
    // still has a window to tear down after that.
    void TearDown() override
    {
        AlertPresenter::set (nullptr);
        EditorFixture::TearDown();
    }

    juce::File iconFolder() const { return processor->state.dataFolder.getChildFile ("Expansion Icons"); }

    // Writes an 8 by 8 opaque PNG under the pack's name, creating the folder if needed. The grid
    // takes its caption from this file name.
    void writeIcon (const juce::String& name) const
    {
        iconFolder().createDirectory();
        juce::Image image (juce::Image::ARGB, 8, 8, true);
        image.clear (image.getBounds(), juce::Colours::orange);
        auto file = iconFolder().getChildFile (name + ".tessan");
        // juce::FileOutputStream appends to an existing file, so an old icon of the same name has
        // to go first or the new image would land behind its data.
        file.deleteFile();
        // The stream is closed when the function returns, so the icon is complete on disk before a
        // test reports the install.
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    RecordingAlerts alerts;
};

TEST_F (MainWindowReportsTest, InstallAlertsCarryTheirTitlesAndTheGridGrowsByTheNewIcon)
{
    auto& window = mainUI();
    auto& grid = window.expansionsPage->list.content;
    window.reports.installStarted ("Strings");
    ASSERT_EQ (alerts.alerts.size(), 1u);
    EXPECT_EQ (alerts.alerts[0].title, "Installing - Strings");
    EXPECT_EQ (alerts.alerts[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_TRUE (alerts.alerts[0].message.startsWith ("Strings is being installed in the background."));

    // Counted before the icon is written, and only the growth is checked, so the test does not
    // depend on how many icons the grid starts with.
    const int before = grid.buttons.size();
    writeIcon ("Strings");
    // Disabled by hand, as it would be during an install. The recorder notes the button's state
    // when the alert comes, which shows that it was enabled again before the alert and not after
    // it.
    window.expansionsPage->importButton.setEnabled (false);
    window.reports.installFinished ("Strings", false);
    EXPECT_EQ (grid.buttons.size(), before + 1);
    EXPECT_EQ (grid.captions.size(), before + 1);
    EXPECT_EQ (grid.captions.getLast()->getText(), "Strings");
    EXPECT_EQ (grid.buttons.getLast()->getName(), "Strings");
    // A fatal check, because the next lines index the second alert.
    ASSERT_EQ (alerts.alerts.size(), 2u);
    EXPECT_EQ (alerts.alerts[1].title, "Strings is now ready to use!");
    EXPECT_EQ (alerts.alerts[1].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_TRUE (alerts.alerts[1].importEnabled);

    // No new icon, and errors: nothing added, the import is back before the warning.
    window.expansionsPage->importButton.setEnabled (false);
    // The second argument reports errors and selects the warning. The icon from the first report
    // is still in the folder, so the unchanged count also shows that a known icon is not added
    // twice.
    window.reports.installFinished ("Strings", true);
    EXPECT_EQ (grid.buttons.size(), before + 1);
    ASSERT_EQ (alerts.alerts.size(), 3u);
    EXPECT_EQ (alerts.alerts[2].title, "Strings did not install correctly!");
    EXPECT_EQ (alerts.alerts[2].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (
        alerts.alerts[2].message.endsWith (ContentSettings::read (processor->state.dataFolder).supportPage));
    EXPECT_TRUE (alerts.alerts[2].importEnabled);
}

TEST_F (MainWindowReportsTest, MoreIconsThanColumnsGrowTheGridByRows)
{
    auto& window = mainUI();
    auto& grid = window.expansionsPage->list.content;
    // Two icons more than there are columns cannot fit in one row, whatever the column count is.
    for (int i = 0; i < grid.columns + 2; ++i)
        writeIcon ("Pack " + juce::String (i));
    // The report names only one pack, yet the grid is expected to hold more buttons than it has
    // columns afterwards, so the other new files must be taken in as well.
    window.reports.installFinished ("Pack 0", false);
    // Division rounded up: with 4 columns, 8 buttons give (8 + 3) / 4 = 2 rows and 9 buttons give
    // (9 + 3) / 4 = 3.
    const int rows = (grid.buttons.size() + grid.columns - 1) / grid.columns;
    EXPECT_GT (grid.buttons.size(), grid.columns);
    // A row is the icon size plus 47 high, so the grid's height must change together with the row
    // count.
    EXPECT_EQ (grid.getHeight(), rows * (grid.iconSize + 47));
}

TEST_F (MainWindowReportsTest, DownloadAlertsOfferTryAgainAndCancelStartsNothing)
{
    auto& window = mainUI();
    // A fresh machine: the downloader exists but has not started.
    auto* downloader = processor->libraryDownloader.get();
    ASSERT_NE (downloader, nullptr);
    // The pool serves as the sign of a started download: the same pointer after both cancelled
    // alerts means that neither of them began one.
    const auto* poolBefore = downloader->getPool();
    alerts.answer = 0;
    window.reports.probablyNoInternetConnection (nullptr);
    ASSERT_EQ (alerts.alerts.size(), 1u);
    EXPECT_EQ (alerts.alerts[0].title, "No internet detected!");
    EXPECT_EQ (alerts.alerts[0].buttons, juce::StringArray ({ "Try Again!", "Cancel" }));
    window.reports.downloadFailed (nullptr);
    // Unlike the first alert, this one is waited for with the message loop running, so it may
    // arrive after the reporting call has returned.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return alerts.alerts.size() == 2; }));
    EXPECT_EQ (alerts.alerts[1].title, "Some downloads have failed!");
    EXPECT_TRUE (alerts.alerts[1].message.startsWith ("Tavori could not download all the files."));
    EXPECT_EQ (processor->libraryDownloader.get(), downloader);
    EXPECT_EQ (downloader->getPool(), poolBefore) << "Cancel started a download";

    // "Try Again!" starts it.
    alerts.answer = 1;
    window.reports.probablyNoInternetConnection (nullptr);
    // A pool together with a done flag that is still false shows a download under way.
    EXPECT_NE (downloader->getPool(), nullptr);
    EXPECT_FALSE (downloader->done.load());

    window.reports.downloadSucceededUI (nullptr);
    EXPECT_FALSE (window.downloadProgressBar->isVisible());
    EXPECT_FALSE (window.statusLabel.isVisible());
}

TEST_F (MainWindowReportsTest, TheTimerCopiesLoadAndInstallProgress)
{
    auto& window = mainUI();
    auto& column = *window.presetBrowser->presetsColumn;
    // A value below 1 counts as loading. 0.25 is exact in binary, so the copy can be compared
    // without rounding trouble.
    processor->instrumentWave.loadProgress = 0.25f;
    window.timerCallback();
    EXPECT_FLOAT_EQ (column.loadProgress, 0.25f);
    // Overwritten by hand so that the next tick has something to put right; with 0.25 left in
    // place, a tick that copied nothing would pass too.
    column.loadProgress = 0.0f;
    window.timerCallback(); // still loading: every tick
    EXPECT_FLOAT_EQ (column.loadProgress, 0.25f);
    processor->instrumentWave.loadProgress = 1.0f;
    window.timerCallback(); // completion: once more
    EXPECT_FLOAT_EQ (column.loadProgress, 1.0f);
    // The opposite check: the source still holds 1.0, so a tick that went on copying would replace
    // this 0.5.
    column.loadProgress = 0.5f;
    window.timerCallback(); // then no more
    EXPECT_FLOAT_EQ (column.loadProgress, 0.5f);

    processor->expansionInstaller.progress = 0.75;
    window.timerCallback();
    EXPECT_DOUBLE_EQ (window.expansionsPage->progressBar.getValue(), 0.75);
}

TEST_F (MainWindowReportsTest, TheRainbowTurnsTheColoursByTheOutputLevelAndSwitchingOffRestoresThem)
{
    auto& window = mainUI();
    auto& meter = *processor->levelMeter;
    // The meter's own timer must not run between the capture below and the window's tick, or it
    // could take the level first.
    meter.stopTimer();
    auto& lookAndFeel = processor->state.getLookAndFeel();
    const auto& colours = window.settingsPage->colourTab;
    // Set without a notification, so the tick has to read the toggle's state itself; no click
    // handler does the work.
    window.settingsPage->generalTab.rainbowToggle.setToggleState (true, juce::dontSendNotification);

    // One sample more than a block, so that the capture is sure to complete a block and raise the
    // ready flag. The constant 0.25 makes the level known in advance.
    std::vector<float> samples ((size_t) meter.blockLength + 1, 0.25f);
    meter.capture (samples.data(), samples.data(), meter.blockLength + 1);
    ASSERT_TRUE (meter.levelsReady.load());
    window.timerCallback();
    EXPECT_TRUE (window.settingsPage->rainbowActive);
    // A level of 0.25 turns the hue by a quarter of the circle. The expected value starts from the
    // chosen colour in the settings tab, which must itself stay unrotated while the rainbow runs.
    EXPECT_EQ (lookAndFeel.findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId),
               colours.mainColour.withRotatedHue (0.25f));
    EXPECT_EQ (lookAndFeel.findColour (LevelMeterDisplay::modulationColourId),
               colours.modColour.withRotatedHue (0.25f));

    window.settingsPage->generalTab.rainbowToggle.setToggleState (false, juce::dontSendNotification);
    // Switching off takes effect at a tick as well; this one must put back the two chosen colours.
    window.timerCallback();
    EXPECT_FALSE (window.settingsPage->rainbowActive);
    EXPECT_EQ (lookAndFeel.findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId),
               colours.mainColour);
    EXPECT_EQ (lookAndFeel.findColour (LevelMeterDisplay::modulationColourId), colours.modColour);
}

TEST_F (MainWindowReportsTest, ChoosingAnExpansionShowsItsBanksInTheBrowser)
{
    auto& window = mainUI();
    auto& state = processor->state;
    const auto root = state.dataFolder.getChildFile ("Presets").getChildFile ("Brass");
    // The playing preset's bank. The selection looks for a folder of this name in the chosen
    // expansion, so it has to exist on disk before the expansion is selected.
    state.bankName = "Keys";
    ASSERT_TRUE (root.getChildFile (state.bankName).createDirectory());
    ASSERT_TRUE (root.getChildFile ("OTHER").createDirectory());

    // Start from another tab, so that page 2 being visible at the end is the result of the
    // selection.
    window.centerScreen->setTabToShow (0);
    window.presetSelection.expansionSelected ("Brass");
    EXPECT_EQ (state.getStringParameter (EXPANSION)->value, "Brass");
    EXPECT_EQ (window.presetBrowser->rootFolder, root);
    EXPECT_TRUE (window.presetBrowser->banks.contains ("OTHER"));
    EXPECT_EQ (window.presetBrowser->getSelectedBank(), root.getChildFile (state.bankName));
    EXPECT_EQ (window.expansionButton->getButtonText(), "Brass");
    EXPECT_TRUE (window.centerScreen->pages[2]->isVisible());

    // An expansion without the playing preset's bank opens its first bank.
    const auto strings = state.dataFolder.getChildFile ("Presets").getChildFile ("Strings");
    ASSERT_TRUE (strings.getChildFile ("BOWED").createDirectory());
    ASSERT_TRUE (strings.getChildFile ("PLUCKED").createDirectory());
    window.presetSelection.expansionSelected ("Strings");
    // "Keys" has no folder under Strings, so the selection falls back to the first bank, BOWED,
    // which sorts before PLUCKED.
    EXPECT_EQ (window.presetBrowser->getSelectedBank(), strings.getChildFile ("BOWED"));
}

TEST_F (MainWindowReportsTest, APresetChosenInTheBrowserRefreshesWhatBindingsDoNot)
{
    auto& window = mainUI();
    auto& state = processor->state;
    // These two values go into the saved file. Both parameters are then changed, so finding the
    // saved ones later proves that the preset was loaded.
    setRanged (FILTER_CUTOFF, 2000.0f);
    setNormalised (MONO_POLY, 1.0f);
    const auto file = state.dataFolder.getChildFile ("Presets/ALL/Keys/Mono.tavoriPreset");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (state.savePreset (file));
    setRanged (FILTER_CUTOFF, 20.0f);
    setNormalised (MONO_POLY, 0.0f);
    // Deliberately wrong display states, a position of -1 and an enabled slider, so that only a
    // real refresh can make the checks below pass.
    window.filterPanel->display.cutoffPosition = -1.0f;
    window.polyphonySlider->setEnabled (true);

    window.presetSelection.presetSelected (file);
    const auto cutoff = parameter (FILTER_CUTOFF).getRangedValue();
    EXPECT_GT (cutoff, 100.0f); // the saved value, not the one set after the save
    // The display spreads three decades over 0 to 1. A cutoff of 20 gives 1.30103 / 3 - 0.43368 =
    // 0, a cutoff of 2000 gives 3.30103 / 3 - 0.43368 = about 0.667, and 20000 gives 1.
    EXPECT_NEAR (window.filterPanel->display.cutoffPosition, std::log10 (cutoff) / 3.0f - 0.4336766652213271f,
                 1.0e-5f);
    // The saved preset has MONO_POLY at 1, and in that mode the polyphony slider is disabled.
    EXPECT_FALSE (window.polyphonySlider->isEnabled());
    EXPECT_NEAR (window.delayFeedbackKnob->getValue(), parameter (DELAY_FEED).getRangedValue(), 1.0e-6);
}
} // namespace

// A level meter read on the message thread while the audio thread captures:
// the window reads only what the meter has handed over.
TEST (MeterHandOver, TheRainbowReadsTheLatestBlockWithoutARace)
{
    tessan::LevelMeter meter ("Meter", 64);
    meter.stopTimer();
    std::atomic<bool> stop{ false };
    std::thread audio (
        [&]
        {
            std::vector<float> block (32, 0.5f);
            while (!stop.load())
                meter.capture (block.data(), block.data(), (int) block.size());
        });
    int reads = 0;
    // The deadline keeps the loop from running forever if no level is ever handed over.
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) tavori::test::eventTimeoutMs;
    while (reads < 50 && juce::Time::getMillisecondCounter() < until)
    {
        double level = -1.0;
        if (LevelMeterDisplay::readMeterLevel (meter, level))
        {
            // A non-fatal check on purpose: a fatal one would return from the test while the audio
            // thread is still joinable, and destroying such a std::thread ends the program.
            EXPECT_NEAR (level, 0.5, 1.0e-6);
            ++reads;
            // Cleared only after the level has been read. readMeterLevel returns false while the
            // flag is down, so the next counted read needs the flag to be raised again.
            meter.levelsReady.store (false, std::memory_order_release);
        }
        std::this_thread::yield();
    }
    // The flag must be set before the join, since the audio thread leaves its loop only when it
    // sees it.
    stop = true;
    audio.join();
    // A slow machine may reach the deadline before 50 reads, so one is enough.
    EXPECT_GT (reads, 0);

    // The audio thread has ended, so nothing raises the flag again. A refused read must also leave
    // the caller's value as it was.
    meter.levelsReady.store (false, std::memory_order_release);
    double untouched = 0.125;
    EXPECT_FALSE (LevelMeterDisplay::readMeterLevel (meter, untouched));
    EXPECT_DOUBLE_EQ (untouched, 0.125);
}
