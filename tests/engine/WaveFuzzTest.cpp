/*
 * Feeds cut, altered and random bytes to the Wave loader and checks that each load ends either
 * with a finite stereo buffer or with a failure that leaves the former buffer in place. One Wave
 * takes all the single-file loads, so a failure is checked against whatever the last success left
 * behind. Loads finish while the message loop runs, so the checks wait until the Wave is no longer
 * busy. The random seeds are fixed, so a failing input comes back on the next run.
 */
#include "Wave.h"

#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavori::test;

namespace
{
// Whatever the file held, the Wave ends in a consistent state; a failed load
// keeps the buffer that was there before.
void expectConsistent (const Wave& wave, const juce::AudioBuffer<float>* before = nullptr)
{
    ASSERT_FALSE (wave.isLoading.load());
    if (wave.getLoadResult() == Wave::LoadResult::failed)
    {
        // The same address means that the failed load did not replace the buffer. If there was
        // one, the checks below still apply to it.
        EXPECT_EQ (wave.buffer.get(), before);
        if (before == nullptr)
        {
            EXPECT_EQ (wave.numSamples, 0);
            return;
        }
    }
    else
        ASSERT_EQ (wave.getLoadResult(), Wave::LoadResult::loaded);
    ASSERT_NE (wave.buffer, nullptr);
    // Mono files must end up with two channels as well.
    EXPECT_EQ (wave.buffer->getNumChannels(), 2);
    EXPECT_EQ (wave.numSamples, wave.buffer->getNumSamples());
    EXPECT_GE (wave.numSamples, 2);
    EXPECT_TRUE (std::isfinite (wave.sampleRate) && wave.sampleRate > 0.0);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < wave.numSamples; ++i)
            ASSERT_TRUE (std::isfinite (wave.buffer->getSample (ch, i)));
}

juce::MemoryBlock fileData (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}
} // namespace

TEST (WaveFuzz, RandomTruncatedAndMutatedFilesLoadOrFailCleanly)
{
    TempFolder folder;
    juce::Random random (0x7e55a);

    std::vector<juce::MemoryBlock> seeds;
    struct Seed
    {
        SampleFormat format;
        int channels, bits;
    };
    for (const auto& s : { Seed{ SampleFormat::wav, 2, 16 }, Seed{ SampleFormat::wav, 1, 24 },
                           Seed{ SampleFormat::wav, 2, 32 }, Seed{ SampleFormat::flac, 2, 16 },
                           Seed{ SampleFormat::flac, 1, 24 }, Seed{ SampleFormat::aiff, 2, 16 } })
    {
        const auto file = folder.getChildFile ("seed");
        ASSERT_TRUE (writeSampleFile (file, s.format, s.channels, 22050.0, 3000, Signal::noise, s.bits));
        seeds.push_back (fileData (file));
    }

    std::vector<juce::MemoryBlock> variants;
    for (const auto& seed : seeds)
    {
        const auto size = (int) seed.getSize();
        // Most cuts lie in the first 100 bytes, where the headers are; the last two leave half the
        // file and all but one byte. A cut of 0 gives an empty file.
        for (const auto cut : { 0, 1, 4, 8, 12, 16, 20, 24, 36, 40, 42, 44, 45, 60, 100, size / 2, size - 1 })
            variants.emplace_back (seed.getData(), (size_t) juce::jlimit (0, size, cut));

        // The first 16 copies change only the first 64 bytes, the other 8 any byte. Each gets one
        // to four writes, and every third copy writes 0xff: m = 18 puts 0xff at three random
        // places in the whole file.
        for (int m = 0; m < 24; ++m)
        {
            auto mutated = seed;
            auto* bytes = static_cast<juce::uint8*> (mutated.getData());
            for (int k = 0; k < 1 + m % 4; ++k)
            {
                const auto pos = random.nextInt (juce::jmin (size, m < 16 ? 64 : size));
                bytes[pos] = (juce::uint8) (m % 3 == 0 ? 0xff : random.nextInt (256));
            }
            variants.push_back (mutated);
        }
    }
    for (int r = 0; r < 16; ++r)
    {
        juce::MemoryBlock noise ((size_t) random.nextInt (4096));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        variants.push_back (noise);
    }

    Wave wave;
    int variantIndex = 0;
    for (const auto& data : variants)
    {
        // Each variant is loaded under all four extensions, so the content often contradicts the
        // name, such as FLAC data in a .wav file.
        for (const auto* extension : { ".wav", ".tessan", ".tessanx", ".aiff" })
        {
            SCOPED_TRACE (juce::String (variantIndex) + extension);
            const auto file =
                folder.getChildFile (juce::String ("v") + juce::String (variantIndex) + extension);
            // replaceWithData deletes the file for empty data.
            ASSERT_TRUE (data.isEmpty() ? file.create().wasOk()
                                        : file.replaceWithData (data.getData(), data.getSize()));
            // Kept only to compare addresses: a successful load may free this buffer, so it must
            // not be read afterwards.
            const auto* before = wave.buffer.get();
            wave.loadSound (file, false);
            ASSERT_TRUE (runMessageLoopUntil ([&] { return !wave.isBusy(); }, 20000));
            expectConsistent (wave, before);
            file.deleteFile();
        }
        ++variantIndex;
    }
}

TEST (WaveFuzz, InstrumentFolderOfBrokenFilesStaysConsistent)
{
    TempFolder folder;
    juce::Random random (42);
    for (int i = 1; i <= 12; ++i)
    {
        // One to 2000 bytes: the added 1 rules out an empty block.
        juce::MemoryBlock data ((size_t) random.nextInt (2000) + 1);
        random.fillBitsRandomly (data.getData(), data.getSize());
        const auto file = folder.getChildFile (juce::String (i) + (i % 2 == 0 ? ".tessan" : ".tessanx"));
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    }
    ASSERT_TRUE (writeSampleFile (folder.getChildFile ("13.tessan"), SampleFormat::wav, 1, 8000.0, 100));

    Wave wave;
    wave.loadMultiSample (folder.getFolder(), { 24, 1 });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !wave.isBusy(); }, 20000));
    EXPECT_FALSE (wave.isLoading.load());
    // A file that cannot be read still takes its place among the children, so all 13 are there.
    ASSERT_EQ (wave.children.size(), 13);
    EXPECT_EQ (wave.getLoadResult(), Wave::LoadResult::loaded);
    for (int i = 0; i < 13; ++i)
    {
        // The root follows from the place in the folder: the thirteenth child gets 24 + 12 = 36,
        // however many before it failed.
        EXPECT_EQ (wave.children[i]->rootNote, 24.0 + i);
        if (wave.children[i]->buffer != nullptr)
        {
            EXPECT_EQ (wave.children[i]->buffer->getNumChannels(), 2);
        }
    }
    // The one valid file must be the last child, which holds only if files are ordered by number:
    // as text, 13 would come before 2.
    EXPECT_NE (wave.children[12]->buffer, nullptr);
}
