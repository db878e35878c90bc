/*
 * Adds chorus to the part of a stereo signal above a split frequency and leaves the lows alone.
 * The setters store atomics and pass scaled shares to the inner and outer units. Each block first
 * runs takeSettings, which moves the stored values into ramps and the split coefficient, then
 * processes in chunks. A chunk goes through the split, the inner chorus, the three delay lines,
 * the outer chorus and the final sum, all in place in the caller's buffers.
 */
#include "dsp/MegaChorus.h"

#include "dsp/ChorusLine.h"

#include <algorithm>
#include <cmath>

namespace tessan
{
namespace
{
const float* destinationBuffer (float* const* table, int destination)
{
    // Null stands for no modulation, whether the table is missing, the destination is -1 or the
    // table entry itself is null.
    return table != nullptr && destination >= 0 ? table[destination] : nullptr;
}

inline float modulation (const float* buffer, int i) noexcept
{
    // A non-finite modulation sample counts as 0, so it cannot reach the delay times or the filter
    // coefficient.
    return buffer != nullptr && std::isfinite (buffer[i]) ? buffer[i] : 0.0f;
}
} // namespace

MegaChorus::MegaChorus()
{
    name = "Chorus";
    lfoSlow.frequency = lfoFast.frequency = 0.0;
    // Gives the lines their buffers and the ramps their lengths before any block can run.
    setSampleRate (sampleRate);
}

void MegaChorus::setRate (float hertz)
{
    if (!std::isfinite (hertz))
        return;
    rate.store (hertz, std::memory_order_relaxed);
    // The units run slower than the own lines are set to: a rate of 2 Hz gives the inner one 1 Hz
    // and the outer one 0.5 Hz.
    innerChorus.setRate (0.5f * hertz);
    outerChorus.setRate (0.25f * hertz);
}

void MegaChorus::setPredelay (float milliseconds)
{
    if (std::isfinite (milliseconds))
        predelayBase.store (milliseconds, std::memory_order_relaxed);
}

void MegaChorus::setDepth (float milliseconds)
{
    if (!std::isfinite (milliseconds))
        return;
    depth.store (milliseconds, std::memory_order_relaxed);
    // A depth of 4 ms gives the inner unit 3 ms and the outer one 2 ms.
    innerChorus.setDepth (0.75f * milliseconds);
    outerChorus.setDepth (0.5f * milliseconds);
}

void MegaChorus::setMix (float amount)
{
    if (!std::isfinite (amount))
        return;
    mix.store (amount, std::memory_order_relaxed);
    innerChorus.setMix (amount);
    outerChorus.setMix (amount);
}

void MegaChorus::setFeedback (float amount)
{
    if (std::isfinite (amount))
        feedback.store (std::min (amount, maximumFeedback), std::memory_order_relaxed);
}

void MegaChorus::setLowPass (float hertz)
{
    if (std::isfinite (hertz))
        lowPassFrequency.store (hertz, std::memory_order_relaxed);
}

void MegaChorus::setSampleRate (double newSampleRate)
{
    AudioComponent::setSampleRate (newSampleRate);
    for (auto* line : { &lineA, &lineB, &lineMid })
    {
        line->setSampleRate (newSampleRate);
        // At 48000 Hz this is 9610 samples, about 200 ms. With pre-delay and depth both modulated,
        // their clamps hold the longest side tap to 30 + 20 + 2 = 52 ms.
        line->setBufferLength ((int) (0.2 * newSampleRate) + 10);
    }
    innerChorus.setSampleRate (newSampleRate);
    outerChorus.setSampleRate (newSampleRate);
    innerChorus.setPredelay (5.0f);
    outerChorus.setPredelay (1.0f);
    lfoSlow.setSampleRate (newSampleRate);
    lfoFast.setSampleRate (newSampleRate);
    for (auto* ramp : { &depthRamp, &rateRamp, &mixRamp })
        ramp->setLength (StereoChorus::rampSeconds, newSampleRate);
    // The stored settings must reach the ramps before the loop below snaps them to their targets;
    // the other way round, the mix would still glide.
    takeSettings();
    for (auto* ramp : { &depthRamp, &rateRamp, &mixRamp })
        ramp->setCurrentAndTarget (ramp->target);
}

void MegaChorus::clearRunningState()
{
    // The own ramps, LFOs and settings are left as they are; only audio history goes.
    for (auto* line : { &lineA, &lineB, &lineMid })
        line->clear();
    innerChorus.clearRunningState();
    outerChorus.clearRunningState();
    lowStateLeft = lowStateRight = 0.0f;
    previousLeft = previousRight = previousMid = 0.0f;
}

void MegaChorus::takeSettings()
{
    // The own rate and depth are set at once, not ramped.
    const float r = rate.load (std::memory_order_relaxed);
    if (r != rateRamp.target)
    {
        // A length of 0 makes setTarget jump, and it replaces the length that setSampleRate gave
        // this ramp.
        rateRamp.setLengthInSamples (0);
        rateRamp.setTarget (r);
    }
    const float d = depth.load (std::memory_order_relaxed);
    if (d != depthRamp.target)
    {
        depthRamp.setLengthInSamples (0);
        depthRamp.setTarget (d);
    }
    mixRamp.setTarget (mix.load (std::memory_order_relaxed));

    const float f = lowPassFrequency.load (std::memory_order_relaxed);
    // The coefficient depends on both values, so a change in either one recalculates it. The
    // initial applied rate of 0 forces the first calculation.
    if (f != appliedLowPassFrequency || sampleRate != appliedLowPassRate)
    {
        appliedLowPassFrequency = f;
        appliedLowPassRate = sampleRate;
        // For 480 Hz at 48000 Hz this gives 1 - 480 / 24000 = 0.98.
        lowPass = lowPassLeft = lowPassRight = (float) (1.0 + (double) f / (-0.5 * sampleRate));
    }
}

void MegaChorus::process (float* left, float* right, int numSamples)
{
    takeSettings();
    // lowBand holds maximumBlock samples per channel, so longer blocks are cut up: 40000 samples
    // run as 16384, 16384 and 7232.
    for (int start = 0; start < numSamples; start += maximumBlock)
        processChunk (left + start, right + start, std::min (maximumBlock, numSamples - start));
}

void MegaChorus::processChunk (float* left, float* right, int numSamples)
{
    const float* lowPassModulation = destinationBuffer (modulationBuffers, lowPassDestination);
    for (int i = 0; i < numSamples; ++i)
    {
        if (lowPassModulation != nullptr)
            lowPassLeft = lowPassRight =
                juce::jlimit (0.0f, 1.0f, modulation (lowPassModulation, i) + lowPass);
        const float xL = left[i], xR = right[i];
        // A one-pole low-pass: the closer the coefficient is to 1, the slower the state follows
        // the input. The high band is the input minus this result, so adding the two bands back
        // together restores the input, apart from rounding and whatever the chorus does.
        const float lowL = (lowStateLeft - xL) * lowPassLeft + xL;
        lowStateLeft = lowL;
        lowBand[0][i] = lowL;
        left[i] = xL - lowL;
        const float lowR = (lowStateRight - xR) * lowPassRight + xR;
        lowStateRight = lowR;
        lowBand[1][i] = lowR;
        right[i] = xR - lowR;
    }

    innerChorus.process (left, right, numSamples);

    const float* predelayModulation = destinationBuffer (modulationBuffers, predelayDestination);
    const float* rateModulation = destinationBuffer (modulationBuffers, rateDestination);
    const float* depthModulation = destinationBuffer (modulationBuffers, depthDestination);
    const float* mixModulation = destinationBuffer (modulationBuffers, mixDestination);
    const float* feedbackModulation = destinationBuffer (modulationBuffers, feedbackDestination);
    const bool modulated = modulationBuffers != nullptr;
    const float predelayMs = predelayBase.load (std::memory_order_relaxed);
    const float feedbackBase = feedback.load (std::memory_order_relaxed);
    const auto samplesPerMs = (float) (lineA.sampleRate * 0.001);
    const auto lfoRate = (float) lfoSlow.oscillatorSampleRate;
    // Declared outside the loop because the last sample's rate is needed after it.
    float o = rateRamp.target;

    for (int i = 0; i < numSamples; ++i)
    {
        o = rateRamp.getNextValue();
        float d = depthRamp.getNextValue();
        float u = mixRamp.getNextValue();
        float w = predelayMs;
        float g = feedbackBase;
        if (modulated)
        {
            if (rateModulation != nullptr)
                o = juce::jlimit (0.00001f, 4.0f, 4.0f * modulation (rateModulation, i) + o);
            if (depthModulation != nullptr)
                d = juce::jlimit (0.0f, 20.0f, 20.0f * modulation (depthModulation, i) + d);
            if (predelayModulation != nullptr)
                w = juce::jlimit (0.0f, 30.0f, 30.0f * modulation (predelayModulation, i) + w);
            if (mixModulation != nullptr)
                u = juce::jlimit (0.0f, 1.0f, u + modulation (mixModulation, i));
            if (feedbackModulation != nullptr)
                g = juce::jlimit (0.0f, maximumFeedback, modulation (feedbackModulation, i) + feedbackBase);
        }

        // The increments are written directly because the rate can differ from sample to sample.
        lfoSlow.increment = 0.25f * o / lfoRate;
        lfoFast.increment = 0.5f * o / lfoRate;
        // The sine is shifted to run from 0 to 1, so depth only lengthens the delay: with 10 ms
        // pre-delay and 4 ms depth, j moves between 10 and 14 ms. Line B is read 2 ms later than
        // that and line A 1 ms later. The middle line ignores the pre-delay and moves between 5
        // and 9 ms.
        const float j = w + (0.5f * (float) SineLFO::sine (lfoSlow.step()) + 0.5f) * d;
        const float yB = ChorusLine::read (lineB, (j + 2.0f) * samplesPerMs);
        const float yA = ChorusLine::read (lineA, (j + 1.0f) * samplesPerMs);
        const float tMid = (0.5f * (float) SineLFO::sine (lfoFast.step()) + 0.5f) * d + 5.0f;
        const float yM = ChorusLine::read (lineMid, tMid * samplesPerMs);

        const float v = -0.8f * yM;
        const float mixAmount = juce::jlimit (0.0f, 1.0f, u);
        // Both gains are 1 at a mix of 0.5, and only one of them falls on either side: 0.25 gives
        // dry 1 and wet 0.5, while 0.75 gives dry 0.5 and wet 1.
        const float dry = 2.0f * std::min (1.0f - mixAmount, 0.5f);
        const float wet = 2.0f * std::min (mixAmount, 0.5f);

        // Copied first, since the outputs overwrite these slots and the line writes below still
        // need the inputs.
        const float xL = left[i], xR = right[i];
        // Each side carries the other side's delayed input, the left one inverted.
        left[i] = (v - yB) * wet + dry * xL;
        right[i] = (yA + v) * wet + dry * xR;

        ChorusLine::write (lineA, xL + 0.25f * g * previousLeft);
        ChorusLine::write (lineB, xR + 0.25f * g * previousRight);
        // The middle line takes back its own inverted output, v. At the maximum feedback its loop
        // gain is 0.25 x 0.95 x 0.8 = 0.19, so the repeats die away.
        ChorusLine::write (lineMid, 0.5f * (xL + xR) + 0.25f * g * previousMid);
        previousLeft = xL;
        previousRight = xR;
        previousMid = v;
    }
    // Brings the stored frequencies into line with the increments last used in the loop.
    lfoSlow.frequency = 0.25f * o;
    lfoFast.frequency = 0.5f * o;

    outerChorus.process (left, right, numSamples);

    // The lows join after the outer chorus, so none of the three stages delays or modulates them.
    juce::FloatVectorOperations::add (left, lowBand[0], numSamples);
    juce::FloatVectorOperations::add (right, lowBand[1], numSamples);

    // A broken input must not stay in the split or the feedback for good.
    if (!std::isfinite (lowStateLeft) || !std::isfinite (lowStateRight) || !std::isfinite (previousMid))
        clearRunningState();
}
} // namespace tessan
