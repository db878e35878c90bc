/*
 * Lays out a ZIP archive by hand from the entries collected by add(). build() writes the local
 * records and the central directory to two streams in one pass, then joins them and appends the
 * end record. A changed checksum or size goes into both records of an entry, so they agree with
 * each other and differ only from the data. add() returns the object for chaining, and the public
 * entries and countChange can be altered before build().
 */
#include "support/RawZip.h"

#include <zlib.h>

namespace tavori::test
{
namespace
{
void put16 (juce::MemoryOutputStream& out, int v)
{
    // writeShort() is little-endian, as ZIP requires, and the cast keeps the low 16 bits.
    out.writeShort ((short) v);
}
void put32 (juce::MemoryOutputStream& out, juce::uint32 v)
{
    out.writeInt ((int) v);
}
} // namespace

RawZip& RawZip::add (const char* name, const juce::MemoryBlock& data)
{
    Entry entry;
    entry.name.append (name, strlen (name));
    // JUCE's MemoryBlock assignment copies from a null pointer when empty.
    if (data.getSize() > 0)
        entry.data = data;
    entries.push_back (std::move (entry));
    return *this;
}

RawZip& RawZip::add (const char* name, const juce::String& text)
{
    return add (name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::MemoryBlock RawZip::build() const
{
    juce::MemoryOutputStream local, central;
    for (const auto& e : entries)
    {
        const auto crc =
            (juce::uint32) crc32 (0L, static_cast<const Bytef*> (e.data.getData()), (uInt) e.data.getSize()) ^
            e.crcChange;
        // A claimed size changes only the size fields; the data is still written whole. Zero is a
        // claim too, and only a negative value means the real size.
        const auto size =
            (juce::uint32) (e.claimedSize >= 0 ? e.claimedSize : (juce::int64) e.data.getSize());
        // Taken before the record is written, since the directory must point at its start. The
        // local stream opens the archive, so a position in it is also the position in the file.
        const auto offset = (juce::uint32) local.getPosition();
        put32 (local, 0x04034b50);
        put16 (local, 20), put16 (local, 0), put16 (local, 0), put16 (local, 0), put16 (local, 0x21);
        // The two size fields, compressed and uncompressed, are equal because the data is stored
        // as it is.
        put32 (local, crc), put32 (local, size), put32 (local, size);
        put16 (local, (int) e.name.getSize()), put16 (local, 0);
        local.write (e.name.getData(), e.name.getSize());
        local.write (e.data.getData(), e.data.getSize());

        put32 (central, 0x02014b50);
        put16 (central, 20), put16 (central, 20), put16 (central, 0), put16 (central, 0);
        put16 (central, 0), put16 (central, 0x21);
        put32 (central, crc), put32 (central, size), put32 (central, size);
        put16 (central, (int) e.name.getSize()), put16 (central, 0), put16 (central, 0);
        put16 (central, 0), put16 (central, 0), put32 (central, 0), put32 (central, offset);
        central.write (e.name.getData(), e.name.getSize());
    }
    // Three entries with a countChange of -1 are announced as two, while all three stay in the
    // archive.
    const auto count = (int) entries.size() + countChange;
    juce::MemoryOutputStream out;
    out.write (local.getData(), local.getDataSize());
    out.write (central.getData(), central.getDataSize());
    put32 (out, 0x06054b50);
    // The field has 16 bits, so a count of -1 is written as 65535.
    put16 (out, 0), put16 (out, 0), put16 (out, count & 0xffff), put16 (out, count & 0xffff);
    // The directory follows the local records directly, so its offset equals their total size.
    put32 (out, (juce::uint32) central.getDataSize()), put32 (out, (juce::uint32) local.getDataSize());
    put16 (out, 0);
    return out.getMemoryBlock();
}

juce::File RawZip::writeTo (const juce::File& file) const
{
    const auto data = build();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data.getData(), data.getSize());
    return file;
}
} // namespace tavori::test
