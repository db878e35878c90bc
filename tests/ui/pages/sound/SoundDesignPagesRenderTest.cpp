/*
 * Plays notes through the processor's processBlock and measures the sound, after the pages have
 * changed the settings through their own handlers. Most of the comparisons render a note, change
 * one thing on a page and render the same note again, so the difference belongs to that change.
 * The renders share one processor, which is why renderNote plays out the release before it
 * returns. One test instead edits a shape while a second thread renders, and another reads the
 * order of pitches out of the sequencer's output.
 */
#include "Identifiers.h"
#include "pages/sound/AtmosphereComponent.h"
#include "pages/sound/EnvComponent.h"
#include "pages/sound/GestraComponent.h"
#include "pages/sound/StepSequencerUI.h"

#include "starter_library/StarterLibraryWriter.h"
#include "state/EnvelopeStages.h"
#include "support/MessageLoop.h"
#include "support/PowerSpectrum.h"
#include "ui/ScriptedMenuPresenter.h"
#include "validation/ValidationFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace tavori::test;

namespace
{
// A processor with the starter library's tines loaded, at 44.1 kHz; the
// library is the test build's cached copy.
class SoundDesignPagesRenderTest : public ValidationFixture
{
protected:
    void SetUp() override
    {
        ValidationFixture::SetUp();
        // A fatal failure inside the base SetUp returns from that function alone, so it has to be
        // checked for here.
        if (HasFatalFailure())
            return;
        build();
        const juce::String name ("keys soft tines");
        // The writer's instrument list supplies the first note and the note step that the loader
        // needs to map the folder's files to keys. If no folder name matches, no load is started
        // here, and the load result below is what has to show it.
        for (const auto& instrument : tavori::starter::StarterLibraryWriter::makeInstruments())
            if (instrument->getFolderName() == name)
                processor->instrumentWave.loadMultiSample (
                    processor->instrumentFolder.getChildFile (name),
                    { instrument->getFirstNote(), instrument->getNoteStep() });
        ASSERT_TRUE (runMessageLoopUntil ([&] { return !processor->instrumentWave.isBusy(); }, 30000));
        ASSERT_EQ (processor->instrumentWave.getLoadResult(), Wave::LoadResult::loaded);
        // The block size matches the 512 samples that renderNote uses. The threaded test sends
        // 256, which stays within it.
        processor->prepareToPlay (44100.0, 512);
    }

    // Left channel of a held note, from its start.
    std::vector<float> renderNote (int note, int velocity, int blocks)
    {
        // Returns blocks * 512 samples: 40 blocks are 20480 samples or 0.46 s, and 190 blocks are
        // 97280 samples or 2.2 s. The release that follows is rendered but not returned.
        std::vector<float> out;
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            processor->processBlock (buffer, midi);
            // The note-on belongs to the first block alone; left in the buffer it would start the
            // note again in each block.
            midi.clear();
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        // 200 blocks are about 2.3 s. A release longer than that would leak into the next render
        // and spoil the comparison.
        for (int b = 0; b < 200; ++b) // let the release finish before the next note
        {
            juce::AudioBuffer<float> buffer (2, 512);
            processor->processBlock (buffer, off);
            off.clear();
        }
        return out;
    }

    // Share of a stretch's power above 500 Hz: how bright it sounds.
    static double brightness (const std::vector<float>& s, double fromSeconds)
    {
        // The stretch is 1024 samples or 23 ms long and must lie inside the render: at 1 s it ends
        // at sample 45124 of 97280. It must not be silent either, as the share is divided by its
        // total power.
        const int start = (int) (fromSeconds * 44100.0);
        const PowerSpectrum spectrum (s.data() + start, 1024, 44100.0);
        return spectrum.energyBetween (500.0, 20000.0) / spectrum.totalEnergy();
    }

    // Root mean square of count samples from index from. The range must lie inside the vector and
    // count must be above zero.
    static double rms (const std::vector<float>& s, int from, int count)
    {
        double sum = 0.0;
        for (int i = from; i < from + count; ++i)
            sum += (double) s[(size_t) i] * s[(size_t) i];
        return std::sqrt (sum / count);
    }
};
} // namespace

