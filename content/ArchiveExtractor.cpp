/*
 * Unpacks one folder from a ZIP archive so that it appears under its final name only when it is
 * complete. The archive is read twice, by JUCE's ZipFile and by ZipDirectory, and the two are
 * paired by entry index, so both must describe the same file in the same order. Names, total size
 * and free space are checked before anything is written; then the entries go into a staging folder
 * beside the target, each checked for path, size and checksum. The last step moves the wanted
 * folder into place, and what remains in staging is deleted. Failures travel up as juce::Result
 * with text for the user.
 */
#include "ArchiveExtractor.h"

#include <zlib.h>

namespace
{
// 64-bit, so that products such as 16 * 1024 * megabyte do not overflow an int.
constexpr juce::int64 megabyte = 1024 * 1024;

// One decimal place: 1572864 bytes gives "1.5 MB".
juce::String megabytes (juce::int64 bytes)
{
    return juce::String ((double) bytes / (double) megabyte, 1) + " MB";
}

// Strict UTF-8: no overlong forms, surrogates, code points past U+10FFFF or NUL.
// JUCE decodes any byte run, and File::isAChildOf never ends on some of what
// a broken name decodes to.
bool isUtf8Name (const juce::MemoryBlock& name)
{
    const auto* p = static_cast<const juce::uint8*> (name.getData());
    const auto n = name.getSize();
    for (size_t i = 0; i < n;)
    {
        const auto c = p[i];
        int more = 0;
        // least is the smallest code point that needs a sequence of this length; anything below it
        // was written with more bytes than necessary.
        juce::uint32 cp = 0, least = 0;
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        // The lead byte gives the number of bytes to follow and the top bits of the code point. E2
        // 82 AC starts with more = 2 and cp = 2, then grows to 0x82 and 0x20AC.
        if ((c & 0xe0) == 0xc0)
            more = 1, cp = c & 0x1fu, least = 0x80;
        else if ((c & 0xf0) == 0xe0)
            more = 2, cp = c & 0x0fu, least = 0x800;
        else if ((c & 0xf8) == 0xf0)
            more = 3, cp = c & 0x07u, least = 0x10000;
        else
            return false;
        // i + more is the index of the sequence's last byte. Testing it here catches a cut-off
        // name and keeps the loop below within the data.
        if (i + (size_t) more >= n)
            return false;
        for (int k = 1; k <= more; ++k)
        {
            if ((p[i + (size_t) k] & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + (size_t) k] & 0x3fu);
        }
        // C0 AF, for example, decodes to 0x2F, a slash in two bytes, and is refused because 0x2F
        // is below 0x80.
        if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += (size_t) more + 1;
    }
    return true;
}

// Shows a name that is not UTF-8 with '?' for each byte outside ASCII.
juce::String printableName (const juce::MemoryBlock& name)
{
    juce::String text;
    for (size_t i = 0; i < name.getSize(); ++i)
    {
        const auto c = static_cast<const juce::uint8*> (name.getData())[i];
        // Control bytes and 0x7f turn into '?' as well, so the name cannot disturb the message it
        // is shown in.
        text << (c >= 0x20 && c < 0x7f ? (juce::juce_wchar) c : (juce::juce_wchar) '?');
    }
    return text;
}

// "...", "....": names of only dots cannot be listed or removed once written.
// ("." and ".." are path steps, checked by where they lead.)
bool hasDotOnlyPart (const juce::String& path)
{
    juce::StringArray parts;
    // Backslashes count as separators here because extractEntry turns them into slashes too.
    parts.addTokens (path.replaceCharacter ('\\', '/'), "/", "");
    for (const auto& part : parts)
        if (part.length() > 2 && part.containsOnly ("."))
            return true;
    return false;
}

// Stops at the first failure and leaves behind what was already written; extractFolder then
// deletes the staging folder. Overwriting is on, so when two entries share a name the later one
// wins.
juce::Result extractInto (juce::ZipFile& zip, const ZipDirectory& directory, const juce::File& staging,
                          const std::function<bool()>& shouldStop)
{
    if (zip.getNumEntries() == 0)
        return juce::Result::fail ("The archive is damaged or empty");

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        // Asked once per entry, so an entry already being written is finished before a stop takes
        // effect. An empty function means the run cannot be stopped.
        if (shouldStop && shouldStop())
            return juce::Result::fail ("The extraction was stopped");

        const auto* entry = zip.getEntry (i);
        if (entry == nullptr)
            return juce::Result::fail ("The archive is damaged");
        const auto result =
            ArchiveExtractor::extractEntry (zip, directory, i, entry->filename, staging, true);
        if (result.failed())
            return result;
    }
    return juce::Result::ok();
}
} // namespace

