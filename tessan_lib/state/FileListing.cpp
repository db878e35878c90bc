/*
 * Collects files or sub-folder names through JUCE's findChildFiles and leaves them in the order it
 * returns them.
 */
#include "state/FileListing.h"

namespace tessan
{
namespace
{
// Hidden files are listed too.
constexpr int hiddenToo = juce::File::findFiles;
} // namespace

void listFilesAsFileArray (const juce::File& folder, juce::Array<juce::File>& result,
                           const juce::String& pattern, bool topLevelOnly)
{
    if (!folder.isDirectory())
        return;

    result.clearQuick();
    // Neither search recurses: with a/x.wav, a/b/y.wav and z.wav, the pattern *.wav gives a/x.wav,
    // then z.wav.
    if (!topLevelOnly)
        for (const auto& sub : folder.findChildFiles (juce::File::findDirectories, false, "*"))
            result.addArray (sub.findChildFiles (hiddenToo, false, pattern));

    result.addArray (folder.findChildFiles (hiddenToo, false, pattern));
}

void listChildDirectories (const juce::File& folder, juce::StringArray& result)
{
    if (!folder.isDirectory())
        return;

    // Cleared after the folder check, so an early return keeps the earlier names.
    result.clearQuick();
    for (const auto& sub : folder.findChildFiles (juce::File::findDirectories, false, "*"))
        result.add (sub.getFileName());
}
} // namespace tessan
