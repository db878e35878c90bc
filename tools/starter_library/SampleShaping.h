#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tavori::starter
{
// Small helpers every synthesiser of the starter library shares: pitch,
// band limits and the fades that keep sample starts and ends click-free.
class SampleShaping
{
public:
    static constexpr double sampleRate = 44100.0;

    static double noteToHz (double midiNote);

    // Highest partial a sample may hold. A file is played up to noteStep - 1
    // semitones above its root, and the player's interpolation does not filter,
    // so partials must stay below Nyquist even after that transposition.
    static double partialLimitHz (int noteStep);

    // Gain that fades a partial out over the top of the band instead of
    // cutting it off, 0 at and above the limit.
    static double bandEdgeGain (double hz, double limitHz);

    // Raised-cosine fades: the first faded-in sample and the last faded-out
    // sample are exactly zero.
    static void fadeIn (float* samples, int numSamples, int fadeLength);
    static void fadeOut (float* samples, int numSamples, int fadeLength);

    // Scales every channel by one gain so the loudest sample sits at targetPeak.
    static void normalisePeak (juce::AudioBuffer<float>& buffer, float targetPeak);

    static int secondsToSamples (double seconds);
};
} // namespace tavori::starter
