#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tavori::test
{
// Builds a ZIP archive of stored entries byte by byte, so that a test can give
// it what JUCE's builder never writes: names in any bytes, a wrong checksum or
// size, a wrong entry count.
class RawZip
{
public:
    struct Entry
    {
        juce::MemoryBlock name;
        juce::MemoryBlock data;
        juce::uint32 crcChange = 0;   // XORed into the stored checksum
        juce::int64 claimedSize = -1; // the stored size, when not the data's
    };

    // Appends an entry named by the raw bytes of `name`.
    RawZip& add (const char* name, const juce::MemoryBlock& data);
    RawZip& add (const char* name, const juce::String& text);

    std::vector<Entry> entries;
    int countChange = 0; // added to the end record's entry count

    juce::MemoryBlock build() const;
    juce::File writeTo (const juce::File& file) const;
};
} // namespace tavori::test
