#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/LinearRamp.h"
#include "dsp/RMS.h"
#include "dsp/SmoothingFilter.h"

#include <juce_dsp/juce_dsp.h>

// The master peak limiter: a ceiling of 0 dBFS, instant attack and an
// exponential release, one envelope for both channels. The processor runs
// limitBlock on every output block; the block slot process (float*, float*,
// int) is an oversampled variant with an input-gain ramp and a look-ahead
// delay, which the master chain does not use.
class OstrelLimiter : public tessan::AudioComponent
{
public:
    static constexpr int lookAheadCapacity = 10000;
    static constexpr int maximumBlockSize = 65536;

    OstrelLimiter();

    // In place. Within the ceiling the samples pass bit-identical; a sample
    // that is not finite counts as 0, so it can never hold the envelope up.
    // Audio thread only; allocates nothing.
    void limitBlock (float* left, float* right, int numSamples) noexcept;

    using tessan::AudioComponent::process;
    // The oversampled slot. Longer blocks than maximumBlockSize run in parts.
    void process (float* left, float* right, int numSamples) override;

    // The switch hook: resets the envelope, the look-ahead and the
    // oversampler and sets the release for the current rate. Never while a
    // block runs.
    void specificSwitch (bool on) override;

    double envelope = 0.0;
    double ceilingDecibels = 0.0;
    double ceiling = 1.0;
    double releaseCoefficient = 0.0;
    // Gain before oversampling in the block slot; its length comes from the
    // processor's prepareToPlay.
    tessan::LinearRamp inputGain{ 1.0f, 0 };
    juce::AudioBuffer<float> lookAheadBuffer;
    int lookAheadLength = 0;
    int lookAheadIndex = 0;
    juce::HeapBlock<float> workBuffers[2];
    juce::dsp::Oversampling<float> oversampler;
    tessan::RMS rms;
    tessan::SmoothingFilter smoother;

private:
    void processPart (float* left, float* right, int numSamples);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelLimiter)
};
