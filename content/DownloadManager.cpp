/*
 * Works through a list of archives one after another on its own thread and reports how the pass
 * ended. run calls runPass, which runs each Download to its end; every Download calls back into
 * finishedDownload on the same thread, where the counters and progress are updated. Success is
 * then judged by the folders on disk, not by the results of the downloads, and a connection test
 * tells a missing network from missing archives. The list is not locked, so it must be built
 * before the thread starts and left alone while a pass walks it.
 */
#include "DownloadManager.h"

#include "ArchiveExtractor.h"
#include "ContentSettings.h"

namespace ostr
{
DownloadManager::DownloadManager()
    : juce::Thread ("DownloadThread")
    , connectionTestUrl (ContentSettings::defaultConnectionTest)
{
    self = this;
    downloads.ensureStorageAllocated (reservedEntries);
    finishedNames.ensureStorageAllocated (reservedEntries);
}

DownloadManager::~DownloadManager()
{
    // The thread walks the downloads and uses the transfer, so it must end before they go.
    // Clearing masterReference then turns calls still waiting on the message thread into no-ops.
    stopPass();
    downloads.clear();
    masterReference.clear();
}

void DownloadManager::stopPass()
{
    // The exit flag comes first, so a transfer woken by the next line already finds it set; notify
    // cuts short the wait in runPass. With the default time-out the thread gets 15000 + 5000 =
    // 20000 ms.
    signalThreadShouldExit();
    transfer.wake();
    notify();
    // Only an archive being unpacked can keep it, until its next entry.
    if (!waitForThreadToExit (timeoutMs + stopMarginMs))
        stopThread (1000);
}

void DownloadManager::setListOfRelativePathsAsStringArray (juce::URL base,
                                                           const juce::StringArray& relativePaths)
{
    downloads.clear();
    clearFinishedNames();

    auto baseText = base.toString (true);
    if (!baseText.endsWithChar ('/'))
        baseText << '/';
    for (const auto& listed : relativePaths)
    {
        // One leading slash is dropped because the base already ends in one: "/a.zip" is requested
        // as base plus "a.zip".
        const auto entry = listed.startsWithChar ('/') ? listed.substring (1) : listed;
        auto* download = downloads.add (new Download());
        download->url = juce::URL (baseText + entry);
        // The folder and time-out are copied here, so changing the manager's own fields later does
        // not affect entries already listed.
        download->downloadFolder = downloadFolder;
        download->finishedListener = this;
        download->timeoutMs = timeoutMs;
        download->transfer = &transfer;
        download->stopRequested = [this] { return threadShouldExit(); };
        // One name in the archive folder, as the server reads it too: an entry
        // such as "../x.zip" would ask for a file outside it.
        if (entry.isNotEmpty() && !(ArchiveExtractor::isPlainName (entry) &&
                                    ArchiveExtractor::isPlainName (juce::URL::removeEscapeChars (entry))))
            download->refusal = "Not a plain archive name: " + listed;
    }
    // Refused entries count too, as part of the total that progress is measured against.
    totalCount = relativePaths.size();
}

void DownloadManager::clearDownloads()
{
    downloads.clear();
}

void DownloadManager::run()
{
    // No value means the pass stopped at its limit: restartRequested is set and no listener is
    // called.
    if (const auto how = runPass())
        reportEnd (*how);
}

std::optional<DownloadManager::Listener::PassEnd> DownloadManager::runPass()
{
    using PassEnd = Listener::PassEnd;
    if (threadShouldExit())
        return PassEnd::stopped;

    for (auto* download : downloads)
    {
        if (threadShouldExit())
            return PassEnd::stopped;
        download->toFile (true);
        // Only newly unpacked archives use up the limit; skipped ones do not. If the 60th is also
        // the last in the list, the pass still ends here, and the next one finds everything
        // present and reports it.
        if (finishedThisRun.load() >= maximumUnpackedPerPass)
        {
            restartRequested = true;
            finishedThisRun = 0;
            return std::nullopt;
        }
    }

    wait (50);

    // Starts true, so an empty list counts as complete. A refused download has no target folder
    // and makes the pass incomplete.
    bool allPresent = true;
    for (auto* download : downloads)
        if (download->targetFolder == juce::File() || !download->targetFolder.exists())
            allPresent = false;

    if (allPresent)
    {
        // A listener may clear the list during this call, so the downloads are not touched after
        // it.
        listeners.call ([this] (Listener& l) { l.downloadSucceeded (this); });
        return PassEnd::complete;
    }

    // Posted before the connection test, which can take as long as the time-out. It says only that
    // the pass ended, not that it succeeded.
    postToListeners (&Listener::downloadSucceededUI);
    const bool connected = connectionWorks();
    if (threadShouldExit())
        return PassEnd::stopped;
    return connected ? PassEnd::incomplete : PassEnd::noConnection;
}

void DownloadManager::reportEnd (Listener::PassEnd how)
{
    listeners.call ([this, how] (Listener& l) { l.passEnded (this, how); });
    switch (how)
    {
        case Listener::PassEnd::complete:
            // Posted here only for a complete pass; runPass has already posted it for the
            // incomplete and noConnection ends.
            postToListeners (&Listener::downloadSucceededUI);
            break;
        case Listener::PassEnd::incomplete:
            reportFailed(); // archives are missing although the server can be reached
            break;
        case Listener::PassEnd::noConnection:
            postToListeners (&Listener::probablyNoInternetConnection);
            break;
        case Listener::PassEnd::stopped:
            break;
    }
}

bool DownloadManager::connectionWorks()
{
    // Any answer will do; the address only has to be a web address.
    const bool answered = transfer.open (connectionTestUrl, timeoutMs, &WebTransfer::isWebAddress,
                                         [this] { return threadShouldExit(); });
    transfer.close();
    return answered;
}

void DownloadManager::finishedDownload (bool ok, Download& download, bool unzipped)
{
    if (!ok)
        return;

    if (unzipped)
    {
        juce::Thread::sleep (10);
        // Counts only if the folder is really on disk, whatever the download reported.
        if (download.targetFolder != juce::File() && download.targetFolder.exists())
        {
            {
                const juce::ScopedLock sl (finishedNamesLock);
                finishedNames.addIfNotAlreadyThere (download.name);
            }
            ++finishedCount;
            ++finishedThisRun;
        }
    }
    else
    {
        {
            const juce::ScopedLock sl (finishedNamesLock);
            finishedNames.addIfNotAlreadyThere (download.name);
        }
        // Raises the overall count but not finishedThisRun, so archives already present never
        // trigger a restart.
        ++finishedCount;
    }

    const auto total = totalCount.load();
    // The pointer is loaded once, so the test and the store use the same target even if the owner
    // changes it in between. 3 of 12 gives 0.25, and a total of 0 leaves the value untouched.
    if (auto* target = progress.load(); target != nullptr && total > 0)
        target->store (juce::jmin (1.0, (double) finishedCount.load() / (double) total));
}

void DownloadManager::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener); // ListenerList adds each once
}

void DownloadManager::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

bool DownloadManager::hasListener (Listener* listener) const
{
    return listeners.contains (listener);
}

void DownloadManager::reportFailed()
{
    listeners.call ([this] (Listener& l) { l.downloadFailed (this); });
}

void DownloadManager::postToListeners (void (Listener::*f) (DownloadManager*))
{
    // The lambda captures a weak reference instead of this, because the manager may be gone by the
    // time the message thread runs it.
    juce::MessageManager::callAsync (
        [weak = self, f]
        {
            if (auto* manager = weak.get())
                manager->listeners.call ([manager, f] (Listener& l) { (l.*f) (manager); });
        });
}

juce::StringArray DownloadManager::getFinishedNames() const
{
    // The copy is made under the lock, so the caller can walk it while the download thread adds
    // names.
    const juce::ScopedLock sl (finishedNamesLock);
    return finishedNames;
}

bool DownloadManager::hasFinishedNames() const
{
    const juce::ScopedLock sl (finishedNamesLock);
    return !finishedNames.isEmpty();
}

void DownloadManager::clearFinishedNames()
{
    const juce::ScopedLock sl (finishedNamesLock);
    // clearQuick keeps the storage reserved at construction.
    finishedNames.clearQuick();
}
} // namespace ostr
