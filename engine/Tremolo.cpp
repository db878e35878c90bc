/*
 * Scales both channels by one shared gain per sample, built from an LFO step and a depth that is
 * ramped over 20 ms.
 */
#include "Tremolo.h"

Tremolo::Tremolo()
    : LFOEffect ("Tremolo", 1.0f, 0.0f)
{
    setSampleRate (sampleRate);
}

void Tremolo::setSampleRate (double newSampleRate)
{
    LFOEffect::setSampleRate (newSampleRate);
    depthRamp.setLength (0.02, newSampleRate);
}

void Tremolo::process (float* left, float* right, int numSamples)
{
    const auto in = beginBlock();
    depthRamp.setTarget (depth.load (std::memory_order_relaxed));

    for (int i = 0; i < numSamples; ++i)
    {
        modulateRate (in.rate, i, 100.0f, minimumModulatedRate);
        const float d = modulatedDepth (in.depth, i, depthRamp.getNextValue(), 1.0f, 0.0f, 1.0f);

        const auto p = (float) tessan::SineLFO::negativeSine (lfo.step());
        // At full depth a p of 1 gives 0.5 and -1 gives 1.5; the floor prevents an inverted
        // signal.
        const float gain = std::max (0.0f, 1.0f - 0.5f * d * p);
        left[i] *= gain;
        right[i] *= gain;
    }
}
