// An expansion from its package to sound: a package synthesised by code is
// imported on the composed main window's expansions page through the real
// installer, its icon appears in the grid, a click on it shows its bank in
// the preset browser, the preset chosen there loads its instrument into the
// real processor, and a note plays at the instrument's pitch.
#include "ui/EditorFixture.h"

#include "Identifiers.h"
#include "StartupFolders.h"
#include "support/SynthesisedExpansion.h"
#include "support/TempFolder.h"
#include "ui/MouseSimulation.h"
#include "ui/PackageChooser.h"
#include "ui/RecordingAlerts.h"

#include <cmath>
#include <set>

using namespace tavori::test;

namespace
{
// The frequency of a steady tone from its rising zero crossings, each placed
// between two samples by linear interpolation.
double measureHz (const float* x, int n, double sampleRate)
{
    // Minus one means that no crossing has been found yet; real positions start at 0.
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = 1; i < n; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // Samples of -1 and 3 give -1 / (-1 - 3) = 0.25, a quarter of the way to the second
            // one. The divisor cannot be zero, because the first sample is below zero and the
            // second is not.
            const auto t = (double) (i - 1) + (double) x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    // A run of n crossings spans n - 1 periods: 11 crossings over 4800 samples at 48000 Hz make 10
    // * 48000 / 4800 = 100 Hz. With fewer than two there is no period to measure and the result is
    // 0.
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

double rms (const float* x, int n)
{
    // Summed in double so that thousands of small squares do not lose precision.
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    // An empty range gives 0 instead of a division by zero.
    return std::sqrt (sum / juce::jmax (1, n));
}

// Only the dialogs are replaced: the chooser answers with the package and the alerts are recorded.
// The order of set-up matters, because the folders, settings and package have to be on disk before
// the processor and window are built.
class ExpansionInstallEndToEndTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // A library the user located earlier, complete, so the window opens
        // on its pages with no download running.
        library.getChildFile (StartupFolders::probeEntry).createDirectory();
        juce::XmlElement location ("Settings");
        location.setAttribute ("UserInstrDir", "1");
        location.setAttribute ("InstrumentDir", library.getFolder().getFullPathName());
        const auto locationFile = settingsRoot().getChildFile ("Tavori2/Settings.xml");
        ASSERT_TRUE (locationFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (location.writeTo (locationFile));
        ASSERT_TRUE (dataFolder().createDirectory());
        ASSERT_TRUE (dataFolder()
                         .getChildFile ("LibraryDownloadCompleted.xml")
                         .replaceWithText ("<DownloadProgress Done=\"1\"/>\n"));

        package = downloads.getChildFile (expansion.name + ".tavoriExp");
        // Returns an error text, and an empty one means the package was written.
        const auto written = expansion.writePackage (package);
        ASSERT_TRUE (written.isEmpty()) << written;

        build();
        // These three checks confirm that the prepared files were taken up. Without them, a wrong
        // start would show much later as a failed install or load.
        ASSERT_TRUE (processor->state.libraryFound.load());
        ASSERT_EQ (processor->instrumentFolder, library.getFolder());
        ASSERT_EQ (processor->libraryDownloader, nullptr);
        processor->prepareToPlay (48000.0, 512);
        openEditor();
        // Set before any test presses the import button, which asks the chooser at once or soon
        // after.
        chooser.answer = package;
    }

    // Plays one note for heldSeconds from a silent start and returns the
    // stereo output, tail included.
    juce::AudioBuffer<float> playNote (int note, double sampleRate, double heldSeconds, double tailSeconds)
    {
        auto& p = *processor;
        constexpr int block = 512;
        // Prepared again for each note, since the cases use different sample rates.
        p.prepareToPlay (sampleRate, block);
        const auto held = (int) (heldSeconds * sampleRate);
        const auto total = held + (int) (tailSeconds * sampleRate);
        juce::AudioBuffer<float> output (2, total);
        output.clear();
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += block)
        {
            // The last block may be short: 67200 samples are 131 full blocks of 512 and one of
            // 128. Processing a full block there would run past the end of the output.
            const auto length = juce::jmin (block, total - start);
            // The last argument reuses the memory already allocated, so a shorter block costs no
            // new allocation.
            buffer.setSize (2, length, false, false, true);
            buffer.clear();
            midi.clear();
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            // The half-open range makes the note-off fall into exactly one block, at its own
            // sample. Held for 35280 samples, the note ends in the block starting at 34816, at
            // offset 464.
            if (held >= start && held < start + length)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), held - start);
            {
                // Keeps message-thread work that takes the same lock from running in the middle of
                // a block.
                const juce::ScopedLock sl (p.getCallbackLock());
                p.processBlock (buffer, midi);
            }
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, buffer, ch, 0, length);
        }
        return output;
    }

    // Paints the page at both scales; the icon's own picture must fill its square.
    void writeSnapshots (juce::Component& page, juce::Component& icon, const juce::String& name)
    {
        // The icon lies inside nested components, so its bounds are converted to the page's
        // coordinates, the ones the painting uses.
        const auto square = page.getLocalArea (&icon, icon.getLocalBounds());
        // Pictures are saved when this variable names a folder; the colour check runs either way.
        const auto dir = juce::SystemStats::getEnvironmentVariable ("TAVORI_SNAPSHOT_DIR", {});
        for (const float scale : { 1.0f, 2.0f })
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (page.getWidth() * scale),
                               juce::roundToInt (page.getHeight() * scale), true);
            {
                juce::Graphics g (image);
                // The background is filled before scaling is applied, so it covers the whole image
                // at both sizes.
                g.fillAll (juce::Colour (0xff101014));
                g.addTransform (juce::AffineTransform::scale (scale));
                page.paintEntireComponent (g, true);
            }
            // A flat or unpainted square would give very few distinct colours, while a real
            // picture gives many.
            std::set<juce::uint32> colours;
            // Samples every fourth page pixel, 8 pixels in from the border so that the frame does
            // not count. The points are scaled afterwards, so both images are read at the same
            // places.
            for (int y = square.getY() + 8; y < square.getBottom() - 8; y += 4)
                for (int x = square.getX() + 8; x < square.getRight() - 8; x += 4)
                    colours.insert (
                        image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale))
                            .getARGB());
            EXPECT_GT (colours.size(), 20u) << "scale " << scale;
            if (dir.isNotEmpty())
            {
                const auto file =
                    juce::File (dir).getChildFile (name + "-" + juce::String (scale, 0) + "x.png");
                // JUCE's file stream appends to an existing file, so an older picture is removed
                // first.
                file.deleteFile();
                juce::FileOutputStream out (file);
                juce::PNGImageFormat().writeImageToStream (image, out);
            }
        }
    }

    // Receives the instruments; presets and icons go to the data folder instead, and the checks
    // after the install look in each place.
    TempFolder library;
    TempFolder downloads;
    SynthesisedExpansion expansion;
    juce::File package;
    RecordingAlerts alerts;
    PackageChooser chooser;
};

