#include "Tremolo.h"

#include <algorithm>
#include <cmath>

namespace
{
const float* destinationBuffer (float* const* table, int destination)
{
    return table != nullptr && destination >= 0 ? table[destination] : nullptr;
}
} // namespace

Tremolo::Tremolo()
{
    name = "Tremolo";
    setSampleRate (sampleRate);
}

void Tremolo::setRate (float hertz)
{
    if (std::isfinite (hertz))
        rate.store (hertz, std::memory_order_relaxed);
}

void Tremolo::setDepth (float newDepth)
{
    if (std::isfinite (newDepth))
        depth.store (newDepth, std::memory_order_relaxed);
}

void Tremolo::setSampleRate (double newSampleRate)
{
    tessan::AudioComponent::setSampleRate (newSampleRate);
    lfo.setSampleRate (newSampleRate);
    depthRamp.setLength (0.02, newSampleRate);
}

void Tremolo::process (float* left, float* right, int numSamples)
{
    rateBase = rate.load (std::memory_order_relaxed);
    lfo.frequency = rateBase;
    lfo.updateIncrement();
    depthRamp.setTarget (depth.load (std::memory_order_relaxed));

    const float* rateModulation = destinationBuffer (modulationBuffers, rateDestination);
    const float* depthModulation = destinationBuffer (modulationBuffers, depthDestination);

    for (int i = 0; i < numSamples; ++i)
    {
        float d = depthRamp.getNextValue();
        if (rateModulation != nullptr && std::isfinite (rateModulation[i]))
        {
            const float r = std::max (rateBase + 100.0f * rateModulation[i], minimumModulatedRate);
            lfo.frequency = r;
            lfo.increment = (float) ((double) r / lfo.oscillatorSampleRate);
        }
        if (depthModulation != nullptr && std::isfinite (depthModulation[i]))
            d = juce::jlimit (0.0f, 1.0f, d + depthModulation[i]);

        const auto p = (float) tessan::SineLFO::negativeSine (lfo.step());
        const float gain = std::max (0.0f, 1.0f - 0.5f * d * p);
        left[i] *= gain;
        right[i] *= gain;
    }
}
