/*
 * Checks a validator that looks through a WAV file's chunks before JUCE's reader gets it and
 * refuses format fields that the reader can't handle. The helpers build byte-exact files in
 * memory, from single headers to whole chunk sequences, so each test can plant wrong lengths or
 * fields. A result of true doesn't mean a playable WAV file: other formats and empty data also
 * pass and are left to the readers. The last test goes through the overload that takes a file.
 */
#include "audio/WavHeaderValidator.h"

#include "support/SampleFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>

using tavori::test::makeWavHeader;

namespace
{
bool isSafe (const juce::MemoryBlock& data)
{
    // The stream reads the block in place, without a copy, so the block has to outlive it, as it
    // does here.
    juce::MemoryInputStream in (data, false);
    return tessan::WavHeaderValidator::isSafe (in);
}

juce::MemoryBlock pcm (int channels, int rate, int bits)
{
    // Works out the two dependent fields so that they agree: 2 channels of 16 bits give a block
    // align of 4 and, at 44100 Hz, a byte rate of 176400. Cases that need a contradiction call
    // makeWavHeader directly.
    const auto align = channels * bits / 8;
    return makeWavHeader (1, channels, rate, rate * align, align, bits);
}

// Writes a chunk whose stated length may differ from what follows. With the default of -1 the two
// agree; another count makes a cut-off chunk or adds a pad byte.
void writeChunk (juce::MemoryOutputStream& out, const char* type, juce::uint32 length, int bytesWritten = -1)
{
    out.write (type, 4);
    out.writeInt ((int) length);
    out.writeRepeatedByte (0, (size_t) (bytesWritten < 0 ? (int) length : bytesWritten));
}

// Always takes up 24 bytes, 8 for the chunk header and 16 for the fields, a size that the RF64
// test counts on.
void writeFmt (juce::MemoryOutputStream& out, int channels, int rate, int byteRate, int align, int bits)
{
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt (rate);
    out.writeInt (byteRate);
    out.writeShort ((short) align);
    out.writeShort ((short) bits);
}

// A RIFF file of the given chunks, its RIFF length covering them all.
juce::MemoryBlock riff (const std::function<void (juce::MemoryOutputStream&)>& writeChunks)
{
    juce::MemoryOutputStream body;
    writeChunks (body);
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF length leaves out its own 8-byte header but includes the "WAVE" tag, hence the 4 on
    // top of the chunks. The body is written first because its size must be known here.
    out.writeInt ((int) body.getDataSize() + 4);
    out.write ("WAVE", 4);
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}
} // namespace

TEST (WavHeaderValidator, FormatChunkFields)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
        bool safe;
    };
    // The frame limit is tested from both sides: 1440 channels of 4 bytes make 5760 bytes and
    // pass, 2048 channels make 8192 and are refused. In the block align row, 2 channels of 16 bits
    // need 4 bytes but the header says 3.
    const Case cases[] = {
        { "16-bit stereo 44.1 kHz", pcm (2, 44100, 16), true },
        { "8-bit mono", pcm (1, 22050, 8), true },
        { "24-bit stereo 96 kHz", pcm (2, 96000, 24), true },
        { "32-bit float", makeWavHeader (3, 2, 48000, 48000 * 8, 8, 32), true },
        { "extensible PCM", makeWavHeader (0xfffe, 2, 48000, 48000 * 6, 6, 24), true },
        { "lowest rate 1 kHz", pcm (1, 1000, 16), true },
        { "highest rate 768 kHz", pcm (1, 768000, 16), true },
        { "largest frame JUCE reads", pcm (1440, 44100, 32), true },
        // The header that makes JUCE 7.0.5 divide INT_MIN by -1.
        { "bit depth 65, rate -1, byte rate INT_MIN", makeWavHeader (1, 2, -1, INT_MIN, 4, 65), false },
        { "bit depth above 64", makeWavHeader (1, 2, 44100, 176400, 4, 72), false },
        { "rate 0", pcm (2, 0, 16), false },
        { "rate 999", pcm (2, 999, 16), false },
        { "rate 768001", pcm (2, 768001, 16), false },
        { "no channels", pcm (0, 44100, 16), false },
        { "channel count with the top bit set", makeWavHeader (1, 0xffff, 44100, 0, 0, 16), false },
        { "bit depth 0", makeWavHeader (1, 2, 44100, 0, 0, 0), false },
        { "bit depth 12", makeWavHeader (1, 2, 44100, 44100 * 3, 3, 12), false },
        { "bit depth 64", pcm (2, 44100, 64), false },
        { "negative bit depth", makeWavHeader (1, 2, 44100, 0, 4, -16), false },
        { "float of 16 bits", makeWavHeader (3, 2, 44100, 44100 * 4, 4, 16), false },
        { "unknown format tag", makeWavHeader (2, 2, 44100, 44100 * 4, 4, 16), false },
        { "block align mismatch", makeWavHeader (1, 2, 44100, 44100 * 4, 3, 16), false },
        { "frame larger than JUCE's read buffer", pcm (2048, 44100, 32), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSafe (c.data), c.safe) << c.what;
}