// Each stage uses the result of the one before, from install to grid, browser, loaded instrument
// and sound. Conditions that later lines depend on are therefore ASSERTs, which stop the test
// where the chain breaks.
TEST_F (ExpansionInstallEndToEndTest, AnImportedExpansionIsListedBrowsedLoadedAndPlaysAtItsInstrumentsPitch)
{
    auto& window = mainUI();
    auto& page = *window.expansionsPage;
    auto& installer = processor->expansionInstaller;

    // The expansion button opens the page; its import asks for a package.
    window.expansionButton->triggerClick();
    // The click is delivered as a message, so the page appears once the loop has run.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page.isVisible(); }));
    ASSERT_TRUE (page.importButton.isEnabled());
    page.importButton.triggerClick();
    double largestShown = 0.0;
    // The condition is evaluated again and again while the loop runs, and so also samples the
    // progress bar; its highest value is checked afterwards. If 30 seconds pass, the alerts and
    // installer errors seen so far are printed.
    ASSERT_TRUE (runMessageLoopUntil (
        [&]
        {
            largestShown = juce::jmax (largestShown, page.progressBar.getValue());
            return alerts.titles.contains (expansion.name + " is now ready to use!");
        },
        30000))
        << alerts.titles.joinIntoString (" | ") << " | " << installer.errors.joinIntoString (" | ");
    // Comparing the whole list also proves that the chooser was opened just once.
    EXPECT_EQ (chooser.patternsAsked, juce::StringArray ("*.tavoriExp"));
    EXPECT_EQ (alerts.titles[0], "Installing - " + expansion.name);
    EXPECT_TRUE (installer.errors.isEmpty()) << installer.errors.joinIntoString ("\n");
    EXPECT_TRUE (page.importButton.isEnabled());
    EXPECT_LE (largestShown, 1.0);
    // The bar is reset separately from the final alert, so it is waited for.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page.progressBar.getValue() == 0.0; }));

    // Everything in place, the Mac's resource forks nowhere.
    for (const auto& file : expansion.instrumentFiles())
        EXPECT_TRUE (library.getChildFile (file).existsAsFile()) << file;
    EXPECT_TRUE (dataFolder().getChildFile (expansion.presetPath()).existsAsFile());
    EXPECT_TRUE (dataFolder().getChildFile (expansion.iconPath()).existsAsFile());
    EXPECT_FALSE (library.getChildFile ("__MACOSX").exists());
    EXPECT_FALSE (dataFolder().getChildFile ("__MACOSX").exists());

    // The grid shows the new expansion with its picture and caption.
    auto& grid = page.list.content;
    // Found by name, because its place in the grid is not assumed. Buttons and captions share
    // their index, which ties the caption to the right icon.
    ImageDropButton* icon = nullptr;
    for (int i = 0; i < grid.buttons.size(); ++i)
        if (grid.buttons[i]->getName() == expansion.name)
        {
            icon = grid.buttons[i];
            EXPECT_EQ (grid.captions[i]->getText(), expansion.name);
        }
    ASSERT_NE (icon, nullptr);
    EXPECT_TRUE (icon->getNormalImage().isValid());
    EXPECT_EQ (icon->getPosition(), juce::Point<int> (24, 4));
    writeSnapshots (page, *icon, "expansion-installed");

    // A click on it shows its bank in the browser.
    mouseDownAt (*icon, { 50.0f, 50.0f });
    mouseUpAt (*icon, { 50.0f, 50.0f });
    auto& browser = *window.presetBrowser;
    // The click stores the expansion's name in the state as well as pointing the browser at its
    // folder.
    EXPECT_EQ (processor->state.getStringParameter (EXPANSION)->value, expansion.name);
    EXPECT_EQ (browser.rootFolder, dataFolder().getChildFile ("Presets").getChildFile (expansion.name));
    EXPECT_TRUE (browser.isVisible());
    ASSERT_EQ (browser.banks, juce::StringArray (expansion.bank));

    // The bank, then the preset, chosen in the browser's columns.
    const auto clickRow = [] (BrowserSection& column, int row)
    {
        // A list box has components for the rows in view, so a row has to be scrolled into view
        // before it can be clicked.
        column.scrollToEnsureRowIsOnscreen (row);
        auto* rowComponent = column.getListViewport().getComponentForRowIfOnscreen (row);
        // Inside the lambda this ends the lambda and not the test.
        ASSERT_NE (rowComponent, nullptr) << row;
        mouseDownAt (*rowComponent, { 10.0f, 10.0f });
        mouseUpAt (*rowComponent, { 10.0f, 10.0f });
    };
    clickRow (*browser.banksColumn, 0);
    // The preset column is filled by the click on the bank, so the bank has to come first.
    ASSERT_EQ (browser.presets, juce::StringArray (expansion.preset));
    clickRow (*browser.presetsColumn, 0);
    EXPECT_EQ (processor->state.presetName, expansion.preset);
    EXPECT_EQ (window.presetBox->getText(), expansion.name + "/" + expansion.bank + "/" + expansion.preset);

    auto& wave = processor->instrumentWave;
    // The instrument loads in the background after the preset is chosen. Both conditions are
    // needed: the load may be finished while its update to the message thread is still waiting.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !wave.isBusy() && !wave.isUpdatePending(); }, 30000));
    ASSERT_EQ (wave.getLoadResult(), Wave::LoadResult::loaded);
    EXPECT_EQ (wave.getFile(), library.getChildFile (expansion.instrument));
    EXPECT_FALSE (processor->state.instrumentMissing.load());

    // Notes between, on and below the samples' own, at two rates.
    struct Case
    {
        int note;
        double sampleRate;
    };
    for (const auto& c :
         { Case{ 64, 48000.0 }, Case{ 60, 48000.0 }, Case{ 79, 44100.0 }, Case{ 43, 44100.0 } })
    {
        SCOPED_TRACE (juce::String (c.note) + " at " + juce::String (c.sampleRate));
        const auto output = playNote (c.note, c.sampleRate, 0.8, 0.6);
        // Measures from 0.2 to 0.7 seconds, after the note's start and before its release at 0.8.
        // At 48000 Hz that is samples 9600 to 33600, with the note-off at 38400.
        const auto from = (int) (0.2 * c.sampleRate);
        const auto length = (int) (0.5 * c.sampleRate);
        const auto expected = SynthesisedExpansion::noteHz (c.note);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* x = output.getReadPointer (ch, from);
            // A semitone is 100 cents, so 3 cents allow about 0.17 percent of error in frequency.
            // If no tone is found, the measured 0 Hz gives minus infinity and the check fails.
            const auto cents = 1200.0 * std::log2 (measureHz (x, length, c.sampleRate) / expected);
            EXPECT_LT (std::abs (cents), 3.0) << "channel " << ch;
        }
        const auto left = rms (output.getReadPointer (0, from), length);
        const auto right = rms (output.getReadPointer (1, from), length);
        const auto db = juce::Decibels::gainToDecibels (left);
        // Between about 0.03 and 0.71 as a level: clearly audible, yet with room below full scale.
        EXPECT_GT (db, -30.0);
        EXPECT_LT (db, -3.0);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (right), db, 0.5);
        // Covers the whole note, start and release included, because a peak there would not show
        // in the measured window.
        EXPECT_LT (output.getMagnitude (0, output.getNumSamples()), 1.0f);
        // The release ends in silence.
        const auto tail = output.getNumSamples() - (int) (0.1 * c.sampleRate);
        // The last tenth of a second begins half a second after the release and must stay below
        // -60 dB.
        EXPECT_LT (output.getMagnitude (tail, output.getNumSamples() - tail), 1.0e-3f);
    }
}

