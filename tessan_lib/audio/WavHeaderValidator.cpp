#include "audio/WavHeaderValidator.h"

#include <limits>

namespace tessan
{
namespace
{
constexpr int chunkName (const char* name)
{
    return (int) ((juce::uint32) (juce::uint8) name[0] | ((juce::uint32) (juce::uint8) name[1] << 8) |
                  ((juce::uint32) (juce::uint8) name[2] << 16) |
                  ((juce::uint32) (juce::uint8) name[3] << 24));
}

constexpr int pcmFormat = 1;
constexpr int floatFormat = 3;
constexpr int extensibleFormat = 0xfffe;

// JUCE's reader copies whole frames through a buffer of this many bytes; a
// larger frame makes it read zero frames per pass and never finish.
constexpr int maxBytesPerFrame = 480 * 3 * 4;

bool isSaneFormatChunk (juce::InputStream& input, juce::uint32 length)
{
    if (length < 16)
        return false;

    const auto format = (int) (juce::uint16) input.readShort();
    // Read as JUCE reads them: both are sign-extended there.
    const auto numChannels = (int) input.readShort();
    const auto sampleRate = input.readInt();
    input.readInt(); // byte rate: only read by JUCE for bit depths above 64, refused below
    const auto blockAlign = (int) (juce::uint16) input.readShort();
    const auto bitsPerSample = (int) input.readShort();

    if (format != pcmFormat && format != floatFormat && format != extensibleFormat)
        return false;
    if (format == extensibleFormat && length < 40)
        return false;
    if (format == floatFormat && bitsPerSample != 32)
        return false;
    if (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32)
        return false;
    if (numChannels < 1 || sampleRate < 1000 || sampleRate > 768000)
        return false;

    const auto bytesPerFrame = numChannels * (bitsPerSample / 8);
    return bytesPerFrame <= maxBytesPerFrame && blockAlign == bytesPerFrame;
}

// JUCE allocates and reads metadata chunks by their stated length, so a length
// past the end of the stream is refused. Audio data may be truncated: JUCE
// reads silence past the end.
bool fitsInStream (juce::InputStream& input, juce::int64 chunkEnd)
{
    const auto total = input.getTotalLength();
    return total < 0 || chunkEnd <= total + 1; // +1: the pad byte of an odd last chunk may be missing
}

bool isKnownChunk (int type)
{
    for (auto* name :
         { "fmt ", "data", "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" })
        if (type == chunkName (name))
            return true;
    return false;
}
} // namespace

bool WavHeaderValidator::isSafe (juce::InputStream& input)
{
    input.setPosition (0);

    const auto firstChunk = input.readInt();
    juce::uint64 end = 0;
    juce::int64 rf64DataLength = 0;
    const bool isRF64 = firstChunk == chunkName ("RF64");

    if (isRF64)
        input.skipNextBytes (4);
    else if (firstChunk == chunkName ("RIFF"))
        end = (juce::uint64) (juce::uint32) input.readInt() + (juce::uint64) input.getPosition();
    else
        return true; // not a WAV file: JUCE's reader rejects it without reading a format

    const auto startOfRiff = input.getPosition();
    if (input.readInt() != chunkName ("WAVE"))
        return true;

    if (isRF64)
    {
        if (input.readInt() != chunkName ("ds64"))
            return true; // JUCE's reader never reaches a format chunk then
        const auto length = (juce::uint32) input.readInt();
        if (length < 28)
            return true;
        const auto chunkEnd = input.getPosition() + length + (length & 1);
        end = (juce::uint64) input.readInt64() + (juce::uint64) startOfRiff;
        rf64DataLength = input.readInt64();
        input.setPosition (chunkEnd);
    }

    // The same walk as JUCE's reader, so that every "fmt " chunk it would see is checked.
    while ((juce::uint64) input.getPosition() < end && !input.isExhausted())
    {
        const auto chunkType = input.readInt();
        const auto length = (juce::uint32) input.readInt();
        auto chunkEnd = input.getPosition() + length + (length & 1);

        if (chunkType == chunkName ("data"))
        {
            // In an RF64 file JUCE skips the data by the 64-bit length of "ds64".
            if (isRF64 && rf64DataLength > 0)
            {
                if (rf64DataLength > std::numeric_limits<juce::int64>::max() - input.getPosition() - 1)
                    break;
                chunkEnd = input.getPosition() + rf64DataLength + (rf64DataLength & 1);
            }
        }
        else
        {
            // JUCE stops at an empty chunk it does not know.
            if (length == 0 && !isKnownChunk (chunkType))
                break;
            if (!fitsInStream (input, chunkEnd))
                return false;
            if (chunkType == chunkName ("fmt ") && !isSaneFormatChunk (input, length))
                return false;
        }

        if (chunkEnd < 0 || !input.setPosition (chunkEnd))
            break;
    }

    return true;
}

bool WavHeaderValidator::isSafe (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return false;
    return isSafe (in);
}
} // namespace tessan
