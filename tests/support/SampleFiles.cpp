/*
 * Produces audio files whose samples a test can predict. signalValue works from its arguments
 * alone, and writeSampleFile fills blocks with it and encodes them, so a test can call signalValue
 * again to check what a reader decoded. makeWavHeader goes a separate way: it lays out a RIFF
 * image field by field and writes the values as given, even when they contradict each other.
 */
#include "support/SampleFiles.h"

#include <cmath>

namespace tavori::test
{
float signalValue (Signal signal, int channel, int frame, double sampleRate)
{
    if (signal == Signal::sine)
        return (channel == 0 ? 0.5f : 0.25f) *
               (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * frame / sampleRate);

    // A cheap stateless hash, so that any frame can be checked on its own.
    auto x = (juce::uint32) (frame * 2 + channel) * 2654435761u;
    // The shifts mix high bits into the low ones, since the result uses just the low 16.
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    // The range is -0.5 up to just under 0.5: 0 gives -0.5, 32768 gives 0 and 65535 about 0.49998.
    return 0.5f * ((float) (x & 0xffff) / 32768.0f - 1.0f);
}

bool writeSampleFile (const juce::File& file, SampleFormat format, int numChannels, double sampleRate,
                      int numFrames, Signal signal, int bitsPerSample)
{
    std::unique_ptr<juce::AudioFormat> audioFormat;
    switch (format)
    {
        case SampleFormat::wav:
            audioFormat = std::make_unique<juce::WavAudioFormat>();
            break;
        case SampleFormat::flac:
            audioFormat = std::make_unique<juce::FlacAudioFormat>();
            break;
        case SampleFormat::aiff:
            audioFormat = std::make_unique<juce::AiffAudioFormat>();
            break;
    }

    // JUCE's file output streams append to an existing file, so an old one has to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (
        stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));
    // Without a writer the stream has not changed hands, and the unique_ptr still frees it.
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> block (numChannels, 4096);
    for (int start = 0; start < numFrames; start += block.getNumSamples())
    {
        // The last block may be partial: 10000 frames go out as 4096, 4096 and 1808.
        const auto count = std::min (block.getNumSamples(), numFrames - start);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < count; ++i)
                block.setSample (ch, i, signalValue (signal, ch, start + i, sampleRate));
        if (!writer->writeFromAudioSampleBuffer (block, 0, count))
            return false;
    }
    return true;
}

juce::MemoryBlock makeWavHeader (int formatTag, int numChannels, int sampleRate, int byteRate, int blockAlign,
                                 int bitsPerSample, int dataBytes)
{
    juce::MemoryOutputStream out;
    const auto fmtLength = formatTag == 0xfffe ? 40 : 16;
    out.write ("RIFF", 4);
    // The RIFF size leaves out its own 8 leading bytes: a 16-byte fmt chunk and 16 data bytes give
    // 52 in an image of 60.
    out.writeInt (4 + 8 + fmtLength + 8 + dataBytes);
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (fmtLength);
    out.writeShort ((short) formatTag);
    out.writeShort ((short) numChannels);
    out.writeInt (sampleRate);
    out.writeInt (byteRate);
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bitsPerSample);
    if (formatTag == 0xfffe)
    {
        // cbSize, valid bits, channel mask and the PCM sub-format GUID.
        out.writeShort (22);
        out.writeShort ((short) bitsPerSample);
        out.writeInt (3);
        const juce::uint8 pcmGuid[] = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                        0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        out.write (pcmGuid, sizeof (pcmGuid));
    }
    out.write ("data", 4);
    out.writeInt (dataBytes);
    out.writeRepeatedByte (0, (size_t) dataBytes);
    return out.getMemoryBlock();
}
} // namespace tavori::test
