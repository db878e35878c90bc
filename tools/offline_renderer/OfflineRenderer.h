#pragma once

#include "offline_renderer/MidiPhrase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

class TavoriAudioProcessor;

namespace tavori::render
{
// Plays a MIDI phrase through a real processor without a sound card: a preset
// is loaded as the preset browser loads one, then the phrase's events are fed
// to processBlock at their sample times, block after block, the way JUCE's
// audio player would (callback lock held, silence while processing is
// suspended). A fresh processor renders a phrase to the same samples every
// time: the engine's random sources are seeded.
//
// Message thread only: preset loads and the waits for their sample loads
// run the message loop.
class OfflineRenderer
{
public:
    struct Settings
    {
        double sampleRate = 44100.0;
        int blockSize = 512;
        // Rendered after the phrase's end, for releases and effect tails.
        double tailSeconds = 2.0;
        // In place of tailSeconds: the tail goes on until the output has
        // stayed below quietDecibels for quietSeconds, and for at most
        // longestTailSeconds.
        bool tailUntilQuiet = false;
        // Longer renders are refused: a damaged file's far-off event would
        // otherwise keep the renderer busy for days.
        double longestSeconds = 30.0 * 60.0;
    };

    static constexpr double lowestSampleRate = 8000.0;
    static constexpr double highestSampleRate = 384000.0;
    static constexpr int largestBlockSize = 65536;
    static constexpr double quietDecibels = -90.0;
    static constexpr double quietSeconds = 2.0;
    static constexpr double longestTailSeconds = 60.0;

    explicit OfflineRenderer (TavoriAudioProcessor& processorToDrive);

    // Loads a preset and waits until the instrument and samples it names have
    // loaded. Fails for a missing or unreadable file, a file that is no
    // preset, an instrument the library does not hold, an instrument that
    // does not load, or loads still running after timeoutMs.
    juce::Result loadPreset (const juce::File& preset, int timeoutMs = 120000);
    // What the last successful load could not bring in without failing: the
    // instrument files that did not load (the notes they cover stay silent).
    const juce::StringArray& getWarnings() const { return warnings; }

    // Receives each rendered block (two channels); false stops the render.
    using BlockSink = std::function<bool (const juce::AudioBuffer<float>& block)>;

    // Renders the phrase and the tail, once every background load (samples,
    // impulse response) has ended. Fails for settings out of range, a render
    // longer than the settings allow, loads that do not end, or a sink that
    // stops.
    juce::Result render (const MidiPhrase& phrase, const Settings& settings, const BlockSink& sink);
    juce::Result renderToBuffer (const MidiPhrase& phrase, const Settings& settings,
                                 juce::AudioBuffer<float>& output);
    // A stereo WAV, 24-bit or 32-bit float, written under a temporary name
    // beside the target and moved over it only once complete.
    juce::Result renderToWav (const MidiPhrase& phrase, const Settings& settings, const juce::File& output,
                              bool floatSamples);

    static juce::Result checkSettings (const Settings& settings);
    // A WAV can be written there: not a folder, its folder exists, and it
    // is none of the inputs, by name or through a link.
    static juce::Result checkOutput (const juce::File& output, const juce::Array<juce::File>& inputs = {});
    // The same file on disk: one path, links to one file, or hard links.
    static bool isSameFile (const juce::File& a, const juce::File& b);
    // The settings, and the phrase's length against the longest render.
    static juce::Result checkRender (const MidiPhrase& phrase, const Settings& settings);
    // Samples the phrase and tail take at the settings' rate; the most they
    // can take when the tail lasts until the output is quiet.
    static juce::int64 getLengthInSamples (const MidiPhrase& phrase, const Settings& settings);
    // Samples the last render gave.
    juce::int64 getRenderedSamples() const { return renderedSamples; }

    // Samples that were not finite in the last render (written as they came).
    juce::int64 getNonFiniteSamples() const { return nonFiniteSamples; }

private:
    bool waitForLoads (int timeoutMs) const;

    TavoriAudioProcessor& processor;
    juce::StringArray warnings;
    juce::int64 nonFiniteSamples = 0;
    juce::int64 renderedSamples = 0;
};
} // namespace tavori::render
