#include "TavoriExpansionInstaller.h"

#include "ArchiveExtractor.h"

#include "state/SafeXmlParser.h"

namespace
{
// An empty ZIP archive is only its end record; anything else without
// entries is not an archive we can read.
bool isEmptyZip (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen() || in.getTotalLength() < 22)
        return false;
    return in.readInt() == 0x06054b50;
}
// The "Init" preset is loaded at every start: a package's copy must parse.
juce::Result checkInitPreset (juce::ZipFile& zip, const juce::String& dataName)
{
    const auto initName = dataName + "/Presets/Init.tessan";
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry->filename.replaceCharacter ('\\', '/') != initName)
            continue;
        juce::MemoryBlock data;
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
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
    packageFile = package;
    instrumentFolder = instrumentTarget;
    dataFolder = dataTarget;
    errors.clear();
    if (listener != nullptr)
        listener->installStarted (package.getFileNameWithoutExtension());

    bool start = false;
    {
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
                for (auto& stopped : pending)
                    finished.push_back ({ stopped.package.getFileNameWithoutExtension(),
                                          juce::StringArray ("The install was stopped") });
                pending.clear();
                return jobHasFinished;
            }
            request = pending.front();
            pending.pop_front();
        }
        auto report = installPackage (request);
        {
            const std::lock_guard<std::mutex> guard (lock);
            finished.push_back (std::move (report));
        }
        triggerAsyncUpdate();
    }
}

TavoriExpansionInstaller::Report TavoriExpansionInstaller::installPackage (const Request& request)
{
    Report report{ request.package.getFileNameWithoutExtension(), {} };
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
    auto checked = ArchiveExtractor::checkArchive (request.package, zip, request.instrumentFolder, directory);
    if (checked.wasOk() && dataName.isNotEmpty())
        checked = checkInitPreset (zip, dataName);
    if (checked.failed())
    {
        report.errors.add (checked.getErrorMessage());
        progress = 1.0;
        return report;
    }

    int toInstall = 0;
    for (int i = 0; i < n; ++i)
        if (!zip.getEntry (i)->filename.contains ("__MACOSX"))
            ++toInstall;
    const double step = toInstall > 0 ? 1.0 / toInstall : 0.0;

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
            const bool isData = dataName.isNotEmpty() && first == dataName && name.containsChar ('/');
            const auto rest = name.fromFirstOccurrenceOf ("/", false, false);
            auto result = juce::Result::ok();
            if (isData && rest.isEmpty())
                result = request.dataFolder.createDirectory();
            else if (isData)
                result = ArchiveExtractor::extractEntry (zip, directory, i, rest, request.dataFolder, true);
            else
                result =
                    ArchiveExtractor::extractEntry (zip, directory, i, name, request.instrumentFolder, true);
            if (result.failed())
                report.errors.add (result.getErrorMessage());
            progress = juce::jmin (1.0, progress.load() + step);
        }
        if (report.errors.size() > maxErrors)
            return report;
    }
    progress = 1.0;
    return report;
}

void TavoriExpansionInstaller::handleAsyncUpdate()
{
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
        errors = report.errors;
        if (listener != nullptr)
            listener->installFinished (report.expansionName, !report.errors.isEmpty());
    }
}
