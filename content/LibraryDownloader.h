#pragma once

#include "ContentSettings.h"
#include "DownloadManager.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// Brings the instrument library into the instrument folder, one archive per
// instrument from the content server. The list comes from "aInstruments.info"
// in the data folder, or else from the instruments the factory presets name.
// Passes stopped at the manager's 60-archive limit are continued by the
// 500 ms timer; a complete pass writes "LibraryDownloadCompleted.xml" with
// "Done" "1". While the library is incomplete it also tells the preset
// browser which presets of a bank can be played ("AvailablePresets").
//
// Threads: built, started, restarted and destroyed on the message thread,
// which alone makes and destroys the pool. The start job and the
// available-presets jobs run on the pool and work on copies of their inputs;
// downloadSucceeded and downloadFailed run on the download thread (or the
// start job's thread for an empty list). Posted calls never reach a
// destroyed downloader.
class LibraryDownloader : public ostr::DownloadManager::Listener,
                          public juce::ThreadPoolJob,
                          public juce::Timer
{
public:
    // With locationKnown and startNow the download starts at once; with
    // locationKnown alone it is marked done; without locationKnown nothing
    // starts until startDownloadLibrary().
    LibraryDownloader (const juce::File& instrumentFolder, const juce::File& dataFolder, bool locationKnown,
                       bool startNow);
    ~LibraryDownloader() override;

    // Message thread: stops a running pass and waits for it, then builds the
    // list again from instrumentFolder and starts.
    void startDownloadLibrary();
    // Message thread: stops a start job, a running pass (its transfer at once)
    // and the timer's restarts; the status then says the download stopped.
    // Closing the window and quitting run it.
    void stopDownload();
    // The start job's body on a pool thread, with the inputs it was queued with.
    void startdownloadInternalJob (const juce::File& folder, const juce::URL& base);
    void startdownloadInternalJob() { startdownloadInternalJob (instrumentFolder, baseUrl); }

    // The "AvailablePresets" listing of availablePresetsFolder, run on the
    // calling thread; the preset browser queues it through queueAvailablePresets.
    JobStatus runJob() override;
    // Message thread: lists the presets of `folder` whose instruments are
    // present and hands them to `callback` on the message thread, sorted
    // ignoring case. A newer request replaces one that has not reported yet.
    // Does nothing (false) once the download is done.
    bool queueAvailablePresets (const juce::File& folder, std::function<void (juce::StringArray&)> callback);

    void timerCallback() override;

    void downloadSucceeded (ostr::DownloadManager*) override;
    void downloadSucceededUI (ostr::DownloadManager*) override;
    void downloadFailed (ostr::DownloadManager*) override;
    void passEnded (ostr::DownloadManager*, ostr::DownloadManager::Listener::PassEnd how) override;

    // Where the download stands. The window shows "Installing Library..."
    // while it is installing and, once a pass has ended without the whole
    // library, how it ended.
    enum class Status
    {
        idle,          // nothing started yet
        running,       // a start job or passes are under way
        complete,      // the last pass found every instrument
        failed,        // archives are missing although the server answers
        noConnection,  // archives are missing and the connection test failed
        stopped,       // asked to stop before the library was complete
        nothingToFetch // the list was empty
    };
    Status getStatus() const { return status.load(); }
    // Neither done nor ended without the library.
    bool isInstalling() const;
    // "Installing Library..." while installing, how the download ended when
    // it ended without the library, else nothing.
    juce::String getStatusText() const;

    // Repeating-key exclusive-or (InstrumentNameScramble's key for instrument names).
    static std::string decrypt (const std::string& text, const std::string& key);

    // The archive list as the start job builds it: "aInstruments.info", or
    // every preset's descrambled "intr" with "_" for blanks and ".zip".
    juce::StringArray buildArchiveList() const;

    void setProgressTarget (std::atomic<double>* target) { manager.progress = target; }
    std::atomic<double>* getProgressTarget() const { return manager.progress.load(); }
    juce::ThreadPool* getPool() const { return pool.get(); }
    juce::StringArray getAvailablePresets() const;

    juce::File instrumentFolder;
    juce::File dataFolder;
    juce::File presetsFolder;
    juce::File completionFile;
    juce::URL baseUrl;
    ostr::DownloadManager manager;
    std::unique_ptr<juce::ThreadPool> pool;
    std::atomic<bool> done{ false };
    std::atomic<bool> started{ false };
    // Written by whichever thread ends a pass or a start, read by the window.
    std::atomic<Status> status{ Status::idle };
    // The list's length and the instruments in place when the last pass ended.
    std::atomic<int> listedArchives{ 0 };
    std::atomic<int> presentArchives{ 0 };
    juce::File availablePresetsFolder;
    std::function<void (juce::StringArray&)> onAvailablePresets;

    static constexpr int poolThreads = 2;
    static constexpr int restartIntervalMs = 500;
    static constexpr const char* archiveListName = "aInstruments.info";
    static constexpr const char* completionFileName = "LibraryDownloadCompleted.xml";

private:
    class AvailablePresetsJob;

    // Returns false when the job was asked to stop (nothing to report).
    bool listAvailablePresets (const juce::File& folder, juce::StringArray& result,
                               const std::function<bool()>& stopAsked) const;
    void queueStartJob();
    bool writeCompletion (bool complete) const;
    void postAvailablePresets (juce::StringArray list, int generation,
                               std::function<void (juce::StringArray&)> callback);

    ContentSettings settings;
    juce::StringArray availablePresets;
    juce::CriticalSection availablePresetsLock;
    std::atomic<int> availablePresetsGeneration{ 0 };
    std::atomic<bool> startJobPending{ false };
    // Made once on the message thread; copies of it are posted from any thread.
    juce::WeakReference<LibraryDownloader> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LibraryDownloader)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryDownloader)
};
