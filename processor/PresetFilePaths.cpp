#include "PresetFilePaths.h"

juce::File PresetFilePaths::resolveInside (const juce::File& folder, const juce::String& location)
{
    const auto relative = location.replaceCharacter ('\\', '/');
    if (relative.isEmpty() || folder == juce::File())
        return {};
    // getChildFile takes an absolute path as it is and folds "..", so the
    // containment test below sees where the path really leads.
    const auto file = folder.getChildFile (relative);
    if (!file.isAChildOf (folder))
        return {};
    return file;
}

bool PresetFilePaths::isPlainName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && !name.contains ("..") && !name.containsChar ('/') &&
           !name.containsChar ('\\');
}
