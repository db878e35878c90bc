#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

class Wave;

// Reads the file stored in its Wave into that Wave's buffer. One lives inside
// every Wave and is reused for each single-file load; the pool never deletes it.
class SampleLoader : public juce::ThreadPoolJob
{
public:
    explicit SampleLoader (Wave& owner);

    JobStatus runJob() override;

    // The whole load, on the calling thread; stops early, leaving the Wave
    // loading, when the controlling job is asked to exit.
    void load (juce::ThreadPoolJob& controller);

    // Reads at most 60 seconds of a file into a new two-channel buffer (mono is
    // doubled). The reader is chosen by the exact extension; WAV data passes the
    // header check first, and no header may claim more frames than the file's
    // size can hold. Returns null when no reader takes the file, it holds
    // fewer than two frames, claims too many, or the controller is asked to
    // exit. `problem` names the file and what is wrong with it: why it was
    // refused, or that it holds less than its header says (it is then
    // loaded, the rest silent); empty for a sound file.
    static std::unique_ptr<juce::AudioBuffer<float>> readFile (const juce::File& file, double& sampleRate,
                                                               juce::ThreadPoolJob& controller,
                                                               juce::String& problem);

    // The most frames a FLAC file may claim per byte it has: an encoder's
    // blocks of pure silence come to about 270, real sound to a few.
    static constexpr juce::int64 maxFlacFramesPerByte = 300;

    Wave* wave;
};
