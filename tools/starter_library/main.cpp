// Installs the starter library into a settings root.
#include "WriterCommandLine.h"
#include "starter_library/StarterLibraryWriter.h"

#include <juce_events/juce_events.h>

#include <iostream>

// Returns 0 both for a fresh install and for a library that is already there, so a script can run
// the tool again without seeing an error. A failed write returns 1, and the command line can end
// the run earlier with its own code.
int main (int argc, char** argv)
{
    using tavori::starter::StarterLibraryWriter;
    // The presets are saved by a processor, which needs JUCE's message thread.
    const juce::ScopedJuceInitialiser_GUI juceInit;

    const tavori::tools::WriterCommandLine arguments (
        argc, argv, StarterLibraryWriter::getDefaultSettingsRoot(),
        "Usage: tavori_starter_library [--root DIR] [--force]\n"
        "  Writes the starter instruments, presets, LFO shapes, samples and impulse\n"
        "  responses into DIR\n"
        "  (default: " +
            StarterLibraryWriter::getDefaultSettingsRoot().getFullPathName() +
            ").\n"
            "  Nothing is changed when a library is already installed there, and\n"
            "  existing files are never replaced; --force rewrites the starter\n"
            "  library's own files.\n");
    // The test is whether a code is set, not what it is, so a set code of 0 also ends the program
    // here, before the writer has been created.
    if (arguments.exitCode)
        return *arguments.exitCode;
    const auto& root = arguments.root;
    const auto force = arguments.force;

    const StarterLibraryWriter writer (root);
    const auto report = writer.write (force);
    // The messages are printed before the outcome is looked at, so a failed run shows its details
    // ahead of the closing error line.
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
        // Leaves the switch instead of returning, which leads to the error text and exit code 1
        // below.
        case StarterLibraryWriter::Outcome::failed:
            break;
    }
    std::cerr << "The starter library could not be written completely.\n";
    return 1;
}
