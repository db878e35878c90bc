/*
 * Turns a raw input into a table-shaped, optionally ramped value and maps its polarity on output.
 * setInput() sets the ramp's target, and the render calls advance the ramp, so its progress
 * carries over from block to block.
 */
#include "ExpressionSlot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

void ExpressionSlot::attach (tessan::EnvelopeStages* newShape)
{
    shape = newShape;
    shapeTable = newShape != nullptr ? &newShape->table : nullptr;
}

void ExpressionSlot::setSampleRate (double newSampleRate)
{
    if (!(newSampleRate > 0.0))
        return;
    sampleRate = newSampleRate;
    // At 44100 Hz this gives 882 samples.
    value.rampLength = (juce::int32) std::floor (0.02 * newSampleRate);
    value.setCurrentAndTarget (value.target);
}

void ExpressionSlot::setInput (double raw, double fullScale, bool smooth) noexcept
{
    // The negated comparison also turns away a NaN full scale.
    if (shape == nullptr || shapeTable == nullptr || !(fullScale > 0.0))
        return;

    const double scaled = raw * 255.0 / fullScale;
    // Raw 64 of 127 scales to 128.5, so index 128 before clamping. A non-finite value must not
    // reach the int cast, so it reads entry 0.
    const int index =
        std::isfinite (scaled) ? juce::jlimit (0, tessan::EnvelopeStages::tableSize - 1, (int) scaled) : 0;
    const float output = (*shapeTable)[(size_t) index];

    shape->currentInput = (float) (raw / fullScale);
    shape->currentOutput = output;
    smoothing = smooth;
    value.setTarget (output);
    if (!smooth)
        value.setCurrentAndTarget (output);
}

void ExpressionSlot::renderOutput (float* destination, int numSamples) noexcept
{
    int i = 0;
    const bool active = shape != nullptr && shape->source != none;
    for (; i < numSamples && active && smoothing && value.isRamping(); ++i)
        destination[i] = getNextOutput();
    // With the ramp over or the slot inactive, the output is constant and one call supplies the
    // rest.
    if (i < numSamples)
        juce::FloatVectorOperations::fill (destination + i, getNextOutput(), numSamples - i);
}

float ExpressionSlot::getNextOutput() noexcept
{
    if (shape == nullptr || shape->source == none)
        return 0.0f;

    float v;
    if (smoothing && value.isRamping())
        v = value.getNextValueLandingOnTarget();
    else
    {
        value.setCurrentAndTarget (value.target);
        v = value.target;
    }

    // For v = 0.25, polarity 1 gives -0.75 and polarity 2 gives -0.5.
    switch (shape->polarity)
    {
        case 1:
            return v - 1.0f;
        case 2:
            return 2.0f * v - 1.0f;
        default:
            return v;
    }
}
