#pragma once

#include "dsp/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tessan
{
// A voice of ZelMPESynthesiser: JUCE's MPE voice plus the modulation wheel,
// polyphonic aftertouch and what the synthesiser shares with its voices for
// glide, mono legato and voice choice. The synthesiser fills the pointers when
// it adds the voice; they stay valid for the voice's life.
class ZelMPESynthesiserVoice : public juce::MPESynthesiserVoice
{
public:
    ZelMPESynthesiserVoice() = default;
    ~ZelMPESynthesiserVoice() override = default;

    virtual void polyAfterTouchChanged (float) {}
    // value 0..1
    virtual void modWheelChanged (float) {}

    // The PITCH_WHEEL callback calls this on any thread; the voice moves its
    // wheel-bend ramp to the new offset on the audio thread.
    void setPitchWheel (float semitones) noexcept { pitchWheel.store (semitones, std::memory_order_relaxed); }

    //==============================================================================
    // Handed over by the synthesiser (addVoice). The atomics are parameter
    // settings written on the message thread; the plain ones are audio-thread
    // state or change only under the processor's callback lock.
    const std::atomic<float>* portamentoTime = nullptr; // glide time, seconds
    const bool* mono = nullptr;                         // fewer than two voices
    const bool* noteHeld = nullptr;                     // another key was down when this note started
    const std::atomic<bool>* glideAlways = nullptr;
    const std::atomic<bool>* legato = nullptr; // handed over; the voice does not read it

    // Velocity gain after the velocity curve.
    LinearRamp velocity;
    // Silent and reset: the next note starts from scratch.
    bool freshStart = true;
    // Glide + wheel offset of the last rendered sample, semitones.
    float currentPitch = 0.0f;
    const int* glideFromNote = nullptr;
    // Restart request for the voice's sample players: set by the voice choice,
    // cleared by the players (and by a fresh start). Audio thread only.
    bool retriggerFlag = false;
    std::atomic<bool> mpeMode{ false };
    // Pitch-wheel offset in semitones.
    std::atomic<float> pitchWheel{ 0.0f };
    // VEL_CURVE, within 0.005 .. 0.999.
    std::atomic<float> velocityCurve{ 0.5f };
    LinearRamp glide;
    // Wheel offset, ramped over 20 ms towards pitchWheel.
    LinearRamp wheelBend;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelMPESynthesiserVoice)
};
} // namespace tessan
