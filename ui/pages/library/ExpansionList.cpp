/*
 * Packs and unpacks expansions on a background thread while a scrolling icon grid shows the
 * progress. A dropped archive or a call to zipExpansion() gets an id, has its icon remembered
 * under that id and is queued; a single job works through the queue in order. The job publishes
 * its progress and the running id as atomics, which a timer reads to draw on the matching icon.
 * Each outcome is posted to requestFinished() on the message thread, where icons and captions are
 * changed. On destruction the job has to end before the members it writes to.
 */
#include "pages/library/ExpansionList.h"

#include "ArchiveExtractor.h"
#include "platform/SafeFileReplacement.h"

namespace
{
// Hands one file to the ZIP builder and marks the progress when the builder
// starts reading it, which is when it starts writing its entry.
class ProgressFileStream : public juce::InputStream
{
public:
    ProgressFileStream (const juce::File& f, std::atomic<double>* p, double v)
        : file (f)
        , progress (p)
        , value (v)
    {
    }

    juce::int64 getTotalLength() override { return open().getTotalLength(); }
    bool isExhausted() override { return open().isExhausted(); }
    int read (void* dest, int bytes) override { return open().read (dest, bytes); }
    juce::int64 getPosition() override { return open().getPosition(); }
    bool setPosition (juce::int64 pos) override { return open().setPosition (pos); }

private:
    // Opens the file on first use, so building the entry list opens none of the files and the
    // progress moves only when the builder reaches this entry.
    juce::InputStream& open()
    {
        if (in == nullptr)
        {
            if (progress != nullptr)
                progress->store (value);
            in = std::make_unique<juce::FileInputStream> (file);
        }
        return *in;
    }

    juce::File file;
    std::atomic<double>* progress;
    double value;
    std::unique_ptr<juce::FileInputStream> in;
};
} // namespace

const juce::StringArray ExpansionList::standardFolders{ "Presets", "Mod Env",    "Sequencer", "Skins",
                                                        "Samples", "Wavetables", "LFOs" };

//==============================================================================
ExpansionList::FileThread::FileThread()
    : juce::ThreadPoolJob ("Expansion thread")
    , pool (std::make_unique<juce::ThreadPool> (1, 0, juce::Thread::Priority::background))
{
}

// A JUCE job must not be destroyed while a pool holds it, so this waits without a time limit. The
// pool is already null when ExpansionList's destructor has done the same.
ExpansionList::FileThread::~FileThread()
{
    if (pool != nullptr)
        pool->removeJob (this, true, -1);
    pool.reset();
}

// Only the call that finds no active run starts the job. Otherwise the request is just appended,
// and the running loop picks it up.
void ExpansionList::FileThread::queue (const Request& request)
{
    bool start = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        pending.push_back (request);
        start = !runActive;
        runActive = true;
    }
    if (start)
    {
        // The pool ignores a job it still holds, even one that is leaving.
        pool->waitForJobToFinish (this, -1);
        // False keeps ownership here: the pool must not delete the job, which is reused for later
        // runs.
        pool->addJob (this, false);
    }
}

juce::ThreadPoolJob::JobStatus ExpansionList::FileThread::runJob()
{
    for (;;)
    {
        Request request;
        {
            const std::lock_guard<std::mutex> guard (lock);
            // The empty test and the clearing of runActive share one lock. A request therefore
            // either arrives in time for this loop or makes queue() start a new run. An exit
            // signal is seen only here, between requests, and drops those still waiting.
            if (pending.empty() || shouldExit())
            {
                pending.clear();
                runActive = false;
                runningId = 0;
                if (progressTarget != nullptr)
                    progressTarget->store (1.0);
                return jobHasFinished;
            }
            request = pending.front();
            pending.pop_front();
            runningId = request.id;
        }
        if (progressTarget != nullptr)
            progressTarget->store (0.0);
        const auto result = request.unpack
                                ? unpackArchive (request.archiveFile, request.baseFolder, progressTarget)
                                : pack (request.baseFolder, request.expansionName, progressTarget);
        if (progressTarget != nullptr)
            progressTarget->store (1.0);
        if (owner != nullptr)
        {
            // The message runs later, when the list may be gone, so it carries copies of the id
            // and the result and tests the pointer first.
            juce::Component::SafePointer<ExpansionList> list (owner);
            juce::MessageManager::callAsync (
                [list, id = request.id, unpacking = request.unpack, result]
                {
                    if (list != nullptr)
                        list->requestFinished (id, unpacking, result);
                });
        }
    }
}

