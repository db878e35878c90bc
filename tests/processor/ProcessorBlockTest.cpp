/*
 * Runs audio blocks through a freshly built processor and checks what reaches the synthesiser,
 * step sequencer, effects, level meter and audio listeners. Tests take one of two routes: render()
 * or processBlock() for a whole block with MIDI, or applyMasterChain(), mostly through chain(),
 * for gain, pan and limiter alone. State carries over from one block to the next within a test, so
 * the order of calls and parameter changes is part of what is checked. Play heads and listeners
 * are locals of the test body and are detached before it ends, because the processor belongs to
 * the fixture and outlives them.
 */
#include "processor/ProcessorFixture.h"

#include "Identifiers.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace tavori::test;

namespace
{
// Stands in for the host's transport. Tests change info and hasPosition between blocks, and the
// next getPosition() call returns the new values; with hasPosition false it returns an empty
// Optional whatever info holds.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};
        return info;
    }

    bool hasPosition = true;
    PositionInfo info;
};

struct RecordingAudioListener : tessan::AudioListener
{
    // Keeps a reference to the caller's vector, so several listeners can log into one shared call
    // order. The vector must outlive them.
    RecordingAudioListener (std::vector<int>& order, int id)
        : calls (order)
        , ident (id)
    {
    }
    void audioCallback (const juce::AudioBuffer<float>& buffer) override
    {
        calls.push_back (ident);
        samples = buffer.getNumSamples();
    }
    std::vector<int>& calls;
    int ident;
    // Stays -1 until the first callback, which keeps "never called" apart from an empty buffer.
    int samples = -1;
};

class ProcessorBlockTest : public ProcessorFixture
{
protected:
    // Sample counts in the tests rest on this 44.1 kHz rate, except where a test calls
    // prepareToPlay again.
    void SetUp() override
    {
        build();
        processor->prepareToPlay (44100.0, 512);
    }

    // Takes the MIDI by reference so that the caller can inspect what processBlock leaves in it.
    // The audio is discarded; tests that need it call processBlock themselves.
    void render (juce::MidiBuffer& midi, int n = 512)
    {
        juce::AudioBuffer<float> buffer (2, n);
        processor->processBlock (buffer, midi);
    }

    void render (int n = 512)
    {
        juce::MidiBuffer midi;
        render (midi, n);
    }

    static juce::MidiBuffer noteOnAt (int note, int time)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), time);
        return midi;
    }

    // The master chain on a constant stereo signal; returns the last samples.
    std::pair<float, float> chain (float left, float right, int n = 256)
    {
        // Returning the last samples lets a glide settle first, provided n is long enough for it.
        std::vector<float> l ((size_t) n, left), r ((size_t) n, right);
        processor->applyMasterChain (l.data(), r.data(), n);
        return { l.back(), r.back() };
    }
};
} // namespace

