#include "ArchiveExtractor.h"

namespace
{
juce::Result extractInto (juce::ZipFile& zip, const juce::File& staging,
                          const std::function<bool()>& shouldStop)
{
    if (zip.getNumEntries() == 0)
        return juce::Result::fail ("The archive is damaged or empty");

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        if (shouldStop && shouldStop())
            return juce::Result::fail ("The extraction was stopped");

        const auto* entry = zip.getEntry (i);
        if (entry == nullptr)
            return juce::Result::fail ("The archive is damaged");
        const auto path = entry->filename.replaceCharacter ('\\', '/');
        if (entry->isSymbolicLink)
            return juce::Result::fail ("The archive holds a link: " + path);
        if (path.startsWithChar ('/') || path.containsChar (':'))
            return juce::Result::fail ("The archive holds an absolute path: " + path);
        const auto target = staging.getChildFile (path);
        if (!target.isAChildOf (staging))
            return juce::Result::fail ("The archive holds a path outside its folder: " + path);

        const auto result = zip.uncompressEntry (i, staging, juce::ZipFile::OverwriteFiles::yes,
                                                 juce::ZipFile::FollowSymlinks::no);
        if (result.failed())
            return result;
        // The entry's data stream can end early without an error: a file
        // shorter than the entry says is a damaged archive.
        if (!path.endsWithChar ('/') && target.getSize() != entry->uncompressedSize)
            return juce::Result::fail ("The archive entry is damaged: " + path);
    }
    return juce::Result::ok();
}
} // namespace

juce::Result ArchiveExtractor::extractEntry (juce::ZipFile& zip, int index, const juce::String& relativePath,
                                             const juce::File& folder, bool overwrite)
{
    const auto* entry = zip.getEntry (index);
    if (entry == nullptr)
        return juce::Result::fail ("The archive is damaged");
    const auto path = relativePath.replaceCharacter ('\\', '/');
    if (entry->isSymbolicLink)
        return juce::Result::fail ("The archive holds a link: " + path);
    if (path.startsWithChar ('/') || path.containsChar (':'))
        return juce::Result::fail ("The archive holds an absolute path: " + path);
    if (path.isEmpty() || folder == juce::File())
        return juce::Result::fail ("The archive holds an entry without a name");
    const auto target = folder.getChildFile (path);
    if (!target.isAChildOf (folder))
        return juce::Result::fail ("The archive holds a path outside its folder: " + path);
    for (auto f = target.getParentDirectory(); f != folder && f.isAChildOf (folder);
         f = f.getParentDirectory())
        if (f.isSymbolicLink())
            return juce::Result::fail ("The archive's path leads through a link: " + path);
    if (target.isSymbolicLink() && (!overwrite || !target.deleteFile()))
        return juce::Result::fail ("The archive's path is a link: " + path);

    if (path.endsWithChar ('/'))
        return target.createDirectory();

    if (target.exists())
    {
        if (!overwrite)
            return juce::Result::ok();
        if (target.isDirectory() || !target.deleteFile())
            return juce::Result::fail ("Cannot replace " + target.getFullPathName());
    }
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr)
        return juce::Result::fail ("The archive entry cannot be read: " + path);
    const auto created = target.getParentDirectory().createDirectory();
    if (created.failed())
        return created;
    {
        juce::FileOutputStream out (target);
        if (out.failedToOpen())
            return juce::Result::fail ("Cannot write " + target.getFullPathName());
        if (out.writeFromInputStream (*in, -1) != entry->uncompressedSize)
        {
            out.flush();
            target.deleteFile();
            return juce::Result::fail ("The archive entry is damaged: " + path);
        }
        out.flush();
        if (out.getStatus().failed())
            return out.getStatus();
    }
    target.setLastModificationTime (entry->fileTime);
    return juce::Result::ok();
}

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
    if (target.exists())
        return juce::Result::fail ("The folder is already there: " + target.getFullPathName());

    const auto staging = stagingFolderFor (destination, folderName);
    // What an earlier, interrupted attempt left goes first.
    if (staging.exists() && !staging.deleteRecursively (false))
        return juce::Result::fail ("Cannot clear " + staging.getFullPathName());
    if (!staging.createDirectory())
        return juce::Result::fail ("Cannot create " + staging.getFullPathName());

    auto result = juce::Result::ok();
    {
        juce::ZipFile zip (archive);
        result = extractInto (zip, staging, shouldStop);
    }

    const auto unpacked = staging.getChildFile (folderName);
    if (result.wasOk() && !unpacked.isDirectory())
        result = juce::Result::fail ("The archive does not hold the folder " + folderName);
    if (result.wasOk() && !unpacked.moveFileTo (target))
        result = juce::Result::fail ("Cannot move the folder into " + target.getFullPathName());

    staging.deleteRecursively (false);
    return result;
}
