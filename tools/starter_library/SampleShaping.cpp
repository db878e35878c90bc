/*
 * Stateless arithmetic shared by the synthesisers, plus in-place fades and scaling on buffers the
 * caller owns.
 */
#include "starter_library/SampleShaping.h"

#include <cmath>

namespace tavori::starter
{
double SampleShaping::noteToHz (double midiNote)
{
    return 440.0 * std::pow (2.0, (midiNote - 69.0) / 12.0);
}

double SampleShaping::partialLimitHz (int noteStep)
{
    constexpr double highestPartial = 19500.0;
    // With a step of 3 a file is raised by at most 2 semitones, so the limit is 19500 / 1.1225,
    // about 17372 Hz. Steps of 1 or less leave 19500.
    return highestPartial / std::pow (2.0, (double) juce::jmax (0, noteStep - 1) / 12.0);
}

double SampleShaping::bandEdgeGain (double hz, double limitHz)
{
    const auto taperStart = 0.8 * limitHz;
    if (hz >= limitHz)
        return 0.0;
    if (hz <= taperStart)
        return 1.0;
    // Linear over the top fifth: with a limit of 10000 Hz, a partial at 9000 Hz gets 0.5.
    return (limitHz - hz) / (limitHz - taperStart);
}

void SampleShaping::fadeIn (float* samples, int numSamples, int fadeLength)
{
    // The curve is still scaled by fadeLength, so a shorter buffer gets only the start of the
    // fade. A length of 0 changes nothing.
    const auto length = juce::jmin (fadeLength, numSamples);
    for (int i = 0; i < length; ++i)
        samples[i] *= (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * i / fadeLength));
}

void SampleShaping::fadeOut (float* samples, int numSamples, int fadeLength)
{
    const auto length = juce::jmin (fadeLength, numSamples);
    for (int i = 0; i < length; ++i)
        samples[numSamples - 1 - i] *=
            (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * i / fadeLength));
}

void SampleShaping::normalisePeak (juce::AudioBuffer<float>& buffer, float targetPeak)
{
    const auto peak = buffer.getMagnitude (0, buffer.getNumSamples());
    // A silent buffer stays as it is, which avoids dividing by zero.
    if (peak > 0.0f)
        buffer.applyGain (targetPeak / peak);
}

int SampleShaping::secondsToSamples (double seconds)
{
    return (int) std::lround (seconds * sampleRate);
}
} // namespace tavori::starter
