/*
 * Installs expansion packages one after another on a single background thread and reports each
 * result to the listener. install() puts a request in a queue, and the job takes requests until
 * the queue is empty. A package is checked, unpacked into staging folders and moved into the data
 * and instrument folders only if no entry failed. Reports go into a second queue, which
 * handleAsyncUpdate empties on the message thread. One mutex guards both queues and the flag that
 * says whether a run is active, so a request is either seen by the current run or starts a new
 * one.
 */
#include "TavoriExpansionInstaller.h"

#include "ArchiveExtractor.h"

#include "state/SafeXmlParser.h"

namespace
{
// An empty ZIP archive is only its end record; anything else without
// entries is not an archive we can read.
bool isEmptyZip (const juce::File& file)
{
    // An end record without a comment is 22 bytes long. readInt reads little-endian, so the file
    // has to begin with the bytes 50 4B 05 06, which a ZIP archive does only when no entry comes
    // before the end record.
    juce::FileInputStream in (file);
    if (in.failedToOpen() || in.getTotalLength() < 22)
        return false;
    return in.readInt() == 0x06054b50;
}
// The "Init" preset is loaded at every start: a package's copy must parse.
juce::Result checkInitPreset (juce::ZipFile& zip, const juce::String& dataName)
{
    // The loop goes on after a match, so a second entry of the same name is checked too. A package
    // without this preset passes.
    const auto initName = dataName + "/Presets/Init.tessan";
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry->filename.replaceCharacter ('\\', '/') != initName)
            continue;
        juce::MemoryBlock data;
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        // An entry above the parser's size limit is not read into memory at all; the parser is
        // then given an empty block.
        if (in != nullptr && entry->uncompressedSize <= tessan::SafeXmlParser::maxDocumentBytes)
            in->readIntoMemoryBlock (data, (ssize_t) entry->uncompressedSize);
        const auto parsed = tessan::SafeXmlParser::parse (data.getData(), data.getSize());
        if (parsed.element == nullptr)
            return juce::Result::fail ("The package's preset " + initName + " is damaged: " + parsed.error);
    }
    return juce::Result::ok();
}
} // namespace

TavoriExpansionInstaller::TavoriExpansionInstaller()
    : juce::ThreadPoolJob ("Expansion Install TA3")
    , pool (std::make_unique<juce::ThreadPool> (1, 0, juce::Thread::Priority::background))
{
}

TavoriExpansionInstaller::~TavoriExpansionInstaller()
{
    // The job is this object, so the wait has no time limit: the members must not go while a run
    // still uses them.
    cancelPendingUpdate();
    pool->removeJob (this, true, -1);
    pool.reset();
}

bool TavoriExpansionInstaller::isPackageFile (const juce::File& file)
{
    return file.existsAsFile() && file.hasFileExtension ("tavoriExp");
}

void TavoriExpansionInstaller::install (const juce::File& package, const juce::File& instrumentTarget,
                                        const juce::File& dataTarget)
{
    // These members and the two lists describe the latest call. The run works on the copy in the
    // queue, so a second install() does not disturb the first.
    packageFile = package;
    instrumentFolder = instrumentTarget;
    dataFolder = dataTarget;
    errors.clear();
    keptFiles.clear();
    if (listener != nullptr)
        listener->installStarted (package.getFileNameWithoutExtension());

    bool start = false;
    {
        // Queueing and the test of runActive happen under one lock. A run that is ending clears
        // the flag under the same lock after finding the queue empty, so no request can fall
        // between the two.
        const std::lock_guard<std::mutex> guard (lock);
        pending.push_back ({ package, instrumentTarget, dataTarget });
        start = !runActive;
        runActive = true;
    }
    if (start)
    {
        // A run that has just seen the queue empty may still be leaving the
        // pool, and the pool ignores a job it still holds.
        pool->waitForJobToFinish (this, -1);
        // The pool must not delete the job, because it is the installer itself.
        pool->addJob (this, false);
    }
}

juce::ThreadPoolJob::JobStatus TavoriExpansionInstaller::runJob()
{
    for (;;)
    {
        Request request;
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (pending.empty() || shouldExit())
            {
                runActive = false;
                // Also when nothing is left to report: the last report may
                // have been delivered while this run still looked for more,
                // and the end of the run resets the progress.
                triggerAsyncUpdate();
                // The lock is still held, so the update triggered above cannot look at the queue
                // before these reports are in it. After a normal end pending is empty and nothing
                // is added.
                for (auto& stopped : pending)
                    finished.push_back ({ stopped.package.getFileNameWithoutExtension(),
                                          juce::StringArray ("The install was stopped"),
                                          {} });
                pending.clear();
                return jobHasFinished;
            }
            request = pending.front();
            pending.pop_front();
        }
        // Runs without the lock, so install() and the message thread do not wait for a whole
        // package to unpack.
        auto report = installPackage (request);
        {
            const std::lock_guard<std::mutex> guard (lock);
            finished.push_back (std::move (report));
        }
        triggerAsyncUpdate();
    }
}

