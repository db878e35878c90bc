/*
 * Checks that drawing on the LFO page changes what the synth plays, and that a preset keeps the
 * drawing. The fixture calls the page's mouse and button handlers directly, with no window, and
 * reads back the edit array of 2048 values, the wavetable made from it and the edited flag. One
 * test measures the pitch of rendered audio, one saves and reloads a preset, and one redraws while
 * a second thread renders. Tests that listen call loadTines first, after SetUp has prepared the
 * processor.
 */
#include "Identifiers.h"
#include "pages/sound/LFOComponent.h"

#include "dsp/Wavetable.h"
#include "starter_library/StarterLibraryWriter.h"
#include "state/FloatArrayParameter.h"
#include "support/MessageLoop.h"
#include "support/PowerSpectrum.h"
#include "ui/ScriptedMenuPresenter.h"
#include "validation/ValidationFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace tavori::test;

namespace
{
// The LFO page of a processor with the starter library's tines loaded, at
// 44.1 kHz, and its editor open on LFO 1.
class LFOPageRenderTest : public ValidationFixture
{
protected:
    void SetUp() override
    {
        ValidationFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked before going on.
        if (HasFatalFailure())
            return;
        build();
        processor->prepareToPlay (44100.0, 512);

        page.bindToState (processor->state, nullptr);
        page.buttonClicked (&page.oscModeButton1);
        page.buttonClicked (&page.oscModeButton2);
        page.setSize (1456, 312);
        page.editClicked (&page.waveSelector1);
        ASSERT_NE (page.editor, nullptr);
        pumpMessages (30);
    }

    // Only the tests that listen load an instrument (slow in the sanitizer builds).
    void loadTines()
    {
        const juce::String name ("keys soft tines");
        for (const auto& instrument : tavori::starter::StarterLibraryWriter::makeInstruments())
            if (instrument->getFolderName() == name)
                processor->instrumentWave.loadMultiSample (
                    processor->instrumentFolder.getChildFile (name),
                    { instrument->getFirstNote(), instrument->getNoteStep() });
        // Loading finishes in the background, so the message loop runs until isBusy clears; a note
        // rendered earlier might not find the instrument.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return !processor->instrumentWave.isBusy(); }, 60000));
    }

    WaveformDraw& drawing() { return page.editor->drawing; }
    tessan::FloatArrayParameter& edits() { return *processor->state.getFloatArray (LFO1_EDIT_WAVEFORM); }
    tessan::Wavetable& table() { return *processor->state.getWavetable (LFO1_WAVETABLE); }

    // Position and mouse-down position are the same point, for drags too, so the drawing knows a
    // stroke's start only from the earlier mouseDown.
    juce::MouseEvent at (float x, float y, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        auto& d = drawing();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y },
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &d, &d, now, { x, y }, now, clicks, false);
    }

    // A square (1 in the first half, -1 in the second) drawn as the user
    // would: the level shape from the palette, two columns, one stroke.
    void drawSquare()
    {
        page.editor->gridColumnsSlider.setValue (2.0, juce::sendNotificationSync);
        page.editor->gridRowsSlider.setValue (1.0, juce::sendNotificationSync);
        auto& palette = page.editor->shapeSelector;
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> levelIcon ((float) palette.cellWidth() * 2.5f,
                                            (float) palette.cellHeight() * 0.5f);
        palette.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), levelIcon,
                                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                             1.0f, 0, 0, 0, 0, &palette, &palette, now, levelIcon, now, 1,
                                             false));
        ASSERT_EQ (drawing().shapeType, 2);
        const float w = (float) drawing().getWidth(), h = (float) drawing().getHeight();
        // A quarter and three quarters of the width are the middles of the two columns. The press
        // near the top gives 1 and the drag to the bottom edge gives -1.
        drawing().mouseDown (at (w * 0.25f, 2.0f));
        drawing().mouseDrag (at (w * 0.75f, h - 1.0f));
        drawing().mouseUp (at (w * 0.75f, h - 1.0f));
    }

    // Mean distance between the table's lowest band (4096 samples) and the array.
    double tableError()
    {
        double error = 0.0;
        // The table's lowest band has two samples for each one in the array, so array index 512 is
        // compared with table index 1024.
        for (int i = 0; i < 2048; ++i)
            error += std::abs (table().data[2 * i] - edits().getValue (i));
        return error / 2048.0;
    }

    // Renders blocks of 512 samples, the size given to prepareToPlay, and returns the first
    // channel. The MIDI buffer is cleared after the first block, or the note would be struck again
    // in the next one. No note-off is sent, so the note is held to the end.
    std::vector<float> renderNote (int note, int blocks)
    {
        std::vector<float> out;
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            processor->processBlock (buffer, midi);
            midi.clear();
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        return out;
    }

    // The speed is logarithmic from 0.04 to 120 Hz.
    void setLfo1Speed (float hz)
    {
        // For 2 Hz the logarithms give (0.301 + 1.398) / (2.079 + 1.398), about 0.489 of the
        // range. The assertion reads the parameter back and allows one percent.
        const double lo = std::log10 (0.04), hi = std::log10 (120.0);
        setNormalised (LFO1_SPEED, (float) ((std::log10 ((double) hz) - lo) / (hi - lo)));
        ASSERT_NEAR (parameter (LFO1_SPEED).getRangedValue(), hz, hz * 0.01f);
    }

    LFOComponent page;
};
} // namespace

