#include "Distortion.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below this the smoothed excess drive counts as none.
constexpr float silentExcess = 1.0e-6f;
constexpr float excessSmoothing = 0.9f;
constexpr double rampSeconds = 0.05;
constexpr double dcBlockHertz = 10.0;
} // namespace

Distortion::Distortion()
    : oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false)
{
    for (auto& w : workBuffers)
        w.allocate ((size_t) workLength, true);
    oversampler.initProcessing (maximumBlockSize);
    prepare (sampleRate, samplesPerBlock, numChannels);
}

void Distortion::setDrive (float newDrive)
{
    if (std::isfinite (newDrive))
        drive.store (juce::jlimit (minimumDrive, maximumDrive, newDrive));
}

void Distortion::prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels)
{
    tessan::AudioComponent::prepare (newSampleRate, newSamplesPerBlock, newNumChannels);
    driveSmoother.rampLength = (juce::int32) std::floor (rampSeconds * newSampleRate);
    driveSmoother.setCurrentAndTarget (drive.load());
    smoothedExcess[0] = smoothedExcess[1] = 0.0f;

    const auto coefficients =
        juce::dsp::IIR::Coefficients<float>::makeFirstOrderHighPass (newSampleRate, dcBlockHertz);
    for (auto& f : filters)
    {
        f.coefficients = coefficients;
        f.reset();
    }
    oversampler.reset();
    driven = false;
}

void Distortion::process (float* left, float* right, int numSamples)
{
    driveSmoother.setTarget (drive.load());
    for (int start = 0; start < numSamples; start += maximumBlockSize)
        processChunk (left, right, start, juce::jmin (maximumBlockSize, numSamples - start));
}

void Distortion::processChunk (float* left, float* right, int start, int numSamples)
{
    auto* excess0 = workBuffers[0].get();
    auto* excess1 = workBuffers[1].get();

    bool anyExcess = false;
    for (int i = 0; i < numSamples; ++i)
    {
        auto d = driveSmoother.getNextValue();
        // A broken modulation value counts as none.
        if (driveModulation != nullptr && std::isfinite (driveModulation[start + i]))
            d += driveModulation[start + i];
        d = std::isfinite (d) ? juce::jlimit (minimumDrive, maximumDrive, d) : minimumDrive;
        excess0[i] = d - minimumDrive;
        anyExcess = anyExcess || excess0[i] > 0.0f;
    }

    float* channels[2] = { left + start, right + start };
    for (auto* channel : channels)
        for (int i = 0; i < numSamples; ++i)
            if (!std::isfinite (channel[i]))
                channel[i] = 0.0f;

    if (!anyExcess && smoothedExcess[0] < silentExcess && smoothedExcess[1] < silentExcess)
    {
        smoothedExcess[0] = smoothedExcess[1] = 0.0f;
        if (driven)
        {
            // Start the next driven stretch from clean filter state.
            oversampler.reset();
            for (auto& f : filters)
                f.reset();
            driven = false;
        }
        return;
    }
    driven = true;

    std::copy (excess0, excess0 + numSamples, excess1);
    float* excess[2] = { excess0, excess1 };
    for (int ch = 0; ch < 2; ++ch)
    {
        auto y = smoothedExcess[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = excess[ch][i];
            y = x + excessSmoothing * (y - x);
            excess[ch][i] = y;
        }
        smoothedExcess[ch] = y;
    }

    juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numSamples);
    auto up = oversampler.processSamplesUp (block);
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* x = up.getChannelPointer ((size_t) ch);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto e = excess[ch][i];
            const auto d = minimumDrive + e;
            const auto weight = juce::jmin (1.0f, e);
            for (int k = 0; k < oversamplingFactor; ++k)
            {
                auto& s = x[i * oversamplingFactor + k];
                s += weight * (std::tanh (d * s) - s);
            }
        }
    }
    oversampler.processSamplesDown (block);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            channels[ch][i] = filters[ch].processSample (channels[ch][i]);
}
