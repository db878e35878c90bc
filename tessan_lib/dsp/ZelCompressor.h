#pragma once

#include "dsp/AudioComponent.h"

#include <atomic>

namespace tessan
{
// The rack's compressor, "Compressor". Passes audio through unchanged until
// the compressor itself is built; it keeps what its parameters set and owns
// the look-ahead and gain buffers that a preset load clears.
class ZelCompressor : public AudioComponent
{
public:
    ZelCompressor();

    using AudioComponent::process;
    float process (float sample) override { return sample; }
    void process (float*, float*, int) override {}
    // Sizes both buffers for the longest look-ahead at the new rate.
    void prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels) override;

    // Zeroes both buffers and the buffer position. Never while a block runs.
    void clearRunningState();

    static constexpr double maximumLookAheadSeconds = 0.01;

    // Written by the parameter callbacks, read by the audio thread.
    std::atomic<int> mode{ 0 };
    std::atomic<int> knee{ 0 };
    std::atomic<float> inputGain{ 1.0f };
    std::atomic<float> makeupGain{ 1.0f };
    std::atomic<float> thresholdDb{ 0.0f };
    std::atomic<float> ratio{ 1.0f };
    std::atomic<float> attackMs{ 8.0f };
    std::atomic<float> releaseMs{ 100.0f };
    std::atomic<float> lookAheadMs{ 0.0f };
    std::atomic<float> saturation{ 0.0f };
    float* const* modulationBuffers = nullptr;

    juce::AudioBuffer<float> lookAheadBuffer;
    juce::AudioBuffer<float> gainBuffer;
    juce::int32 bufferPosition = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelCompressor)
};
} // namespace tessan
