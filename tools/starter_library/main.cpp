// Installs the starter library into a settings root.
#include "starter_library/StarterLibraryWriter.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
void printUsage()
{
    std::cout << "Usage: tavori_starter_library [--root DIR] [--force]\n"
                 "  Writes the starter instruments, presets, LFO shapes and samples into DIR\n"
                 "  (default: "
              << tavori::starter::StarterLibraryWriter::getDefaultSettingsRoot().getFullPathName()
              << ").\n"
                 "  Nothing is changed when a library is already installed there, and\n"
                 "  existing files are never replaced; --force rewrites the starter\n"
                 "  library's own files.\n";
}
} // namespace

int main (int argc, char** argv)
{
    using tavori::starter::StarterLibraryWriter;
    // The presets are saved by a processor, which needs JUCE's message thread.
    const juce::ScopedJuceInitialiser_GUI juceInit;

    auto root = StarterLibraryWriter::getDefaultSettingsRoot();
    auto force = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--force")
            force = true;
        else if (arg == "--root" && i + 1 < argc)
            root = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[++i]));
        else if (arg == "--help" || arg == "-h")
        {
            printUsage();
            return 0;
        }
        else
        {
            std::cerr << "Unknown argument: " << arg << "\n";
            printUsage();
            return 2;
        }
    }

    const StarterLibraryWriter writer (root);
    const auto report = writer.write (force);
    for (const auto& message : report.messages)
        std::cout << message << "\n";

    switch (report.outcome)
    {
        case StarterLibraryWriter::Outcome::alreadyPresent:
            return 0;
        case StarterLibraryWriter::Outcome::installed:
            std::cout << "Starter library in " << writer.getInstrumentFolder().getFullPathName() << ": wrote "
                      << report.written.size() << " files, kept " << report.kept.size()
                      << " existing ones.\n";
            return 0;
        case StarterLibraryWriter::Outcome::failed:
            break;
    }
    std::cerr << "The starter library could not be written completely.\n";
    return 1;
}
