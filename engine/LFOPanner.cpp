#include "LFOPanner.h"

#include <algorithm>
#include <cmath>

namespace
{
const float* destinationBuffer (float* const* table, int destination)
{
    return table != nullptr && destination >= 0 ? table[destination] : nullptr;
}
} // namespace

LFOPanner::LFOPanner()
{
    name = "Panner";
    lfo.frequency = rateBase;
    setSampleRate (sampleRate);
}

void LFOPanner::setRate (float hertz)
{
    if (std::isfinite (hertz))
        rate.store (hertz, std::memory_order_relaxed);
}

void LFOPanner::setDepth (float newDepth)
{
    if (std::isfinite (newDepth))
        depth.store (newDepth, std::memory_order_relaxed);
}

void LFOPanner::setSampleRate (double newSampleRate)
{
    tessan::AudioComponent::setSampleRate (newSampleRate);
    lfo.setSampleRate (newSampleRate);
}

void LFOPanner::lockPhaseToHost (juce::int64 timeInSamples)
{
    const float r = rate.load (std::memory_order_relaxed);
    if (!(r > 0.0f))
        return;
    const double k = (double) (1.0f / r) * sampleRate + 0.49998998641967773;
    if (!(k >= 1.0 && k < 9.0e18))
        return;
    const auto cycle = (juce::int64) k;
    auto position = timeInSamples % cycle;
    if (position < 0)
        position += cycle;
    float phase = (float) position / (float) cycle;
    if (phase > 1.0f)
        phase -= 1.0f;
    lfo.phase = phase;
}

void LFOPanner::process (float* left, float* right, int numSamples)
{
    rateBase = rate.load (std::memory_order_relaxed);
    lfo.frequency = rateBase;
    lfo.updateIncrement();
    const float depthBase = depth.load (std::memory_order_relaxed);

    const float* rateModulation = destinationBuffer (modulationBuffers, rateDestination);
    const float* depthModulation = destinationBuffer (modulationBuffers, depthDestination);

    for (int i = 0; i < numSamples; ++i)
    {
        float d = depthBase;
        if (rateModulation != nullptr && std::isfinite (rateModulation[i]))
        {
            lfo.frequency = std::max (rateModulation[i] + rateBase, minimumModulatedRate);
            lfo.updateIncrement();
        }
        if (depthModulation != nullptr && std::isfinite (depthModulation[i]))
            d = juce::jlimit (0.0f, 1.0f, depthModulation[i] + depthBase);

        const float s = lfo.process();
        const float v = juce::jlimit (0.0f, 1.0f, 0.5f * d * s + 0.5f);
        left[i] *= 2.0f * std::min (1.0f - v, 0.5f);
        right[i] *= 2.0f * std::min (v, 0.5f);
    }
}
