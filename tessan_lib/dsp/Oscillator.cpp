#include "dsp/Oscillator.h"

namespace tessan
{
void Oscillator::setSampleRate (double newSampleRate)
{
    AudioComponent::setSampleRate (newSampleRate);
    oscillatorSampleRate = newSampleRate;
    updateIncrement();
}

void Oscillator::updateIncrement()
{
    // A rate of 0 (not yet prepared) would make the step infinite.
    increment = oscillatorSampleRate > 0.0 ? (float) (frequency / oscillatorSampleRate) : 0.0f;
}
} // namespace tessan
