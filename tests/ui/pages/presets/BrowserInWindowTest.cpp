/*
 * Works the preset browser in a real editor window over a starter library, at full and half scale.
 * The library is written once for the suite and copied into the settings root before the processor
 * is built, so the start finds its presets and instruments. Row clicks, keys and buttons are then
 * followed through the processor's state, the loaded instrument and the preset box to the sound of
 * a played note. The other tests read the window's accent from a snapshot and the box's text after
 * a fresh start.
 */
#include "ui/EditorFixture.h"

#include "pages/presets/AdvanceUITab.h"
#include "pages/presets/PresetBrowser.h"
#include "pages/presets/SettingsComponent.h"
#include "starter_library/StarterLibraryWriter.h"
#include "support/Snapshot.h"
#include "support/TempFolder.h"
#include "ui/TessanDefaultLookAndFeel.h"
#include "window/TabbedScreen.h"

#include <cmath>
#include <cstdlib>

using namespace tavori::test;

namespace
{
// The press position and time equal the current ones and the click count is 1, so the list takes
// it for a single click without a drag.
juce::MouseEvent leftEventAt (juce::Component& c, juce::Point<float> p)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}

// The starter library in a clean settings root, the real window on the
// test's X server at the scale the size file names.
class BrowserInWindowTest : public EditorFixture, public ::testing::WithParamInterface<double>
{
protected:
    // The writer's messages are kept as text, and SetUp() fails with them when there are some.
    static void SetUpTestSuite()
    {
        library = std::make_unique<TempFolder>();
        const tavori::starter::StarterLibraryWriter writer (library->getFolder());
        const auto report = writer.write (false);
        writeFailure = report.outcome == tavori::starter::StarterLibraryWriter::Outcome::installed
                           ? juce::String()
                           : report.messages.joinIntoString ("\n");
    }

    // Deletes the folder when the suite ends instead of leaving it to the destruction of statics
    // at exit.
    static void TearDownTestSuite() { library.reset(); }

    void SetUp() override
    {
        if (const auto* display = std::getenv ("DISPLAY"); display == nullptr || *display == 0)
            GTEST_SKIP() << "the real window needs a display";
        ASSERT_TRUE (writeFailure.isEmpty()) << writeFailure;
        ASSERT_TRUE (library->getFolder().copyDirectoryTo (settingsRoot()));
        // Written after the copy, so the copy cannot replace it and the location names the
        // instruments in this test's own root.
        const tavori::starter::StarterLibraryWriter copy (settingsRoot());
        juce::XmlElement location ("Settings");
        location.setAttribute ("UserInstrDir", "1");
        location.setAttribute ("InstrumentDir", copy.getInstrumentFolder().getFullPathName());
        ASSERT_TRUE (location.writeTo (copy.getLocationFile()));
        // Has to be there before the editor opens; the colour test checks that the editor's scale
        // is this value.
        dataFolder()
            .getChildFile ("GUISize.txt")
            .replaceWithText ("<GUISize scale=\"" + juce::String (GetParam()) + "\"/>");
        build();
        processor->prepareToPlay (44100.0, 512);
        openEditor();
        // Without a native window isShowing() would stay false, however visible the editor is.
        editor->addToDesktop (0);
        editor->setVisible (true);
        mainUI().centerScreen->setTabToShow (2);
        pumpMessages (50);
    }

