#pragma once

#include "WebTransfer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace ostr
{
// One archive of the instrument library: its address, the local archive file
// and the instrument folder it unpacks into. It skips itself when that
// folder is already there. Runs on the download manager's thread.
class Download
{
public:
    class FinishedListener
    {
    public:
        virtual ~FinishedListener() = default;
        // ok: the attempt succeeded (transfer and unpacking); unzipped is
        // false only when the download was skipped because its folder existed.
        virtual void finishedDownload (bool ok, Download& download, bool unzipped) = 0;
    };

    Download();

    // Derives the local names, then reports the archive as present or fetches it.
    void toFile (bool unzip);
    // The transfer into the archive file.
    void doDownload (const juce::URL& urlToUse, const juce::File& archive);
    // Unpacks (when asked and ok) and reports.
    void finished (bool ok);

    juce::URL url;
    juce::File downloadFolder;
    juce::File archiveFile;
    juce::String name;
    juce::File targetFolder;
    bool unzipWhenFinished = false;
    bool succeeded = false;
    bool isFinished = false;
    bool failed = false;
    juce::int64 totalLength = -1;
    juce::int64 bytesDownloaded = 0;
    juce::HeapBlock<char> buffer;
    FinishedListener* finishedListener = nullptr;

    // Connection and stall time-out of one transfer.
    int timeoutMs = defaultTimeoutMs;
    // Asked between reads and between archive entries; a true answer ends
    // the attempt as failed. Unset: never.
    std::function<bool()> stopRequested;
    // Why the last attempt failed, for the log and the tests.
    juce::String lastError;
    // Set when the list entry was no plain archive name: every attempt is
    // refused without a request.
    juce::String refusal;
    // The transfer the attempts run on, shared by the manager's downloads
    // (one at a time); null: each attempt makes its own.
    WebTransfer* transfer = nullptr;

    static constexpr int bufferSize = 32768;
    static constexpr int defaultTimeoutMs = 15000;

private:
    bool shouldStop() const { return stopRequested && stopRequested(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Download)
};
} // namespace ostr
