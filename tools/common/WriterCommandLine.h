#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tavori::tools
{
// The command line of the tools that write into a settings root:
// [--root DIR] [--force] [--help | -h]. A relative DIR is taken from the
// current folder. --help prints the usage and ends with 0; anything else
// unknown (or --root without a folder) is named, the usage printed, and the
// program ends with 2.
class WriterCommandLine
{
public:
    WriterCommandLine (int argc, const char* const* argv, const juce::File& defaultRoot,
                       const juce::String& usage);

    // Set when the program ends at once, with this code.
    std::optional<int> exitCode;
    juce::File root;
    bool force = false;
};
} // namespace tavori::tools