TEST_F (SoundDesignPagesRenderTest, AnEnvelopeRoutedToTheCutoffOpensTheFilterAsItRises)
{
    setRanged (FILTER_TYPE, 3.0f); // low-pass
    setNormalised (FILTER_CUTOFF, 0.0f);
    setRanged (ENV2_ATTACK, 1.5f);
    setRanged (ENV2_SUSTAIN, 1.0f);

    // The envelope's attack and sustain are already set for this reference render, so the two
    // renders differ by the routing and its amount alone.
    const auto plain = renderNote (60, 100, 190);

    EnvComponent page;
    page.bindToState (processor->state, nullptr);
    {
        ScriptedMenuPresenter presenter;
        // The answer is looked up by the item's text and has to be in place before the click that
        // opens the menu.
        presenter.answer = [] (const juce::PopupMenu& m)
        { return ScriptedMenuPresenter::idOf (m, "Filter Cutoff"); };
        page.buttonClicked (&page.destinationButton (4)); // the first row of "ADSR 2"
    }
    page.amountKnob (4).setValue (1.0, juce::sendNotificationSync);
    // Button 4 writes matrix row 4, and the chosen item must have arrived there as destination 7
    // before the second render means anything.
    ASSERT_EQ (processor->state.matrixState->getRow (4)->dest, 7);
    const auto routed = renderNote (60, 100, 190);

    // Closed filter, the envelope opening it during its attack (a small envelope value
    // already moves the cutoff by many semitones) and holding it at sustain:
    // the routed note starts as dark as the plain one and grows far brighter.
    const auto ratio = [&] (double t) { return brightness (routed, t) / brightness (plain, t); };
    std::printf ("brightness ratio routed / plain: %.2f at 0 s, %.2f at 0.1 s, %.2f at 1 s\n", ratio (0.0),
                 ratio (0.1), ratio (1.0));
    // The first stretch already covers 23 ms of the attack, so some brightening is allowed at the
    // start.
    EXPECT_LT (ratio (0.0), 2.5);
    EXPECT_GT (ratio (0.1), 5.0);
    EXPECT_GT (ratio (1.0), 5.0);
    EXPECT_GT (ratio (0.1), 2.0 * ratio (0.0));
}

TEST_F (SoundDesignPagesRenderTest, AFallingVelocityShapeOnTheVolumeMakesHardNotesQuieter)
{
    GestraComponent page;
    page.bindPluginState (processor->state);
    pumpMessages (20);
    // The synchronous notification runs the page's handler before the call returns, so the shape's
    // source can be checked on the next lines.
    page.sourceBoxes[0]->setSelectedItemIndex (1, juce::sendNotificationSync); // "Velocity"
    auto* shape = processor->state.getEnvelope (EXPRESSION1_SHAPE);
    ASSERT_EQ (shape->source, 1);

    // The shape falls from 1 at velocity 0 to 0 at 127, drawn by dragging its points.
    page.setBounds (0, 0, 1165, 220);
    auto& editor = *page.envelopeEditors[0];
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // Builds a left-button event at a point of the shape editor. Its press position equals its
    // current position, so it reports no drag distance, and the handlers have to work from the
    // position itself.
    const auto at = [&] (float x, float y)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods, 1.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, &editor, &editor, now, { x, y }, now, 1, false);
    };
    ASSERT_EQ (shape->getNumStages(), 2);
    const float w = (float) editor.getWidth();
    // Each press lands on the point's own height, so that it picks up that point, and the drag
    // then moves it. Small y is a high value: dragging to 0 gives amplitude 1, and dragging to
    // just above maxDragY gives nearly 0.
    editor.mouseDown (at (5.0f, editor.hitYOf (0)));
    editor.mouseDrag (at (5.0f, 0.0f));
    editor.mouseDown (at (w, editor.hitYOf (1)));
    editor.mouseDrag (at (w, editor.maxDragY - 1.0f));
    ASSERT_NEAR (shape->amps[0], 1.0f, 1e-4f);
    ASSERT_LT (shape->amps[1], 0.02f);

    {
        ScriptedMenuPresenter presenter;
        presenter.answer = [] (const juce::PopupMenu& m)
        { return ScriptedMenuPresenter::idOf (m, "Master Volume"); };
        page.buttonClicked (page.destinationButtons[0]);
    }
    // The first destination button of this page writes matrix row 16, unlike the envelope page,
    // whose button 4 writes row 4.
    ASSERT_EQ (processor->state.matrixState->getRow (16)->dest, 21);

    setRanged (VOLUME, -24.0f);
    // With a straight line between the points, velocity 40 would get 1 - 40 / 127 = 0.69 of the
    // shape's range and velocity 127 almost nothing. That turns round the usual order of loud and
    // soft.
    const auto hard = renderNote (60, 127, 40);
    const auto soft = renderNote (60, 40, 40);
    // Measures samples 4410 to 13229, from 0.1 s to 0.3 s, which leaves out the onset and stays
    // within the 20480 rendered.
    const double hardLevel = rms (hard, 4410, 8820), softLevel = rms (soft, 4410, 8820);
    std::printf ("level velocity 127 %.5f, velocity 40 %.5f\n", hardLevel, softLevel);
    // The hard note may fall silent, but the soft one has to sound.
    EXPECT_GT (softLevel, 0.0);
    EXPECT_LT (hardLevel, softLevel);
}

