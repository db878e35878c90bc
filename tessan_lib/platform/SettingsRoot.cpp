/*
 * Works out the data folder afresh on each call, with an override in force taking precedence over
 * the platform's location. The override is one process-wide value behind a lock, so it affects all
 * threads. Each ScopedOverride remembers the value it displaced, so they must be destroyed in
 * reverse order of creation.
 */
#include "platform/SettingsRoot.h"

#include <mutex>

namespace tessan
{
namespace
{
std::mutex overrideLock;
juce::File overrideRoot;
} // namespace

juce::File SettingsRoot::get()
{
    {
        const std::lock_guard<std::mutex> guard (overrideLock);
        if (overrideRoot != juce::File())
            return overrideRoot;
    }
#if JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile (folderName);
#else
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // The XDG rules ignore a relative path.
    const auto base =
        juce::File::isAbsolutePath (xdg)
            ? juce::File (xdg)
            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile (folderName);
#endif
}

SettingsRoot::ScopedOverride::ScopedOverride (const juce::File& root)
{
    const std::lock_guard<std::mutex> guard (overrideLock);
    previous = overrideRoot;
    // An empty root suspends an outer override, as get() takes an empty file to mean none.
    overrideRoot = root;
}

SettingsRoot::ScopedOverride::~ScopedOverride()
{
    const std::lock_guard<std::mutex> guard (overrideLock);
    overrideRoot = previous;
}
} // namespace tessan