TEST_F (LFOPageRenderTest, ADrawnSquareBecomesTheTableAndAlternatesTheRenderedPitch)
{
    loadTines();
    drawSquare();
    EXPECT_FLOAT_EQ (edits().getValue (10), 1.0f);
    EXPECT_FLOAT_EQ (edits().getValue (2000), -1.0f);
    EXPECT_EQ (processor->state.getStringParameter (LFO1_WAS_EDITED)->value, "1");
    ASSERT_EQ (table().size, 4096);
    EXPECT_LT (tableError(), 0.02);
    EXPECT_NEAR (table().data[1024], 1.0f, 0.02f);
    EXPECT_NEAR (table().data[3072], -1.0f, 0.02f);

    // LFO 1 on the master pitch, an octave deep, at 2 Hz.
    {
        ScriptedMenuPresenter presenter;
        presenter.answer = [] (const juce::PopupMenu& m)
        { return ScriptedMenuPresenter::idOf (m, "Master Pitch"); };
        page.buttonClicked (&page.destinationButtons[0]);
    }
    ASSERT_EQ (processor->state.matrixState->getRow (8)->destName, "Master Pitch");
    // The row's knob now runs over -48 .. 48 semitones.
    ASSERT_DOUBLE_EQ (page.amountSliders[0].getMaximum(), 48.0);
    page.amountSliders[0].setValue (12.0, juce::sendNotificationSync);
    ASSERT_FLOAT_EQ (processor->state.matrixState->getRow (8)->modAmt.load(), 12.0f);
    setLfo1Speed (2.0f);
    // Bipolar, so the square's 1 and -1 move the pitch an octave up and an octave down from the
    // note.
    setRanged (LFO1_BIPOLAR, 1.0f);

    const int quarters = rounds (7, 4);
    // A quarter second is 11025 samples and 22 blocks are 11264, so the audio reaches past the
    // last analysis window. With seven quarters that window ends at sample 73710 of 79872.
    const auto out = renderNote (60, quarters * 22 + 2);
    // The pitch in each quarter second: the two halves of the square's cycle.
    std::vector<double> pitches;
    for (int q = 0; q < quarters; ++q)
    {
        // The middle of each quarter, so that the 4096 samples around it stay clear of the
        // square's jumps: the first window runs from 3464 to 7560 within 0 to 11025.
        const int centre = (int) ((0.125 + 0.25 * q) * 44100.0);
        const PowerSpectrum spectrum (out.data() + centre - 2048, 4096, 44100.0);
        pitches.push_back (spectrum.findPeakHz (60.0, 2000.0));
    }
    juce::String shown;
    for (auto p : pitches)
        shown << juce::String (p, 1) << " ";
    std::printf ("pitch per quarter second: %s\n", shown.toRawUTF8());
    // The square starts high (retriggered at the note): C5, then C3, around the played C4.
    EXPECT_NEAR (pitches[0], 523.25, 523.25 * 0.02);
    EXPECT_NEAR (pitches[1], 130.81, 130.81 * 0.02);
    for (size_t q = 1; q < pitches.size(); ++q)
    {
        // Two octaves lie between the halves, a ratio of 4 or 1/4 and a log2 of 2 or -2, so 0.8
        // leaves a wide margin.
        const double ratio = pitches[q] / pitches[q - 1];
        EXPECT_GT (std::abs (std::log2 (ratio)), 0.8) << "quarter " << q << " changes pitch";
        if (q >= 2)
        {
            EXPECT_NEAR (pitches[q] / pitches[q - 2], 1.0, 0.03) << "and comes back";
        }
    }
}

