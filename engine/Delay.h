#pragma once

#include "dsp/AudioComponent.h"

#include <atomic>
#include <vector>

// The rack's stereo delay, "Delay". Passes audio through unchanged until the
// delay itself is built; it keeps what its parameters set and owns the two
// delay lines and their read, write and filter state that a preset load
// clears.
class Delay : public tessan::AudioComponent
{
public:
    static constexpr double maximumDelaySeconds = 4.0;

    Delay();

    using tessan::AudioComponent::process;
    float process (float sample) override { return sample; }
    void process (float*, float*, int) override {}
    // Sizes both lines for the longest delay at the new rate (message thread).
    void prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels) override;

    // Zeroes both lines over their whole length and the positions and filter
    // state. Never while a block runs.
    void clearRunningState();

    // Written by the parameter callbacks, read by the audio thread. Speeds are
    // rates in cycles per second of the tempo-synced note lengths.
    std::atomic<float> rate{ 1.0f };
    std::atomic<float> feedback{ 0.5f };
    std::atomic<float> mix{ 0.5f };
    std::atomic<float> damping{ 0.8f };
    std::atomic<float> modulation{ 0.0f };
    std::atomic<float> lowCut{ 50.0f };
    std::atomic<float> leftFeedback{ 0.5f };
    std::atomic<float> rightFeedback{ 0.5f };
    std::atomic<float> leftRate{ 1.0f };
    std::atomic<float> rightRate{ 1.0f };
    float* const* modulationBuffers = nullptr;

    std::vector<float> leftLine;
    std::vector<float> rightLine;
    juce::int32 writePosition = 0;
    double readPosition[2] = {};
    float filterState[2] = {};
    float lowCutState[2] = {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Delay)
};