TEST (WavHeaderValidator, ChunkWalk)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
        bool safe;
    };
    const Case cases[] = {
        { "format chunk shorter than 16 bytes", riff ([] (auto& out) { writeChunk (out, "fmt ", 14); }),
          false },
        { "extensible format chunk shorter than 40 bytes",
          riff (
              [] (auto& out)
              {
                  out.write ("fmt ", 4);
                  // 18 bytes is a valid length for a plain format chunk, and the fields below
                  // agree with each other. The refusal can therefore only come from the extensible
                  // tag, which needs 40.
                  out.writeInt (18);
                  out.writeShort ((short) 0xfffe);
                  out.writeShort (2);
                  out.writeInt (44100);
                  out.writeInt (176400);
                  out.writeShort (4);
                  out.writeShort (16);
                  out.writeShort (0);
              }),
          false },
        { "second format chunk bad",
          riff (
              [] (auto& out)
              {
                  writeFmt (out, 2, 44100, 176400, 4, 16);
                  // The first format chunk is fine, so a walk that stopped there would accept the
                  // file.
                  writeFmt (out, 2, -1, INT_MIN, 4, 65);
                  writeChunk (out, "data", 8);
              }),
          false },
        { "bad format chunk behind a list chunk",
          riff (
              [] (auto& out)
              {
                  writeChunk (out, "LIST", 12);
                  writeFmt (out, 2, -1, INT_MIN, 4, 65);
              }),
          false },
        { "metadata chunk longer than the file",
          riff (
              [] (auto& out)
              {
                  writeFmt (out, 2, 44100, 176400, 4, 16);
                  // The stated length is close to 2 GB but only 16 bytes follow. Audio data that
                  // is cut short is accepted further down; a metadata chunk is not.
                  writeChunk (out, "bext", 0x7ffffff0, 16);
              }),
          false },
        { "truncated audio data",
          riff (
              [] (auto& out)
              {
                  writeFmt (out, 2, 44100, 176400, 4, 16);
                  writeChunk (out, "data", 100000, 64);
              }),
          true },
        { "odd-length chunk with its pad byte",
          riff (
              [] (auto& out)
              {
                  // Chunks start at even offsets. The stated length of 3 is followed by 4 bytes,
                  // and the walk must skip all 4 to find the next chunk.
                  writeChunk (out, "junk", 3, 4);
                  writeFmt (out, 1, 44100, 88200, 2, 16);
                  writeChunk (out, "data", 4);
              }),
          true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSafe (c.data), c.safe) << c.what;
}

TEST (WavHeaderValidator, RF64DataIsSkippedByItsSixtyFourBitLength)
{
    // JUCE skips an RF64 data chunk by the length in "ds64", not by the
    // chunk's own 32-bit length, so a format chunk hidden behind it is read.
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVE", 4);
    out.write ("ds64", 4);
    // The chunk holds three 64-bit numbers and one 32-bit number: 3 * 8 + 4 = 28 bytes.
    out.writeInt (28);
    // The parts are the "WAVE" tag, the ds64 chunk of 8 + 28, the first format chunk, the data
    // chunk of 8 + 8 and the second format chunk, 104 bytes in all.
    out.writeInt64 (4 + 36 + 24 + 16 + 24); // RIFF size
    out.writeInt64 (8);                     // data size
    out.writeInt64 (2);                     // sample count
    out.writeInt (0);                       // table length
    writeFmt (out, 2, 44100, 176400, 4, 16);
    // The 32-bit length is filled with ones, and the real 8 bytes are stated only in ds64. A walk
    // that trusted this field would run past the end and miss the bad format chunk that follows.
    writeChunk (out, "data", 0xffffffff, 8);
    writeFmt (out, 2, -1, INT_MIN, 4, 65);

    EXPECT_FALSE (isSafe (out.getMemoryBlock()));
}

TEST (WavHeaderValidator, OtherDataIsLeftToTheReaders)
{
    // The literal is split because a hex escape takes in as many hex digits as follow: joined up,
    // the A of "AIFF" would become part of \x10.
    const char notWav[] = "FORM\0\0\0\x10"
                          "AIFF";
    EXPECT_TRUE (isSafe (juce::MemoryBlock (notWav, sizeof (notWav))));
    EXPECT_TRUE (isSafe (juce::MemoryBlock()));
    const char riffNotWave[] = "RIFF\x04\0\0\0AVI ";
    EXPECT_TRUE (isSafe (juce::MemoryBlock (riffNotWave, sizeof (riffNotWave))));
}

TEST (WavHeaderValidator, FilesWrittenByJuceAreSafe)
{
    tavori::test::TempFolder folder;
    for (const auto bits : { 8, 16, 24, 32 })
    {
        const auto file = folder.getChildFile ("s" + juce::String (bits) + ".wav");
        // Asserted so that a failed write ends the test here and isn't mistaken for a refusal by
        // the validator.
        ASSERT_TRUE (tavori::test::writeSampleFile (file, tavori::test::SampleFormat::wav, 2, 48000.0, 100,
                                                    tavori::test::Signal::sine, bits));
        EXPECT_TRUE (tessan::WavHeaderValidator::isSafe (file)) << bits;
    }
    // A file that can't be opened is refused, unlike an empty block of memory, which passes.
    EXPECT_FALSE (tessan::WavHeaderValidator::isSafe (folder.getChildFile ("missing.wav")));
}
