#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// The master overdrive stage. A drive of 1 (its value until MASTER_DRIVE is
// bound) leaves the signal exactly as it is. Above 1 the block is upsampled
// four times, shaped by tanh, blended in by the excess drive so that the
// curve starts at the clean signal, and filtered back down. Moving between
// the clean and the driven path is not click-free yet: the oversampler's
// latency appears when the drive leaves 1.
class Distortion : public tessan::AudioComponent
{
public:
    static constexpr int maximumBlockSize = 16384;
    static constexpr int oversamplingFactor = 4;
    static constexpr int workLength = maximumBlockSize * oversamplingFactor;
    static constexpr float minimumDrive = 1.0f;
    static constexpr float maximumDrive = 6.0f;

    Distortion();

    // Message thread: the drive the smoother heads for, 1 .. 6. The audio
    // thread hands it to its smoother at the start of each block.
    void setDrive (float newDrive);
    float getDrive() const { return drive.load(); }

    using tessan::AudioComponent::process;
    // Works in place on both channels; reads driveModulation when it is set.
    // Samples that are not finite come out as 0, on either path.
    void process (float* left, float* right, int numSamples) override;
    void prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels) override;

    // One float per sample of the block added to the drive, or null. The
    // processor sets it before every call.
    const float* driveModulation = nullptr;

    // Audio thread only.
    tessan::LinearRamp driveSmoother{ 1.0f, 0 };
    // Per channel, the smoothed excess drive (drive - 1): y = x + 0.9 (y - x).
    float smoothedExcess[2] = {};

    juce::dsp::IIR::Filter<float> filters[2];
    juce::HeapBlock<float> workBuffers[2];
    juce::dsp::Oversampling<float> oversampler;

private:
    void processChunk (float* left, float* right, int start, int numSamples);

    std::atomic<float> drive{ 1.0f };
    bool driven = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Distortion)
};