// Writes the expansion's folder into one archive beside it. The name is checked first because it
// becomes part of both paths.
juce::Result ExpansionList::FileThread::pack (const juce::File& baseFolder, const juce::String& name,
                                              std::atomic<double>* progress)
{
    if (!ArchiveExtractor::isPlainName (name) || baseFolder == juce::File())
        return juce::Result::fail ("Not an expansion name: " + name);
    const auto folder = baseFolder.getChildFile (name);
    const auto archive = baseFolder.getChildFile (name + ".dravikExpansion");

    juce::Array<juce::File> files;
    if (folder.isDirectory())
        files = folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
    // Links are not packed: an archive holds the expansion's own files only.
    files.removeIf ([] (const juce::File& f) { return f.isSymbolicLink(); });
    // Gives the entries a fixed order, whatever order the directory search returned.
    files.sort();

    juce::ZipFile::Builder builder;
    for (int i = 0; i < files.size(); ++i)
    {
        // Paths start with the expansion's own folder, which is why unpackArchive() extracts
        // straight into the base folder. Backslashes become the forward slashes that ZIP uses.
        const auto path = files[i].getRelativePathFrom (baseFolder).replaceCharacter ('\\', '/');
        // The builder takes ownership of the stream, and level 0 stores the data uncompressed. The
        // marks sit at the middle of each file's share: four files give 0.125, 0.375, 0.625 and
        // 0.875, so none reaches the 1.0 that means finished.
        builder.addEntry (new ProgressFileStream (files[i], progress, (i + 0.5) / files.size()), 0, path,
                          files[i].getLastModificationTime());
    }

    // An archive from before stays until the new one is complete.
    tessan::SafeFileReplacement replacement (archive);
    auto* out = replacement.getStream();
    if (out == nullptr)
        return replacement.commit();
    if (!builder.writeToStream (*out, nullptr))
        return juce::Result::fail ("Cannot write " + archive.getFullPathName());
    if (const auto written = replacement.commit(); written.failed())
        return written;
    if (progress != nullptr)
        progress->store (1.0);
    return juce::Result::ok();
}

juce::Result ExpansionList::FileThread::unpackArchive (const juce::File& archive,
                                                       const juce::File& baseFolder,
                                                       std::atomic<double>* progress)
{
    const auto name = archive.getFileNameWithoutExtension();
    if (!ArchiveExtractor::isPlainName (name) || baseFolder == juce::File())
        return juce::Result::fail ("Not an expansion archive: " + archive.getFullPathName());
    juce::ZipFile zip (archive);
    const int n = zip.getNumEntries();
    // Covers a file that is no ZIP as well as an archive without entries.
    if (n == 0)
        return juce::Result::fail ("Not a readable expansion archive: " + archive.getFullPathName());
    ZipDirectory directory;
    // The whole archive is checked before this method creates the first folder or extracts an
    // entry.
    if (const auto checked = ArchiveExtractor::checkArchive (archive, zip, baseFolder, directory);
        checked.failed())
        return checked;
    if (!baseFolder.createDirectory())
        return juce::Result::fail ("Cannot create " + baseFolder.getFullPathName());
    for (int i = 0; i < n; ++i)
    {
        const auto result =
            ArchiveExtractor::extractEntry (zip, directory, i, zip.getEntry (i)->filename, baseFolder, false);
        if (result.failed())
            return result;
        // Dividing by n + 1 keeps the value below 1.0 while work remains: three entries give 0.25,
        // 0.5 and 0.75. runJob() sets 1.0 afterwards.
        if (progress != nullptr)
            progress->store ((i + 1.0) / (n + 1.0));
    }
    const auto folder = baseFolder.getChildFile (name);
    // Adds the folders the archive did not bring, since ZIP entries made by pack() exist only for
    // files. A folder that is already there counts as success.
    for (const auto& sub : standardFolders)
        if (!folder.getChildFile (sub).createDirectory())
            return juce::Result::fail ("Cannot create " + folder.getChildFile (sub).getFullPathName());
    return juce::Result::ok();
}

//==============================================================================
ExpansionList::ExpansionList (tessan::PluginState* state)
    : content (state)
{
    setScrollBarThickness (scrollBarThickness);
    // False because content is a member, which the viewport must not delete.
    setViewedComponent (&content, false);
    fileThread.owner = this;
    fileThread.progressTarget = &progress;
}

