#pragma once

#include "state/SequencerStep.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace tessan
{
// The saved step pattern with its speed, step count, arpeggiator mode, name
// and humanize flag; stored in the state as "SeqPreset" and as ".seq" files.
//
// Two sides share it. The message thread edits `steps` under `lock`, which is
// also held across file reads and writes. The audio thread never touches
// `steps` or `lock`: every edit publishes a copy of the pattern into a lock-free
// triple buffer of fixed-capacity step arrays, and the audio thread takes the
// newest copy at the start of a block (acquireStepsForBlock). That copy is the
// audio thread's own until it takes the next one, so it may write the playing
// fields into it, and nothing on the message thread ever frees or resizes it.
class SequencerSteps
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void stepsChanged() = 0;
    };

    // The audio thread's copy of the pattern, in list order.
    class PlayingSteps
    {
    public:
        int size() const noexcept { return numSteps; }
        SequencerStep& operator[] (int index) noexcept { return data[(size_t) index]; }
        const SequencerStep& operator[] (int index) const noexcept { return data[(size_t) index]; }
        SequencerStep* begin() noexcept { return data.get(); }
        SequencerStep* end() noexcept { return data.get() + numSteps; }
        const SequencerStep* begin() const noexcept { return data.get(); }
        const SequencerStep* end() const noexcept { return data.get() + numSteps; }

    private:
        friend class SequencerSteps;
        std::unique_ptr<SequencerStep[]> data;
        int numSteps = 0;
    };

    // The editor's grid holds 32 x 49 cells; steps beyond this are kept and
    // saved but not played.
    static constexpr int maxPlayableSteps = 2048;

    SequencerSteps();
    ~SequencerSteps();

    //==============================================================================
    // Message thread. None of these tells the listeners.
    void addStep (int step, int row, float length, bool reverse);
    // An index outside the list removes nothing.
    void deleteStep (int index);
    // Whoever changes entries of `steps` in place (the editor's reverse mark,
    // dragging) holds `lock` for the change and calls this before letting go,
    // so the player gets the change.
    void publishSteps();

    std::unique_ptr<juce::XmlElement> getStateAsXML();
    // A null element or one not named "SeqPreset" changes nothing.
    void setStateFromXML (const juce::XmlElement* element);

    // Replaces the pattern by the file's; true when it held a "SeqPreset". A
    // missing, empty or damaged file, or any other root, changes nothing.
    bool loadSequence (const juce::File& file);
    // True when the file was written.
    bool saveSequence (const juce::File& file);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    std::recursive_mutex& getLock() noexcept { return lock; }

    //==============================================================================
    // Audio thread only. Call once at the start of a block; every read of the
    // pattern within the block (sequencer and voices) uses the returned copy,
    // which getPlayingSteps() returns again until the next acquire.
    PlayingSteps& acquireStepsForBlock() noexcept;
    PlayingSteps& getPlayingSteps() noexcept { return slots[(size_t) readerSlot]; }

    //==============================================================================
    juce::OwnedArray<SequencerStep> steps;
    juce::int32 arpMode = 0;
    juce::int32 numSteps = 16;
    double speed = 0.0;
    juce::String name{ "---" };
    bool human = false;
    juce::int32 version = 2;

private:
    juce::Array<Listener*> listeners;
    std::recursive_mutex lock;

    // Triple buffer: the writer fills its back slot and swaps it into the
    // middle with the fresh flag; the reader swaps the middle with its front
    // slot when the flag is set. Neither side ever waits for the other.
    static constexpr int slotMask = 3;
    static constexpr int freshFlag = 4;
    std::array<PlayingSteps, 3> slots;
    std::atomic<int> middleSlot{ 1 };
    int writerSlot = 2; // guarded by lock
    int readerSlot = 0; // audio thread

    void appendStep (int step, int row, float length, bool reverse);
    void callListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerSteps)
};
} // namespace tessan
