/*
 * Holds the setters, gain laws and modulation lookup that the reverb algorithms share. Setters
 * move ramp targets, which the inline per-sample code in the header reads. For each block
 * fetchInputs collects the modulation buffers, and modulateMixAndWidth then retargets the output
 * gains from them sample by sample.
 */
#include "dsp/ReverbBase.h"

#include "dsp/ModulationMatrix.h"
#include "dsp/SineLFO.h"

#include <cmath>

namespace tessan
{
// Before C++17 a static constexpr array needs this definition as soon as its address is used.
constexpr int ReverbBase::defaultDestinations[];

void ReverbBase::setSampleRate (double newSampleRate)
{
    AudioComponent::setSampleRate (newSampleRate);
    for (auto* ramp : { &preDelayRamp, &decayRamp, &dampingRamp, &dryRamp, &directRamp, &crossRamp })
        ramp->setLength (0.03, sampleRate);
}

void ReverbBase::setPreDelay (float milliseconds)
{
    preDelayRamp.setTarget (milliseconds);
    preDelay.setDelay (milliseconds);
}

void ReverbBase::setHighCut (float value)
{
    highCut = value;
    inputLowPass.coefficient = value;
}

void ReverbBase::setDamping (float value)
{
    const float d = value * value;
    dampingRamp.setTarget (d);
    leftDamping.coefficient = rightDamping.coefficient = d;
}

void ReverbBase::prepareLine (InterpolatedDelay& line, double rate, double bufferMs, double delayMs)
{
    line.setSampleRate (rate);
    // 500 ms at 48000 Hz gives 24010 samples.
    line.setBufferLength ((int) (bufferMs * 0.001 * rate) + 10);
    line.setDelay (delayMs);
}

void ReverbBase::clearTank (std::initializer_list<InterpolatedDelay*> lines)
{
    inputLowPass.state = leftDamping.state = rightDamping.state = 0.0f;
    for (auto* line : lines)
        line->clear();
}

void ReverbBase::setMix (float value)
{
    mix = value;
    const float m = juce::jlimit (0.0f, 1.0f, value);
    // Up to a mix of 0.5 the dry gain stays at 1 while the wet level rises; beyond it the wet
    // level stays at 0.25 and the dry gain falls to 0.
    dryLevel = juce::jmin (1.0f - m, 0.5f);
    wetLevel = juce::jmin (m, 0.5f) * 0.5f;
    dryRamp.setTarget (2.0f * dryLevel);
    directRamp.setTarget ((1.0f + width) * wetLevel);
    crossRamp.setTarget ((1.0f - width) * wetLevel);
}

void ReverbBase::setWidth (float value)
{
    width = value;
    dryRamp.setTarget (2.0f * dryLevel);
    const float k = wetLevel * 1.5f;
    // Width 1 sends nothing across, width 0 splits evenly; the two gains add up to 2k either way.
    directRamp.setTarget ((1.0f + width) * k);
    crossRamp.setTarget ((1.0f - width) * k);
}

ReverbBase::Inputs ReverbBase::fetchInputs (int numSamples) const noexcept
{
    Inputs in;
    // Returning the empty set leaves all pointers null, which the per-sample code takes as no
    // modulation.
    if (modulationBuffers == nullptr || numSamples > ModulationMatrix::bufferSize)
        return in;
    for (int input = 0; input < numModulationInputs; ++input)
    {
        // The modulation input is read by no algorithm.
        const int destination = modulationDestinations[input];
        if (input != modulationInput &&
            juce::isPositiveAndBelow (destination, ModulationMatrix::numDestinations))
            in.buffer[input] = modulationBuffers[destination];
    }
    return in;
}

float ReverbBase::lfoSine (float phase) noexcept
{
    return (float) SineLFO::sine ((double) phase * SineLFO::twoPi - (double) SineLFO::phaseOffset);
}

void ReverbBase::modulateMixAndWidth (const Inputs& in, int i) noexcept
{
    if (in.buffer[mixInput] != nullptr)
    {
        // Mix 0.3 with modulation 0.4 gives 0.7: wet level 0.25, dry gain 0.6.
        const float m = juce::jlimit (0.0f, 1.0f, mix + in.buffer[mixInput][i]);
        wetLevel = juce::jmin (m, 0.5f) * 0.5f;
        dryLevel = juce::jmin (1.0f - m, 0.5f);
        dryRamp.setTarget (2.0f * dryLevel);
        directRamp.setTarget ((width + 1.0f) * juce::jmin (m, 0.5f) * 0.75f);
        crossRamp.setTarget ((1.0f - width) * juce::jmin (m, 0.5f) * 0.75f);
    }
    // Runs after the mix because it scales by the wet level just written; with both wired, these
    // targets replace the ones above.
    if (in.buffer[widthInput] != nullptr)
    {
        const float w = juce::jlimit (0.0f, 1.0f, width + in.buffer[widthInput][i]);
        dryRamp.setTarget (2.0f * dryLevel);
        const float k = wetLevel * 1.5f;
        directRamp.setTarget (juce::jmin (w + 1.0f, 2.0f) * k);
        crossRamp.setTarget (juce::jmax (1.0f - w, 0.0f) * k);
    }
}
} // namespace tessan
