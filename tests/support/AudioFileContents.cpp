/*
 * Reads a whole audio file into a float buffer in the constructor; an early return leaves valid
 * false.
 */
#include "support/AudioFileContents.h"

namespace tavori::test
{
AudioFileContents::AudioFileContents (const juce::File& file, juce::AudioFormat& format)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return;
    // The reader takes over the released stream; true has it deleted even when no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));
    // AudioBuffer counts samples in int.
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return;

    sampleRate = reader->sampleRate;
    bitsPerSample = (int) reader->bitsPerSample;
    usesFloatingPointData = reader->usesFloatingPointData;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    valid = reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
}
} // namespace tavori::test
