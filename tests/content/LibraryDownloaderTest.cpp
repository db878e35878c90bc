#include "LibraryDownloader.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
int countFiles (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles,
                                         "*");
}
} // namespace

TEST (LibraryDownloader, KeepsItsFoldersAndDerivesThePresetsAndCompletionFile)
{
    tavori::test::TempFolder temp;
    const auto instruments = temp.getChildFile ("instruments");
    const auto data = temp.getChildFile ("Tavori3");
    LibraryDownloader downloader (instruments, data, false, true);
    EXPECT_EQ (downloader.instrumentFolder, instruments);
    EXPECT_EQ (downloader.dataFolder, data);
    EXPECT_EQ (downloader.presetsFolder, data.getChildFile ("Presets"));
    EXPECT_EQ (downloader.completionFile, data.getChildFile ("LibraryDownloadCompleted.xml"));
    EXPECT_EQ (downloader.getProgressTarget(), nullptr);
}

TEST (LibraryDownloader, TheThreeStartingCases)
{
    struct Case
    {
        bool libraryFound;
        bool startNow;
        bool done;
        bool hasPool;
    };
    const Case cases[] = {
        { true, true, false, true },
        { true, false, true, false },
        { false, true, false, false },
        { false, false, false, false },
    };

    for (const auto& c : cases)
    {
        tavori::test::TempFolder temp;
        const auto data = temp.getChildFile ("Tavori3");
        ASSERT_TRUE (data.createDirectory());
        {
            LibraryDownloader downloader (temp.getChildFile ("instruments"), data, c.libraryFound,
                                          c.startNow);
            EXPECT_EQ (downloader.done.load(), c.done) << c.libraryFound << c.startNow;
            ASSERT_EQ (downloader.getPool() != nullptr, c.hasPool) << c.libraryFound << c.startNow;
            if (c.hasPool)
                EXPECT_EQ (downloader.getPool()->getNumThreads(), 2);
            else
                EXPECT_FALSE (downloader.isRunning());
        }
        // The start job has nothing to fetch yet: it writes no file anywhere.
        EXPECT_EQ (countFiles (temp.getFolder()), 1);
        EXPECT_EQ (countFiles (data), 0);
    }
}

TEST (LibraryDownloader, StoppingRemovesTheJobAndClearsTheRunningFlag)
{
    tavori::test::TempFolder temp;
    LibraryDownloader downloader (temp.getChildFile ("instruments"), temp.getChildFile ("Tavori3"), true,
                                  true);
    double progress = 0.0;
    downloader.setProgressTarget (&progress);
    EXPECT_EQ (downloader.getProgressTarget(), &progress);

    downloader.stop();
    EXPECT_FALSE (downloader.isRunning());
    EXPECT_FALSE (downloader.done.load());
    // Nothing finished, so nothing reported progress.
    EXPECT_EQ (progress, 0.0);

    // It can be started again and stopped again.
    downloader.start();
    downloader.stop();
    EXPECT_FALSE (downloader.isRunning());
}

TEST (LibraryDownloader, StoppingADoneDownloaderChangesNothing)
{
    tavori::test::TempFolder temp;
    LibraryDownloader downloader (temp.getChildFile ("instruments"), temp.getChildFile ("Tavori3"), true,
                                  false);
    downloader.stop();
    EXPECT_TRUE (downloader.done.load());
    EXPECT_EQ (downloader.getPool(), nullptr);
}
