#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Unpacks an archive that must create one folder, all or nothing. Entries are
// extracted into a hidden staging folder beside the target, each resolved
// path must lie inside it, links are refused, and the folder is moved into
// place only when every entry succeeded. A corrupt, partial or interrupted
// extraction leaves no folder behind and the staging folder is removed; the
// next attempt starts clean.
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

    // Extracts entry `index` of `zip` to `folder` / `relativePath` (a folder
    // for a name ending in "/"). Refuses links, absolute paths, paths that
    // resolve outside `folder` and parents that are links. An existing file
    // is replaced when `overwrite` is true and kept otherwise.
    static juce::Result extractEntry (juce::ZipFile& zip, int index, const juce::String& relativePath,
                                      const juce::File& folder, bool overwrite);

    // The staging folder used for `folderName` in `destination`.
    static juce::File stagingFolderFor (const juce::File& destination, const juce::String& folderName);
};
