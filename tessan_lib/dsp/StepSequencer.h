#pragma once

#include "dsp/HeldMidiNotesList.h"
#include "state/SequencerSteps.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace tessan
{
// The arpeggiator and step sequencer. While it is on, the processor hands it a
// block's MIDI: it keeps the held notes, plays the step pattern over them (one
// held note per step, chosen by the arpeggiator mode, transposed by each
// entry's row) and writes its notes, plus every message that is not a note, into
// `outputMidi`, which replaces the block's MIDI for the synthesiser.
//
// Times. Every position the sequencer writes is a sample position in the whole
// block: a span handed to processSequencer starts at `start`, and its events
// land at start + their offset in the span. Internally the clocks and the note
// lists count from the start of the span being played (spanStart).
//
// Threads. The setters run on the message thread and only store atomics;
// clearing the held notes there is a request the audio thread carries out at
// its next call, so the list is only ever touched by the audio thread. All
// playback calls run on the audio thread under `lock`. The pattern is read
// through the steps' hand-over copy (never under the steps' own lock), and
// every list has its storage reserved at construction.
class StepSequencer : public HeldMidiNotesList::Listener, public SequencerSteps::Listener
{
public:
    static constexpr int maxHeldNotes = 256;
    static constexpr int maxPlayingNotes = 4096;
    static constexpr int maxPendingNoteOns = SequencerSteps::maxPlayableSteps;
    static constexpr int outputMidiBytes = 6008;
    // The span a held-note-list trigger plays its step for.
    static constexpr int triggerSpanLength = 4096;
    // Gap below which the processor's walk leaves a MIDI event to the next span.
    static constexpr int splitThreshold = 128;

    explicit StepSequencer (SequencerSteps& stepsToPlay);
    ~StepSequencer() override;

    //==============================================================================
    // Parameter bindings (message thread).
    // SEQ_ON; also asks for the held notes to be emptied. Turning the voices off is the caller's part.
    void setEnabled (bool shouldBeOn);
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }
    // SEQ_SPEED: `rate` is the speed's tempo-synced value in cycles per second.
    // A rate that is not positive and finite keeps the current step length.
    void setSpeed (double rate);
    // SEQ_STEPS and SEQ_ARP_MODE: the parameters' ranged values, rounded to the nearest integer.
    void setNumSteps (float value);
    void setArpMode (float value);
    void setRetrigger (bool shouldRetrigger);
    void setHumanize (bool shouldHumanize);

    // Any thread: the held notes are emptied at the start of the next audio-thread call.
    void clearHeldNotes() noexcept;
    // The processor's prepareToPlay: stores the rate, keeps the step length in
    // time (recomputed from the last speed) and empties the held notes.
    void prepareToPlay (double newSampleRate);

    //==============================================================================
    // Audio thread. The processor's whole sequencer part of a block: under
    // `lock`, empties `outputMidi`, walks the block's events splitting it into
    // spans, then swaps `midi` and `outputMidi`, so that `midi` holds only the
    // sequencer's output.
    void processMidiBlock (juce::MidiBuffer& midi, const juce::AudioPlayHead::CurrentPositionInfo& position,
                           int numSamples);

    // The pieces of processMidiBlock, for a caller that walks the block itself
    // (holding `lock`): startBlock first, then handleMidiEvent and
    // processSequencer in time order.
    void startBlock();
    // One incoming event; its timestamp is its sample position in the block.
    void handleMidiEvent (const juce::MidiMessage& message);
    // Advances over the span of `length` samples starting at block position `start`.
    void processSequencer (const juce::AudioPlayHead::CurrentPositionInfo& position, int start, int length);
    // Plays the current step at `stepTime` in a span of `spanLength` samples.
    void addNoteOnsForStep (int spanLength, int unused);
    // Ends every sequencer note at block position `time` and sends All Notes Off there.
    void addNoteOffs (int time);

    // Held-note-list notifications: the message's timestamp is its block position.
    void firstNoteTrigger (juce::MidiMessage& message) override;
    void lastNoteTrigger (juce::MidiMessage& message) override;
    void stepsChanged() override {}

    //==============================================================================
    std::recursive_mutex& getLock() noexcept { return lock; }
    juce::MidiBuffer& getOutputMidi() noexcept { return outputMidi; }
    HeldMidiNotesList& getHeldMidiNotesList() noexcept { return heldMidiNotes; }

    // Read by the processor for the editor's step display (the step after the one last played).
    int getNextStep() const noexcept { return nextStep.load (std::memory_order_relaxed); }
    int getSamplesPerStep() const noexcept { return samplesPerStep.load (std::memory_order_relaxed); }
    int getNumSteps() const noexcept { return numSteps.load (std::memory_order_relaxed); }
    int getArpMode() const noexcept { return arpMode.load (std::memory_order_relaxed); }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    bool isFirstSplitPending() const noexcept { return firstSplitPending; }

    // Audio thread (or with the audio thread stopped).
    int getNumHeldNotes() const noexcept { return (int) heldNotes.size(); }
    int getHeldNote (int index) const noexcept { return heldNotes[(size_t) index]; }
    int getNumPlayingNotes() const noexcept { return (int) playingNotes.size(); }

    // Makes humanized velocities repeatable.
    void setRandomSeed (juce::int64 seed) { humanizeRandom.setSeed (seed); }

private:
    SequencerSteps& sequencerSteps;
    HeldMidiNotesList heldMidiNotes;

    // Audio thread only.
    std::vector<int> heldNotes;
    std::vector<SequencerStep> playingNotes;
    std::vector<SequencerStep> pendingNoteOns;
    juce::MidiBuffer outputMidi;
    juce::Random humanizeRandom;
    float firstNoteVelocity = 1.0f;
    int stepTime = 0;
    int freeRunTime = 0;
    int freeRunStep = 0;
    int lastHostStep = -1;
    int spanStart = 0;
    bool firstSplitPending = false;
    bool wasPlaying = false;

    // Written by the bindings, read by the audio thread.
    std::atomic<bool> enabled{ false };
    std::atomic<bool> retrigger{ false };
    std::atomic<bool> humanize{ false };
    std::atomic<bool> clearRequested{ false };
    std::atomic<int> numSteps{ 16 };
    std::atomic<int> arpMode{ 0 };
    std::atomic<int> samplesPerStep{ 22050 };
    std::atomic<double> sampleRate{ 44100.0 };
    std::atomic<double> speedRate{ 0.0 };
    // Read by the processor every block.
    std::atomic<int> nextStep{ 0 };

    std::recursive_mutex lock;

    void takeClearRequest() noexcept;
    int pickHeldNote (int counter) const noexcept;
    void addHeldNote (int note);
    void removeHeldNote (int note);
    // Note-offs, at their own times, for playing notes ending before `limit` (span-relative).
    void endNotesDueBefore (int limit);
    void addNoteOn (const SequencerStep& note);
    void updateSamplesPerStep() noexcept;

    static juce::uint8 toMidiVelocity (float velocity) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSequencer)
};
} // namespace tessan
