/*
 * Tests the built-in impulse response as a file and as sound. The first test takes the bytes from
 * writeWave(), compares them with the resource in BinaryData, then checks the header by offset and
 * through JUCE's reader. The second takes the floats from render() and measures peak, offset,
 * decay and loss of highs with rms().
 */
#include "ImpulseResponseGenerator.h"
#include "BinaryData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Starts at the last byte so that p[0] ends lowest: 44 AC 00 00 gives 0xAC44, or 44100. More than
// four bytes would overflow the result.
std::uint32_t readLittleEndian (const std::uint8_t* p, int numBytes)
{
    std::uint32_t v = 0;
    for (int i = numBytes; --i >= 0;)
        v = (v << 8) | p[i];
    return v;
}

// Times are seconds at 44.1 kHz, with the end excluded. The range must lie inside x and not be
// empty, or the mean divides by zero.
double rms (const std::vector<float>& x, double from, double to)
{
    double sum = 0.0;
    const auto a = (size_t) (from * 44100.0), b = (size_t) (to * 44100.0);
    for (size_t i = a; i < b; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (b - a));
}
} // namespace

TEST (ImpulseResponseGenerator, WritesPcmMono24BitSixSecondsAndTheCommittedFileByteForByte)
{
    const auto bytes = ImpulseResponseGenerator::writeWave();
    EXPECT_EQ (bytes, ImpulseResponseGenerator::writeWave());

    // The resource compiled into the program is this generator's output.
    ASSERT_EQ (bytes.size(), (size_t) BinaryData::BuiltInImpulseResponse_wavSize);
    EXPECT_EQ (std::memcmp (bytes.data(), BinaryData::BuiltInImpulseResponse_wav, bytes.size()), 0);

    const auto* p = bytes.data();
    EXPECT_EQ (std::memcmp (p, "RIFF", 4), 0);
    // The RIFF size leaves out its own tag and size field, eight bytes together.
    EXPECT_EQ (readLittleEndian (p + 4, 4), bytes.size() - 8);
    EXPECT_EQ (std::memcmp (p + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ (readLittleEndian (p + 20, 2), 1u); // PCM
    EXPECT_EQ (readLittleEndian (p + 22, 2), 1u); // mono
    EXPECT_EQ (readLittleEndian (p + 24, 4), 44100u);
    EXPECT_EQ (readLittleEndian (p + 34, 2), 24u);
    EXPECT_EQ (std::memcmp (p + 36, "data", 4), 0);
    EXPECT_EQ (readLittleEndian (p + 40, 4), 264600u * 3u);

    // JUCE's own reader agrees.
    juce::WavAudioFormat wav;
    // The stream reads bytes in place (false: no copy), so bytes must outlive the reader.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (bytes.data(), bytes.size(), false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 264600);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
}

TEST (ImpulseResponseGenerator, DecaysToSilenceHighsFirstWithoutOffset)
{
    const auto x = ImpulseResponseGenerator::render();
    ASSERT_EQ (x.size(), 264600u);

    double peak = 0.0, sum = 0.0;
    for (float v : x)
    {
        peak = std::max (peak, (double) std::abs (v));
        sum += v;
    }
    EXPECT_NEAR (20.0 * std::log10 (peak), -1.0, 0.05);
    EXPECT_LT (std::abs (sum / (double) x.size()), 1.0e-5);

    // The last half second at least 60 dB below the first; the end silent.
    EXPECT_LT (rms (x, 5.5, 6.0), rms (x, 0.0, 0.5) * 1.0e-3);
    // The last 0.1 s stays under half a 24-bit step, so it rounds to zero in the file.
    for (size_t i = x.size() - 4410; i < x.size(); ++i)
        ASSERT_LT (std::abs (x[i]), 0.5f / 8388607.0f) << i;
    // Sparse at first: nothing between the direct sound and the first reflection.
    for (size_t i = 10; i < (size_t) (0.005 * 44100.0); ++i)
        ASSERT_LT (std::abs (x[i]), 1.0e-3f) << i;

    // Highs (first difference) lose more from 0.2..0.7 s to 1.5..2 s than lows (a 300 Hz one-pole).
    std::vector<float> highs (x.size()), lows (x.size());
    const float g = std::exp (-2.0f * juce::MathConstants<float>::pi * 300.0f / 44100.0f);
    float s = 0.0f;
    for (size_t i = 0; i < x.size(); ++i)
    {
        highs[i] = i > 0 ? x[i] - x[i - 1] : x[i];
        lows[i] = s = (s - x[i]) * g + x[i];
    }
    // Each ratio is early level over late level, so the filters' own gains cancel out.
    const double highDrop = rms (highs, 0.2, 0.7) / rms (highs, 1.5, 2.0);
    const double lowDrop = rms (lows, 0.2, 0.7) / rms (lows, 1.5, 2.0);
    EXPECT_GT (highDrop, 2.0 * lowDrop);
}
