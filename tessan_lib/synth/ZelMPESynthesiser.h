#pragma once

#include "synth/NoteListener.h"
#include "synth/ZelMPEInstrument.h"
#include "synth/ZelMPESynthesiserVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tessan
{
namespace detail
{
// Built before JUCE's synthesiser base, which needs the instrument alive.
struct ZelMPEInstrumentHolder
{
    ZelMPEInstrument ownedInstrument;
};
} // namespace detail

// JUCE's MPE synthesiser on its own ZelMPEInstrument, with its own voice
// choice (mono reuse, stealing that protects the lowest and highest held
// notes and never hands one voice to two notes of a sub-block), MIDI
// filtering and the modulation wheel. Voices must be ZelMPESynthesiserVoices
// added through addVoice.
class ZelMPESynthesiser : private detail::ZelMPEInstrumentHolder,
                          public juce::MPESynthesiser,
                          public NoteListener
{
public:
    ZelMPESynthesiser();
    ~ZelMPESynthesiser() override;

    virtual void pitchWheelUpdated (int) {}
    void noteStarted (int) override {}
    void noteEnded (int) override {}

    // The instrument keeps its notes apart from JUCE's base, so these release
    // them through its own type; JUCE's versions reach only the base.
    void setCurrentPlaybackSampleRate (double newRate) override;
    void turnOffAllVoices (bool allowTailOff) override;
    void setZoneLayout (juce::MPEZoneLayout newLayout) { instrument.setZoneLayout (newLayout); }
    void enableLegacyMode (int pitchbendRange = 2, juce::Range<int> channelRange = juce::Range<int> (1, 17))
    {
        instrument.enableLegacyMode (pitchbendRange, channelRange);
    }
    void setLegacyModeChannelRange (juce::Range<int> channelRange)
    {
        instrument.setLegacyModeChannelRange (channelRange);
    }
    void setLegacyModePitchbendRange (int pitchbendRange)
    {
        instrument.setLegacyModePitchbendRange (pitchbendRange);
    }
    void setPressureTrackingMode (TrackingMode modeToUse) { instrument.setPressureTrackingMode (modeToUse); }
    void setPitchbendTrackingMode (TrackingMode modeToUse)
    {
        instrument.setPitchbendTrackingMode (modeToUse);
    }
    void setTimbreTrackingMode (TrackingMode modeToUse) { instrument.setTimbreTrackingMode (modeToUse); }

    // Audio thread, under the note-state lock.
    void handleMidiEvent (const juce::MidiMessage& message) override;

    // value 0..127 reaches every voice as value / 127; the second argument is unused.
    void modWheel (int value, int unused);

    // Appends a voice (message thread, while no block renders) and reserves
    // room for the steal search, so that stealing never allocates.
    void addVoice (ZelMPESynthesiserVoice* voice);
    // Removes every voice.
    void clearVoices();

    ZelMPESynthesiserVoice* getZelVoice (int index) const;

    //==============================================================================
    bool mono = true;
    ZelMPEInstrument& instrument;
    std::atomic<bool> mpeMode{ false };
    mutable ZelMPESynthesiserVoice* lastAssignedVoice = nullptr;
    // Recursive, priority-inheriting.
    mutable juce::CriticalSection voiceChoiceLock;

protected:
    juce::MPESynthesiserVoice* findFreeVoice (juce::MPENote noteToFindVoiceFor,
                                              bool stealIfNoneAvailable) const override;
    juce::MPESynthesiserVoice* findVoiceToSteal (juce::MPENote noteToStealVoiceFor = {}) const override;

private:
    // Voices by note-on time, oldest first; storage reserved by addVoice.
    mutable juce::Array<ZelMPESynthesiserVoice*> stealOrder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelMPESynthesiser)
};
} // namespace tessan
