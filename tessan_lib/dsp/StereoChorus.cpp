/*
 * Adds a chorus to a stereo pair in place: three delay lines, fed with left, right and their
 * average, are read at delays swept by two sine LFOs and blended with the dry input. The setters
 * only store atomics; process hands these to the ramps once per block, then advances ramps, LFOs
 * and lines together sample by sample. The lines must have been sized by setSampleRate before
 * audio runs, which the constructor sees to.
 */
#include "dsp/StereoChorus.h"

#include "dsp/ChorusLine.h"

#include <cmath>

namespace tessan
{
namespace
{
const float* destinationBuffer (float* const* table, int destination)
{
    // A negative destination, such as the default -1, means unbound and gives nullptr, so callers
    // test the pointer and not the index.
    return table != nullptr && destination >= 0 ? table[destination] : nullptr;
}

void storeIfFinite (std::atomic<float>& field, float value)
{
    // A NaN or infinite value is dropped and the previous setting stays in force.
    if (std::isfinite (value))
        field.store (value, std::memory_order_relaxed);
}
} // namespace

StereoChorus::StereoChorus()
{
    name = "Stereo Chorus";
    lfoSides.frequency = lfoMid.frequency = 0.0;
    setSampleRate (sampleRate);
}

void StereoChorus::setRate (float hertz)
{
    storeIfFinite (rateTarget, hertz);
}

void StereoChorus::setDepth (float milliseconds)
{
    storeIfFinite (depthTarget, milliseconds);
}

void StereoChorus::setMix (float amount)
{
    storeIfFinite (mixTarget, amount);
}

void StereoChorus::setPredelay (float milliseconds)
{
    storeIfFinite (predelay, milliseconds);
}

void StereoChorus::setSampleRate (double newSampleRate)
{
    AudioComponent::setSampleRate (newSampleRate);
    for (auto* line : { &lineLeft, &lineRight, &lineMid })
    {
        line->setSampleRate (newSampleRate);
        line->setBufferLength (lineLengthFor (newSampleRate));
    }
    lfoSides.setSampleRate (newSampleRate);
    lfoMid.setSampleRate (newSampleRate);
    for (auto* ramp : { &depthRamp, &rateRamp, &mixRamp })
        ramp->setLength (rampSeconds, newSampleRate);
    // Lengths come first, then the stored targets, then the jump to them, so the first block at a
    // new rate does not glide in from old values.
    takeTargets();
    for (auto* ramp : { &depthRamp, &rateRamp, &mixRamp })
        ramp->setCurrentAndTarget (ramp->target);
}

void StereoChorus::clearRunningState()
{
    for (auto* line : { &lineLeft, &lineRight, &lineMid })
        line->clear();
}

void StereoChorus::takeTargets()
{
    rateRamp.setTarget (rateTarget.load (std::memory_order_relaxed));
    depthRamp.setTarget (depthTarget.load (std::memory_order_relaxed));
    mixRamp.setTarget (mixTarget.load (std::memory_order_relaxed));
}

void StereoChorus::process (float* left, float* right, int numSamples)
{
    takeTargets();
    const float predelayBase = predelay.load (std::memory_order_relaxed);
    const float* predelayModulation = destinationBuffer (modulationBuffers, predelayDestination);
    const float* rateModulation = destinationBuffer (modulationBuffers, rateDestination);
    const float* depthModulation = destinationBuffer (modulationBuffers, depthDestination);
    const float* mixModulation = destinationBuffer (modulationBuffers, mixDestination);
    const bool modulated = modulationBuffers != nullptr;
    const auto samplesPerMs = (float) (lineLeft.sampleRate * 0.001);
    const auto lfoRate = (float) lfoSides.oscillatorSampleRate;
    // Starting from the target gives the LFO frequencies below a value even when numSamples is 0.
    float r = rateRamp.target;

    for (int i = 0; i < numSamples; ++i)
    {
        r = rateRamp.getNextValue();
        float e = depthRamp.getNextValue();
        float f = mixRamp.getNextValue();
        float a = predelayBase;
        if (modulated)
        {
            const auto m = [i] (const float* b)
            { return b != nullptr && std::isfinite (b[i]) ? b[i] : 0.0f; };
            // Modulation is scaled to the parameter's range, added, and the sum clamped, but only
            // for a bound destination. A rate of 0.5 with modulation 0.25 becomes 1.0; 1.5 with
            // 0.5 stops at 2.0.
            if (rateModulation != nullptr)
                r = juce::jlimit (0.1f, 2.0f, 2.0f * m (rateModulation) + r);
            if (depthModulation != nullptr)
                e = juce::jlimit (1.0f, 100.0f, 100.0f * m (depthModulation) + e);
            if (predelayModulation != nullptr)
                a = juce::jlimit (0.0f, 50.0f, 50.0f * m (predelayModulation) + a);
            if (mixModulation != nullptr)
                f = juce::jlimit (0.0f, 1.0f, f + m (mixModulation));
        }

        lfoSides.increment = r / lfoRate;
        lfoMid.increment = 0.75f * r / lfoRate;
        const float s = 0.5f * (float) SineLFO::sine (lfoSides.step());
        // The extra 1 ms keeps the shortest delay above zero. At the modulation limits the longest
        // is 50 + 1 + 100 = 151 ms, inside the roughly 200 ms that lineLengthFor provides.
        const float base = a + 1.0f;
        // Left and right sweep in opposite directions: with e = 10, base = 1 and s = 0.5 the left
        // delay is 11 ms and the right 1 ms.
        const float tLeft = (0.5f + s) * e + base;
        const float tRight = (0.5f - s) * e + base;
        const float tMid = (0.5f * (float) SineLFO::sine (lfoMid.step()) + 0.5f) * e + base;

        const float xL = left[i], xR = right[i];
        // The lines are read before the current input is written, so the voices are built from
        // earlier samples only.
        const float yL = ChorusLine::read (lineLeft, tLeft * samplesPerMs);
        const float yR = ChorusLine::read (lineRight, tRight * samplesPerMs);
        const float yM = ChorusLine::read (lineMid, tMid * samplesPerMs);
        ChorusLine::write (lineLeft, xL);
        ChorusLine::write (lineRight, xR);
        ChorusLine::write (lineMid, (xL + xR) * 0.5f);

        const float mid = 0.8f * yM;
        left[i] = (yL + mid) * f + xL * (1.0f - f);
        right[i] = (yR + mid) * f + xR * (1.0f - f);
    }

    lfoSides.frequency = r;
    lfoMid.frequency = 0.75f * r;
}
} // namespace tessan
