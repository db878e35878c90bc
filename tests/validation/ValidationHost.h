#pragma once

#include "PluginProcessor.h"

#include <vector>

namespace tavori::test
{
// A MIDI event at a sample position counted from the start of a render.
struct TimedMidi
{
    juce::int64 sample = 0;
    juce::MidiMessage message;
};

// What a host sees of the output: checked sample by sample as blocks come.
struct OutputChecks
{
    juce::int64 nonFinite = 0;
    juce::int64 denormals = 0;
    float peak = 0.0f;

    void add (const juce::AudioBuffer<float>& block);
    bool clean() const { return nonFinite == 0 && denormals == 0; }
};

// Drives a real processor the way a host's audio callback does: each block
// under the callback lock, silence while processing is suspended, buffers and
// MIDI storage made before playback so that the host itself never allocates
// inside a block. Every processBlock call runs as the audio thread for the
// allocation counter.
class ValidationHost
{
public:
    static constexpr int largestBlock = 8192;

    explicit ValidationHost (TavoriAudioProcessor& processorToDrive);

    // setRateAndBufferSizeDetails and prepareToPlay, on the calling thread.
    void prepare (double sampleRate, int blockSize);

    // One block of `numSamples` (at most largestBlock) with the given MIDI;
    // the result stays in getBlock() until the next call.
    const juce::AudioBuffer<float>& processBlock (int numSamples, juce::MidiBuffer& midi);
    const juce::AudioBuffer<float>& getBlock() const { return block; }

    // Renders `numSamples` in blocks of `blockSize`, the events at their
    // positions (those at or after the end are dropped), and returns the
    // output. Positions continue from one render to the next.
    juce::AudioBuffer<float> render (const std::vector<TimedMidi>& events, int numSamples, int blockSize);

    OutputChecks checks;
    double getSampleRate() const { return rate; }
    juce::int64 getPosition() const { return position; }

private:
    TavoriAudioProcessor& processor;
    juce::AudioBuffer<float> storage;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer blockMidi;
    double rate = 44100.0;
    juce::int64 position = 0;
};

// The seconds a sound needs after its last note-off to fall silent: its
// longest release among the amplitude envelope, the sample layer's and the
// release sample's length.
double releaseSecondsOf (TavoriAudioProcessor& processor);

// A chord of `notes` starting at `start` and released `holdSamples` later.
std::vector<TimedMidi> chord (std::initializer_list<int> notes, juce::int64 start, juce::int64 holdSamples,
                              int channel = 1);

// Level of a against b: 20 log10 (rms (a - b) / rms (b)), from `first`.
double differenceDecibels (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                           int first = 0);
// The largest magnitude in both channels from `first` to the end.
float peakFrom (const juce::AudioBuffer<float>& buffer, int first);
} // namespace tavori::test