TEST_F (SoundDesignPagesRenderTest, EditingAShapeWhileANotePlaysHandsOverCleanly)
{
    GestraComponent page;
    page.bindPluginState (processor->state);
    page.setBounds (0, 0, 1165, 220);
    pumpMessages (20);
    page.sourceBoxes[0]->setSelectedItemIndex (1, juce::sendNotificationSync);
    auto* shape = processor->state.getEnvelope (EXPRESSION1_SHAPE);
    auto& editor = *page.envelopeEditors[0];
    {
        ScriptedMenuPresenter presenter;
        presenter.answer = [] (const juce::PopupMenu& m)
        { return ScriptedMenuPresenter::idOf (m, "Master Volume"); };
        page.buttonClicked (page.destinationButtons[0]);
    }

    // The audio side as the device's player runs it: each block under the callback lock.
    std::atomic<bool> stop{ false };
    // The audio thread only records a bad sample in this flag; the check itself waits until that
    // thread has ended.
    std::atomic<bool> finite{ true };
    // The thread uses this function's locals by reference and must be joined before they go. For
    // the same reason no ASSERT may stand between here and the join: an early return would destroy
    // a running std::thread and end the program.
    std::thread audio (
        [&]
        {
            juce::MidiBuffer midi;
            int block = 0;
            while (!stop.load())
            {
                // Starts a note every 20 blocks: block 0 plays note 48 at velocity 30, block 20
                // note 49 at 50, block 100 note 53 at 40. The velocity cannot pass 119, and the
                // notes wrap after an octave. No note-off is sent.
                if (block % 20 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (block / 20) % 12,
                                                              (juce::uint8) (30 + block % 90)),
                                   0);
                juce::AudioBuffer<float> buffer (2, 256);
                {
                    const juce::ScopedLock lock (processor->getCallbackLock());
                    processor->processBlock (buffer, midi);
                }
                midi.clear();
                for (int i = 0; i < 256; ++i)
                    if (!std::isfinite (buffer.getSample (0, i)))
                        finite.store (false);
                ++block;
            }
        });

    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto at = [&] (float x, float y, juce::ModifierKeys m, int clicks)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, m, 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &editor, &editor, now, { x, y }, now, clicks, false);
    };
    ScriptedMenuPresenter presenter;
    int polarity = 0;
    // Answers the menus with 1, 2, 3, 1 and so on, one step for each menu opened.
    presenter.answer = [&] (const juce::PopupMenu&) { return 1 + (polarity++ % 3); };
    const float w = (float) editor.getWidth();
    for (int round = 0; round < 60; ++round)
    {
        // Spreads the edits across the editor while keeping 20 pixels from both sides. With a
        // width of 300, round 8 gives 20 + 296 % 260 = 56.
        const float x = 20.0f + (float) ((round * 37) % (int) (w - 40.0f));
        editor.mouseDown (at (x, 40.0f, mods, 2)); // add
        // A negative index from findPoint, meaning no point was found, becomes point 0, so hitYOf
        // gets an index that is not negative.
        editor.mouseDown (at (x, editor.hitYOf (juce::jmax (0, editor.findPoint (x, 40.0f))), mods, 1));
        editor.mouseDrag (at (x + 3.0f, (float) (round % 100), mods, 1));
        editor.mouseDown (
            at (w * 0.5f, 2.0f, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1));
        if (round % 4 == 3)
            editor.mouseDown (at (x, 40.0f, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1));
        page.sourceBoxes[0]->setSelectedItemIndex (1 + round % 4, juce::sendNotificationSync);
        // This thread does not run the message loop inside the rounds, so no timer fires by itself
        // and the callback is called by hand.
        editor.timerCallback();
        // Gives the audio thread time to render between two edits.
        juce::Thread::sleep (2);
    }
    stop.store (true);
    // The shape is read below without a lock, which needs the audio thread to have finished.
    audio.join();

    EXPECT_TRUE (finite.load());
    // The four arrays are indexed together by stage, so an edit that leaves one shorter or longer
    // breaks the shape.
    EXPECT_EQ (shape->amps.size(), shape->times.size());
    EXPECT_EQ (shape->curves.size(), shape->times.size());
    EXPECT_EQ (shape->curveTypes.size(), shape->times.size());
}

