#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tavori::starter
{
// One multi-sampled instrument of the starter library: a folder of numbered
// files, file n sounding at firstNote + (n - 1) x noteStep.
class StarterInstrument
{
public:
    StarterInstrument (juce::String folderName, int firstNote, int noteStep, int numFiles);
    virtual ~StarterInstrument() = default;

    const juce::String& getFolderName() const { return folderName; }
    int getFirstNote() const { return firstNote; }
    int getNoteStep() const { return noteStep; }
    int getNumFiles() const { return numFiles; }

    // The note file n (counted from 1) sounds at untransposed.
    int getNoteForFile (int fileNumber) const;

    // "1.tessanx", "2.tessanx", ...
    static juce::String getFileName (int fileNumber);

    // The sample for one of the instrument's notes, at 44.1 kHz.
    virtual juce::AudioBuffer<float> render (int midiNote) const = 0;

private:
    juce::String folderName;
    int firstNote;
    int noteStep;
    int numFiles;
};
} // namespace tavori::starter
