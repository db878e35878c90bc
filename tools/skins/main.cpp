// Draws the skins "Black", "Light" and "Skin 1" into a settings root.
#include "SkinWriter.h"

#include "WriterCommandLine.h"
#include "platform/SettingsRoot.h"

#include <iostream>

// Each outcome gets its own line of text. Failures go to the error stream, so they stay visible
// when normal output is redirected.
int main (int argc, char** argv)
{
    // Fonts and images need JUCE's GUI side.
    const juce::ScopedJuceInitialiser_GUI juceInit;

    // The settings root is passed in and also spelled out in the usage text, so both must come
    // from the same call for the help to name the right default.
    const tavori::tools::WriterCommandLine arguments (
        argc, argv, tessan::SettingsRoot::get(),
        "Usage: tavori_skins [--root DIR] [--force]\n"
        "  Draws the skins \"Black\", \"Light\" and \"Skin 1\" into DIR/Tavori3/Skins\n"
        "  (default: " +
            tessan::SettingsRoot::get().getFullPathName() +
            ").\n"
            "  A skin whose folder exists is left alone; --force rewrites the\n"
            "  generator's own files and leaves any others.\n");
    // A value here means the command line has already settled how the run ends, so it returns
    // before the writer is built.
    if (arguments.exitCode)
        return *arguments.exitCode;
    const auto& root = arguments.root;
    const auto force = arguments.force;

    const tavori::skins::SkinWriter writer (root);
    const auto report = writer.write (force);
    for (const auto& name : report.written)
        std::cout << "Skin \"" << name << "\" written.\n";
    for (const auto& name : report.kept)
        std::cout << "Skin \"" << name << "\" is there already; left alone.\n";
    for (const auto& name : report.failures)
        std::cerr << "Skin \"" << name << "\" could not be written completely into "
                  << writer.getSkinsFolder().getFullPathName() << ".\n";
    // Scripts can test this status without parsing the text above.
    return report.ok() ? 0 : 1;
}
