#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace tessan
{
// JUCE's MPE instrument with its notes and listeners in fixed storage of its
// own, so that no note-on, note-off or pedal allocates on the audio thread
// (JUCE's note array grows and shrinks with every chord). The note logic
// answers as JUCE's does; JUCE's base keeps the zone layout, the legacy
// settings and the pressure/timbre LSBs, and still parses every message.
//
// The base's note functions are non-virtual: they are hidden here by name,
// so everything must reach this instrument through this type (or a type
// derived from it). The base's own list stays empty.
//
// It also mirrors what happens to its notes, as calls that can be replayed
// on another instrument, into a fixed FIFO for one display reader on the
// message thread (see attachDisplay).
class ZelFixedMPEInstrument : public juce::MPEInstrument
{
public:
    // Every distinct (channel, note) pair; a second note-on of a pair
    // replaces the first, so the list never needs more.
    static constexpr int maxNotes = 16 * 128;
    static constexpr int maxListeners = 8;
    static constexpr int displayFifoSize = 1024;

    ZelFixedMPEInstrument();
    ~ZelFixedMPEInstrument() override;

    //==============================================================================
    // Each releases every note first, as JUCE's do.
    void setZoneLayout (juce::MPEZoneLayout newLayout);
    void enableLegacyMode (int pitchbendRange = 2, juce::Range<int> channelRange = juce::Range<int> (1, 17));
    void setLegacyModeChannelRange (juce::Range<int> channelRange);
    void setLegacyModePitchbendRange (int pitchbendRange);

    void setPressureTrackingMode (TrackingMode modeToUse);
    void setPitchbendTrackingMode (TrackingMode modeToUse);
    void setTimbreTrackingMode (TrackingMode modeToUse);
    TrackingMode getPressureTrackingMode() const noexcept
    {
        return dimensions[pressureDimension].trackingMode;
    }
    TrackingMode getPitchbendTrackingMode() const noexcept
    {
        return dimensions[pitchbendDimension].trackingMode;
    }
    TrackingMode getTimbreTrackingMode() const noexcept { return dimensions[timbreDimension].trackingMode; }

    //==============================================================================
    // Under the instrument's lock: JUCE handles "all notes off", "reset all
    // controllers" and the zone messages without it, while the message
    // thread changes the zone layout under it.
    void processNextMidiEvent (const juce::MidiMessage& message) override;
    void noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue midiNoteOnVelocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue midiNoteOffVelocity) override;
    void pitchbend (int midiChannel, juce::MPEValue value) override;
    void pressure (int midiChannel, juce::MPEValue value) override;
    void timbre (int midiChannel, juce::MPEValue value) override;
    void polyAftertouch (int midiChannel, int midiNoteNumber, juce::MPEValue value) override;
    void sustainPedal (int midiChannel, bool isDown) override;
    void sostenutoPedal (int midiChannel, bool isDown) override;

    void releaseAllNotes();

    //==============================================================================
    int getNumPlayingNotes() const noexcept;
    juce::MPENote getNote (int index) const noexcept;
    juce::MPENote getNote (int midiChannel, int midiNoteNumber) const noexcept;
    juce::MPENote getNoteWithID (juce::uint16 noteID) const noexcept;
    juce::MPENote getMostRecentNote (int midiChannel) const noexcept;
    juce::MPENote getMostRecentNoteOtherThan (juce::MPENote otherThanThisNote) const noexcept;

    // At most maxListeners; called last added first, as JUCE's list does.
    void addListener (Listener* listenerToAdd);
    void removeListener (Listener* listenerToRemove);

    //==============================================================================
    // One call that changed (or may have changed) the notes, to be replayed
    // on JUCE's base of another instrument with the same layout and modes.
    struct DisplayEvent
    {
        enum Kind : juce::uint8
        {
            noteOnEvent,
            noteOffEvent,
            pitchbendEvent,
            pressureEvent,
            timbreEvent,
            polyAftertouchEvent,
            sustainEvent,
            sostenutoEvent,
            resetEvent, // "all notes off" or "reset all controllers" on the channel
            releaseAllEvent
        };

        Kind kind = noteOnEvent;
        juce::uint8 channel = 0;
        juce::uint8 note = 0;
        juce::uint16 value = 0; // 14-bit MPE value, or the pedal's 0/1
    };

    // Message thread. Only one display reads at a time: false when another
    // is attached. Events from before the call are dropped.
    bool attachDisplay();
    void detachDisplay();
    // Message thread, by the attached display: the next events, oldest first.
    int readDisplayEvents (DisplayEvent* destination, int maxEvents);
    // Events lost because the display did not read them in time.
    int getNumDroppedDisplayEvents() const noexcept { return droppedDisplayEvents.load(); }

    // Runs fn under the instrument's lock with the display mirror off: for a
    // display's own notes, which it shows already. The blocks' lock, when
    // set, is taken first: a key played here starts the synthesiser's shared
    // envelopes and LFOs, which a block reads and writes without the
    // instrument's lock.
    template <typename Fn>
    void callUnmirrored (Fn&& fn)
    {
        if (blockLock == nullptr)
            callUnmirroredUnderLock (fn);
        else
        {
            const juce::ScopedLock outer (*blockLock);
            callUnmirroredUnderLock (fn);
        }
    }

    // The lock held around every audio block (the processor's callback lock).
    // Before a display attaches, on the message thread.
    void setBlockLock (const juce::CriticalSection* lockHeldByBlocks) noexcept
    {
        blockLock = lockHeldByBlocks;
    }

private:
    template <typename Fn>
    void callUnmirroredUnderLock (Fn& fn)
    {
        const juce::ScopedLock sl (lock);
        const bool was = mirrorSuppressed;
        mirrorSuppressed = true;
        fn();
        mirrorSuppressed = was;
    }

    const juce::CriticalSection* blockLock = nullptr;

    enum DimensionIndex
    {
        pitchbendDimension,
        pressureDimension,
        timbreDimension
    };

    struct Dimension
    {
        TrackingMode trackingMode = lastNotePlayedOnChannel;
        std::array<juce::MPEValue, 16> lastValueReceivedOnChannel{};
    };

    static juce::MPEValue& valueOf (juce::MPENote& note, DimensionIndex d) noexcept;
    static bool isKeyDown (const juce::MPENote& note) noexcept;

    void resetLastReceivedValues() noexcept;
    juce::MPEValue initialValueForNewNote (int midiChannel, DimensionIndex d) const noexcept;
    void updateDimension (int midiChannel, DimensionIndex d, juce::MPEValue value);
    void updateDimensionMaster (bool isLowerZone, DimensionIndex d, juce::MPEValue value);
    void updateDimensionForNote (juce::MPENote& note, DimensionIndex d, juce::MPEValue value);
    void callDimensionChanged (const juce::MPENote& note, DimensionIndex d);
    void updateNoteTotalPitchbend (juce::MPENote& note) const noexcept;
    void handleSustainOrSostenuto (int midiChannel, bool isDown, bool isSostenuto);
    void resetChannel (int midiChannel);
    void releaseAndRemove (int index, juce::MPEValue noteOffVelocity);

    int findNote (int midiChannel, int midiNoteNumber) const noexcept;
    int findNote (int midiChannel, TrackingMode mode) const noexcept;
    int findLastNotePlayed (int midiChannel) const noexcept;
    void removeNoteAt (int index) noexcept;

    template <typename Fn>
    void callListeners (Fn&& fn)
    {
        // Last added first; a listener removed during the call is skipped.
        for (int i = numListeners; --i >= 0;)
            if (i < numListeners)
                fn (*listeners[(size_t) i]);
    }

    void mirror (DisplayEvent::Kind kind, int channel, int note, int value) noexcept;
    static bool isValidChannel (int midiChannel) noexcept { return midiChannel >= 1 && midiChannel <= 16; }

    std::array<juce::MPENote, (size_t) maxNotes> notes;
    int numNotes = 0;
    std::array<Listener*, (size_t) maxListeners> listeners{};
    int numListeners = 0;
    std::array<Dimension, 3> dimensions;
    std::array<bool, 16> isMemberChannelSustained{};

    std::array<DisplayEvent, (size_t) displayFifoSize> displayEvents;
    juce::AbstractFifo displayFifo{ displayFifoSize };
    std::atomic<bool> displayAttached{ false };
    std::atomic<int> droppedDisplayEvents{ 0 };
    bool mirrorSuppressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelFixedMPEInstrument)
};
} // namespace tessan
