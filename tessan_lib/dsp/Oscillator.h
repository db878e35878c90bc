#pragma once

#include "dsp/AudioComponent.h"

namespace tessan
{
// Base of the phase-increment oscillators: a frequency in Hz becomes a phase
// step per sample whenever the frequency or the sample rate changes.
class Oscillator : public AudioComponent
{
public:
    void setSampleRate (double newSampleRate) override;
    virtual void updateIncrement();

    float increment = 0.0f;
    double frequency = 0.0;
    double oscillatorSampleRate = 44100.0;
};
} // namespace tessan
