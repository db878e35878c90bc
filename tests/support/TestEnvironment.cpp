#include "support/TestEnvironment.h"

#include "ContentSettings.h"
#include "support/LoopbackServer.h"

#include <cstdlib>

namespace tavori::test
{
namespace
{
juce::File dataHome;
}

void TestEnvironment::SetUp()
{
    dataHome = juce::File::createTempFile ("tavori-tests");
    dataHome.createDirectory();
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    // The software GL driver would keep a shader cache in the user's home,
    // written by a thread of its own that ThreadSanitizer cannot see into.
    ::setenv ("MESA_SHADER_CACHE_DISABLE", "true", 1);
    juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

    // No test may reach an outside host: every address defaults to a closed
    // port of this machine unless a test's settings name its own server.
    const auto closed = "http://127.0.0.1:" + juce::String (LoopbackServer::findClosedPort()) + "/";
    ContentSettings local;
    local.contentServer = closed;
    local.connectionTest = closed;
    local.supportPage = "https://127.0.0.1/support";
    local.expansionsPage = "https://127.0.0.1/expansions";
    local.manualPage = "https://127.0.0.1/manual";
    ContentSettings::setProcessDefaults (local);
}

void TestEnvironment::TearDown()
{
    juce.reset();
    dataHome.deleteRecursively();
}

juce::File TestEnvironment::getDataHome()
{
    return dataHome;
}
} // namespace tavori::test