TEST_F (ProcessorBlockTest, MidiIsEmptyOnReturnAndAZeroSampleBlockRendersNothing)
{
    auto midi = noteOnAt (60, 0);
    juce::AudioBuffer<float> empty (2, 0);
    processor->processBlock (empty, midi);
    EXPECT_TRUE (midi.isEmpty());
    // Events at or after the block's end never reach the synthesiser.
    EXPECT_FALSE (processor->synth.instrument.noteHeld);

    // The same event at time 0 now lies inside a 512-sample block, so it gets through.
    midi = noteOnAt (60, 0);
    render (midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_TRUE (processor->synth.instrument.noteHeld);
}

TEST_F (ProcessorBlockTest, AZeroSampleBlockStillHandsEventsToTheSequencer)
{
    setRanged (SEQ_ON, 1.0f);
    auto midi = noteOnAt (60, 0);
    juce::AudioBuffer<float> empty (2, 0);
    processor->processBlock (empty, midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (processor->stepSequencer.getNumHeldNotes(), 1);
    EXPECT_FALSE (processor->synth.instrument.noteHeld);
}

TEST_F (ProcessorBlockTest, EventsAtTheBlockEndReachTheSequencerButNotTheSynthesiser)
{
    // A 512-sample block covers times 0 to 511, so 512 is the first time outside it.
    auto midi = noteOnAt (60, 512);
    render (midi);
    EXPECT_FALSE (processor->synth.instrument.noteHeld);

    setRanged (SEQ_ON, 1.0f);
    midi = noteOnAt (62, 512);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 700);
    render (midi);
    // Two held notes are 62 and 64. Note 60 is not among them, because it arrived while the
    // sequencer was off.
    EXPECT_EQ (processor->stepSequencer.getNumHeldNotes(), 2);
    EXPECT_FALSE (processor->synth.instrument.noteHeld);
}

TEST_F (ProcessorBlockTest, WithTheSequencerOnTheSynthesiserHearsOnlyItsOutput)
{
    setRanged (SEQ_ON, 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16000), 10);
    render (midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (processor->synth.instrument.getNumHeldNotes(), 0);
}

TEST_F (ProcessorBlockTest, TheKeyboardStateMergesBothWays)
{
    // The on-screen keyboard's queued note reaches the synthesiser.
    processor->state.keyboardState.noteOn (1, 67, 0.8f);
    // No MIDI is passed in, so the note can come only from the keyboard state.
    render();
    EXPECT_TRUE (processor->synth.instrument.noteHeld);
    EXPECT_EQ (processor->synth.instrument.getNumHeldNotes(), 1);

    // Incoming notes update the keyboard's held keys.
    auto midi = noteOnAt (72, 3);
    render (midi);
    EXPECT_TRUE (processor->state.keyboardState.isNoteOn (1, 72));
    EXPECT_TRUE (processor->state.keyboardState.isNoteOn (1, 67));
}

TEST_F (ProcessorBlockTest, CurrentSequencerStepFollowsNextStepOnEveryBlock)
{
    EXPECT_EQ (processor->stepSequencer.getNextStep(), 0);
    render();
    // With the sequencer off the next step stays 0, and the published step is one less.
    EXPECT_EQ (processor->state.currentSequencerStep.load(), -1);

    setRanged (SEQ_ON, 1.0f);
    auto midi = noteOnAt (60, 0);
    // The first pass empties midi, so the later passes send no new events and the note simply
    // stays held. Forty blocks are 20480 samples, about 0.46 s, enough for the sequence to
    // advance; the check after the loop confirms that it did.
    for (int b = 0; b < 40; ++b)
    {
        render (midi);
        EXPECT_EQ (processor->state.currentSequencerStep.load(), processor->stepSequencer.getNextStep() - 1);
    }
    EXPECT_GT (processor->stepSequencer.getNextStep(), 0);
}

TEST_F (ProcessorBlockTest, HostPositionDefaultsAndTheTempoFlag)
{
    auto& tempo = processor->state.tempo;
    const auto startBpm = tempo.getBpm();

    // Without a play head the tempo stays and no reader sees a position.
    render();
    EXPECT_EQ (tempo.getBpm(), startBpm);
    EXPECT_EQ (processor->synth.hostPosition, nullptr);

    FakePlayHead head;
    head.info.setBpm (140.0);
    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ 3, 8 });
    processor->setPlayHead (&head);
    render();
    EXPECT_EQ (tempo.getBpm(), 140.0);
    EXPECT_EQ (tempo.getBpmReciprocal(), 1.0 / 140.0);
    EXPECT_TRUE (tempo.isChangePending());
    // The record lives only during the block.
    EXPECT_EQ (processor->synth.hostPosition, nullptr);
    EXPECT_EQ (processor->effectRack.panner->hostPosition, nullptr);

    // A host that gives no tempo: 120 BPM, 4/4.
    head.info = juce::AudioPlayHead::PositionInfo{};
    // The position is present but has neither tempo nor time signature. The earlier 140 BPM and
    // 3/8 must give way to the defaults instead of lingering.
    render();
    const auto snapshot = tempo.getSnapshot();
    EXPECT_EQ (snapshot.bpm, 120.0);
    EXPECT_EQ (snapshot.numerator, 4);
    EXPECT_EQ (snapshot.denominator, 4);

    // A play head without a position leaves the tempo alone.
    head.hasPosition = false;
    // 90 BPM acts as a marker: it would show up in the tempo if the missing position were read
    // anyway.
    head.info.setBpm (90.0);
    render();
    EXPECT_EQ (tempo.getBpm(), 120.0);
    processor->setPlayHead (nullptr);
}

