/*
 * Holds an LFO's rate and depth as atomics that setters may change while audio runs; beginBlock()
 * takes the rate over and returns the modulation buffers for both.
 */
#include "LFOEffect.h"

namespace
{
const float* destinationBuffer (float* const* table, int destination)
{
    // Null stands for no modulation: no table, or a negative destination.
    return table != nullptr && destination >= 0 ? table[destination] : nullptr;
}
} // namespace

LFOEffect::LFOEffect (const juce::String& effectName, float initialRate, float initialDepth)
    : rate (initialRate)
    , depth (initialDepth)
    , rateBase (initialRate)
{
    name = effectName;
    lfo.frequency = rateBase;
}

void LFOEffect::setRate (float hertz)
{
    // NaN and infinity are dropped, keeping the previous rate.
    if (std::isfinite (hertz))
        rate.store (hertz, std::memory_order_relaxed);
}

void LFOEffect::setDepth (float newDepth)
{
    if (std::isfinite (newDepth))
        depth.store (newDepth, std::memory_order_relaxed);
}

void LFOEffect::setSampleRate (double newSampleRate)
{
    tessan::AudioComponent::setSampleRate (newSampleRate);
    lfo.setSampleRate (newSampleRate);
}

LFOEffect::BlockInputs LFOEffect::beginBlock()
{
    rateBase = rate.load (std::memory_order_relaxed);
    lfo.frequency = rateBase;
    // Follows the frequency assignment, so the increment reflects this block's rate.
    lfo.updateIncrement();
    return { destinationBuffer (modulationBuffers, rateDestination),
             destinationBuffer (modulationBuffers, depthDestination) };
}
