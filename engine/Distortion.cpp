/*
 * Applies a smoothed gain and a saturation curve to stereo audio at a raised sample rate. setDrive
 * only stores an atomic value; the block version of process passes it to the ramp and cuts the
 * block into parts. processPart applies the gain, oversamples, lets shape bend each side and
 * copies the filtered result back. The filter states live in the object, so parts and blocks join
 * without a break.
 */
#include "Distortion.h"

#include <algorithm>
#include <cmath>

// The oversampler's second argument is an exponent: two stages of doubling give 2^2 = 4 times the
// rate.
Distortion::Distortion()
    : oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
{
    for (auto& w : workBuffers)
        w.calloc ((size_t) workLength);
    // Sizes the oversampler's buffers, so no part may be longer than this.
    oversampler.initProcessing (maximumBlockSize);
    setSampleRate (sampleRate);
}

void Distortion::setDrive (float newDrive)
{
    // Relaxed order is enough, as no other data is published along with the value.
    if (std::isfinite (newDrive))
        drive.store (newDrive, std::memory_order_relaxed);
}

void Distortion::setSampleRate (double newSampleRate)
{
    tessan::AudioComponent::setSampleRate (newSampleRate);
    driveRamp.setLength (0.04, newSampleRate);

    // Second-order Butterworth high-pass at 5 Hz, in single precision.
    const float w = std::tan (15.707964f / (float) newSampleRate);
    // w is the tangent of pi * 5 / rate, about 0.000356 at 44.1 kHz, and d, about 0.9995 there,
    // scales the coefficients so that the leading feedback term is 1.
    const float d = 1.0f / (1.0f + w * w + 1.4142135f * w);
    for (auto* filter : { &highPassLeft, &highPassRight })
    {
        // The first three coefficients add up to 0, so a constant offset is removed. Each call
        // allocates new coefficient objects.
        filter->coefficients = new juce::dsp::IIR::Coefficients<float> (
            d, -2.0f * d, d, 1.0f, (2.0f * w * w - 2.0f) * d, (1.0f - 1.4142135f * w + w * w) * d);
        filter->reset();
    }
}

void Distortion::prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels)
{
    // The base calls setSampleRate: ramp length and high-pass.
    tessan::AudioComponent::prepare (newSampleRate, newSamplesPerBlock, newNumChannels);
    // The high-pass filters were already cleared by setSampleRate; this clears the remaining
    // filter memory.
    oversampler.reset();
    lowPassLeft = lowPassRight = 0.0f;
}

float Distortion::process (float x)
{
    const float g = drive.load (std::memory_order_relaxed);
    if (g <= 1.0f)
        return x;
    // No ramp, modulation or oversampling here. A drive of 3 and a sample of 0.5 give y = 1.5 and
    // a result of 0.96; the curve peaks at 1 when y is 2.
    const float y = g * x;
    return y / (1.0f + y * y * 0.25f);
}

void Distortion::process (float* left, float* right, int numSamples)
{
    const float target = drive.load (std::memory_order_relaxed);
    // The target is passed on even when the block returns early below, but the ramp steps only in
    // processPart.
    driveRamp.setTarget (target);
    if (target <= 1.0f)
        return;

    const float* blockModulation = modulation;
    // A block of 40000 samples runs as 16384, 16384 and 7232, with the modulation pointer moved
    // along by the same amount.
    for (int start = 0; start < numSamples; start += maximumBlockSize)
        processPart (left + start, right + start,
                     blockModulation != nullptr ? blockModulation + start : nullptr,
                     std::min (maximumBlockSize, numSamples - start));
}

void Distortion::processPart (float* left, float* right, const float* partModulation, int numSamples)
{
    float* work[2] = { workBuffers[0].get(), workBuffers[1].get() };
    for (int i = 0; i < numSamples; ++i)
    {
        // Taken once per sample frame, so both sides share one gain.
        float g = driveRamp.getNextValue();
        if (partModulation != nullptr && std::isfinite (partModulation[i]))
            g += partModulation[i];
        // One broken sample would ring in the oversampling filters for good.
        work[0][i] = std::isfinite (left[i]) ? left[i] * g : 0.0f;
        work[1][i] = std::isfinite (right[i]) ? right[i] * g : 0.0f;
    }

    juce::dsp::AudioBlock<float> block (work, 2, (size_t) numSamples);
    // The returned block lies in the oversampler's own memory: 512 samples in give 2048 here.
    // shape changes them in place, and processSamplesDown reads them from there and writes to the
    // work buffers.
    auto up = oversampler.processSamplesUp (block);
    const int frames = (int) up.getNumSamples();
    shape (up.getChannelPointer (0), frames, highPassLeft, lowPassLeft);
    shape (up.getChannelPointer (1), frames, highPassRight, lowPassRight);
    oversampler.processSamplesDown (block);

    std::copy_n (work[0], numSamples, left);
    std::copy_n (work[1], numSamples, right);
}

void Distortion::shape (float* x, int n, juce::dsp::IIR::Filter<float>& highPass, float& lowPass) noexcept
{
    using Fast = juce::dsp::FastMathApproximations;
    switch (curve)
    {
        case 0:
            // The 0.4 offset makes the curve uneven and turns silence into a constant of about
            // 0.38, which the high-pass takes out.
            for (int i = 0; i < n; ++i)
                x[i] = highPass.processSample (Fast::tanh (x[i] + 0.4f));
            break;
        case 1:
        {
            float state = lowPass;
            for (int i = 0; i < n; ++i)
            {
                const float c = juce::jlimit (-1.0f, 1.0f, x[i]);
                // With a coefficient of 0.9, a step from 0 to 1 gives 0.1, then 0.19. The state is
                // kept in a local and written back after the loop.
                state = c + (state - c) * lowPassCoefficient;
                x[i] = state;
            }
            lowPass = state;
            break;
        }
        case 2:
            for (int i = 0; i < n; ++i)
                x[i] = Fast::tanh (x[i]);
            break;
        case 3:
            for (int i = 0; i < n; ++i)
                x[i] = x[i] / (1.0f + x[i] * x[i] * 0.25f);
            break;
        default:
            break;
    }
}