TEST_F (ProcessorBlockTest, ThePannerPhaseLocksToThePlayingHost)
{
    auto& panner = *processor->effectRack.panner;
    FakePlayHead head;
    head.info.setTimeInSamples (100000);
    processor->setPlayHead (&head);

    // Off, so the phase read back is the lock's own.
    panner.isOn = false;
    // An arbitrary marker value. The play head is not playing yet, so the block must leave it
    // untouched.
    panner.lfo.phase = 0.75f;
    render();
    // Stopped: no lock.
    EXPECT_EQ (panner.lfo.phase, 0.75f);

    head.info.setIsPlaying (true);
    render();
    // Length of one LFO cycle in whole samples. Adding just under a half before truncating rounds
    // to the nearest integer, with an exact half going down: 100.5 gives 100, while 100.6 gives
    // 101.
    const auto cycle =
        (juce::int64) ((double) (1.0f / panner.rate.load()) * panner.sampleRate + 0.49998998641967773);
    // The cycle is a divisor below, so zero has to stop the test here.
    ASSERT_GE (cycle, 1);
    // The phase is the host time's remainder within the cycle, as a fraction. With a cycle of
    // 44100 samples, 100000 leaves 11800, a phase of about 0.268.
    const float expected = (float) (100000 % cycle) / (float) cycle;
    EXPECT_FLOAT_EQ (panner.lfo.phase, expected);

    // Pre-roll: a negative host time still gives a phase inside the cycle.
    head.info.setTimeInSamples (-1000);
    render();
    // In C++ the remainder of a negative number is negative, so one cycle is added and the
    // remainder taken again. With a cycle of 44100, -1000 becomes 43100, a phase of about 0.977.
    // The outer remainder turns an exact multiple into 0 rather than a full cycle.
    EXPECT_FLOAT_EQ (panner.lfo.phase, (float) (((-1000 % cycle) + cycle) % cycle) / (float) cycle);
    processor->setPlayHead (nullptr);
}

TEST_F (ProcessorBlockTest, TheTranceGateRetriggersOnTheFirstHeldBlockOnly)
{
    auto& gate = *processor->effectRack.tranceGate;
    render();
    EXPECT_FALSE (gate.retrigger);
    EXPECT_FALSE (gate.noteHeldLastBlock);

    auto midi = noteOnAt (60, 0);
    render (midi);
    EXPECT_TRUE (gate.retrigger);
    EXPECT_TRUE (gate.noteHeldLastBlock);

    // The gate never clears the request; a second held block asks no restart.
    gate.retrigger = false;
    // Note 60 is still held from the previous block, so adding 64 is not a change from silent to
    // held.
    midi = noteOnAt (64, 0);
    render (midi);
    EXPECT_FALSE (gate.retrigger);

    // No note held: the flag is left as it is.
    gate.retrigger = true;
    // The held flag is also cleared by hand, so the next block sees no note regardless of what
    // turning off the voices does to it.
    processor->synth.turnOffAllVoices (false);
    processor->synth.instrument.noteHeld = false;
    render();
    EXPECT_TRUE (gate.retrigger);
    EXPECT_FALSE (gate.noteHeldLastBlock);
}

