#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tessan
{
// Base of every DSP block. Each calling style reduces to the next simpler one,
// so a block overrides only the style it implements.
class AudioComponent
{
public:
    virtual ~AudioComponent() = default;

    virtual float process (float sample);
    virtual float process();
    virtual void process (float* samples, int numSamples);
    // One object serves both channels, alternating per sample.
    virtual void process (float* left, float* right, int numSamples);
    virtual void process (juce::AudioBuffer<float>& buffer);
    virtual void prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels);
    virtual void setSampleRate (double newSampleRate);
    virtual void specificSwitch (bool) {}

    juce::String name;
    std::atomic<bool> isOn{ false };
    juce::int32 numChannels = 2;
    juce::int32 samplesPerBlock = 0;
    double sampleRate = 44100.0;
};
} // namespace tessan
