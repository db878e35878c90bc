#include "validation/ValidationFixture.h"

#include "offline_renderer/OfflineRenderer.h"
#include "starter_library/StarterLibraryWriter.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavori::test
{
namespace
{
// An exclusive lock on a file, held by one test process at a time.
class CacheLock
{
public:
    explicit CacheLock (const juce::File& file)
        : descriptor (::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0644))
    {
        if (descriptor >= 0)
            ::flock (descriptor, LOCK_EX);
    }

    ~CacheLock()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

private:
    int descriptor;
    JUCE_DECLARE_NON_COPYABLE (CacheLock)
};

// The starter library written once for this build of the test program, in
// the build tree: the first test process writes it into a folder of its own
// and renames it into place, the others wait for it.
juce::File cachedStarterLibrary()
{
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto key = juce::String::toHexString (program.getLastModificationTime().toMilliseconds()) + "-" +
                     juce::String::toHexString (program.getSize());
    const juce::File cacheRoot (TAVORI_TEST_CACHE_DIR);
    const auto cached = cacheRoot.getChildFile ("starter-" + key);
    if (cached.getChildFile ("complete").existsAsFile())
        return cached;

    // One process writes while the others wait: the synthesis is slow under
    // the sanitizers, and every test process would otherwise write its own.
    cacheRoot.createDirectory();
    const CacheLock writer (cacheRoot.getChildFile ("lock"));
    if (cached.getChildFile ("complete").existsAsFile())
        return cached;

    // Libraries of earlier builds are stale.
    for (const auto& old : cacheRoot.findChildFiles (juce::File::findDirectories, false, "starter-*"))
        old.deleteRecursively();
    const auto writing = cacheRoot.getChildFile ("writing-" + juce::String ((int) ::getpid()));
    writing.deleteRecursively();
    const auto report = starter::StarterLibraryWriter (writing).write (false);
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
