/*
 * Fetches the instrument archives in the background and tells the preset browser which presets can
 * already be played. A start job on the pool builds the archive list and starts the download
 * manager's thread; the manager reports back through the listener methods, which set the done
 * flag, the completion file and the status. The timer starts a further pass when the manager has
 * asked for one. Preset listings run on the same pool under a generation number, and their results
 * return through posted calls that hold a weak reference. A stop settles the pool before the
 * manager, because a pool job can start a pass.
 */
#include "LibraryDownloader.h"

#include "InstrumentNameScramble.h"

#include "platform/SafeFileReplacement.h"
#include "state/SafeXmlParser.h"

namespace
{
// The longest wait, in milliseconds, for the pool's jobs to leave when they are asked to stop.
constexpr int jobStopMs = 10000;

// Returns an empty name for a preset that cannot be read, which listAvailablePresets then treats
// as not playable.
juce::String presetInstrument (const juce::File& preset)
{
    const auto xml = tessan::SafeXmlParser::parse (preset).element;
    if (xml == nullptr)
        return {};
    return InstrumentNameScramble::descramble (xml->getStringAttribute ("intr"));
}
} // namespace

// One request of the preset browser, with its own copy of the folder; a newer
// request makes its result stale.
class LibraryDownloader::AvailablePresetsJob : public juce::ThreadPoolJob
{
public:
    AvailablePresetsJob (LibraryDownloader& d, juce::File f, int g,
                         std::function<void (juce::StringArray&)> cb)
        : juce::ThreadPoolJob ("AvailablePresets")
        , downloader (d)
        , folder (std::move (f))
        , generation (g)
        , callback (std::move (cb))
    {
    }

    // Reports only a listing that ran to its end. It stops early when the pool asks it to or when
    // a newer request has raised the generation, so an outdated listing does not hold a pool
    // thread.
    JobStatus runJob() override
    {
        juce::StringArray list;
        if (downloader.listAvailablePresets (folder, list, [this] { return isStale() || shouldExit(); }))
            downloader.postAvailablePresets (std::move (list), generation, callback);
        return jobHasFinished;
    }

private:
    bool isStale() const { return downloader.availablePresetsGeneration.load() != generation; }

    // A plain reference is enough here: the job runs on the downloader's own pool, which the
    // destructor empties before the members go.
    LibraryDownloader& downloader;
    const juce::File folder;
    const int generation;
    const std::function<void (juce::StringArray&)> callback;
};

LibraryDownloader::LibraryDownloader (const juce::File& instrumentFolderToUse,
                                      const juce::File& dataFolderToUse, bool locationKnown, bool startNow)
    : juce::ThreadPoolJob ("AvailablePresets")
    , instrumentFolder (instrumentFolderToUse)
    , dataFolder (dataFolderToUse)
    , presetsFolder (dataFolderToUse.getChildFile ("Presets"))
    , completionFile (dataFolderToUse.getChildFile (completionFileName))
    , settings (ContentSettings::read (dataFolderToUse))
{
    // Creates the shared weak reference on the message thread, so that other threads later only
    // copy it.
    self = this;
    // Set in the body and not in the initialiser list: baseUrl is declared before settings, so
    // there it would read settings before they are built.
    baseUrl = settings.getArchiveBase();
    manager.connectionTestUrl = juce::URL (settings.connectionTest);
    manager.addListener (this);
    availablePresets.ensureStorageAllocated (500);

    if (locationKnown && startNow)
    {
        status = Status::running;
        manager.finishedCount = 0;
        pool = std::make_unique<juce::ThreadPool> (poolThreads);
        queueStartJob();
    }
    else if (locationKnown)
    {
        // The status stays idle in this case, which alone would count as installing; isInstalling
        // therefore looks at done first.
        done = true;
    }
    // Runs even when nothing was started. A tick does nothing until the manager asks for a
    // restart, so a later startDownloadLibrary needs no timer of its own.
    startTimer (restartIntervalMs);
}

