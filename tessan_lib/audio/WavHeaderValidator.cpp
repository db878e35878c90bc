#include "audio/WavHeaderValidator.h"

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

bool isSaneFormatChunk (juce::InputStream& input, juce::uint32 length)
{
    if (length < 16)
        return false;

    input.readShort(); // format tag
    const auto numChannels = (int) (juce::uint16) input.readShort();
    const auto sampleRate = input.readInt();
    input.readInt();   // byte rate
    input.readShort(); // block align
    const auto bitsPerSample = (int) input.readShort();

    // Anything JUCE would take the byte-rate division path for, or would divide by, is refused.
    return sampleRate > 0 && numChannels > 0 && bitsPerSample > 0 && bitsPerSample <= 64;
}
} // namespace

bool WavHeaderValidator::isSafe (juce::InputStream& input)
{
    input.setPosition (0);

    const auto firstChunk = input.readInt();
    juce::uint64 end = 0;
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
        input.setPosition (chunkEnd);
    }

    // The same walk as JUCE's reader, so that every "fmt " chunk it would see is checked.
    while ((juce::uint64) input.getPosition() < end && !input.isExhausted())
    {
        const auto chunkType = input.readInt();
        const auto length = (juce::uint32) input.readInt();
        const auto chunkEnd = input.getPosition() + length + (length & 1);

        if (chunkType == chunkName ("fmt ") && !isSaneFormatChunk (input, length))
            return false;

        if (!input.setPosition (chunkEnd))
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
