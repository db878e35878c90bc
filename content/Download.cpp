/*
 * Fetches one archive and unpacks it, synchronously on the calling thread. toFile derives the
 * local names from the URL, then refuses, skips an existing folder or hands over to doDownload,
 * whose every path ends in finished. Each attempt therefore makes exactly one listener call, if a
 * listener is set. Errors travel in lastError, not as exceptions. The URL, folder and listener
 * must be set before toFile, which can be called again for another attempt.
 */
#include "Download.h"

#include "ArchiveExtractor.h"
#include "ContentSettings.h"

namespace ostr
{
Download::Download()
{
    // Left unzeroed, since only the bytes a read delivered are written out.
    buffer.allocate ((size_t) bufferSize, false);
}

void Download::toFile (bool unzip)
{
    isFinished = false;
    lastError = {};
    const auto text = url.toString (false);
    const auto fileName = text.fromLastOccurrenceOf ("/", false, false);
    unzipWhenFinished = unzip;
    name = fileName.upToLastOccurrenceOf (".", false, false);
    if (!fileName.containsChar ('.'))
        name = fileName;
    name = name.replaceCharacter ('_', ' ');

    // Clears both paths so that nothing from an earlier attempt remains; the manager counts an
    // empty targetFolder as missing.
    const auto refuse = [this] (const juce::String& reason)
    {
        archiveFile = juce::File();
        targetFolder = juce::File();
        succeeded = false;
        failed = true;
        lastError = reason;
        isFinished = true;
        if (finishedListener != nullptr)
            finishedListener->finishedDownload (false, *this, true);
    };

    if (refusal.isNotEmpty())
        return refuse (refusal);
    // Without a folder a name would resolve against the working folder.
    if (downloadFolder == juce::File())
        return refuse ("No download folder");

    if (name.isEmpty())
    {
        // An archive without a name stands for the library folder itself.
        if (!downloadFolder.isDirectory())
            return refuse ("The library folder is missing");
        // The folder is known to exist here, so the check below reports success without a
        // transfer.
        archiveFile = juce::File();
        targetFolder = downloadFolder;
    }
    else if (ArchiveExtractor::isPlainName (fileName) && ArchiveExtractor::isPlainName (name))
    {
        // The archive keeps its underscores; the folder uses the name with spaces, which must also
        // be the folder's name inside the archive.
        archiveFile = downloadFolder.getChildFile (fileName);
        targetFolder = downloadFolder.getChildFile (name);
    }
    else
    {
        // A name from the list never becomes a path outside the folder.
        return refuse ("Not a plain archive name: " + fileName);
    }

    // An existing folder counts as complete, because extraction moves it into place only after
    // every entry succeeded.
    if (targetFolder.isDirectory())
    {
        succeeded = true;
        isFinished = true;
        if (finishedListener != nullptr)
            finishedListener->finishedDownload (true, *this, false);
        return;
    }
    doDownload (url, archiveFile);
}

void Download::doDownload (const juce::URL& urlToUse, const juce::File& archive)
{
    failed = false;
    // Negative means the length is unknown; the loop then reads until the transfer is exhausted.
    totalLength = -1;
    bytesDownloaded = 0;

    if (!ContentSettings::isPermittedServer (urlToUse))
    {
        failed = true;
        lastError = "Refused address: " + urlToUse.toString (false);
        finished (false);
        return;
    }
    // FileOutputStream appends to an existing file, so a leftover archive would end up in front of
    // the new data.
    if (archive.exists() && !archive.deleteFile())
    {
        failed = true;
        lastError = "Cannot replace " + archive.getFullPathName();
        finished (false);
        return;
    }

    {
        // The enclosing block closes the stream before finished opens or deletes the file.
        juce::FileOutputStream out (archive, (size_t) bufferSize);
        if (out.failedToOpen())
        {
            failed = true;
            lastError = "Cannot write " + archive.getFullPathName();
        }
        else
        {
            std::unique_ptr<WebTransfer> ownTransfer;
            auto* in = transfer;
            if (in == nullptr)
            {
                ownTransfer = std::make_unique<WebTransfer>();
                in = ownTransfer.get();
            }
            // Every redirect passes the same address check as the first address.
            if (!in->open (urlToUse, timeoutMs, &ContentSettings::isPermittedServer,
                           [this] { return shouldStop(); }))
            {
                failed = true;
                lastError = in->getError();
            }
            else if (in->getStatusCode() != 200)
            {
                // An error page is never stored as an archive.
                failed = true;
                lastError = "The server answered " + juce::String (in->getStatusCode());
            }
            else
            {
                totalLength = in->getTotalLength();
                // Data already received is read out even when the transfer
                // ended in error; the error is judged afterwards.
                while (!in->isExhausted())
                {
                    if (shouldStop())
                    {
                        failed = true;
                        lastError = "Stopped";
                        break;
                    }
                    // Never asks for more than the stated length: for 40000 bytes the reads ask
                    // for at most 32768 and then, if that came in full, 7232. A stated length of 0
                    // leaves the loop at once.
                    auto toRead = (juce::int64) bufferSize;
                    if (totalLength >= 0)
                        toRead = juce::jmin (toRead, totalLength - bytesDownloaded);
                    if (toRead <= 0)
                        break;
                    const auto n = in->read (buffer.get(), (int) toRead);
                    if (n <= 0)
                        break;
                    if (!out.write (buffer.get(), (size_t) n))
                    {
                        failed = true;
                        lastError = "Cannot write " + archive.getFullPathName();
                        break;
                    }
                    bytesDownloaded += n;
                    if (totalLength >= 0 && bytesDownloaded == totalLength)
                        break;
                }
                // Buffered data may reach the disk only now, so a full disk can first show up in
                // the status after the flush.
                out.flush();
                if (!failed && out.getStatus().failed())
                {
                    failed = true;
                    lastError = "Cannot write " + archive.getFullPathName();
                }
                // With an unknown length only the transfer's own error reveals an early end; with
                // a known one the byte count does too. The text "Stopped" is passed on, so a
                // requested stop is not reported as a broken transfer.
                if (!failed && (in->isError() || (totalLength > 0 && bytesDownloaded < totalLength)))
                {
                    failed = true;
                    lastError =
                        in->getError() == "Stopped" ? juce::String ("Stopped") : "The transfer ended early";
                }
            }
            in->close();
        }
    }
    finished (!failed);
}

void Download::finished (bool ok)
{
    succeeded = ok;
    // A failed transfer keeps nothing: an error page or a partial body is no archive.
    if (!ok && archiveFile != juce::File() && archiveFile.existsAsFile())
        archiveFile.deleteFile();
    if (ok && unzipWhenFinished)
    {
        const auto result = ArchiveExtractor::extractFolder (archiveFile, downloadFolder, name,
                                                             [this] { return shouldStop(); });
        // Deleted whether or not unpacking worked: the folder alone marks an archive as present,
        // and a failed one is fetched afresh.
        archiveFile.deleteFile();
        if (result.failed())
        {
            // Nothing half unpacked counts: the next pass tries again.
            succeeded = false;
            lastError = result.getErrorMessage();
        }
    }
    // Set before the call so that the listener sees the final state.
    isFinished = true;
    if (finishedListener != nullptr)
        finishedListener->finishedDownload (succeeded, *this, true);
}
} // namespace ostr