// Each return before the two moves at the end leaves the live files unreplaced, and the Staging
// destructors remove what was unpacked. An empty archive counts as a success with nothing to do.
TavoriExpansionInstaller::Report TavoriExpansionInstaller::installPackage (const Request& request)
{
    Report report{ request.package.getFileNameWithoutExtension(), {}, {} };
    progress = 0.0;
    if (shouldExit())
    {
        report.errors.add ("The install was stopped");
        return report;
    }

    juce::ZipFile zip (request.package);
    const int n = zip.getNumEntries();
    if (n == 0)
    {
        if (!isEmptyZip (request.package))
            report.errors.add ("Not a readable expansion package: " + request.package.getFullPathName());
        progress = 1.0;
        return report;
    }

    const auto dataName = request.dataFolder.getFileName();
    ZipDirectory directory;
    // Both checks come before the staging folders are made, so a rejected package writes nothing.
    // checkArchive also gets the directory object that extractEntry needs later.
    auto checked = ArchiveExtractor::checkArchive (request.package, zip, request.instrumentFolder, directory);
    if (checked.wasOk() && dataName.isNotEmpty())
        checked = checkInitPreset (zip, dataName);
    if (checked.failed())
    {
        report.errors.add (checked.getErrorMessage());
        progress = 1.0;
        return report;
    }

    // Entries with "__MACOSX" in their path are skipped, so they must not count towards progress:
    // 8 entries with 2 of them give steps of 1/6. The test for zero avoids a division by zero.
    int toInstall = 0;
    for (int i = 0; i < n; ++i)
        if (!zip.getEntry (i)->filename.contains ("__MACOSX"))
            ++toInstall;
    const double step = toInstall > 0 ? 1.0 / toInstall : 0.0;

    // Everything is unpacked beside the live folders first and moved in only
    // when every entry was written whole: a damaged entry or a full disk
    // leaves the user's files as they were.
    Staging data (request.dataFolder), instruments (request.instrumentFolder);
    for (auto* staging : { &data, &instruments })
        if (const auto prepared = staging->prepare(); prepared.failed())
        {
            report.errors.add (prepared.getErrorMessage());
            return report;
        }

    for (int i = 0; i < n; ++i)
    {
        if (shouldExit())
        {
            report.errors.add ("The install was stopped");
            return report;
        }
        const auto name = zip.getEntry (i)->filename.replaceCharacter ('\\', '/');
        if (!name.contains ("__MACOSX"))
        {
            // Only the first path component routes an entry to the data folder.
            const auto first = name.upToFirstOccurrenceOf ("/", false, false);
            // With a data folder named "Data", the entry "Data/Presets/A.x" goes to the data
            // folder as "Presets/A.x", while "Piano/a.wav" goes to the instrument folder under its
            // full path. A plain file named "Data" has no slash and counts as an instrument file.
            const bool isData = dataName.isNotEmpty() && first == dataName && name.containsChar ('/');
            const auto rest = name.fromFirstOccurrenceOf ("/", false, false);
            auto& staging = isData ? data : instruments;
            const auto path = isData ? rest : name;
            auto result = juce::Result::ok();
            if (isData && rest.isEmpty())
                result = data.folder.createDirectory();
            else if (staging.leadsThroughLink (path))
                result = juce::Result::fail ("The archive's path leads through a link: " + path);
            else
            {
                result = ArchiveExtractor::extractEntry (zip, directory, i, path, staging.staging, true);
                // A write that a full disk cut short can pass unnoticed by the stream.
                if (result.wasOk() && !path.endsWithChar ('/') &&
                    staging.staging.getChildFile (path).getSize() != zip.getEntry (i)->uncompressedSize)
                    result = juce::Result::fail ("Cannot write all of " + path + ": the disk may be full");
            }
            if (result.failed())
            {
                // A stream's own failure ("File too large") does not say which entry it was.
                const auto message = result.getErrorMessage();
                report.errors.add (message.contains (path) ? message
                                                           : "Cannot install " + path + ": " + message);
            }
            // The cap is for rounding: the added steps can come out slightly above 1.
            progress = juce::jmin (1.0, progress.load() + step);
        }
        // A failed entry does not end the loop, so one report can name several problems; past
        // maxErrors the rest is given up.
        if (report.errors.size() > maxErrors)
            return report;
    }
    // A single error is enough to keep the whole package out of the live folders.
    if (!report.errors.isEmpty())
        return report;

    // Only the data folder holds presets of the user's own, so only this call keeps existing ones.
    data.moveIntoPlace (true, report);
    instruments.moveIntoPlace (false, report);
    progress = 1.0;
    return report;
}

