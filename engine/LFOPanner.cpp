/*
 * Pans by turning one channel down at a time: each sample the LFO, scaled by the depth, gives a
 * position v from 0 to 1, and the side it moves away from loses level.
 */
#include "LFOPanner.h"

LFOPanner::LFOPanner()
    : LFOEffect ("Panner", 0.01f, 1.0f)
{
    setSampleRate (sampleRate);
}

void LFOPanner::lockPhaseToHost (juce::int64 timeInSamples)
{
    const float r = rate.load (std::memory_order_relaxed);
    if (!(r > 0.0f))
        return;
    const double k = (double) (1.0f / r) * sampleRate + 0.49998998641967773;
    // Also turns away NaN, and keeps the cast in range and the modulo off zero.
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
    const auto in = beginBlock();
    const float depthBase = depth.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        modulateRate (in.rate, i, 1.0f, minimumModulatedRate);
        const float d = modulatedDepth (in.depth, i, depthBase, 1.0f, 0.0f, 1.0f);

        const float s = lfo.process();
        const float v = juce::jlimit (0.0f, 1.0f, 0.5f * d * s + 0.5f);
        // v = 0.5 leaves both channels at unity; v = 0.75 halves the left and keeps the right.
        left[i] *= 2.0f * std::min (1.0f - v, 0.5f);
        right[i] *= 2.0f * std::min (v, 0.5f);
    }
}
