#pragma once

#include "dsp/AudioComponent.h"

#include <juce_dsp/juce_dsp.h>

// The master peak limiter. The processor runs its own peak follower on the
// limiter's fields (ceiling, envelope, release coefficient, sample rate); the
// limiter's own processing is not built yet, so its block operation passes
// audio through unchanged. Its buffer and oversampler are built and kept
// clear for it.
class OstrelLimiter : public tessan::AudioComponent
{
public:
    static constexpr int bufferLength = 10000;
    static constexpr int maximumBlockSize = 65536;

    OstrelLimiter();

    using tessan::AudioComponent::process;
    float process (float sample) override { return sample; }
    void process (float*, float*, int) override {}

    // Keeps the rate and recomputes the release coefficient for it.
    void setSampleRate (double newSampleRate) override;
    // Switching on resets the envelope, clears the buffer and the oversampler
    // and recomputes the coefficients. Never while a block runs.
    void specificSwitch (bool on) override;

    // Linear ceiling (1.0 = 0 dBFS) and the follower's running values.
    double ceiling = 1.0;
    double envelope = 0.0;
    double releaseCoefficient = 0.0;

    juce::AudioBuffer<float> buffer;
    juce::dsp::Oversampling<float> oversampler;

private:
    void computeCoefficients();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelLimiter)
};
