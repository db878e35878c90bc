#pragma once

#include "Download.h"
#include "WebTransfer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <optional>

namespace ostr
{
// Downloads a list of instrument archives on its own thread "DownloadThread",
// one pass per start, unpacks each into the download folder and tells its
// listeners how the pass ended. A pass stops after 60 unpacked archives with
// restartRequested set; the owner starts the next pass, which skips what is
// there.
//
// Threads: the list is built or cleared only while no pass runs (or from
// downloadSucceeded at the end of one). finishedNames is guarded; the
// counters are atomics. Calls posted to the message thread never reach a
// destroyed manager.
class DownloadManager : public juce::Thread, public Download::FinishedListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Every instrument folder is present; on the download thread.
        virtual void downloadSucceeded (DownloadManager*) = 0;
        // A pass has ended; on the message thread.
        virtual void downloadSucceededUI (DownloadManager*) = 0;
        // Archives are missing although the connection works, or the list
        // was empty; on the thread that found it (the download thread at the
        // end of a pass).
        virtual void downloadFailed (DownloadManager*) = 0;
        // Archives are missing and the connection test failed; on the message thread.
        virtual void probablyNoInternetConnection (DownloadManager*) {}

        // How a pass ended: every pass but one stopped at the limit ends with
        // this call, on the download thread, before its last report (the
        // failure or the missing connection) and before its posted calls.
        enum class PassEnd
        {
            complete,     // every instrument folder is present
            incomplete,   // archives are missing although the server can be reached
            noConnection, // archives are missing and the connection test failed
            stopped       // the pass was asked to stop
        };
        virtual void passEnded (DownloadManager*, PassEnd) {}
    };

    DownloadManager();
    // Stops a running pass and waits for it; then deletes the downloads.
    ~DownloadManager() override;

    // Replaces the list: each path is appended to the base (one "/" between them).
    void setListOfRelativePathsAsStringArray (juce::URL base, const juce::StringArray& relativePaths);
    // Deletes every download; finishedNames and the counters stay.
    void clearDownloads();

    void run() override;
    void finishedDownload (bool ok, Download& download, bool unzipped) override;

    // Adds once; null is ignored.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    bool hasListener (Listener* listener) const;
    // Tells every listener (last added first) that downloads failed.
    void reportFailed();

    // Asks a running pass to stop and waits for it. A transfer or connection
    // test wakes at once, an archive being unpacked stops at its next entry.
    void stopPass();

    // Copies and changes of finishedNames under its guard.
    juce::StringArray getFinishedNames() const;
    bool hasFinishedNames() const;
    void clearFinishedNames();
    // A stable view for callers that walk it: calls f under the guard.
    template <typename Function>
    void withFinishedNames (Function&& f) const
    {
        const juce::ScopedLock sl (finishedNamesLock);
        f (finishedNames);
    }

    int getNumDownloads() const { return downloads.size(); }
    Download* getDownload (int index) const { return downloads[index]; }

    juce::File downloadFolder;
    std::atomic<bool> restartRequested{ false };
    std::atomic<int> finishedThisRun{ 0 };
    std::atomic<int> finishedCount{ 0 };
    std::atomic<int> totalCount{ 0 };
    // Not owned; set by the owner, possibly while a pass runs.
    std::atomic<std::atomic<double>*> progress{ nullptr };

    // Settings (see ContentSettings): the connection test's address and the
    // time-out of one transfer or test.
    juce::URL connectionTestUrl;
    int timeoutMs = Download::defaultTimeoutMs;
    // A stop waits this long beyond the time-out before the thread would be forced.
    static constexpr int stopMarginMs = 5000;

    static constexpr int maximumUnpackedPerPass = 60;
    static constexpr int reservedEntries = 1470;

private:
    // Posts a call of f on every listener (last added first) to the message thread.
    void postToListeners (void (Listener::*f) (DownloadManager*));
    // The pass's body; empty when it stopped at the limit.
    std::optional<Listener::PassEnd> runPass();
    bool connectionWorks();
    void reportEnd (Listener::PassEnd how);

    // Every transfer of a pass runs on it, one at a time; stopPass wakes it.
    WebTransfer transfer;
    juce::OwnedArray<Download> downloads;
    juce::StringArray finishedNames;
    juce::CriticalSection finishedNamesLock;
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    // Made once at construction; copies are posted from the download thread.
    juce::WeakReference<DownloadManager> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DownloadManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadManager)
};
} // namespace ostr
