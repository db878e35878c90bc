#include "DownloadManager.h"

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
    stopPass();
    downloads.clear();
    masterReference.clear();
}

void DownloadManager::stopPass()
{
    signalThreadShouldExit();
    notify();
    // Reads return within the time-out, so the thread ends by itself.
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
    for (const auto& entry : relativePaths)
    {
        auto* download = downloads.add (new Download());
        download->url = juce::URL (baseText + (entry.startsWithChar ('/') ? entry.substring (1) : entry));
        download->downloadFolder = downloadFolder;
        download->finishedListener = this;
        download->timeoutMs = timeoutMs;
        download->stopRequested = [this] { return threadShouldExit(); };
    }
    totalCount = relativePaths.size();
}

void DownloadManager::clearDownloads()
{
    downloads.clear();
}

void DownloadManager::run()
{
    if (threadShouldExit())
        return;

    for (auto* download : downloads)
    {
        if (threadShouldExit())
            return;
        download->toFile (true);
        if (finishedThisRun.load() >= maximumUnpackedPerPass)
        {
            restartRequested = true;
            finishedThisRun = 0;
            return;
        }
    }

    wait (50);

    bool allPresent = true;
    for (auto* download : downloads)
        if (download->targetFolder == juce::File() || !download->targetFolder.exists())
            allPresent = false;

    if (allPresent)
    {
        listeners.call ([this] (Listener& l) { l.downloadSucceeded (this); });
        postToListeners (&Listener::downloadSucceededUI);
        return;
    }

    postToListeners (&Listener::downloadSucceededUI);
    const bool connected = connectionWorks();
    if (threadShouldExit())
        return;
    if (!connected)
        postToListeners (&Listener::probablyNoInternetConnection);
    else
        reportFailed(); // archives are missing although the server can be reached
}

bool DownloadManager::connectionWorks()
{
    auto stream = connectionTestUrl.createInputStream (
        juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
            .withConnectionTimeoutMs (timeoutMs)
            .withNumRedirectsToFollow (5));
    return stream != nullptr;
}

void DownloadManager::finishedDownload (bool ok, Download& download, bool unzipped)
{
    if (!ok)
        return;

    if (unzipped)
    {
        juce::Thread::sleep (10);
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
        ++finishedCount;
    }

    const auto total = totalCount.load();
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
    juce::MessageManager::callAsync (
        [weak = self, f]
        {
            if (auto* manager = weak.get())
                manager->listeners.call ([manager, f] (Listener& l) { (l.*f) (manager); });
        });
}

juce::StringArray DownloadManager::getFinishedNames() const
{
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
    finishedNames.clearQuick();
}
} // namespace ostr