TEST_F (ProcessorBlockTest, AOneBlockNoteLeavesTheGatePatternItsStepLength)
{
    auto& gate = *processor->effectRack.tranceGate;
    gate.isOn = true;
    gate.setSpeed (11.025f); // steps of 1000 samples at 44.1 kHz
    auto on = noteOnAt (60, 0);
    render (on);
    // The note-off falls on the first sample of the second block. A restart there would leave 9 *
    // 512 = 4608 samples, which is step 4 and sample 608, so the values expected below tell the
    // two cases apart.
    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    render (off);
    for (int block = 0; block < 8; ++block)
        render();
    // Restarted once, at the note: ten blocks of 512 are five steps and 120 samples.
    EXPECT_EQ (gate.samplesPerStep, 1000);
    EXPECT_EQ (gate.stepIndex, 5);
    EXPECT_EQ (gate.sampleInStep, 120);
}

TEST_F (ProcessorBlockTest, TheLimiterHoldsASquareAtTheCeilingAndReleasesInTwoSeconds)
{
    // This rate has no exact float representation. The limiter is expected to hold the value
    // rounded to single precision, and its release coefficient must be derived from that same
    // rounded value.
    const double fs = 48000.1;
    processor->prepareToPlay (fs, 512);
    const double fsSingle = (double) (float) fs;
    EXPECT_EQ (processor->limiter.sampleRate, fsSingle);
    EXPECT_EQ (processor->limiter.releaseCoefficient, std::exp (-0.5 / fsSingle));
    setRanged (MAKEUP_GAIN, 0.0f);

    std::vector<float> l (1024), r (1024);
    // A square of level 2 that flips sign every 50 samples. The envelope has to reach 2 on the
    // very first sample, since 2 / 2 = 1 is asserted from index 0, and the constant absolute level
    // then gives it no chance to release.
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = (i / 50) % 2 == 0 ? 2.0f : -2.0f;
    processor->applyMasterChain (l.data(), r.data(), (int) l.size());
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_EQ (std::abs (l[i]), 1.0f) << i;
        ASSERT_EQ (std::abs (r[i]), 1.0f) << i;
    }
    EXPECT_EQ (processor->limiter.envelope, 2.0);

    // Quiet signal afterwards: the envelope falls towards the ceiling by
    // e^(-t / 2 s).
    const int k = (int) fsSingle;
    // One second of quiet signal, k = 48000. The part of the envelope above 1 decays from 1 to
    // about 0.607, giving an envelope of about 1.607. The last output is therefore about 0.156,
    // still reduced although the input is well below the ceiling.
    std::vector<float> ql ((size_t) k, 0.25f), qr ((size_t) k, 0.25f);
    processor->applyMasterChain (ql.data(), qr.data(), k);
    const double expectedEnvelope = 1.0 + std::exp (-0.5 * (double) k / fsSingle);
    EXPECT_NEAR (processor->limiter.envelope, expectedEnvelope, 1.0e-9);
    EXPECT_NEAR (ql.back(), 0.25 / expectedEnvelope, 1.0e-6);
}

TEST_F (ProcessorBlockTest, NonFiniteSamplesDoNotStickInTheLimiter)
{
    setRanged (MAKEUP_GAIN, 0.0f);
    std::vector<float> l (64, 0.5f), r (64, 0.5f);
    // The envelope carries over from sample to sample, so one bad value could spoil everything
    // after it. Each channel gets a different kind, and the last left sample must be back at its
    // full 0.5, not merely finite.
    l[3] = std::numeric_limits<float>::quiet_NaN();
    r[5] = std::numeric_limits<float>::infinity();
    processor->applyMasterChain (l.data(), r.data(), 64);
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;
    EXPECT_TRUE (std::isfinite (processor->limiter.envelope));
    EXPECT_FLOAT_EQ (l.back(), 0.5f);
}

TEST_F (ProcessorBlockTest, MakeupGainIsInDecibels)
{
    setRanged (MAKEUP_GAIN, 6.0f);
    const auto [left, right] = chain (0.1f, -0.05f);
    // 6 dB is a factor of 10^(6/20), about 1.995. Both results stay far below 1, so the limiter
    // does not disturb the comparison.
    const float g = (float) std::pow (10.0, 0.3);
    EXPECT_NEAR (left, 0.1f * g, 1.0e-6);
    EXPECT_NEAR (right, -0.05f * g, 1.0e-6);
}

