#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tavori::starter
{
// A soft key-release sound: a low felt thump with a faint click of band-passed
// noise, about a quarter of a second, zero-mean so it adds no DC to the mix.
class ReleaseThumpSynth
{
public:
    static constexpr const char* fileName = "Soft Key Off.wav";

    static juce::AudioBuffer<float> render();
};
} // namespace tavori::starter
