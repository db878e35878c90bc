#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// The master overdrive stage. With a drive of 1 or less (MASTER_DRIVE 0) a
// block returns at once, untouched. Otherwise each sample is multiplied by
// the smoothed drive plus the block's modulation, saturated at four times
// the sample rate and filtered back down.
class Distortion : public tessan::AudioComponent
{
public:
    static constexpr int maximumBlockSize = 16384;
    static constexpr int oversamplingFactor = 4;
    static constexpr int workLength = 65536;

    Distortion();

    // Any thread: the drive gain the stage heads for (MASTER_DRIVE v gives
    // 5 v + 1). The audio thread hands it to driveRamp at the start of each
    // block, so only the audio thread touches the ramp. A value that is not
    // finite is ignored.
    void setDrive (float newDrive);
    float getDrive() const { return drive.load (std::memory_order_relaxed); }

    using tessan::AudioComponent::process;
    // In place; longer blocks than maximumBlockSize run in parts. Samples that
    // are not finite enter as 0, and a modulation value that is not finite
    // counts as none.
    void process (float* left, float* right, int numSamples) override;
    // (g x) / (1 + (g x)^2 / 4) with g the drive, when it is above 1.
    float process (float x) override;
    void prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels) override;
    void setSampleRate (double newSampleRate) override;

    juce::dsp::IIR::Filter<float> highPassLeft, highPassRight;
    float lowPassCoefficient = 0.9f;
    float lowPassLeft = 0.0f;
    float lowPassRight = 0.0f;
    // 0: offset tanh with a 5 Hz high-pass, 1: clip with a one-pole low-pass,
    // 2: tanh (the master stage's), 3: x / (1 + x^2 / 4); any other: none.
    int curve = 2;
    // Per-sample drive modulation for the current block, or null; added unscaled.
    const float* modulation = nullptr;
    // Audio thread only.
    tessan::LinearRamp driveRamp{ 1.0f, 0 };
    juce::HeapBlock<float> workBuffers[2];
    juce::dsp::Oversampling<float> oversampler;

private:
    void processPart (float* left, float* right, const float* partModulation, int numSamples);
    void shape (float* samples, int numSamples, juce::dsp::IIR::Filter<float>& highPass,
                float& lowPass) noexcept;

    std::atomic<float> drive{ 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Distortion)
};
