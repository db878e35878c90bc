/*
 * Adds a swept all-pass chain with feedback to the dry signal. The setters only store atomics;
 * applySettings turns them into an LFO increment and a depth target, and step does the filtering.
 * The block version lets modulation override these per frame, while the single-sample version
 * ignores modulation.
 */
#include "dsp/Phaser.h"

#include <algorithm>
#include <cmath>

namespace tessan
{
namespace
{
// A null result means unmodulated; a destination still at -1 must not index the table.
const float* destinationBuffer (float* const* table, int destination)
{
    return table != nullptr && destination >= 0 ? table[destination] : nullptr;
}
} // namespace

Phaser::Phaser()
{
    name = "Phaser";
    setSampleRate (sampleRate);
}

void Phaser::setRate (float hertz)
{
    if (std::isfinite (hertz))
        rate.store (hertz, std::memory_order_relaxed);
}

void Phaser::setDepth (float newDepth)
{
    if (std::isfinite (newDepth))
        depth.store (newDepth, std::memory_order_relaxed);
}

void Phaser::setFeedback (float newFeedback)
{
    if (std::isfinite (newFeedback))
        feedback.store (std::min (newFeedback, maximumFeedback), std::memory_order_relaxed);
}

void Phaser::setSampleRate (double newSampleRate)
{
    AudioComponent::setSampleRate (newSampleRate);
    sampleRateFloat = (float) newSampleRate;
    const float r = 1.0f / sampleRateFloat;
    // The sweep limits are kept as fractions of the sample rate, the unit that step works in.
    minimumFrequency = 880.0f * r;
    maximumFrequency = 3200.0f * r;
    appliedRate = rate.load (std::memory_order_relaxed);
    lfoIncrement = twoPi * appliedRate * r;
    depthRamp.setLength (0.03, newSampleRate);
}

void Phaser::clearRunningState()
{
    for (auto& s : stages)
        s = Stage{};
}

void Phaser::applySettings()
{
    const float r = rate.load (std::memory_order_relaxed);
    // Comparing with the last applied value keeps an unchanged setting from overwriting a
    // modulated increment at each block.
    if (r != appliedRate)
    {
        appliedRate = r;
        lfoIncrement = twoPi * r / sampleRateFloat;
    }
    const float d = depth.load (std::memory_order_relaxed);
    if (d != appliedDepth)
    {
        appliedDepth = d;
        depthRamp.setTarget (d);
    }
}

inline float Phaser::step (float x, float f) noexcept
{
    const float s = std::sin (lfoAngle);
    lfoAngle += lfoIncrement;
    if (lfoAngle >= twoPi)
        lfoAngle -= twoPi;

    const float w = (0.5f * s + 0.5f) * (maximumFrequency - minimumFrequency) + minimumFrequency;
    // At 44100 Hz the coefficient runs from about 0.961 at 880 Hz down to 0.865 at 3200 Hz.
    const float a = (1.0f - w) / (1.0f + w);
    // The feedback is one step old: in a block, the right sample receives the left result of the
    // same frame.
    float v = f * lastOutput + x;
    for (auto& stage : stages)
    {
        stage.coefficient = a;
        // The output must be taken from the old state before the next line replaces it.
        const float y = stage.state - a * v;
        stage.state = v + a * y;
        v = y;
    }
    lastOutput = v;
    return depthRamp.getNextValue() * v + x;
}

float Phaser::process (float x)
{
    applySettings();
    return step (x, feedback.load (std::memory_order_relaxed));
}

void Phaser::process (float* left, float* right, int numSamples)
{
    applySettings();
    const float feedbackBase = feedback.load (std::memory_order_relaxed);
    const float* rateModulation = destinationBuffer (modulationBuffers, rateDestination);
    const float* depthModulation = destinationBuffer (modulationBuffers, depthDestination);
    const float* feedbackModulation = destinationBuffer (modulationBuffers, feedbackDestination);

    for (int i = 0; i < numSamples; ++i)
    {
        float f = feedbackBase;
        // A set rate of 0.5 Hz with modulation 0.25 gives 1 Hz, held within 0 to 2 Hz. A value
        // that is not finite leaves the previous increment in use.
        if (rateModulation != nullptr && std::isfinite (rateModulation[i]))
            lfoIncrement =
                juce::jlimit (0.0f, 2.0f, 2.0f * rateModulation[i] + appliedRate) * twoPi / sampleRateFloat;
        if (depthModulation != nullptr && std::isfinite (depthModulation[i]))
        {
            const float d = juce::jlimit (0.0f, 1.0f, depthModulation[i] + appliedDepth);
            if (d != depthRamp.target)
                depthRamp.setTarget (d);
        }
        // Feedback 0.7 with modulation 0.5 would reach 1.2 and is held at 0.99, so the loop still
        // decays.
        if (feedbackModulation != nullptr && std::isfinite (feedbackModulation[i]))
            f = juce::jlimit (0.0f, maximumFeedback, feedbackModulation[i] + feedbackBase);

        left[i] = step (left[i], f);
        right[i] = step (right[i], f);
    }

    // A broken input must not stay in the loop for good.
    if (!std::isfinite (lastOutput))
    {
        clearRunningState();
        // Needed as well, since clearRunningState leaves the feedback value alone.
        lastOutput = 0.0f;
    }
}
} // namespace tessan
