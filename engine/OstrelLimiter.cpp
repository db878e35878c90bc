#include "OstrelLimiter.h"

#include <cmath>

OstrelLimiter::OstrelLimiter()
    : buffer (2, bufferLength)
    , oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false)
{
    buffer.clear();
    oversampler.initProcessing (maximumBlockSize);
    computeCoefficients();
}

void OstrelLimiter::setSampleRate (double newSampleRate)
{
    tessan::AudioComponent::setSampleRate (newSampleRate);
    computeCoefficients();
}

void OstrelLimiter::specificSwitch (bool on)
{
    if (!on)
        return;
    envelope = 0.0;
    buffer.clear();
    oversampler.reset();
    computeCoefficients();
}

void OstrelLimiter::computeCoefficients()
{
    releaseCoefficient = sampleRate > 0.0 ? std::exp (-50.0 / sampleRate) : 0.0;
}
