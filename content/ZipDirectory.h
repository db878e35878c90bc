#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A ZIP archive's central directory as stored, read apart from JUCE's reader:
// that one decodes names as UTF-8 without checking them, reads at most 65,535
// entries (the end record's count) and keeps no checksum. The entries are in
// the order JUCE's reader lists them.
class ZipDirectory
{
public:
    struct Entry
    {
        juce::MemoryBlock rawName;
        juce::uint32 crc = 0;
        juce::int64 compressedSize = 0;
        juce::int64 uncompressedSize = 0;
    };

    // Fails for a stream that is no ZIP archive, an end record pointing
    // nowhere, a directory that holds another number of entries than the end
    // record says, or an archive of more than 65,535 entries.
    juce::Result read (juce::InputStream& in);
    juce::Result read (const juce::File& archive);

    std::vector<Entry> entries;
    juce::int64 totalUncompressedSize = 0;

    // The most entries a ZIP archive without ZIP64 records can count.
    static constexpr int maxEntries = 65535;
};
