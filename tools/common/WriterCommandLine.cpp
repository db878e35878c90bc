/*
 * Reads a tool's arguments from left to right, a later --root replacing an earlier one. Parsing
 * stops at a help request or an unknown argument, so callers must look at exitCode before they use
 * root or force.
 */
#include "WriterCommandLine.h"

#include <iostream>

namespace tavori::tools
{
WriterCommandLine::WriterCommandLine (int argc, const char* const* argv, const juce::File& defaultRoot,
                                      const juce::String& usage)
    : root (defaultRoot)
{
    // Index 0 is the program's name.
    for (int i = 1; i < argc; ++i)
    {
        const auto arg = juce::String::fromUTF8 (argv[i]);
        if (arg == "--force")
            force = true;
        else if (arg == "--root" && i + 1 < argc)
            root = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[++i]));
        else if (arg == "--help" || arg == "-h")
        {
            std::cout << usage;
            exitCode = 0;
            return;
        }
        else
        {
            std::cerr << "Unknown argument: " << arg << "\n";
            std::cout << usage;
            exitCode = 2;
            return;
        }
    }
}
} // namespace tavori::tools
