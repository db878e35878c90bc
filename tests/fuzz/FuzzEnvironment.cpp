#include "FuzzEnvironment.h"

#include "ContentSettings.h"

#include <cstdlib>

namespace tavori::fuzz
{
namespace
{
juce::File makeHome()
{
    // The run script names a folder it removes after the target; a target run
    // on its own takes a temporary one.
    const char* given = std::getenv ("TAVORI_FUZZ_HOME");
    auto home =
        given != nullptr && *given != 0 ? juce::File (given) : juce::File::createTempFile ("tavori-fuzz");
    home.createDirectory();
    ::setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
    return home;
}
} // namespace

FuzzEnvironment::FuzzEnvironment()
    : home (makeHome())
{
    scratch().createDirectory();
    // Port 9 (discard) of this machine: nothing answers, nothing leaves it.
    ContentSettings local;
    local.contentServer = "http://127.0.0.1:9/";
    local.connectionTest = "http://127.0.0.1:9/";
    local.supportPage = "https://127.0.0.1/support";
    local.expansionsPage = "https://127.0.0.1/expansions";
    local.manualPage = "https://127.0.0.1/manual";
    ContentSettings::setProcessDefaults (local);
}

FuzzEnvironment& FuzzEnvironment::get()
{
    // Left to the process's end: the run script removes the folder.
    static auto* environment = new FuzzEnvironment();
    return *environment;
}

juce::File FuzzEnvironment::write (const juce::File& file, const uint8_t* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
    return file;
}
} // namespace tavori::fuzz
