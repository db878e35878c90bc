#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

// Brings the instrument library into the instrument folder, one archive per
// instrument. The transfer itself is not built yet: a started downloader
// queues its start job, which finds nothing to fetch and finishes without
// writing any file, and the done flag stays clear (the library is not
// complete). The folders, flags, progress target and stopping are real.
class LibraryDownloader
{
public:
    // With libraryFound and startNow the download starts at once on the
    // downloader's own pool of two threads; with libraryFound alone it is
    // marked done; without libraryFound it waits until it is given a folder.
    LibraryDownloader (const juce::File& instrumentFolder, const juce::File& dataFolder, bool libraryFound,
                       bool startNow);
    // Stops as stop() does.
    ~LibraryDownloader();

    // Creates the pool on the first call and queues the start job.
    void start();

    // While the download is not done: removes the start job (interrupting it
    // and waiting up to 50 ms), stops the download thread (up to 10 s) and
    // clears the running flag.
    void stop();

    // The processor's progress value, written as archives finish (the
    // download thread is its one writer); null until it is set.
    void setProgressTarget (double* target) { progressTarget = target; }
    double* getProgressTarget() const { return progressTarget; }

    bool isRunning() const { return running.load(); }
    juce::ThreadPool* getPool() const { return pool.get(); }

    juce::File instrumentFolder;
    juce::File dataFolder;
    juce::File presetsFolder;
    juce::File completionFile;
    // Set when the library needs no download.
    std::atomic<bool> done{ false };

private:
    juce::ThreadPoolJob::JobStatus runStartJob();

    std::atomic<bool> running{ false };
    double* progressTarget = nullptr;
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryDownloader)
};
