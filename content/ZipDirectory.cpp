/*
 * Lists a ZIP archive's entries from its central directory without unpacking anything. It looks
 * for the end record in the last bytes of the stream, checks the directory position given there,
 * then steps from one entry header to the next. `entries` and the total are meaningful only after
 * an ok result, since a failure midway leaves what was gathered so far.
 */
#include "ZipDirectory.h"

namespace
{
constexpr juce::uint32 endSignature = 0x06054b50;
constexpr juce::uint32 entrySignature = 0x02014b50;
constexpr juce::uint32 zip64LocatorSignature = 0x07064b50;
constexpr int endRecordSize = 22;
constexpr int entryHeaderSize = 46;
// The end record's comment is at most 65,535 bytes.
constexpr juce::int64 endSearchSpan = endRecordSize + 65535;

juce::uint16 u16 (const juce::uint8* p)
{
    return (juce::uint16) (p[0] | (p[1] << 8));
}
// Builds the value byte by byte, lowest first, whatever the host's byte order: 50 4b 05 06 gives
// 0x06054b50. The casts come before the shifts because a top byte of 0x80 or more would not fit a
// signed int.
juce::uint32 u32 (const juce::uint8* p)
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) |
           ((juce::uint32) p[3] << 24);
}
} // namespace

juce::Result ZipDirectory::read (const juce::File& archive)
{
    juce::FileInputStream in (archive);
    if (in.failedToOpen())
        return juce::Result::fail ("The archive cannot be read: " + archive.getFullPathName());
    return read (in);
}

juce::Result ZipDirectory::read (juce::InputStream& in)
{
    entries.clear();
    totalUncompressedSize = 0;
    const auto damaged = juce::Result::fail ("The archive is damaged or not a ZIP archive");

    const auto length = in.getTotalLength();
    // Also catches a stream of unknown length, which JUCE reports as -1.
    if (length < endRecordSize)
        return damaged;
    const auto tailStart = juce::jmax ((juce::int64) 0, length - endSearchSpan);
    juce::MemoryBlock tail;
    if (!in.setPosition (tailStart) ||
        in.readIntoMemoryBlock (tail, (ssize_t) (length - tailStart)) != (size_t) (length - tailStart))
        return damaged;
    const auto* t = static_cast<const juce::uint8*> (tail.getData());

    juce::int64 end = -1;
    // Searching backwards finds the last signature, so the same four bytes inside earlier file
    // data do not matter. Without a comment the first position tried already matches.
    for (auto i = (juce::int64) tail.getSize() - endRecordSize; i >= 0; --i)
        if (u32 (t + i) == endSignature)
        {
            end = i;
            break;
        }
    if (end < 0)
        return damaged;

    const auto* record = t + end;
    const int declared = u16 (record + 10);
    const auto directorySize = (juce::int64) u32 (record + 12);
    const auto directoryOffset = (juce::int64) u32 (record + 16);
    const auto endPosition = tailStart + end;
    // A ZIP64 archive counts its entries elsewhere; JUCE reads only the first 65,535.
    if (end >= 20 && u32 (t + end - 20) == zip64LocatorSignature)
        return juce::Result::fail ("The archive holds more than 65,535 entries");
    // Comparing against the difference keeps the directory in front of the end record: with that
    // record at 1000 and an offset of 900, a size of 100 passes and 101 fails.
    if (directoryOffset > endPosition || directorySize > endPosition - directoryOffset)
        return damaged;

    // Read like JUCE: from the stated offset up to the end record.
    juce::MemoryBlock directory;
    const auto span = endPosition - directoryOffset;
    if (!in.setPosition (directoryOffset) ||
        in.readIntoMemoryBlock (directory, (ssize_t) span) != (size_t) span)
        return damaged;
    const auto* d = static_cast<const juce::uint8*> (directory.getData());

    size_t pos = 0;
    while (pos + entryHeaderSize <= directory.getSize() && u32 (d + pos) == entrySignature)
    {
        const auto* h = d + pos;
        const size_t nameLength = u16 (h + 28);
        // The name, extra field and comment follow the fixed part, so a 9-byte name with 28 extra
        // bytes puts the next header 83 bytes on.
        const size_t next = pos + entryHeaderSize + nameLength + u16 (h + 30) + u16 (h + 32);
        if (next > directory.getSize())
            return damaged;
        if ((int) entries.size() == maxEntries)
            return juce::Result::fail ("The archive holds more than 65,535 entries");
        Entry entry;
        entry.rawName.append (h + entryHeaderSize, nameLength);
        entry.crc = u32 (h + 16);
        entry.compressedSize = u32 (h + 20);
        entry.uncompressedSize = u32 (h + 24);
        totalUncompressedSize += entry.uncompressedSize;
        entries.push_back (std::move (entry));
        pos = next;
    }
    // A count that wrapped past 65,535, or a directory cut short.
    if ((int) entries.size() != declared)
        return damaged;
    return juce::Result::ok();
}