LibraryDownloader::~LibraryDownloader()
{
    // The order matters. Without the timer no new pass can begin, the cleared reference turns
    // calls already posted into no-ops, and the raised generation makes running listings give up
    // before stopDownload waits for them. The listener is removed only after the pass has been
    // stopped, so its end can still be recorded.
    stopTimer();
    masterReference.clear();
    ++availablePresetsGeneration;
    stopDownload();
    manager.removeListener (this);
    pool.reset();
}

void LibraryDownloader::stopDownload()
{
    if (pool != nullptr)
        pool->removeAllJobs (true, jobStopMs);
    // Comes after the pool: a start job still at work could otherwise start the download thread
    // just after the pass was stopped.
    manager.stopPass();
    // After the stop: the pass may have reached the limit on its way out.
    manager.restartRequested = false;
    // A pass stopped at the limit was waiting for the timer: nothing reported its end.
    if (status.load() == Status::running)
    {
        // The counts are stored before the status, as in passEnded, so a reader that sees the
        // stopped status finds the matching figures.
        listedArchives = manager.totalCount.load();
        presentArchives = manager.finishedCount.load();
        status = Status::stopped;
    }
}

void LibraryDownloader::queueStartJob()
{
    // Set before the job is queued and cleared after its body returns, by which time the download
    // thread has been started or the list was empty. In between, the timer must not start a pass
    // on a list that is still being built.
    startJobPending = true;
    // The job works on copies: the folder may be changed before it runs.
    pool->addJob (std::function<juce::ThreadPoolJob::JobStatus()> (
        [this, folder = instrumentFolder, base = baseUrl]
        {
            startdownloadInternalJob (folder, base);
            startJobPending = false;
            return juce::ThreadPoolJob::jobHasFinished;
        }));
}

void LibraryDownloader::startDownloadLibrary()
{
    // A pass or a start job still running is stopped and waited for first,
    // so the list never changes under a pass.
    if (pool != nullptr)
        pool->removeAllJobs (true, jobStopMs);
    manager.stopPass();

    // Reopens the gate in startdownloadInternalJob, which lets one start through and turns away
    // the next until this reset.
    started = false;
    done = false;
    status = Status::running;
    manager.restartRequested = false;
    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (poolThreads);
    manager.finishedCount = 0;
    manager.clearDownloads();
    queueStartJob();
}

// The list file wins whenever it can be opened, even if it yields no entries; the presets are
// searched only when it cannot. An empty result makes the start job report that there is nothing
// to fetch.
juce::StringArray LibraryDownloader::buildArchiveList() const
{
    juce::StringArray list;
    juce::FileInputStream in (dataFolder.getChildFile (archiveListName));
    if (in.openedOk())
    {
        // The first string is read only to reach the second, which holds the names. A second
        // string of "A.zip;;B.zip" gives three entries, the middle one empty.
        in.readString();
        // Empty entries between two separators stay in the list.
        list.addTokens (in.readString(), ";", "");
        return list;
    }

    const auto all = presetsFolder.getChildFile ("ALL");
    if (!all.isDirectory())
        return list;
    for (const auto& preset : all.findChildFiles (juce::File::findFiles, true, "*.tavoriPreset"))
    {
        const auto xml = tessan::SafeXmlParser::parse (preset).element;
        // A preset that cannot be read names no instrument.
        if (xml == nullptr)
            continue;
        // An instrument called "Grand Piano" becomes "Grand_Piano.zip", and ten presets that use
        // it still add one entry.
        const auto name = InstrumentNameScramble::descramble (xml->getStringAttribute ("intr"));
        list.addIfNotAlreadyThere (name.replace (" ", "_") + ".zip");
    }
    return list;
}

