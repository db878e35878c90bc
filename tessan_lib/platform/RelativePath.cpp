/*
 * Turns files into folder-relative text and back, storing "/" as the separator so the text reads
 * the same on each platform. resolve first checks the text with isSafe, then checks where the
 * resulting file lies, so a path must pass both tests before it is returned.
 */
#include "platform/RelativePath.h"

namespace tessan
{
juce::String RelativePath::below (const juce::File& folder, const juce::File& file)
{
    if (folder.getFullPathName().isEmpty() || !file.isAChildOf (folder))
        return {};
    return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
}

bool RelativePath::isSafe (const juce::String& relativePath)
{
    const auto path = relativePath.replaceCharacter ('\\', '/');
    if (path.startsWithChar ('/') || path.startsWithChar ('~') || path.containsChar (0))
        return false;
    // A drive letter would make the path absolute on Windows.
    if (path.length() >= 2 && path[1] == ':')
        return false;

    const auto parts = juce::StringArray::fromTokens (path, "/", {});
    for (const auto& part : parts)
        if (part == "..")
            return false;
    return true;
}

juce::File RelativePath::resolve (const juce::File& folder, const juce::String& relativePath)
{
    if (folder.getFullPathName().isEmpty() || !isSafe (relativePath))
        return {};
    const auto path = relativePath.replaceCharacter ('\\', '/');
    // Returned early because a folder is not its own child, so the isAChildOf test below would
    // turn an empty path into an empty file.
    if (path.isEmpty())
        return folder;
    const auto result = folder.getChildFile (path);
    return result.isAChildOf (folder) ? result : juce::File();
}
} // namespace tessan