TavoriExpansionInstaller::Staging::Staging (const juce::File& target)
    : folder (target)
    , staging (ArchiveExtractor::stagingFolderFor (target, "expansion"))
{
}

TavoriExpansionInstaller::Staging::~Staging()
{
    // Deletes without following links, so a link inside the folder goes but what it points to
    // stays.
    if (staging.exists())
        staging.deleteRecursively (false);
}

juce::Result TavoriExpansionInstaller::Staging::prepare()
{
    if (folder == juce::File())
        return juce::Result::fail ("The install has no target folder");
    // What an interrupted install left goes first.
    if (staging.exists() && !staging.deleteRecursively (false))
        return juce::Result::fail ("Cannot clear " + staging.getFullPathName());
    if (!staging.createDirectory())
        return juce::Result::fail ("Cannot create " + staging.getFullPathName());
    return juce::Result::ok();
}

bool TavoriExpansionInstaller::Staging::leadsThroughLink (const juce::String& path) const
{
    // The live folder may hold links that the staging folder does not.
    const auto target = folder.getChildFile (path);
    // Walks from the entry's parent up to the live folder: for "a/b/c.wav" it looks at "a/b" and
    // then "a". A link there would make the later move write to wherever it points.
    for (auto f = target.getParentDirectory(); f != folder && f.isAChildOf (folder);
         f = f.getParentDirectory())
        if (f.isSymbolicLink())
            return true;
    return false;
}

bool TavoriExpansionInstaller::Staging::isUserPreset (const juce::String& relativePath)
{
    // "Presets/CUSTOM/My.x" has three parts and counts; "Presets/CUSTOM" has two and does not. The
    // comparison is case-sensitive.
    const auto parts = juce::StringArray::fromTokens (relativePath, "/", "");
    return parts.size() > 2 && parts[0] == "Presets" && (parts[1] == "CUSTOM" || parts[1] == "Favorites");
}

// A file that cannot be replaced is reported and the loop goes on, so files already moved stay in
// place.
void TavoriExpansionInstaller::Staging::moveIntoPlace (bool isDataFolder, Report& report) const
{
    if (!staging.isDirectory())
        return;
    // Listed first: the moves change the folder being listed.
    for (const auto& staged : staging.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                      juce::File::FollowSymlinks::no))
    {
        const auto relative = staged.getRelativePathFrom (staging).replaceCharacter ('\\', '/');
        const auto target = folder.getChildFile (relative);
        // Folders are created here so that empty ones arrive too; a file's own parent is created
        // below, so the order of the listing does not matter.
        if (staged.isDirectory())
        {
            if (const auto created = target.createDirectory(); created.failed())
                report.errors.add ("Cannot create " + target.getFullPathName());
            continue;
        }
        // A user's preset is kept only where it already exists; one that is new to the folder is
        // installed like other files.
        if (isDataFolder && isUserPreset (relative) && target.exists())
        {
            report.kept.add (target.getFullPathName());
            continue;
        }
        if (target.isDirectory() || !target.getParentDirectory().createDirectory() ||
            !staged.replaceFileIn (target))
            report.errors.add ("Cannot replace " + target.getFullPathName());
    }
}

void TavoriExpansionInstaller::handleAsyncUpdate()
{
    // Several triggers can merge into one call, so the loop takes reports until none are left.
    for (;;)
    {
        Report report;
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (finished.empty())
            {
                // A following install owns the value while a run goes on.
                if (!runActive)
                    progress = 0.0;
                return;
            }
            report = std::move (finished.front());
            finished.pop_front();
        }
        // Stored before the listener is called, so that it can read them. The lock has been
        // released by then: install() takes the same mutex, and a listener that starts the next
        // install from here would otherwise block itself.
        errors = report.errors;
        keptFiles = report.kept;
        if (listener != nullptr)
            listener->installFinished (report.expansionName, !report.errors.isEmpty());
    }
}