void LibraryDownloader::startdownloadInternalJob (const juce::File& folder, const juce::URL& base)
{
    // The exchange tests and sets the flag in one step, so of two simultaneous calls just one goes
    // on to set up the manager.
    bool expected = false;
    if (!started.compare_exchange_strong (expected, true))
        return;
    done = false;

    const auto list = buildArchiveList();
    if (list.isEmpty())
    {
        // Nothing to fetch is no complete library.
        listedArchives = 0;
        presentArchives = 0;
        status = Status::nothingToFetch;
        manager.reportFailed();
        return;
    }

    // Folder, list and count are set before the thread starts, so that the new pass begins with
    // them.
    manager.downloadFolder = folder;
    manager.setListOfRelativePathsAsStringArray (base, list);
    manager.finishedCount = 0;
    manager.startThread (juce::Thread::Priority::normal);
}

void LibraryDownloader::timerCallback()
{
    // A pass is restarted only when no start job is pending, the manager has asked for it and its
    // thread has ended. The list is left as it was, so the next pass works on the same archives,
    // and the count begins again at zero.
    if (startJobPending.load() || !manager.restartRequested.load() || manager.isThreadRunning())
        return;
    manager.restartRequested = false;
    manager.finishedCount = 0;
    manager.startThread (juce::Thread::Priority::normal);
}

// Returns false when there is no data folder, or when the folder or the file cannot be written.
bool LibraryDownloader::writeCompletion (bool complete) const
{
    juce::XmlElement progressElement ("DownloadProgress");
    progressElement.setAttribute ("Done", complete ? "1" : "0");

    if (dataFolder == juce::File() || !dataFolder.createDirectory())
        return false;
    return tessan::SafeFileReplacement::writeXml (completionFile, progressElement).wasOk();
}

void LibraryDownloader::downloadSucceeded (ostr::DownloadManager*)
{
    // From here on queueAvailablePresets refuses requests, so no new listing is queued on a pool
    // about to be dropped.
    done = true;
    if (writeCompletion (true))
    {
        // The pool belongs to the message thread.
        juce::MessageManager::callAsync (
            [weak = self]
            {
                if (auto* d = weak.get())
                {
                    // Raised before the pool is destroyed, so a listing still running finds itself
                    // stale and leaves instead of holding up the message thread.
                    ++d->availablePresetsGeneration;
                    d->pool.reset();
                    const juce::ScopedLock sl (d->availablePresetsLock);
                    d->availablePresets.clearQuick();
                }
            });
    }
    manager.clearFinishedNames();
    manager.clearDownloads();
}

void LibraryDownloader::downloadSucceededUI (ostr::DownloadManager*)
{
    // Nothing to record: done was set with a complete library on the
    // download thread, and every pass's end came there through passEnded.
}

void LibraryDownloader::downloadFailed (ostr::DownloadManager*)
{
    // The file is written with "0" here, so an earlier "1" does not outlive a failed download.
    done = false;
    writeCompletion (false);
    manager.clearDownloads();
}

void LibraryDownloader::passEnded (ostr::DownloadManager*, ostr::DownloadManager::Listener::PassEnd how)
{
    // Read before the status, which tells the window to look at them.
    listedArchives = manager.totalCount.load();
    presentArchives = manager.finishedCount.load();
    switch (how)
    {
        case PassEnd::complete:
            status = Status::complete;
            break;
        case PassEnd::incomplete:
            status = Status::failed;
            break;
        case PassEnd::noConnection:
            status = Status::noConnection;
            break;
        case PassEnd::stopped:
            status = Status::stopped;
            break;
    }
}

// Idle counts as installing, so the window shows the installing text before the first start as
// well.
bool LibraryDownloader::isInstalling() const
{
    if (done.load())
        return false;
    const auto s = status.load();
    return s == Status::idle || s == Status::running;
}

juce::String LibraryDownloader::getStatusText() const
{
    if (isInstalling())
        return "Installing Library...";
    if (done.load())
        return {};
    const int listed = listedArchives.load();
    // Present is held between 0 and listed, so the missing count cannot turn negative: 120 listed
    // and 113 present gives 7 of 120 missing, and 125 present would give 0.
    const int present = juce::jlimit (0, listed, presentArchives.load());
    switch (status.load())
    {
        case Status::failed:
            return "Library download failed: " + juce::String (listed - present) + " of " +
                   juce::String (listed) + " instruments missing";
        case Status::noConnection:
            return "Library download failed: no internet connection";
        case Status::stopped:
            return "Library download stopped at " + juce::String (present) + " of " + juce::String (listed) +
                   " instruments";
        case Status::nothingToFetch:
            return "Library download failed: no instruments listed";
        case Status::idle:
        case Status::running:
        case Status::complete:
            break;
    }
    return {};
}

