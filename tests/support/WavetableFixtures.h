#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tavori::test
{
// Fields of a WAV file's "fmt " chunk; byteRate and blockAlign follow from the
// others unless set, so broken headers can be written on purpose.
struct WavFormat
{
    int formatTag = 1; // 1 PCM, 3 IEEE float
    int channels = 1;
    int sampleRate = 44100;
    int bitsPerSample = 16;
    int byteRate = -1;
    int blockAlign = -1;
};

// A WAV file holding the samples in channel 0 (other channels get their negation).
juce::MemoryBlock makeWav (const std::vector<float>& samples, const WavFormat& format = {});
// Writes the bytes to file, creating its folder.
void writeFile (const juce::File& file, const juce::MemoryBlock& bytes);

// One period of a shape, n samples.
std::vector<float> sineWave (int n, int harmonic = 1);
std::vector<float> squareWave (int n);
std::vector<float> sawWave (int n);
std::vector<float> noise (int n, int seed);

// A folder deleted with everything in it when the fixture goes.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    const juce::File& get() const { return folder; }

private:
    juce::File folder;
};
} // namespace tavori::test