ExpansionList::~ExpansionList()
{
    stopTimer();
    // The job goes first: it writes into this list.
    fileThread.pool->removeJob (&fileThread, true, -1);
    fileThread.pool.reset();
}

void ExpansionList::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void ExpansionList::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

// An icon without a file sends an empty name to the listeners.
void ExpansionList::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < listeners.size(); ++i)
        listeners[i]->expansionSelected (content.getExpansionNameFromButton (button));
}

// Shows an icon at once, before the archive has been read. It gets its listeners only when the
// unpacking succeeds and requestFinished() registers them.
void ExpansionList::expansionDropped (juce::File archive)
{
    auto* button = content.appendIcon (archive.getFileNameWithoutExtension());
    processingButton = button;
    if (content.buttons.size() > content.columns)
        content.contentHeight = content.heightForRows();
    content.setBounds (0, 0, getWidth() - scrollBarThickness, content.contentHeight);
    // Called directly because a new icon in a row with room leaves the bounds unchanged, and
    // setBounds() would then not lay it out.
    content.resized();
    content.repaint();

    const int id = nextRequestId++;
    // Entered before the request is queued, so that the timer and requestFinished() can find the
    // icon by its id.
    requestButtons[id] = button;
    fileThread.unpack = true;
    fileThread.expansionName = {};
    fileThread.archiveFile = archive;
    progress = 0.0;
    startTimer (100);
    fileThread.queue ({ id, true, {}, archive, fileThread.baseFolder });
}

void ExpansionList::zipExpansion (juce::String name, ImageDropButton* button)
{
    const int id = nextRequestId++;
    requestButtons[id] = button;
    processingButton = button;
    fileThread.unpack = false;
    fileThread.expansionName = name;
    fileThread.archiveFile = juce::File();
    progress = 0.0;
    startTimer (100);
    fileThread.queue ({ id, false, name, {}, fileThread.baseFolder });
}

// Null for an unknown id and also for an icon that has been deleted meanwhile.
ImageDropButton* ExpansionList::buttonFor (int id) const
{
    const auto found = requestButtons.find (id);
    return found == requestButtons.end() ? nullptr : found->second.getComponent();
}

void ExpansionList::timerCallback()
{
    // Id 0 means that nothing is running. With two requests waiting, this moves the display from
    // the newest icon back to the one being worked on.
    const int running = fileThread.runningId.load();
    if (running != 0)
        processingButton = buttonFor (running);
    const double value = progress.load();
    // A value of 1.0 is left to requestFinished(), which marks the right icon by its id.
    if (value < 1.0 && processingButton != nullptr)
    {
        processingButton->progress = value;
        processingButton->repaint();
    }
    if (requestButtons.empty())
    {
        stopTimer();
        processingButton = nullptr;
        repaint();
    }
}

void ExpansionList::requestFinished (int id, bool wasUnpack, juce::Result result)
{
    if (auto* button = buttonFor (id))
    {
        button->progress = 1.0;
        button->repaint();
        if (result.failed())
        {
            const int index = content.buttons.indexOf (button);
            // The array returns null for an index out of range, so an icon that is not in the grid
            // gets no caption.
            if (auto* caption = content.captions[index])
                caption->setText (wasUnpack ? "Unpack failed" : "Packing failed", juce::dontSendNotification);
            button->setTooltip (result.getErrorMessage());
        }
        if (button == processingButton)
            processingButton = nullptr;
    }
    requestButtons.erase (id);
    if (wasUnpack && result.wasOk())
    {
        content.updateContent (false);
        // The new icons need the listeners; JUCE ignores a button listener that is registered
        // already, so the older icons do not report a click twice.
        content.addListener (this, this);
        content.repaint();
    }
    if (requestButtons.empty())
    {
        stopTimer();
        repaint();
    }
}

void ExpansionList::resized()
{
    const int height =
        content.buttons.size() > content.columns ? content.heightForRows() : content.iconSize + 47;
    // Kept in step with the bounds because updateContent() sizes the grid from this field.
    if (content.buttons.size() > content.columns)
        content.contentHeight = height;
    // Keeping the position preserves how far the grid is scrolled.
    content.setBounds (content.getX(), content.getY(), getWidth() - scrollBarThickness, height);
    juce::Viewport::resized();
}
