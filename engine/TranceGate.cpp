/*
 * Multiplies both channels by a gain that chases the level of the current step. Setters leave
 * speed, smooth and steps in atomics, and process() takes them up at the start of a block, then
 * applies modulation per sample. Step levels arrive from the followed array through copyLevels,
 * which stores them in atomics so the audio thread takes no lock. The step comes from the host's
 * sample time while it plays, otherwise from a counter that runs on from block to block.
 */
#include "TranceGate.h"

#include "dsp/ModulationMatrix.h"

#include <cmath>

namespace
{
float clampLevel (float v)
{
    // NaN reads as 0.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

juce::int64 floorModulo (juce::int64 value, juce::int64 divisor)
{
    // The % operator keeps the sign of the value, so -1 with a divisor of 8 gives -1, which is
    // moved up to 7.
    const auto r = value % divisor;
    return r < 0 ? r + divisor : r;
}
} // namespace

TranceGate::TranceGate()
{
    name = "Trance Gate";
    for (auto& level : levels)
        level.store (1.0f);
}

TranceGate::~TranceGate()
{
    setLevelSource (nullptr);
}

float TranceGate::smoothingCoefficientFor (float smoothValue)
{
    // l is the base-2 logarithm of 10000, so the curve falls exponentially: a smooth of 0.5 gives
    // 100k - k, about 0.0168.
    const double l = 13.287712379549449;
    const double k = 0.00017001700170017002;
    return (float) (std::exp2 (l - (double) smoothValue * l) * k - k);
}

int TranceGate::samplesPerStepFor (double rate, float hertz)
{
    const double samples = rate * 0.25 / (double) hertz + 0.4999000132083893;
    // A speed of 0, or one so high that a step rounds to nothing, must not
    // divide by zero.
    if (!(samples >= 1.0))
        return 1;
    // A speed of 0 makes the quotient infinite; the cap keeps the conversion to int in range.
    return samples < 1.0e9 ? (int) samples : 1000000000;
}

void TranceGate::setSpeed (float hertz)
{
    speed.store (hertz);
}

void TranceGate::setSmooth (float newSmooth)
{
    smooth.store (newSmooth);
    // Counted after the value is stored, while process() reads the count before the value. A block
    // that sees the new count therefore also sees this smooth or a later one.
    smoothChanges.fetch_add (1);
}

void TranceGate::setSteps (float newSteps)
{
    const int n =
        std::isfinite (newSteps) ? (int) std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, newSteps)) : 0;
    steps.store (juce::jlimit (minimumSteps, maximumSteps, n));
}

void TranceGate::setLevelSource (tessan::FloatArrayParameter* array)
{
    if (levelSource != nullptr)
        levelSource->removeListener (this);
    levelSource = array;
    if (array != nullptr)
    {
        array->addListener (this);
        // Registered before copying, so a change made between the two steps is not lost. The lock
        // keeps the array from changing during the copy.
        const std::lock_guard<std::recursive_mutex> sl (array->getLock());
        copyLevels (*array);
    }
}

float TranceGate::getLevel (int step) const
{
    return juce::isPositiveAndBelow (step, maximumSteps) ? levels[step].load (std::memory_order_relaxed)
                                                         : 0.0f;
}

void TranceGate::floatArrayChanged (tessan::FloatArrayParameter& array)
{
    // Called with the array's lock held.
    copyLevels (array);
}

void TranceGate::copyLevels (const tessan::FloatArrayParameter& array)
{
    // An array shorter than 16 leaves the remaining levels as they were.
    const int count = juce::jmin (maximumSteps, array.getSize());
    const float* values = array.getData();
    for (int i = 0; i < count; ++i)
        levels[i].store (clampLevel (values[i]), std::memory_order_relaxed);
}

const float* TranceGate::modulationFor (int destination) const
{
    if (modulationBuffers == nullptr ||
        !juce::isPositiveAndBelow (destination, tessan::ModulationMatrix::numDestinations))
        return nullptr;
    return modulationBuffers[destination];
}

void TranceGate::process (float* left, float* right, int numSamples)
{
    const auto changes = smoothChanges.load();
    const float smoothValue = smooth.load();
    if (changes != smoothChangesSeen)
    {
        smoothChangesSeen = changes;
        smoothCoefficient = smoothingCoefficientFor (smoothValue);
    }

    const auto* position = hostPosition;
    const bool hostPlaying = position != nullptr && position->isPlaying;
    if (!hostPlaying && retrigger)
    {
        sampleInStep = 0;
        stepIndex = 0;
    }
    // A key press restarts the pattern once, not every block until the next.
    retrigger = false;

    const double rate = sampleRate;
    const float speedValue = speed.load();
    samplesPerStep = samplesPerStepFor (rate, speedValue);
    const int stepsValue = juce::jlimit (minimumSteps, maximumSteps, steps.load());

    const float* smoothModulation = modulationFor (smoothDestination);
    const float* stepsModulation = modulationFor (stepsDestination);
    const float* speedModulation = modulationFor (speedDestination);
    const juce::int64 hostTime = hostPlaying ? position->timeInSamples : 0;

    int published = stepIndex;
    for (int i = 0; i < numSamples; ++i)
    {
        int e = stepsValue;
        if (smoothModulation != nullptr)
            smoothCoefficient =
                smoothingCoefficientFor (juce::jlimit (0.0f, 0.99999f, smoothModulation[i] + smoothValue));
        if (stepsModulation != nullptr)
        {
            // 14 is the span from 2 to 16 steps. With 8 steps set, a modulation of 0.25 gives 3.5,
            // rounded to 4, so 12 steps play.
            const float m = 14.0f * stepsModulation[i];
            // Halves go to the even neighbour.
            const int offset =
                std::isfinite (m) ? (int) std::nearbyint (juce::jlimit (-100.0f, 100.0f, m)) : 0;
            e = juce::jlimit (minimumSteps, maximumSteps, e + offset);
        }
        if (speedModulation != nullptr)
            samplesPerStep =
                samplesPerStepFor (rate, juce::jlimit (0.4f, 60.0f, speedModulation[i] + speedValue));

        if (hostPlaying)
        {
            // Floored, so a pre-roll before 0 still lands inside the pattern.
            const auto length = (juce::int64) e * (juce::int64) samplesPerStep;
            // With 8 steps of 5512 samples the pattern is 44096 long; host time -1 becomes 44095,
            // which falls in step 7, the last one.
            stepIndex = (int) (floorModulo (hostTime + i, length) / samplesPerStep);
        }

        const int step = juce::jlimit (0, maximumSteps - 1, stepIndex);
        published = step;
        // A coefficient above 1 overshoots but still settles: at 1.7, a gain of 0 heading for
        // level 1 goes to 1.7, then 0.51.
        gain = (levels[step].load (std::memory_order_relaxed) - gain) * smoothCoefficient + gain;
        left[i] *= gain;
        right[i] *= gain;

        // At or past the end, so a shorter step never freezes the pattern.
        if (++sampleInStep >= samplesPerStep)
        {
            sampleInStep = 0;
            // Comparing with the current count also returns to 0 when modulation has shortened the
            // pattern below the present step. With a playing host the next sample overwrites this
            // index.
            stepIndex = stepIndex + 1 < e ? stepIndex + 1 : 0;
        }
    }

    if (stepOutput != nullptr)
        stepOutput->store (published, std::memory_order_relaxed);
}
