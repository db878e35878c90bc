/*
 * Keeps peaks at the ceiling by dividing it by an envelope that jumps to a louder peak and decays
 * exponentially. limitBlock works directly on the samples, while process hands parts to
 * processPart, which applies the input gain, doubles the rate, delays the audio against the
 * envelope and comes back down. Both paths share the envelope and the release coefficient, so a
 * block through one changes the gain the other starts from.
 */
#include "OstrelLimiter.h"

#include <algorithm>
#include <cmath>

namespace
{
inline double finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? (double) x : 0.0;
}
} // namespace

OstrelLimiter::OstrelLimiter()
    : lookAheadBuffer (2, lookAheadCapacity)
    , oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false)
{
    ceiling = std::pow (10.0, ceilingDecibels / 20.0);
    lookAheadBuffer.clear();
    for (auto& w : workBuffers)
        w.calloc ((size_t) maximumBlockSize);
    oversampler.initProcessing (maximumBlockSize);
    // The envelope's distance to its target shrinks by a factor of e every sampleRate / 50 steps,
    // which is 882 steps at 44100 Hz.
    releaseCoefficient = std::exp (-50.0 / sampleRate);
}

void OstrelLimiter::limitBlock (float* left, float* right, int numSamples) noexcept
{
    const double release = releaseCoefficient;
    const double top = ceiling;
    double env = envelope;
    for (int i = 0; i < numSamples; ++i)
    {
        const double l = finiteOrZero (left[i]);
        const double r = finiteOrZero (right[i]);
        const double peak = (double) std::max (std::abs ((float) l), std::abs ((float) r));
        // The target is at least the ceiling, so the gain cannot exceed 1. With a ceiling of 1, a
        // peak of 2 gets a gain of 0.5 on that same sample.
        const double t = std::max (peak, top);
        env = t > env ? t : t + (env - t) * release;
        const double gain = top / env;
        left[i] = (float) (l * gain);
        right[i] = (float) (r * gain);
    }
    envelope = env;
}

void OstrelLimiter::process (float* left, float* right, int numSamples)
{
    for (int start = 0; start < numSamples; start += maximumBlockSize)
        processPart (left + start, right + start, std::min (maximumBlockSize, numSamples - start));
}

void OstrelLimiter::processPart (float* left, float* right, int numSamples)
{
    float* work[2] = { workBuffers[0].get(), workBuffers[1].get() };
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = inputGain.getNextValue();
        // A broken sample would ring in the oversampler's filters for good.
        work[0][i] = (float) finiteOrZero (left[i]) * g;
        work[1][i] = (float) finiteOrZero (right[i]) * g;
    }

    juce::dsp::AudioBlock<float> block (work, 2, (size_t) numSamples);
    auto up = oversampler.processSamplesUp (block);
    float* upLeft = up.getChannelPointer (0);
    float* upRight = up.getChannelPointer (1);
    float* delayLeft = lookAheadBuffer.getWritePointer (0);
    float* delayRight = lookAheadBuffer.getWritePointer (1);

    const bool on = isOn.load (std::memory_order_relaxed);
    const double release = releaseCoefficient;
    const double top = ceiling;
    double env = envelope;
    const int frames = (int) up.getNumSamples();
    // Counted in frames at the doubled rate: 100 delays by 50 input samples. A length of 0 acts
    // like 1, because each slot is read before it is overwritten.
    const int length = juce::jlimit (0, lookAheadCapacity, lookAheadLength);
    if (lookAheadIndex >= length)
        lookAheadIndex = 0;
    for (int i = 0; i < frames; ++i)
    {
        const float l = upLeft[i];
        const float r = upRight[i];
        const double peak = (double) std::max (std::abs (l), std::abs (r));
        const double t = std::max (peak, top);
        env = t > env ? t : t + (env - t) * release;
        const double gain = top / env;
        // When off, the frames pass undelayed, yet the envelope and the delay line keep following
        // the input.
        if (on)
        {
            upLeft[i] = (float) ((double) delayLeft[lookAheadIndex] * gain);
            upRight[i] = (float) ((double) delayRight[lookAheadIndex] * gain);
        }
        delayLeft[lookAheadIndex] = l;
        delayRight[lookAheadIndex] = r;
        if (++lookAheadIndex >= length)
            lookAheadIndex = 0;
    }
    envelope = env;

    oversampler.processSamplesDown (block);
    std::copy_n (work[0], numSamples, left);
    std::copy_n (work[1], numSamples, right);
}

void OstrelLimiter::specificSwitch (bool on)
{
    if (!on)
        return;
    // From 0 the next target, at least the ceiling, replaces the envelope at once.
    envelope = 0.0;
    lookAheadIndex = 0;
    lookAheadBuffer.clear();
    oversampler.reset();
    releaseCoefficient = sampleRate > 0.0 ? std::exp (-50.0 / sampleRate) : 0.0;
}