TEST_F (LFOPageRenderTest, APresetBringsTheDrawnWaveformBackNotTheTableFileItNames)
{
    drawSquare();
    const auto file = dataFolder().getChildFile ("Presets/ALL/Test/Drawn.tessan");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (processor->state.savePreset (file));

    // Something else in between: a plain sine table and the flag cleared.
    auto* sine =
        processor->state.dataFolder.getChildFile ("LFOs/CLEAN-SINE.wav").existsAsFile() ? "CLEAN-SINE" : "";
    ASSERT_STRNE (sine, "");
    // The flag, the table and the edit array are all replaced, so the checks after loading can't
    // pass on leftovers of the drawing.
    processor->state.setStringParameter (LFO1_WAS_EDITED, "0");
    table().skipFileLoads = false;
    table().updateTableFromFile (juce::String (sine), false);
    for (int i = 0; i < 2048; ++i)
        edits().setValue (i, 0.0f);
    // A full-scale sine lies on average 2 / pi, about 0.64, from an array of zeros, so this shows
    // that the file reached the table.
    ASSERT_GT (tableError(), 0.3);

    ASSERT_TRUE (processor->state.loadPreset (file));
    pumpMessages (50);
    EXPECT_EQ (processor->state.getStringParameter (LFO1_WAS_EDITED)->value, "1");
    EXPECT_NEAR (edits().getValue (100), 1.0f, 1e-4f);
    EXPECT_NEAR (edits().getValue (1500), -1.0f, 1e-4f);
    EXPECT_LT (tableError(), 0.02) << "the table is the drawing, not " << sine;
}

TEST_F (LFOPageRenderTest, RedrawingWhileANotePlaysHandsTheTableOverCleanly)
{
    loadTines();
    {
        ScriptedMenuPresenter presenter;
        presenter.answer = [] (const juce::PopupMenu& m)
        { return ScriptedMenuPresenter::idOf (m, "Master Pitch"); };
        page.buttonClicked (&page.destinationButtons[0]);
    }
    page.amountSliders[0].setValue (7.0, juce::sendNotificationSync);
    setLfo1Speed (5.0f);

    // The device's player: each block under the callback lock, silence while suspended.
    std::atomic<bool> stop{ false }, finite{ true };
    std::atomic<int> blocks{ 0 };
    // Between here and the join there must be no ASSERT: it would return from the test, and
    // destroying a joinable std::thread ends the program.
    std::thread audio (
        [&]
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            while (!stop.load())
            {
                juce::AudioBuffer<float> buffer (2, 256);
                {
                    // The suspended flag is read under the same lock as the rendering, so a
                    // suspension by the test thread can't begin between the check and the block.
                    const juce::ScopedLock lock (processor->getCallbackLock());
                    if (processor->isSuspended())
                    {
                        buffer.clear();
                    }
                    else
                    {
                        processor->processBlock (buffer, midi);
                        // Cleared only after a rendered block, so a note-on held back by a
                        // suspension is still played.
                        midi.clear();
                    }
                }
                for (int i = 0; i < 256; ++i)
                    if (!std::isfinite (buffer.getSample (0, i)))
                        finite.store (false);
                blocks.fetch_add (1);
            }
        });

    const float w = (float) drawing().getWidth(), h = (float) drawing().getHeight();
    page.editor->gridColumnsSlider.setValue (4.0, juce::sendNotificationSync);
    for (int round = 0; round < rounds (24, 6); ++round)
    {
        drawing().shapeType = round % 11;
        // Steps of three eighths visit all eight starting points in eight rounds. Round 1 drags
        // right from 3/8 to 5/8 of the width, while round 4 starts just past the middle and drags
        // left.
        const float x = w * (float) ((round * 3) % 8) / 8.0f + 3.0f;
        drawing().mouseDown (at (x, h * 0.3f));
        drawing().mouseDrag (at (w - x, h * 0.7f));
        drawing().mouseUp (at (w - x, h * 0.7f));
        if (round % 6 == 5)
            page.editor->buttonClicked (&page.editor->normaliseButton);
        // Waits for at least three more blocks, so that the player runs between strokes. A timeout
        // isn't counted as a failure here.
        const int seen = blocks.load();
        runMessageLoopUntil ([&] { return blocks.load() > seen + 2; }, 2000);
    }
    stop.store (true);
    audio.join();
    EXPECT_TRUE (finite.load());
    EXPECT_FALSE (processor->isSuspended());
    EXPECT_LT (tableError(), 0.1);
}
