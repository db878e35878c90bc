/*
 * Makes wavetable test data: shapes as float vectors, WAV images of them and files on disk.
 * makeWav encodes each sample through putSample and putInt, then puts a header in front that may
 * contradict the data, because fields that are set are written as they stand. The sine, square and
 * saw leave out the first sample of the next period, so they loop.
 */
#include "support/WavetableFixtures.h"

#include <cmath>
#include <cstring>

namespace tavori::test
{
namespace
{
// Writes little-endian bytes: 44100 in 4 bytes becomes 44 ac 00 00 in hex. From the ninth byte on
// it repeats the sign, as shifting a 64-bit value by 64 or more is undefined.
void putInt (juce::MemoryOutputStream& out, int bytes, juce::int64 value)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte (i < 8 ? (char) ((value >> (8 * i)) & 0xff) : (char) (value < 0 ? 0xff : 0));
}

void putSample (juce::MemoryOutputStream& out, const WavFormat& format, float v)
{
    if (format.formatTag == 3 && format.bitsPerSample == 32)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &v, sizeof (bits));
        putInt (out, 4, bits);
        return;
    }
    if (format.formatTag == 3 && format.bitsPerSample == 64)
    {
        const double d = v;
        juce::uint64 bits;
        std::memcpy (&bits, &d, sizeof (bits));
        putInt (out, 8, (juce::int64) bits);
        return;
    }
    const int bytes = juce::jmax (1, format.bitsPerSample / 8);
    // Full scale is symmetric: at 16 bits, 1 becomes 32767 and -1 becomes -32767. Above 32 bits it
    // stays that of 32, and the extra bytes just carry the sign.
    const double full = std::pow (2.0, juce::jmin (format.bitsPerSample, 32) - 1) - 1.0;
    const auto q = (juce::int64) std::lround (juce::jlimit (-1.0, 1.0, (double) v) * full);
    // 8-bit WAV samples are unsigned, so -1, 0 and 1 become 1, 128 and 255.
    putInt (out, bytes, format.bitsPerSample == 8 ? q + 128 : q);
}
} // namespace

juce::MemoryBlock makeWav (const std::vector<float>& samples, const WavFormat& format)
{
    const int bytesPerSample = juce::jmax (1, format.bitsPerSample / 8);
    // Stereo 16-bit at 44100 Hz gives a blockAlign of 4 and a byteRate of 176400. A byteRate left
    // unset follows an overridden blockAlign too.
    const int blockAlign = format.blockAlign >= 0 ? format.blockAlign : bytesPerSample * format.channels;
    const int byteRate = format.byteRate != -1 ? format.byteRate : blockAlign * format.sampleRate;

    juce::MemoryOutputStream data;
    for (auto v : samples)
        for (int c = 0; c < format.channels; ++c)
            putSample (data, format, c == 0 ? v : -v);

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    putInt (out, 4, 4 + 8 + 16 + 8 + (juce::int64) data.getDataSize());
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    putInt (out, 4, 16);
    putInt (out, 2, format.formatTag);
    putInt (out, 2, format.channels);
    putInt (out, 4, format.sampleRate);
    putInt (out, 4, byteRate);
    putInt (out, 2, blockAlign);
    putInt (out, 2, format.bitsPerSample);
    out.write ("data", 4);
    putInt (out, 4, (juce::int64) data.getDataSize());
    out.write (data.getData(), data.getDataSize());
    return out.getMemoryBlock();
}

void writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    if (bytes.getSize() == 0) // JUCE deletes the file for empty data
    {
        // create leaves an existing file's contents alone, so the old file is deleted first.
        file.deleteFile();
        file.create();
        return;
    }
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

std::vector<float> sineWave (int n, int harmonic)
{
    std::vector<float> s ((size_t) n);
    for (int k = 0; k < n; ++k)
        s[(size_t) k] = (float) std::sin (2.0 * M_PI * harmonic * k / n);
    return s;
}

std::vector<float> squareWave (int n)
{
    std::vector<float> s ((size_t) n, -1.0f);
    // With an odd n the low part is longer: n = 5 gives 2 high and 3 low samples.
    std::fill (s.begin(), s.begin() + n / 2, 1.0f);
    return s;
}

std::vector<float> sawWave (int n)
{
    std::vector<float> s ((size_t) n);
    // It stops one step short of 1: n = 4 gives -1, -0.5, 0 and 0.5.
    for (int k = 0; k < n; ++k)
        s[(size_t) k] = 2.0f * (float) k / (float) n - 1.0f;
    return s;
}

std::vector<float> noise (int n, int seed)
{
    juce::Random random (seed);
    std::vector<float> s ((size_t) n);
    for (auto& v : s)
        v = random.nextFloat() * 2.0f - 1.0f;
    return s;
}

TemporaryFolder::TemporaryFolder()
    : folder (juce::File::createTempFile ("tables"))
{
    folder.createDirectory();
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}
} // namespace tavori::test