TEST_F (ProcessorBlockTest, PanHalvesTheRightChannelAtAQuarter)
{
    setRanged (MAKEUP_GAIN, 0.0f);
    // At the default pan both sides pass at full level, with no loss at the centre.
    auto [left, right] = chain (0.5f, 0.5f);
    EXPECT_EQ (left, 0.5f);
    EXPECT_EQ (right, 0.5f);

    // Below the centre the left side keeps its level and the right scales with pan / 0.5, so 0.25
    // turns 0.5 into 0.25. The glide takes 882 samples at 44.1 kHz, which is why this run is
    // longer than chain()'s default of 256.
    setRanged (PAN, 0.25f);
    // The balance glides there in 20 ms.
    std::tie (left, right) = chain (0.5f, 0.5f, 2048);
    EXPECT_FLOAT_EQ (left, 0.5f);
    EXPECT_FLOAT_EQ (right, 0.25f);

    // prepareToPlay lands on the target at once.
    setRanged (PAN, 1.0f);
    processor->prepareToPlay (44100.0, 512);
    // A single sample is enough to prove that no glide is left over.
    std::tie (left, right) = chain (0.5f, 0.5f, 1);
    EXPECT_EQ (left, 0.0f);
    EXPECT_EQ (right, 0.5f);
}

TEST_F (ProcessorBlockTest, TheLevelMeterGetsTheOutputWindows)
{
    auto& meters = processor->state.levelMeters;
    ASSERT_EQ (meters.size(), 1);
    EXPECT_EQ (meters[0]->name, "Meter");
    EXPECT_EQ (processor->levelMeter, meters[0]);
    EXPECT_EQ (processor->levelMeter->blockLength, 128);

    setRanged (MAKEUP_GAIN, 0.0f);
    // 300 samples fill two windows of 128 and leave 44 in the capture. The negative right channel
    // checks that the displayed level is a magnitude.
    std::vector<float> l (300, 0.2f), r (300, -0.4f);
    processor->applyMasterChain (l.data(), r.data(), 300);
    auto& meter = *processor->levelMeter;
    EXPECT_TRUE (meter.levelsReady.load());
    EXPECT_EQ (meter.captureIndex, 300 - 256);
    EXPECT_FLOAT_EQ (meter.displayBuffer.getMagnitude (0, 0, 128), 0.2f);
    EXPECT_FLOAT_EQ (meter.displayBuffer.getMagnitude (1, 0, 128), 0.4f);
}

TEST_F (ProcessorBlockTest, AudioListenersOnlyWhileEnabledLastRegisteredFirst)
{
    std::vector<int> order;
    RecordingAudioListener a (order, 1), b (order, 2);
    processor->audioListeners.add (&a);
    processor->audioListeners.add (&b);
    // Being registered is not enough: the enabled flag is still off.
    render();
    EXPECT_TRUE (order.empty());

    processor->audioListenersEnabled = true;
    // 300 differs from the usual 512, so the recorded length must come from this block.
    render (300);
    EXPECT_EQ (order, (std::vector<int>{ 2, 1 }));
    EXPECT_EQ (a.samples, 300);

    processor->audioListenersEnabled = false;
    render();
    EXPECT_EQ (order.size(), 2u);
    processor->audioListeners.clear();
}

