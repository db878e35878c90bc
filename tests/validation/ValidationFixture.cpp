#include "validation/ValidationFixture.h"

#include "offline_renderer/OfflineRenderer.h"
#include "starter_library/StarterLibraryWriter.h"

#include <cstdio>
#include <unistd.h>

namespace tavori::test
{
namespace
{
// The starter library written once for this build of the test program, in
// the build tree. Test processes run in parallel: each writes into a folder
// of its own and renames it into place; a loser of the race throws its copy away.
juce::File cachedStarterLibrary()
{
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto key = juce::String::toHexString (program.getLastModificationTime().toMilliseconds()) + "-" +
                     juce::String::toHexString (program.getSize());
    const juce::File cacheRoot (TAVORI_TEST_CACHE_DIR);
    const auto cached = cacheRoot.getChildFile ("starter-" + key);
    if (cached.getChildFile ("complete").existsAsFile())
        return cached;

    cacheRoot.createDirectory();
    // Libraries of earlier builds are stale.
    for (const auto& old : cacheRoot.findChildFiles (juce::File::findDirectories, false, "starter-*"))
        old.deleteRecursively();
    const auto writing = cacheRoot.getChildFile ("writing-" + juce::String ((int) ::getpid()));
    writing.deleteRecursively();
    const starter::StarterLibraryWriter writer (writing);
    const auto report = writer.write (false);
    if (report.outcome != starter::StarterLibraryWriter::Outcome::installed)
        throw std::runtime_error (report.messages.joinIntoString ("\n").toStdString());
    writing.getChildFile ("path").replaceWithText (writing.getFullPathName());
    writing.getChildFile ("complete").create();
    if (std::rename (writing.getFullPathName().toRawUTF8(), cached.getFullPathName().toRawUTF8()) != 0)
        writing.deleteRecursively();
    return cached;
}
} // namespace

void ValidationFixture::SetUp()
{
    const auto cached = cachedStarterLibrary();
    const auto root = settingsRoot();
    ASSERT_TRUE (cached.copyDirectoryTo (root));
    // The library's location file names the folder it was written in.
    const auto writtenAt = cached.getChildFile ("path").loadFileAsString();
    const auto location = root.getChildFile ("Tavori2").getChildFile ("Settings.xml");
    ASSERT_TRUE (
        location.replaceWithText (location.loadFileAsString().replace (writtenAt, root.getFullPathName())));
}

juce::File ValidationFixture::presetFile (const ValidationSound& sound) const
{
    return dataFolder().getChildFile ("Presets").getChildFile (sound.preset);
}

::testing::AssertionResult ValidationFixture::loadSound (const ValidationSound& sound)
{
    render::OfflineRenderer renderer (*processor);
    const auto result = renderer.loadPreset (presetFile (sound));
    if (result.failed())
        return ::testing::AssertionFailure() << sound.name << ": " << result.getErrorMessage();
    if (sound.setUp)
        sound.setUp (*processor);
    return ::testing::AssertionSuccess();
}

TavoriAudioProcessor& ValidationFixture::buildWith (const ValidationSound& sound, double sampleRate,
                                                    int blockSize)
{
    host.reset();
    processor.reset();
    build();
    EXPECT_TRUE (loadSound (sound));
    host = std::make_unique<ValidationHost> (*processor);
    host->prepare (sampleRate, blockSize);
    processor->synth.setRandomSeed (0x5eed);
    processor->stepSequencer.setRandomSeed (0x5eed);
    return *processor;
}
} // namespace tavori::test
