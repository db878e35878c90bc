#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tavori::starter
{
// The convolution reverb's starter responses: a direct sound, early
// reflections, then a diffuse tail of noise in three bands, each decaying
// exponentially at its own rate (the highs soonest), faded to silence before
// the end. The two channels take their noise and reflections from seeds of
// their own, so they are decorrelated. Everything comes from fixed seeds, so
// two runs give the same samples.
class ImpulseResponseSynth
{
public:
    struct Space
    {
        juce::String name; // the file name without ".wav"
        double rt60;       // seconds for the middle band to fall 60 dB
        double lowRtScale, highRtScale;
        double lowGain, midGain, highGain;
        double firstReflection, reflectionSpan; // seconds
        int numReflections;
        double onset, buildUp; // when the diffuse tail starts, and how long it takes to grow
        unsigned int seed;
    };

    // A hall, a room and a plate.
    static const std::vector<Space>& getSpaces();

    // Two channels at SampleShaping::sampleRate, peak at -1 dBFS.
    static juce::AudioBuffer<float> render (const Space& space);

    static constexpr int bitsPerSample = 24;
};
} // namespace tavori::starter