std::string LibraryDownloader::decrypt (const std::string& text, const std::string& key)
{
    return InstrumentNameScramble::apply (text, key);
}

// The result is valid only when this returns true. A folder that does not exist gives true with an
// empty list, so the browser still gets an answer; false means the listing was stopped.
bool LibraryDownloader::listAvailablePresets (const juce::File& folder, juce::StringArray& result,
                                              const std::function<bool()>& stopAsked) const
{
    result.clearQuick();
    if (folder == juce::File() || !folder.isDirectory())
        return !stopAsked();

    for (const auto& preset : folder.findChildFiles (juce::File::findFiles, false, "*.tavoriPreset"))
    {
        if (stopAsked())
            return false;
        const auto instrument = presetInstrument (preset);
        const auto presetName = preset.getFileNameWithoutExtension();
        // A return inside the lambda leaves only the lambda, so this flag carries the stop out to
        // the method.
        bool stopped = false;
        manager.withFinishedNames (
            [&] (const juce::StringArray& names)
            {
                for (const auto& finishedName : names)
                {
                    if (stopAsked())
                    {
                        stopped = true;
                        return;
                    }
                    // Only the archive of this very instrument makes it playable.
                    if (instrument.isNotEmpty() && finishedName == instrument && presetName.isNotEmpty())
                        result.addIfNotAlreadyThere (presetName);
                }
            });
        if (stopped)
            return false;
    }
    if (stopAsked())
        return false;
    result.sort (true);
    return true;
}

// Takes the generation after listing, so only a request made later than that makes this result
// stale.
juce::ThreadPoolJob::JobStatus LibraryDownloader::runJob()
{
    juce::StringArray list;
    if (listAvailablePresets (availablePresetsFolder, list, [this] { return shouldExit(); }))
        postAvailablePresets (std::move (list), availablePresetsGeneration.load(), onAvailablePresets);
    return jobHasFinished;
}

bool LibraryDownloader::queueAvailablePresets (const juce::File& folder,
                                               std::function<void (juce::StringArray&)> callback)
{
    if (done.load() || pool == nullptr)
        return false;
    availablePresetsFolder = folder;
    onAvailablePresets = callback;
    // Raised before the job is queued: with request 4 still running, request 5 sets the generation
    // to 5, job 4 stops at its next check, and a result it has already posted is dropped on
    // arrival.
    const int generation = ++availablePresetsGeneration;
    pool->addJob (new AvailablePresetsJob (*this, folder, generation, std::move (callback)), true);
    return true;
}

void LibraryDownloader::postAvailablePresets (juce::StringArray list, int generation,
                                              std::function<void (juce::StringArray&)> callback)
{
    {
        const juce::ScopedLock sl (availablePresetsLock);
        availablePresets = list;
    }
    // The generation is compared again on the message thread, since a newer request can come
    // between posting and delivery. The lambda is mutable because the callback takes the list by
    // non-const reference and may change it.
    juce::MessageManager::callAsync (
        [weak = self, generation, list = std::move (list), callback = std::move (callback)]() mutable
        {
            auto* d = weak.get();
            // A newer request or a destroyed downloader: the result is stale.
            if (d == nullptr || d->availablePresetsGeneration.load() != generation)
                return;
            if (callback)
                callback (list);
        });
}

// Returns a copy made under the lock, as a pool job may replace the list at the same time.
juce::StringArray LibraryDownloader::getAvailablePresets() const
{
    const juce::ScopedLock sl (availablePresetsLock);
    return availablePresets;
}