// Fills directory for the later extraction and writes nothing to disk, so a refusal here leaves no
// traces.
juce::Result ArchiveExtractor::checkArchive (const juce::File& archive, juce::ZipFile& zip,
                                             const juce::File& destination, ZipDirectory& directory)
{
    const auto read = directory.read (archive);
    if (read.failed())
        return read;
    // Equal counts are what allows the loop to use one index for both readers and to use zip's
    // entry without a null check.
    if ((size_t) zip.getNumEntries() != directory.entries.size())
        return juce::Result::fail ("The archive is damaged");

    for (size_t i = 0; i < directory.entries.size(); ++i)
    {
        const auto& raw = directory.entries[i].rawName;
        if (!isUtf8Name (raw))
            return juce::Result::fail ("The archive holds an entry name that is not UTF-8 text: " +
                                       printableName (raw) + " (entry " + juce::String ((int) i + 1) + ")");
        const auto name = zip.getEntry ((int) i)->filename;
        // Proves that both readers mean the same entry at this index; extractEntry later takes the
        // data from one and the expected size and checksum from the other.
        if (name != juce::String::fromUTF8 (static_cast<const char*> (raw.getData()), (int) raw.getSize()))
            return juce::Result::fail ("The archive is damaged");
        if (hasDotOnlyPart (name))
            return juce::Result::fail ("The archive holds an entry named only of dots: " + name);
    }

    const auto total = directory.totalUncompressedSize;
    if (total > maxUnpackedSize (archive.getSize()))
        return juce::Result::fail ("The archive claims " + megabytes (total) +
                                   " of content, more than an archive of " + megabytes (archive.getSize()) +
                                   " can hold: it is damaged");
    return checkFreeSpace (destination, total);
}

juce::int64 ArchiveExtractor::maxUnpackedSize (juce::int64 archiveSize)
{
    // Samples compress to about half at best, presets to a tenth; deflate
    // itself cannot go past about 1:1000.
    constexpr juce::int64 base = 64 * megabyte;
    constexpr juce::int64 ratio = 64;
    constexpr juce::int64 ceiling = 16 * 1024 * megabyte;
    // A 1 MB archive may hold 128 MB and a 10 MB one 704 MB; from 255 MB on the ceiling of 16 GB
    // applies. A negative size counts as 0.
    return juce::jmin (ceiling, base + ratio * juce::jmax ((juce::int64) 0, archiveSize));
}

juce::Result ArchiveExtractor::checkFreeSpace (const juce::File& folder, juce::int64 bytesNeeded)
{
    // The folder may not exist yet, so the search climbs to the nearest one that does. It ends at
    // the root, which is its own parent.
    auto existing = folder;
    while (!existing.isDirectory() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();
    // Kept free on top of the content: 100 MB of content needs 116 MB.
    const auto margin = 16 * megabyte;
    const auto available = existing.getBytesFreeOnVolume();
    if (available < bytesNeeded + margin)
        return juce::Result::fail ("Not enough free disk space: the archive needs " +
                                   megabytes (bytesNeeded) + ", " + megabytes (available) + " are free on " +
                                   existing.getFullPathName());
    return juce::Result::ok();
}

// Writes one entry under relativePath, which the caller may choose freely, so the path checks run
// on that and not on the stored name. With overwrite off, an existing file or folder is left alone
// and counts as success.
juce::Result ArchiveExtractor::extractEntry (juce::ZipFile& zip, const ZipDirectory& directory, int index,
                                             const juce::String& relativePath, const juce::File& folder,
                                             bool overwrite)
{
    const auto* entry = zip.getEntry (index);
    if (entry == nullptr || index < 0 || (size_t) index >= directory.entries.size())
        return juce::Result::fail ("The archive is damaged");
    if (hasDotOnlyPart (relativePath))
        return juce::Result::fail ("The archive holds an entry named only of dots: " + relativePath);
    // Done before the path checks, so that steps written with backslashes are seen as steps on
    // every platform.
    const auto path = relativePath.replaceCharacter ('\\', '/');
    if (entry->isSymbolicLink)
        return juce::Result::fail ("The archive holds a link: " + path);
    // getChildFile returns an absolute path as it stands and ignores the folder. The colon covers
    // drive letters such as "C:".
    if (path.startsWithChar ('/') || path.containsChar (':'))
        return juce::Result::fail ("The archive holds an absolute path: " + path);
    if (path.isEmpty() || folder == juce::File())
        return juce::Result::fail ("The archive holds an entry without a name");
    const auto target = folder.getChildFile (path);
    // getChildFile has already resolved "..", so "a/../../x" shows up here as a file beside the
    // folder. A path that leads back to the folder itself is refused too.
    if (!target.isAChildOf (folder))
        return juce::Result::fail ("The archive holds a path outside its folder: " + path);
    // The test above compares only path text. A linked folder on the way would pass it and still
    // send the data elsewhere, so each parent up to the folder is looked at.
    for (auto f = target.getParentDirectory(); f != folder && f.isAChildOf (folder);
         f = f.getParentDirectory())
        if (f.isSymbolicLink())
            return juce::Result::fail ("The archive's path leads through a link: " + path);
    // Comes before the exists test, which follows links and so misses one whose target is gone.
    // With overwrite on, the link itself is removed and not written through.
    if (target.isSymbolicLink() && (!overwrite || !target.deleteFile()))
        return juce::Result::fail ("The archive's path is a link: " + path);

    // A trailing slash marks a folder entry in a ZIP. It is read from path because File drops it
    // from target.
    if (path.endsWithChar ('/'))
        return target.createDirectory();

    if (target.exists())
    {
        if (!overwrite)
            return juce::Result::ok();
        // FileOutputStream appends to a file that is already there, so the old one has to go
        // first. A folder is never replaced by a file.
        if (target.isDirectory() || !target.deleteFile())
            return juce::Result::fail ("Cannot replace " + target.getFullPathName());
    }
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr)
        return juce::Result::fail ("The archive entry cannot be read: " + path);
    // Archives need not list a folder before the files in it.
    const auto created = target.getParentDirectory().createDirectory();
    if (created.failed())
        return created;
    {
        juce::FileOutputStream out (target);
        if (out.failedToOpen())
            return juce::Result::fail ("Cannot write " + target.getFullPathName());
        // Never more than the entry says, and every byte through the checksum.
        const auto& expected = directory.entries[(size_t) index];
        juce::HeapBlock<char> buffer (65536);
        juce::int64 written = 0;
        uLong crc = crc32 (0L, Z_NULL, 0);
        bool intact = true;
        for (;;)
        {
            const auto n = in->read (buffer, 65536);
            if (n <= 0)
                break;
            written += n;
            // The size is tested before the write, so excess data never reaches the disk. For an
            // entry of 100000 bytes, reads of 65536 and 34464 fit exactly, and one more byte ends
            // the loop.
            if (written > expected.uncompressedSize || !out.write (buffer, (size_t) n))
            {
                intact = false;
                break;
            }
            crc = crc32 (crc, reinterpret_cast<const Bytef*> (buffer.get()), (uInt) n);
        }
        // Pushes out buffered data first, so that the status also covers the last bytes.
        out.flush();
        const bool writeFailed = out.getStatus().failed();
        // The count must match what both readers say. This also catches a stream that ended early,
        // since the loop treats a read error like the end.
        if (intact && !writeFailed &&
            (written != expected.uncompressedSize || written != entry->uncompressedSize ||
             (juce::uint32) crc != expected.crc))
            intact = false;
        if (!intact || writeFailed)
        {
            target.deleteFile();
            // Tested first because a failed write clears intact too; a full disk is then reported
            // as such and not as a damaged archive.
            if (writeFailed)
                return out.getStatus();
            return juce::Result::fail ("The archive entry is damaged: " + path);
        }
    }
    // Set after the stream has closed, since writing would change the time again.
    target.setLastModificationTime (entry->fileTime);
    return juce::Result::ok();
}