TEST_F (ProcessorBlockTest, ALongBlockRunsInChunks)
{
    // An event in the second chunk reaches the synthesiser; the position's
    // sample time moves on with the chunks.
    FakePlayHead head;
    head.info.setIsPlaying (true);
    head.info.setTimeInSamples (0);
    processor->setPlayHead (&head);

    // The chunk limit is 4096 samples, so a block of 5000 splits into 4096 and 904, and time 4500
    // falls 404 samples into the second chunk.
    auto midi = noteOnAt (60, 4500);
    juce::AudioBuffer<float> buffer (2, 5000);
    processor->processBlock (buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_TRUE (processor->synth.instrument.noteHeld);
    const auto& panner = *processor->effectRack.panner;
    const auto cycle =
        (juce::int64) ((double) (1.0f / panner.rate.load()) * panner.sampleRate + 0.49998998641967773);
    // The host time started at 0, so the last lock uses the second chunk's start, 4096. A position
    // that stood still would give phase 0.
    EXPECT_FLOAT_EQ (panner.lfo.phase, (float) (4096 % cycle) / (float) cycle);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));

    // Events at or after the end of a long block still reach the sequencer.
    setRanged (SEQ_ON, 1.0f);
    midi = noteOnAt (62, 5000);
    // 4095 is the last sample of the first chunk, while 5000 is the first time past the whole
    // block. Both notes must be counted, each exactly once.
    midi.addEvent (juce::MidiMessage::noteOn (1, 63, (juce::uint8) 90), 4095);
    juce::AudioBuffer<float> again (2, 5000);
    processor->processBlock (again, midi);
    EXPECT_EQ (processor->stepSequencer.getNumHeldNotes(), 2);
    processor->setPlayHead (nullptr);
}

TEST_F (ProcessorBlockTest, MasterModulationBuffersFeedTheOverdriveAndTheBalance)
{
    auto& matrix = *processor->state.matrixState;
    matrix.setRow (0, 3, 22, "LFO 1", "Master Pan");
    matrix.setRowEnabled (0, true);
    matrix.setRow (1, 3, 19, "LFO 1", "Master Drive");
    matrix.setRowEnabled (1, true);
    auto* synthMatrix = processor->synth.modulationMatrix.get();
    ASSERT_NE (synthMatrix, nullptr);
    float* pan = synthMatrix->getDestinationBuffer (22);
    float* drive = synthMatrix->getDestinationBuffer (19);
    ASSERT_NE (pan, nullptr);
    ASSERT_NE (drive, nullptr);

    setRanged (MAKEUP_GAIN, 0.0f);
    // The test writes the destination buffers directly and calls the master chain without
    // rendering the synthesiser, so no LFO output overwrites them. The run length of chain() must
    // match the 64 samples filled here.
    std::fill (pan, pan + 64, 0.7f);
    std::fill (drive, drive + 64, 0.0f);
    const auto [left, right] = chain (0.5f, 0.5f, 64);
    // 0.5 + 0.7 clamps to 1: the left side is silent.
    EXPECT_EQ (left, 0.0f);
    EXPECT_EQ (right, 0.5f);
    // Compares pointers: the distortion reads the matrix's own buffer, not a copy.
    EXPECT_EQ (processor->masterDistortion.modulation, drive);

    // A modulation value that is not finite counts as none.
    std::fill (pan, pan + 64, std::numeric_limits<float>::quiet_NaN());
    // With the modulation ignored the pan falls back to its centre value, so both sides pass
    // unchanged.
    const auto [nanLeft, nanRight] = chain (0.5f, 0.5f, 64);
    EXPECT_EQ (nanLeft, 0.5f);
    EXPECT_EQ (nanRight, 0.5f);
}

TEST_F (ProcessorBlockTest, DenormalsAreFlushedForTheWholeCall)
{
    // Listeners are called from inside processBlock, which makes this the place to observe the
    // floating-point mode while a block is running.
    struct FlushCheck : tessan::AudioListener
    {
        void audioCallback (const juce::AudioBuffer<float>&) override
        {
            flushing = juce::FloatVectorOperations::areDenormalsDisabled();
        }
        bool flushing = false;
    } check;
    // Remembered so that the check after the block can show that the caller's own mode was
    // restored.
    const bool before = juce::FloatVectorOperations::areDenormalsDisabled();
    processor->audioListeners.add (&check);
    processor->audioListenersEnabled = true;
    render();
    EXPECT_TRUE (check.flushing);
    EXPECT_EQ (juce::FloatVectorOperations::areDenormalsDisabled(), before);
    processor->audioListenersEnabled = false;
    processor->audioListeners.clear();
}
