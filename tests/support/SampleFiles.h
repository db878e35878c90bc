#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tavori::test
{
enum class SampleFormat
{
    wav,
    flac,
    aiff
};

enum class Signal
{
    sine, // 440 Hz, amplitude 0.5; the second channel at 0.25
    noise // seeded white noise, amplitude 0.5
};

// The value a generated file holds at a frame and channel, before quantisation.
float signalValue (Signal signal, int channel, int frame, double sampleRate);

// Writes a generated sample file with JUCE's writers; returns false on failure.
bool writeSampleFile (const juce::File& file, SampleFormat format, int numChannels, double sampleRate,
                      int numFrames, Signal signal = Signal::sine, int bitsPerSample = 16);

// A minimal RIFF/WAVE image with one "fmt " chunk holding exactly these fields
// and a data chunk of dataBytes bytes.
juce::MemoryBlock makeWavHeader (int formatTag, int numChannels, int sampleRate, int byteRate, int blockAlign,
                                 int bitsPerSample, int dataBytes = 16);
} // namespace tavori::test
