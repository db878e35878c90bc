/*
 * Starts the library download through the processor and checks which downloader does the work, in
 * which folder, and who hears about it. If construction left an idle downloader, the same object
 * is started again; if it left none, a new one is created and tied to the processor's progress
 * value. Listeners can be attached only while a downloader exists.
 */
#include "processor/ProcessorFixture.h"

#include "support/MessageLoop.h"

using namespace tavori::test;

namespace
{
// Does nothing when called; the test needs only its address to register and look up.
class NullListener : public ostr::DownloadManager::Listener
{
public:
    void downloadSucceeded (ostr::DownloadManager*) override {}
    void downloadSucceededUI (ostr::DownloadManager*) override {}
    void downloadFailed (ostr::DownloadManager*) override {}
};

class ProcessorDownloadTest : public ProcessorFixture
{
protected:
    // Must run before build(): with no folder chosen, a finished download makes the constructor
    // leave out the downloader.
    static void markLibraryComplete()
    {
        dataFolder().createDirectory();
        dataFolder()
            .getChildFile ("LibraryDownloadCompleted.xml")
            .replaceWithText ("<DownloadProgress Done=\"1\"/>");
    }
};
} // namespace

TEST_F (ProcessorDownloadTest, StartingRestartsTheDownloaderInTheCurrentInstrumentFolder)
{
    auto& p = build();
    ASSERT_NE (p.libraryDownloader, nullptr) << "a first start waits for a location";
    auto* downloader = p.libraryDownloader.get();
    ASSERT_EQ (downloader->getPool(), nullptr);

    // The folder is changed after construction, so the downloader still holds the old one until
    // startDownloadLibrary() hands over the new.
    p.instrumentFolder = settingsRoot().getChildFile ("Chosen");
    p.instrumentFolder.createDirectory();
    p.startDownloadLibrary();
    EXPECT_EQ (p.libraryDownloader.get(), downloader) << "the same downloader starts again";
    EXPECT_EQ (downloader->instrumentFolder, p.instrumentFolder);
    ASSERT_NE (downloader->getPool(), nullptr);
    // Nothing to fetch on this machine: a failed start, recorded as not done.
    EXPECT_TRUE (runMessageLoopUntil (
        []
        {
            return dataFolder()
                .getChildFile ("LibraryDownloadCompleted.xml")
                .loadFileAsString()
                .contains ("Done=\"0\"");
        }));
}

TEST_F (ProcessorDownloadTest, StartingWithoutADownloaderCreatesOneOnTheProgressValue)
{
    markLibraryComplete();
    auto& p = build();
    ASSERT_EQ (p.libraryDownloader, nullptr);

    NullListener listener;
    p.addDownloadManagerListener (&listener); // no downloader: nothing happens

    p.state.libraryFound = true;
    p.startDownloadLibrary();
    ASSERT_NE (p.libraryDownloader, nullptr);
    EXPECT_EQ (p.libraryDownloader->getProgressTarget(), &p.downloadProgress);
    EXPECT_EQ (p.libraryDownloader->instrumentFolder, p.instrumentFolder);
    EXPECT_NE (p.libraryDownloader->getPool(), nullptr);

    EXPECT_FALSE (p.libraryDownloader->manager.hasListener (&listener));
    p.addDownloadManagerListener (&listener);
    // Adding twice and adding null must both be harmless. After a single removal nothing is left,
    // which shows that the second call made no second entry.
    p.addDownloadManagerListener (&listener);
    p.addDownloadManagerListener (nullptr);
    EXPECT_TRUE (p.libraryDownloader->manager.hasListener (&listener));
    p.libraryDownloader->manager.removeListener (&listener);
    EXPECT_FALSE (p.libraryDownloader->manager.hasListener (&listener)) << "it was added once";
}
