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

    // While it lives, get() returns the given folder instead: the tools that
    // build a processor on a root of their own choosing (the starter library's
    // preset writer, the offline renderer) use it. A state reads the root once,
    // when it is built. Overrides nest; each puts back the one before it.
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (const juce::File& root);
        ~ScopedOverride();

    private:
        juce::File previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
};
} // namespace tessan
