#pragma once

#include <juce_core/juce_core.h>

namespace tessan
{
// Where the framework keeps its per-product data folders. On macOS this is the
// machine-wide "Application Support"/"TessanVST"; Linux has no writable
// machine-wide equivalent, so it is $XDG_DATA_HOME/TessanVST (default
// ~/.local/share/TessanVST).
class SettingsRoot
{
public:
    static juce::File get();
    static constexpr const char* folderName = "TessanVST";
};
} // namespace tessan
