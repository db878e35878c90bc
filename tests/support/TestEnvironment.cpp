#include "support/TestEnvironment.h"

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
    juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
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
