#include "InstrumentNameScramble.h"

namespace
{
// Bytes to the characters U+0000..U+00FF, one each.
juce::String bytesToLatin1 (const std::string& bytes)
{
    juce::String result;
    result.preallocateBytes (bytes.size() * 2 + 1);
    for (const char c : bytes)
        result += juce::String::charToString ((juce::juce_wchar) (unsigned char) c);
    return result;
}

// Characters above U+00FF cannot come from bytesToLatin1; they are taken by
// their low byte, as a scrambled name never holds them.
std::string latin1ToBytes (const juce::String& text)
{
    std::string bytes;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        bytes.push_back ((char) (unsigned char) (*p & 0xff));
    return bytes;
}

std::string toUtf8 (const juce::String& text)
{
    return text.toStdString();
}
} // namespace

const std::string& InstrumentNameScramble::key()
{
    // Six ASCII characters, fixed by the preset format. Punctuation that
    // names hardly hold: a name byte equal to the key byte at its position
    // would scramble to a zero byte, which a string cannot carry.
    static const std::string instrumentKey{ '`', '~', '^', '|', '{', '}' };
    return instrumentKey;
}

std::string InstrumentNameScramble::apply (const std::string& text, const std::string& keyToUse)
{
    if (keyToUse.empty())
        return text;
    std::string result (text);
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = (char) ((unsigned char) result[i] ^ (unsigned char) keyToUse[i % keyToUse.size()]);
    return result;
}

juce::String InstrumentNameScramble::scramble (const juce::String& plainName)
{
    return bytesToLatin1 (apply (toUtf8 (plainName), key()));
}

juce::String InstrumentNameScramble::descramble (const juce::String& scrambledName)
{
    const auto bytes = apply (latin1ToBytes (scrambledName), key());
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}
