#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tavori::test
{
// A whole audio file read through one JUCE format, as the sample loader reads it.
class AudioFileContents
{
public:
    AudioFileContents (const juce::File& file, juce::AudioFormat& format);

    bool isValid() const { return valid; }

    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool usesFloatingPointData = false;
    juce::AudioBuffer<float> audio;

private:
    bool valid = false;
};
} // namespace tavori::test
