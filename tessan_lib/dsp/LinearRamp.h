#pragma once

#include <juce_core/juce_core.h>

namespace tessan
{
// A linear smoothing ramp: a new target is reached in rampLength steps.
// Plain 32-bit fields, so that parameter callbacks can set them and the audio
// thread read them without a lock.
class LinearRamp
{
public:
    LinearRamp() = default;
    LinearRamp (float initialValue, juce::int32 lengthInSamples);

    // A target equal to the current target changes nothing; a ramp length of 0 jumps.
    void setTarget (float newTarget);
    // Length floor (seconds x sampleRate), at least 0. Stops a running ramp
    // without touching current: reads give the target from here on.
    void setLength (double seconds, double sampleRate);
    void setLengthInSamples (juce::int32 lengthInSamples);
    // Sets current and target at once and stops a running ramp.
    void setCurrentAndTarget (float value);
    float getNextValue();
    // As getNextValue(), but the last step of a ramp lands exactly on the target.
    float getNextValueLandingOnTarget();
    bool isRamping() const { return countdown > 0; }

    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    juce::int32 countdown = 0;
    juce::int32 rampLength = 0;
};
} // namespace tessan