TEST_F (SoundDesignPagesRenderTest, ChoosingGlassAirAddsTheLayerAndTheEmptyItemSilencesIt)
{
    const auto plain = renderNote (60, 100, 40);

    AtmosphereComponent page (&processor->state);
    // Item 0 of the menu is "---", so file i is item i + 1. The start value of -1 makes the
    // assertion below fail if the file is not listed.
    int position = -1;
    for (int i = 0; i < page.sampleFiles.size(); ++i)
        if (page.sampleFiles[i].getFileName() == "Glass Air.wav")
            position = i + 1;
    ASSERT_GT (position, 0);
    page.sampleCombo.setSelectedItemIndex (position, juce::sendNotificationSync);
    ASSERT_TRUE (runMessageLoopUntil (
        [&]
        {
            return processor->sampleLayerWave.getFile().getFileName() == "Glass Air.wav" &&
                   !processor->sampleLayerWave.isBusy();
        },
        eventTimeoutMs));
    EXPECT_EQ (processor->state.getStringParameter (SAMPLE_LOCATION)->value, "Samples/Glass Air.wav");
    const auto withAir = renderNote (60, 100, 40);

    page.sampleCombo.setSelectedItemIndex (0, juce::sendNotificationSync);
    // There is no wait after clearing, so the choice of "---" has to take effect before the call
    // returns.
    const auto cleared = renderNote (60, 100, 40);

    std::vector<float> difference (plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        difference[i] = withAir[i] - plain[i];
    const auto n = (int) plain.size() - 4410;
    const auto plainLevel = rms (plain, 4410, n), layerLevel = rms (difference, 4410, n);
    std::printf ("note rms %.5f, atmosphere layer's share rms %.5f\n", plainLevel, layerLevel);
    EXPECT_GT (plainLevel, 0.001);
    // The layer has to reach a tenth of the note's level, which is -20 dB.
    EXPECT_GT (layerLevel, 0.1 * plainLevel);
    double largest = 0.0;
    for (size_t i = 0; i < plain.size(); ++i)
        largest = std::max (largest, (double) std::abs (cleared[i] - plain[i]));
    EXPECT_LT (largest, 1.0e-6) << "\"---\" leaves the instrument alone";
}

TEST_F (SoundDesignPagesRenderTest, NotesDrawnInTheGridPlayAtTheirRowsFromTheHeldNote)
{
    auto& state = processor->state;
    StepSequencerUI page;
    // The page is wired to the state and the processor by hand, as no editor does it here. The
    // bounds come after that, and the clicks below depend on the cell sizes they give.
    page.state = &state;
    page.processor = processor.get();
    page.steps = &state.sequencerSteps;
    page.display.steps = &state.sequencerSteps;
    page.display.state = &state;
    page.display.stepsSlider = &page.stepsKnob;
    state.bind (SEQ_STEPS, &page.stepsKnob);
    page.setBounds (0, 0, 32 * 20 + 4 + 12, 600);
    auto& grid = page.display;
    ASSERT_GT (grid.columnWidth, 0.0f);

    // Rows 24, 20 and 27: the held note, 4 semitones up, 3 down (no harmonic of one another).
    const std::pair<int, int> cells[] = { { 0, 24 }, { 1, 20 }, { 2, 27 } };
    for (const auto& [column, row] : cells)
    {
        // Aims at the middle of the cell, away from its borders. With cells 20 by 20, column 1 and
        // row 20 would give the point (30, 410).
        const juce::Point<float> at ((column + 0.5f) * grid.columnWidth, (row + 0.5f) * grid.rowHeight);
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f,
                                  0.0f, 0.0f, 0.0f, &grid, &grid, now, at, now, 1, false);
        // Press and release at the same spot, so that a cell gets one note and nothing is dragged.
        grid.mouseDown (e);
        grid.mouseUp (e);
    }
    ASSERT_EQ (state.sequencerSteps.steps.size(), 3);
    // With three steps the pattern starts over right after the drawn columns, with no empty column
    // between.
    setRanged (SEQ_STEPS, 3.0f);
    setNormalised (SEQ_ON, 1.0f);

    std::vector<float> out;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    for (int b = 0; b < 260; ++b) // about 3 s
    {
        juce::AudioBuffer<float> buffer (2, 512);
        processor->processBlock (buffer, midi);
        midi.clear();
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }

    // Which of the three pitches leads each stretch, in order of appearance:
    // the power of a Hann-windowed stretch at each pitch and a quarter tone
    // either side (a few single-frequency sums, cheap in the sanitizer passes).
    const int expected[] = { 60, 64, 57 };
    // 2048 samples are 46 ms and resolve about 21.5 Hz, while the closest two pitches, 220 Hz and
    // 261.6 Hz, lie 41.6 Hz apart.
    constexpr int window = 2048;
    const auto powerAt = [&] (size_t from, double hz)
    {
        double re = 0.0, im = 0.0;
        const auto step = juce::MathConstants<double>::twoPi * hz / 44100.0;
        for (int i = 0; i < window; ++i)
        {
            const auto w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (window - 1));
            const auto x = w * out[from + (size_t) i];
            re += x * std::cos (step * i);
            im -= x * std::sin (step * i);
        }
        return re * re + im * im;
    };
    std::vector<int> heard;
    // Moves on by half a window, about 23 ms, and stops before a window would run past the end of
    // the output.
    for (size_t from = 0; from + window <= out.size(); from += 1024)
    {
        double best = 0.0, second = 0.0;
        int bestNote = 0;
        for (const int note : expected)
        {
            const auto f0 = 440.0 * std::pow (2.0, (note - 69) / 12.0);
            double e = 0.0;
            for (const double cents : { -50.0, 0.0, 50.0 })
                e = std::max (e, powerAt (from, f0 * std::pow (2.0, cents / 1200.0)));
            if (e > best)
            {
                // The former leader becomes the runner-up. Powers of 2, 9 and 5 end with best 9
                // and second 5.
                second = best;
                best = e;
                bestNote = note;
            }
            else
                second = std::max (second, e);
        }
        // A stretch counts when its leader has more than four times the power of the runner-up, or
        // 6 dB. That skips stretches in which two notes overlap, and the fixed floor skips
        // silence. Repeats are merged, which loses nothing here because neighbouring steps differ
        // in pitch, also where the pattern wraps.
        if (best > 4.0 * second && best > 1.0e-3 && (heard.empty() || heard.back() != bestNote))
            heard.push_back (bestNote);
    }
    juce::StringArray text;
    for (const int note : heard)
        text.add (juce::String (note));
    std::printf ("pitches heard in order: %s\n", text.joinIntoString (" ").toRawUTF8());
    // Six pitches are two full passes, so the return to the first step is covered as well.
    ASSERT_GE (heard.size(), 6u);
    for (size_t i = 0; i < heard.size(); ++i)
        EXPECT_EQ (heard[i], expected[i % 3]) << i;
    // The bound knob is a local of this test while the parameters belong to the fixture's
    // processor, so the bindings must end first.
    for (auto* p : state.parameters)
        p->unbindComponents();
}
