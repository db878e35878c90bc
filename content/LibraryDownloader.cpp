#include "LibraryDownloader.h"

#include <functional>

namespace
{
constexpr int poolThreads = 2;
constexpr int jobStopMs = 50;
} // namespace

LibraryDownloader::LibraryDownloader (const juce::File& instrumentFolderToUse,
                                      const juce::File& dataFolderToUse, bool libraryFound, bool startNow)
    : instrumentFolder (instrumentFolderToUse)
    , dataFolder (dataFolderToUse)
    , presetsFolder (dataFolderToUse.getChildFile ("Presets"))
    , completionFile (dataFolderToUse.getChildFile ("LibraryDownloadCompleted.xml"))
{
    done.store (false);
    if (libraryFound && startNow)
        start();
    else if (libraryFound)
        done.store (true);
}

LibraryDownloader::~LibraryDownloader()
{
    stop();
    pool.reset();
}

void LibraryDownloader::start()
{
    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (poolThreads);
    running.store (true);
    pool->addJob (std::function<juce::ThreadPoolJob::JobStatus()> ([this] { return runStartJob(); }));
}

void LibraryDownloader::stop()
{
    if (done.load())
        return;
    if (pool != nullptr)
        pool->removeAllJobs (true, jobStopMs);
    // The download thread comes with the transfer; there is none to stop yet.
    running.store (false);
}

juce::ThreadPoolJob::JobStatus LibraryDownloader::runStartJob()
{
    // No archive list can be fetched yet, so there is nothing to download.
    running.store (false);
    return juce::ThreadPoolJob::jobHasFinished;
}
