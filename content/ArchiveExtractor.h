#pragma once

#include "ZipDirectory.h"

#include <juce_core/juce_core.h>

#include <functional>

// Unpacks an archive that must create one folder, all or nothing. Entries are
// extracted into a hidden staging folder beside the target, each resolved
// path must lie inside it, links are refused, and the folder is moved into
// place only when every entry succeeded. A corrupt, partial or interrupted
// extraction leaves no folder behind and the staging folder is removed; the
// next attempt starts clean. Every archive is checked whole before anything of
// it is written (see checkArchive) and every entry against its checksum.
class ArchiveExtractor
{
public:
    // Extracts `archive` and moves its folder `folderName` into
    // `destination` / `folderName`. Fails when the archive cannot be read,
    // holds an entry outside the staging folder or a link, an entry fails,
    // the archive lacks that folder, the target already exists, or
    // shouldStop (checked between entries) returns true.
    static juce::Result extractFolder (const juce::File& archive, const juce::File& destination,
                                       const juce::String& folderName,
                                       const std::function<bool()>& shouldStop = {});

    // True for a name that can stand as one path element below a folder:
    // not empty, not "." or "..", no separator, no control character.
    static bool isPlainName (const juce::String& name);

    // Reads `archive`'s directory into `directory` and refuses, before
    // anything is written: an archive JUCE's `zip` reads otherwise, more than
    // 65,535 entries, an entry name that is not UTF-8 or has a part of three or
    // more dots only (such names cannot be listed or removed), content larger than
    // maxUnpackedSize allows, or more content than `destination`'s disk has
    // free.
    static juce::Result checkArchive (const juce::File& archive, juce::ZipFile& zip,
                                      const juce::File& destination, ZipDirectory& directory);

    // Extracts entry `index` of `zip` to `folder` / `relativePath` (a folder
    // for a name ending in "/"); `directory` is the one checkArchive read.
    // Refuses links, absolute paths, paths that resolve outside `folder` and
    // parents that are links; an entry whose data differs from its size or
    // checksum is removed again. An existing file is replaced when
    // `overwrite` is true and kept otherwise.
    static juce::Result extractEntry (juce::ZipFile& zip, const ZipDirectory& directory, int index,
                                      const juce::String& relativePath, const juce::File& folder,
                                      bool overwrite);

    // The most an archive of `archiveSize` bytes may unpack to: far beyond
    // what samples and presets compress to, far below what a forged size
    // would make us write.
    static juce::int64 maxUnpackedSize (juce::int64 archiveSize);

    // Fails with a message saying so when the disk holding `folder` (or its
    // nearest existing parent) has less than `bytesNeeded` and a margin free.
    static juce::Result checkFreeSpace (const juce::File& folder, juce::int64 bytesNeeded);

    // The staging folder used for `folderName` in `destination`.
    static juce::File stagingFolderFor (const juce::File& destination, const juce::String& folderName);
};
