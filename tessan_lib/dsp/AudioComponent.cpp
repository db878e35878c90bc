/*
 * Supplies the fallbacks that hand a buffer to the mono or stereo form by channel count, and those
 * to the per-sample form, which returns silence unless overridden.
 */
#include "dsp/AudioComponent.h"

namespace tessan
{
float AudioComponent::process (float)
{
    return 0.0f;
}

float AudioComponent::process()
{
    return 0.0f;
}

void AudioComponent::process (float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = process (samples[i]);
}

void AudioComponent::process (float* left, float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = process (left[i]);
        right[i] = process (right[i]);
    }
}

void AudioComponent::process (juce::AudioBuffer<float>& buffer)
{
    buffer.setNotClear();
    // Buffers with no channels or more than two keep their samples.
    if (buffer.getNumChannels() == 1)
        process (buffer.getWritePointer (0), buffer.getNumSamples());
    else if (buffer.getNumChannels() == 2)
        process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
}

void AudioComponent::prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels)
{
    // A virtual call, so derived blocks recompute their rate-dependent values here, before
    // samplesPerBlock and numChannels take their new values.
    setSampleRate (newSampleRate);
    samplesPerBlock = newSamplesPerBlock;
    numChannels = newNumChannels;
}

void AudioComponent::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
}
} // namespace tessan
