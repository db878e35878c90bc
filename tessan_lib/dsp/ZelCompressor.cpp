/*
 * Compresses a stereo pair in place with one gain for both channels. Setters store atomics from
 * other threads, and applySettings brings them into the detectors, the look-ahead ring and the
 * ramps at the start of each block. Within a block, each input sample is scaled and measured, its
 * level is turned into a gain, and that gain is applied to an older sample from the ring, followed
 * by saturation and makeup. A change of sample rate only marks the applied times as stale, so the
 * next block recalculates them.
 */
#include "dsp/ZelCompressor.h"

#include <algorithm>
#include <cmath>

namespace tessan
{
namespace
{
const float* destinationBuffer (float* const* table, int destination)
{
    return table != nullptr && destination >= 0 ? table[destination] : nullptr;
}

inline float modulation (const float* buffer, int i) noexcept
{
    return buffer != nullptr && std::isfinite (buffer[i]) ? buffer[i] : 0.0f;
}

void storeIfFinite (std::atomic<float>& field, float value)
{
    if (std::isfinite (value))
        field.store (value, std::memory_order_relaxed);
}

float decibelsToGain (float decibels)
{
    // 20 dB gives 10 and -6 dB about 0.5.
    return (float) std::pow (10.0, (double) decibels * 0.05);
}
} // namespace

ZelCompressor::ZelCompressor()
{
    name = "Compressor";
    lookAheadBuffer.clear();
    applySettings();
}

void ZelCompressor::setAnalogMode (bool analog)
{
    analogMode.store (analog, std::memory_order_relaxed);
}

void ZelCompressor::setSoftKnee (bool soft)
{
    softKnee.store (soft, std::memory_order_relaxed);
}

void ZelCompressor::setInputGain (float decibels)
{
    // The gain is kept in linear form, so the pow runs once per change and process only has to
    // ramp the result.
    if (std::isfinite (decibels))
        inputGainLinear.store (decibelsToGain (decibels), std::memory_order_relaxed);
}

void ZelCompressor::setMakeupGain (float decibels)
{
    if (std::isfinite (decibels))
        makeupLinear.store (decibelsToGain (decibels), std::memory_order_relaxed);
}

void ZelCompressor::setThreshold (float decibels)
{
    storeIfFinite (threshold, decibels);
}

void ZelCompressor::setRatio (float newRatio)
{
    storeIfFinite (ratio, newRatio);
}

void ZelCompressor::setAttack (float milliseconds)
{
    storeIfFinite (attackMilliseconds, milliseconds);
}

void ZelCompressor::setRelease (float milliseconds)
{
    storeIfFinite (releaseMilliseconds, milliseconds);
}

void ZelCompressor::setSaturation (float amount)
{
    storeIfFinite (saturation, amount);
}

void ZelCompressor::setLookAhead (float milliseconds)
{
    storeIfFinite (lookAheadMilliseconds, milliseconds);
}

void ZelCompressor::setSampleRate (double newSampleRate)
{
    AudioComponent::setSampleRate (newSampleRate);
    sampleRateFloat = (float) newSampleRate;
    detectorLeft.sampleRate = detectorRight.sampleRate = newSampleRate;
    // -1 stands for "not applied yet": it differs from an ordinary time, so applySettings sets the
    // detectors and the ring length again for the new rate.
    appliedAttack = appliedRelease = -1.0f;
    appliedLookAhead = -1.0f;
}

void ZelCompressor::clearRunningState()
{
    // Only the ring is emptied; the detector envelopes and the ramps carry on from where they are.
    lookAheadBuffer.clear();
    lookAheadIndex = 0;
}

void ZelCompressor::applySettings()
{
    const bool analog = analogMode.load (std::memory_order_relaxed);
    const float attack = attackMilliseconds.load (std::memory_order_relaxed);
    const float release = releaseMilliseconds.load (std::memory_order_relaxed);
    // Each setting is compared with the one last applied, so an unchanged block neither resets the
    // detectors nor empties the ring. A change of mode sets attack and release again, after
    // analogTimeConstant has its new value.
    const bool modeChanged = analog != appliedAnalog;
    if (modeChanged)
    {
        appliedAnalog = analog;
        detectorLeft.analogTimeConstant = detectorRight.analogTimeConstant = analog;
    }
    if (modeChanged || attack != appliedAttack)
    {
        appliedAttack = attack;
        detectorLeft.setAttack (attack);
        detectorRight.setAttack (attack);
    }
    if (modeChanged || release != appliedRelease)
    {
        appliedRelease = release;
        detectorLeft.setRelease (release);
        detectorRight.setRelease (release);
    }

    const float lookAhead = lookAheadMilliseconds.load (std::memory_order_relaxed);
    if (lookAhead != appliedLookAhead)
    {
        appliedLookAhead = lookAhead;
        // Whole milliseconds only. The parameter's whole values sit a little
        // below the integer (1 ms arrives as 0.99999), so they are taken up.
        const double wholeMs = std::floor ((double) juce::jlimit (0.0f, 50.0f, lookAhead) + 0.01);
        // 1 ms at 44100 Hz arrives as 0.99999, is floored to 1 after the added 0.01, and gives
        // 44.1, so 44 samples. A setting of 0.98 reaches only 0.99 and gives no look-ahead.
        lookAheadLength =
            juce::jlimit (0, lookAheadCapacity, (int) (wholeMs * 0.001 * (double) sampleRateFloat));
        // What the ring holds was placed for the old length and would come out at the wrong time.
        lookAheadBuffer.clear();
    }

    thresholdRamp.setTarget (threshold.load (std::memory_order_relaxed));
    ratioRamp.setTarget (ratio.load (std::memory_order_relaxed));
    inputGainRamp.setTarget (inputGainLinear.load (std::memory_order_relaxed));
    makeupRamp.setTarget (makeupLinear.load (std::memory_order_relaxed));
}

void ZelCompressor::process (float* left, float* right, int numSamples)
{
    // Must run first: the knee width and the modulated attack and release below start from the
    // applied values.
    applySettings();

    const float thresholdBase = threshold.load (std::memory_order_relaxed);
    const bool soft = softKnee.load (std::memory_order_relaxed);
    const float saturationBase = saturation.load (std::memory_order_relaxed);
    const double kneeWidth = appliedAnalog ? 10.0 : 6.0;

    const float* m30 = destinationBuffer (modulationBuffers, inputGainDestination);
    const float* m31 = destinationBuffer (modulationBuffers, thresholdDestination);
    const float* m32 = destinationBuffer (modulationBuffers, ratioDestination);
    const float* m33 = destinationBuffer (modulationBuffers, attackDestination);
    const float* m34 = destinationBuffer (modulationBuffers, releaseDestination);
    const float* m35 = destinationBuffer (modulationBuffers, saturationDestination);
    const float* m36 = destinationBuffer (modulationBuffers, makeupDestination);
    const bool modulated = modulationBuffers != nullptr;

    float* delayedLeft = lookAheadBuffer.getWritePointer (0);
    float* delayedRight = lookAheadBuffer.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        float g = inputGainRamp.getNextValue();
        float mk = makeupRamp.getNextValue();
        float s = saturationBase;
        double mT = 0.0, mR = 0.0;

        if (modulated)
        {
            // Modulation adds to the linear gain and not to decibels; the floor at 0 keeps a
            // strong negative swing from inverting the signal.
            g = std::max (g + modulation (m30, i), 0.0f);
            if (m33 != nullptr && std::isfinite (m33[i]))
            {
                // Counted from the applied setting and not from the previous sample's result, so
                // modulation does not pile up: 10 ms with 0.1 gives 39.9 ms each time. A
                // non-finite value leaves the detectors at their last time.
                const double t = juce::jlimit (0.00001, 300.0, 299.0 * m33[i] + (double) appliedAttack);
                detectorLeft.setAttack (t);
                detectorRight.setAttack (t);
            }
            if (m34 != nullptr && std::isfinite (m34[i]))
            {
                const double t = juce::jlimit (0.001, 999.0, 999.0 * m34[i] + (double) appliedRelease);
                detectorLeft.setRelease (t);
                detectorRight.setRelease (t);
            }
            mT = modulation (m31, i);
            mR = modulation (m32, i);
            // The limits hold whenever a modulation table is set, even if this destination is
            // unbound. A makeup of 1 with modulation 0.5 gives 12.5.
            mk = juce::jlimit (0.0f, 24.0f, 23.0f * modulation (m36, i) + mk);
            s = juce::jlimit (0.0f, 1.0f, s + modulation (m35, i));
        }

        const float l = left[i] * g;
        const float r = right[i] * g;

        // The detectors hear the present input while the gain goes to a sample from the ring,
        // which lets the gain drop before a peak comes out. Averaging both envelopes gives the
        // channels the same gain and so keeps the stereo balance.
        const double envelopeLeft = detectorLeft.process (std::abs ((double) l));
        const double envelopeRight = detectorRight.process (std::abs ((double) r));
        const double mean = (envelopeLeft + envelopeRight) * 0.5;
        // Without the fallback, silence would give minus infinity, and at a ratio of 1 the product
        // with a slope of 0 would be NaN. A NaN mean also fails the test and takes -96.
        const double level = mean > 0.0 ? 20.0 * std::log10 (mean) : -96.0;

        // A ratio of 4 gives a slope of 0.75, and 1 gives 0, which means no compression. The lower
        // limit of 1 also rules out a division by zero.
        const double rho = juce::jlimit (1.0, 40.0, 40.0 * mR + (double) ratioRamp.getNextValue());
        double slope = 1.0 - 1.0 / rho;

        const double kneeCentre = (double) thresholdBase + 46.0 * mT;
        if (soft)
        {
            const double lo = kneeCentre - kneeWidth;
            const double hi = kneeCentre + kneeWidth;
            // Above the knee's width the threshold leaves no knee to speak of:
            // the hard slope then, never a division by zero or less.
            const double span = std::min (hi, 0.0) - lo;
            // Inside the knee the slope grows with the level. For a threshold of -20, width 6 and
            // ratio 4, lo is -26 and the span 12, so a level of -17 gets 9 * 0.75 / 12 = 0.5625
            // and the gain becomes -3 * 0.5625, about -1.7 dB.
            if (span > 0.0 && lo < level && level < hi)
                slope = (level - lo) * slope / span;
        }

        // With the hard slope, threshold -20, ratio 4 and level -8 give -12 * 0.75 = -9 dB. Below
        // the threshold the product is positive or zero, and min holds it at 0 so that quiet
        // passages are not raised.
        const double gainDb =
            std::min (((double) thresholdRamp.getNextValue() + 46.0 * mT - level) * slope, 0.0);
        const double gain = std::pow (10.0, gainDb * 0.05);

        float outLeft = (float) ((double) delayedLeft[lookAheadIndex] * gain);
        float outRight = (float) ((double) delayedRight[lookAheadIndex] * gain);
        if (s > 0.0f)
        {
            const float k = s + 0.00000001f;
            const auto saturate = [k] (float y)
            {
                const float ky = k * y;
                // With k = 1 an input of 1 becomes 1 / 1.25 = 0.8. The curve peaks where ky is 2
                // and falls beyond it, so 4 also gives 0.8. A small k leaves low levels nearly
                // unchanged, but the clamp applies for every s above 0.
                return juce::jlimit (-0.99999f, 0.99999f, (1.0f / k) * ky / (1.0f + ky * ky * 0.25f));
            };
            outLeft = saturate (outLeft);
            outRight = saturate (outRight);
        }
        // Makeup comes after the saturation, so the output may exceed the clamp above.
        left[i] = outLeft * mk;
        right[i] = outRight * mk;

        // Stored after the read, so a length of 44 returns this sample 44 samples later. It
        // carries the input gain but not the compression.
        delayedLeft[lookAheadIndex] = l;
        delayedRight[lookAheadIndex] = r;
        // A length of 0 keeps the index at 0, which is a delay of one sample, the same as a length
        // of 1. An index left beyond a newly shortened length also returns to 0 here, after one
        // sample.
        if (++lookAheadIndex >= lookAheadLength)
            lookAheadIndex = 0;
    }

    // A broken input must not hold the followers for good.
    for (auto* d : { &detectorLeft, &detectorRight })
        if (!std::isfinite (d->envelope))
            d->envelope = 0.0;
}
} // namespace tessan
