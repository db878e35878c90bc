#include "PresetFilePaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{
// Whether file, with every symbolic link on its way followed, still lies in
// folder (also with its links followed). A file that does not exist cannot
// lead anywhere and passes.
bool staysInsideWhenLinksAreFollowed (const juce::File& folder, const juce::File& file)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target (file.getFullPathName().toStdString());
    if (!fs::exists (target, error))
        return true;
    const auto realFile = fs::canonical (target, error);
    if (error)
        return false;
    const auto realFolder = fs::canonical (fs::path (folder.getFullPathName().toStdString()), error);
    if (error)
        return false;
    const auto [folderEnd, fileAt] =
        std::mismatch (realFolder.begin(), realFolder.end(), realFile.begin(), realFile.end());
    return folderEnd == realFolder.end() && fileAt != realFile.end();
}
} // namespace

juce::File PresetFilePaths::resolveInside (const juce::File& folder, const juce::String& location)
{
    const auto relative = location.replaceCharacter ('\\', '/');
    if (relative.isEmpty() || folder == juce::File())
        return {};
    // getChildFile takes an absolute path as it is and folds "..", so the
    // containment test below sees where the path really leads.
    const auto file = folder.getChildFile (relative);
    if (!file.isAChildOf (folder) || !staysInsideWhenLinksAreFollowed (folder, file))
        return {};
    return file;
}

bool PresetFilePaths::isPlainName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && !name.contains ("..") && !name.containsChar ('/') &&
           !name.containsChar ('\\');
}
