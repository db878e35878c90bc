// Draws the skins "Black", "Light" and "Skin 1" into a settings root.
#include "SkinWriter.h"

#include "platform/SettingsRoot.h"

#include <iostream>

namespace
{
void printUsage()
{
    std::cout << "Usage: tavori_skins [--root DIR] [--force]\n"
                 "  Draws the skins \"Black\", \"Light\" and \"Skin 1\" into DIR/Tavori3/Skins\n"
                 "  (default: "
              << tessan::SettingsRoot::get().getFullPathName()
              << ").\n"
                 "  A skin whose folder exists is left alone; --force rewrites the\n"
                 "  generator's own files and leaves any others.\n";
}
} // namespace

int main (int argc, char** argv)
{
    // Fonts and images need JUCE's GUI side.
    const juce::ScopedJuceInitialiser_GUI juceInit;

    auto root = tessan::SettingsRoot::get();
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

    const tavori::skins::SkinWriter writer (root);
    const auto report = writer.write (force);
    for (const auto& name : report.written)
        std::cout << "Skin \"" << name << "\" written.\n";
    for (const auto& name : report.kept)
        std::cout << "Skin \"" << name << "\" is there already; left alone.\n";
    for (const auto& name : report.failures)
        std::cerr << "Skin \"" << name << "\" could not be written completely into "
                  << writer.getSkinsFolder().getFullPathName() << ".\n";
    return report.ok() ? 0 : 1;
}