// True for a name that stays a single path step. extractFolder depends on this, because it builds
// from the name both the target and a folder it deletes recursively.
bool ArchiveExtractor::isPlainName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.trim().isEmpty())
        return false;
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

juce::File ArchiveExtractor::stagingFolderFor (const juce::File& destination, const juce::String& folderName)
{
    // "Pack" becomes ".Pack.unpacking" beside the target. Being in the same parent folder normally
    // means the same volume, where the final move is a quick rename.
    return destination.getChildFile ("." + folderName + ".unpacking");
}

juce::Result ArchiveExtractor::extractFolder (const juce::File& archive, const juce::File& destination,
                                              const juce::String& folderName,
                                              const std::function<bool()>& shouldStop)
{
    if (!isPlainName (folderName))
        return juce::Result::fail ("Not a folder name: " + folderName);
    if (destination == juce::File() || !destination.isDirectory())
        return juce::Result::fail ("The destination folder is missing");
    const auto target = destination.getChildFile (folderName);
    // An existing folder is never merged into or replaced; the caller has to remove it first.
    if (target.exists())
        return juce::Result::fail ("The folder is already there: " + target.getFullPathName());

    const auto staging = stagingFolderFor (destination, folderName);
    // What an earlier, interrupted attempt left goes first.
    if (staging.exists() && !staging.deleteRecursively (false))
        return juce::Result::fail ("Cannot clear " + staging.getFullPathName());

    auto result = juce::Result::ok();
    {
        // The inner scope closes the archive before the folder is moved and staging is deleted.
        juce::ZipFile zip (archive);
        ZipDirectory directory;
        result = checkArchive (archive, zip, destination, directory);
        if (result.failed())
            return result;
        if (!staging.createDirectory())
            return juce::Result::fail ("Cannot create " + staging.getFullPathName());
        result = extractInto (zip, directory, staging, shouldStop);
    }

    // The archive must hold the folder at its top level. Anything else it holds stays in staging
    // and is deleted with it.
    const auto unpacked = staging.getChildFile (folderName);
    if (result.wasOk() && !unpacked.isDirectory())
        result = juce::Result::fail ("The archive does not hold the folder " + folderName);
    if (result.wasOk() && !unpacked.moveFileTo (target))
        result = juce::Result::fail ("Cannot move the folder into " + target.getFullPathName());

    // Runs after success, failure and a stop alike. The false keeps the deletion from following
    // links, and its own outcome does not change the result.
    staging.deleteRecursively (false);
    return result;
}