TEST_F (ExpansionInstallEndToEndTest, AWindowClosedDuringAnInstallHearsNothingAndTheNextOneListsTheExpansion)
{
    auto& installer = processor->expansionInstaller;
    // The installer's one thread is held, so the window goes before the install ends.
    juce::WaitableEvent release;
    // The wait has a time limit, so the held thread is freed even if the signal does not come.
    installer.getPool().addJob ([&release] { release.wait (eventTimeoutMs); });
    mainUI().expansionsPage->importButton.triggerClick();
    // The first alert appears although the installer's thread is held, so it comes from the
    // message thread before any unpacking.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !alerts.titles.isEmpty(); }));
    EXPECT_EQ (alerts.titles, juce::StringArray ("Installing - " + expansion.name));

    closeEditor();
    // Checked while the install is still held back: once it runs, its reports must not find the
    // closed window.
    EXPECT_EQ (installer.listener, nullptr);
    release.signal();
    ASSERT_TRUE (installer.getPool().waitForJobToFinish (&installer, eventTimeoutMs));
    // Gives any report already queued the chance to arrive, so that the count below means
    // something.
    pumpMessages (100);
    EXPECT_EQ (alerts.titles.size(), 1) << "a report reached the closed window";
    EXPECT_TRUE (installer.errors.isEmpty()) << installer.errors.joinIntoString ("\n");
    EXPECT_EQ (installer.progress.load(), 0.0);
    // The install completes without a window; closing the editor does not cancel it.
    EXPECT_TRUE (dataFolder().getChildFile (expansion.presetPath()).existsAsFile());

    // The window opened next finds the installed icon and lists it.
    openEditor();
    // The new window registers itself with the same installer, which belongs to the processor and
    // outlives each editor.
    EXPECT_EQ (installer.listener, &mainUI().reports);
    const auto& buttons = mainUI().expansionsPage->list.content.buttons;
    // Exactly one button: the expansion is found on disk and is not listed twice.
    ASSERT_EQ (buttons.size(), 1);
    EXPECT_EQ (buttons[0]->getName(), expansion.name);
}
} // namespace
