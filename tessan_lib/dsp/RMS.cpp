/*
 * Follows the level of a signal by squaring, smoothing and taking the root.
 */
#include "dsp/RMS.h"

#include <cmath>

namespace tessan
{
RMS::RMS()
{
    setSampleRate (sampleRate);
}

float RMS::process (float x)
{
    const float square = x * x;
    filter.state = (filter.state - square) * filter.coefficient + square;
    return std::sqrt (filter.state);
}

void RMS::setSampleRate (double newSampleRate)
{
    AudioComponent::setSampleRate (newSampleRate);
    filter.setSampleRate (newSampleRate);
    // ln (0.01) x 1000: 99 % of a step in time milliseconds.
    const double samples = newSampleRate * filter.time;
    // At 48000 Hz and 10 ms this gives about 0.9905, leaving 1 % after 480 samples. A time of 0
    // means no smoothing.
    filter.coefficient = samples > 0.0 ? (float) std::exp (-4605.17018598809 / samples) : 0.0f;
}
} // namespace tessan