    void TearDown() override
    {
        // TearDown() also runs after a skip, when no editor was ever made.
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    PresetBrowser& browser() { return *mainUI().presetBrowser; }

    // A name the browser does not list gives indexOf() = -1, which the first check stops. A failed
    // check leaves only this helper, and the calling test goes on.
    void clickRow (BrowserSection& column, int row)
    {
        ASSERT_GE (row, 0);
        // A list keeps components only for the rows in view, so a row further down has none until
        // it is scrolled to.
        column.scrollToEnsureRowIsOnscreen (row);
        auto* rowComponent = column.getListViewport().getComponentForRowIfOnscreen (row);
        ASSERT_NE (rowComponent, nullptr) << row;
        rowComponent->mouseDown (leftEventAt (*rowComponent, { 10.0f, 10.0f }));
        rowComponent->mouseUp (leftEventAt (*rowComponent, { 10.0f, 10.0f }));
    }

    // Waits for the instrument, then plays a note: the energy of 40 blocks.
    double playNote()
    {
        auto& p = *processor;
        // Loading goes on in the background. The check is an EXPECT because ASSERT cannot be used
        // in a function that returns a value.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return !p.instrumentWave.isBusy(); }, 60000));
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
        double energy = 0.0;
        // 40 blocks of 512 samples are 20480 samples per channel, about 0.46 seconds at 44100 Hz.
        for (int block = 0; block < 40; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            {
                // Processing takes the callback lock, as a host's audio callback does, so code
                // that holds it to change the processor cannot run in between.
                const juce::ScopedLock sl (p.getCallbackLock());
                p.processBlock (buffer, midi);
            }
            // The note is in the first block only; left in the buffer it would start again with
            // each block.
            midi.clear();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    energy += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
        }
        // One more block delivers the end of the note, so it is not held into the next call. Its
        // samples are not counted.
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        juce::AudioBuffer<float> buffer (2, 512);
        const juce::ScopedLock sl (p.getCallbackLock());
        p.processBlock (buffer, midi);
        return energy;
    }

    static std::unique_ptr<TempFolder> library;
    static juce::String writeFailure;
};

std::unique_ptr<TempFolder> BrowserInWindowTest::library;
juce::String BrowserInWindowTest::writeFailure;

TEST_P (BrowserInWindowTest, AClickAndTheArrowKeysLoadStarterPresetsThatPlay)
{
    auto& b = browser();
    ASSERT_TRUE (b.isShowing());
    EXPECT_EQ (b.presetExtension, ".tavoriPreset");

    clickRow (*b.banksColumn, b.banks.indexOf ("Bass"));
    EXPECT_EQ (b.currentBank, "Bass");
    ASSERT_EQ (b.presets, juce::StringArray ({ "808 Boom", "808 Punch" }));

    clickRow (*b.presetsColumn, 0);
    EXPECT_EQ (processor->state.presetName, "808 Boom");
    EXPECT_EQ (processor->instrumentWave.getFile(),
               processor->instrumentFolder.getChildFile ("bass blakk rims 808"));
    EXPECT_EQ (mainUI().presetBox->getText(), "ALL/Bass/808 Boom");
    // Silence would add up to exactly 0, so a small threshold is enough to tell that the preset
    // sounds.
    EXPECT_GT (playNote(), 1.0e-3);

    // The down key in the presets column: the next preset; the window's next
    // button (the same key press sent to the column): across into the next bank.
    b.presetsColumn->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (processor->state.presetName, "808 Punch");
    // "808 Punch" is the last preset in Bass, so the next one is in Keys. The click is posted,
    // hence the wait.
    mainUI().nextPresetButton->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return b.currentBank == "Keys"; }));
    EXPECT_EQ (b.currentBank, "Keys");
    EXPECT_EQ (processor->state.bankName, "Keys");
    EXPECT_EQ (processor->instrumentWave.getFile(),
               processor->instrumentFolder.getChildFile ("keys soft tines"));
    EXPECT_GT (playNote(), 1.0e-3);
    // The way back: up from the first preset in Keys leads to the last one in Bass.
    b.presetsColumn->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (processor->state.presetName, "808 Punch");

    // A save tells the window, which has the browser read the bank again.
    const auto bank = b.rootFolder.getChildFile ("Bass");
    // Copied past the browser, which learns of the file only through the call below. "808 Again"
    // sorts before "808 Boom", so it comes first in the list.
    ASSERT_TRUE (bank.getChildFile ("808 Boom.tavoriPreset")
                     .copyFileTo (bank.getChildFile ("808 Again.tavoriPreset")));
    mainUI().presetSelection.presetSaved ("Bass", "808 Again");
    EXPECT_EQ (b.presets, juce::StringArray ({ "808 Again", "808 Boom", "808 Punch" }));
}

TEST_P (BrowserInWindowTest, AColourChosenOnTheColourTabShowsAtOnceInTheWindowsAccent)
{
    auto& b = browser();
    // Gives the column a selected row, whose bar is what the snapshot is checked for.
    clickRow (*b.banksColumn, b.banks.indexOf ("Pads"));
    const auto red = juce::Colour (0xffe01010);
    mainUI().settingsPage->colourTab.mainSelector->setCurrentColour (red, juce::sendNotification);
    pumpMessages (100);

    const double scale = editor->getScale();
    EXPECT_DOUBLE_EQ (scale, GetParam());
    const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
    // The banks column's selected row is a full bar in the accent.
    const auto row = b.banksColumn->getRowPosition (b.banks.indexOf ("Pads"), true);
    // Takes a point 12 units in from the row's left edge at half its height, in the main
    // component's coordinates. The snapshot is in scaled pixels, so at scale 0.5 an x of 400 is
    // read at 200.
    const auto inWindow =
        mainUI().getLocalPoint (b.banksColumn.get(), row.getCentre().withX (row.getX() + 12));
    const auto p =
        shot.getPixelAt (juce::roundToInt (inWindow.x * scale), juce::roundToInt (inWindow.y * scale));
    // The tolerance of 8 per channel allows small differences in drawing.
    EXPECT_NEAR (p.getRed(), red.getRed(), 8);
    EXPECT_NEAR (p.getGreen(), red.getGreen(), 8);
    EXPECT_NEAR (p.getBlue(), red.getBlue(), 8);

    const auto out = juce::File (TAVORI_TEST_CACHE_DIR).getChildFile ("snapshots");
    out.createDirectory();
    // The scale is part of the name, so the two runs of this test keep separate images.
    juce::FileOutputStream stream (out.getChildFile ("WindowAccent-" + juce::String (scale) + ".png"));
    stream.setPosition (0);
    stream.truncate();
    juce::PNGImageFormat().writeImageToStream (shot, stream);
}

TEST_P (BrowserInWindowTest, AFreshStartNamesTheStartUpPresetInTheBox)
{
    auto& box = *mainUI().presetBox;
    pumpMessages (200);
    // After a start the box shows the bare preset name, whereas after a click it shows the path
    // with "ALL/" and the bank.
    EXPECT_EQ (box.getText(), processor->state.presetName);
    EXPECT_NE (box.getText(), "ALL");
    saveSnapshot (paintAtScale (mainUI(), 0.5f), "FreshStartPresetBox-" + juce::String (GetParam()));
}

// Runs each test twice, with the window at full and at half size.
INSTANTIATE_TEST_SUITE_P (Scales, BrowserInWindowTest, ::testing::Values (1.0, 0.5));
} // namespace
