#pragma once

#include <juce_core/juce_core.h>

namespace tavori::test
{
// An expansion package made entirely by code, laid out as the content
// library ships one: an instrument folder of numbered FLAC sine tones
// ("<instrument>/<n>.tessanx", file n at firstNote + (n - 1) x noteStep),
// one preset of it saved by a real processor's state
// ("Tavori3/Presets/<name>/<bank>/<preset>.tavoriPreset"), the expansion's
// icon ("Tavori3/Expansion Icons/<name>.tessan"), the folder entries a zip
// tool writes and the resource-fork entries a Mac adds ("__MACOSX/...").
class SynthesisedExpansion
{
public:
    juce::String name{ "Sine Garden" };
    juce::String bank{ "PLUCK" };
    juce::String preset{ "Pure Sine" };
    juce::String instrument{ "sine garden tones" };
    int firstNote = 48;
    int noteStep = 12;
    int numFiles = 3;
    double sampleRate = 44100.0;
    double seconds = 3.0;
    float amplitude = 0.5f;

    // Writes the package; returns an error text, empty on success. It builds
    // a processor of its own on a scratch settings root to save the preset,
    // so call it while no other processor is being built.
    juce::String writePackage (const juce::File& package) const;

    // The relative paths the package installs, below the instrument folder
    // and below the data folder.
    juce::StringArray instrumentFiles() const;
    juce::String presetPath() const;
    juce::String iconPath() const;

    static double noteHz (double midiNote);

private:
    juce::MemoryBlock renderSampleFile (int midiNote) const;
    juce::String savePreset (juce::MemoryBlock& presetData) const;
};
} // namespace tavori::test
