/*
 * Saves a file by writing a hidden sibling and moving it over the target. The constructor sweeps
 * leftovers from the folder, picks a fresh name, records it as live and opens it; commit closes,
 * verifies and moves the file; the destructor deletes what was not committed and drops the record.
 * writeText, writeXml and copyFile run that whole sequence in one call. The live set protects
 * saves inside this process from the sweep, while the process id in each name protects those of
 * other processes.
 */
#include "platform/SafeFileReplacement.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include <signal.h>
#include <unistd.h>

namespace tessan
{
namespace
{
// Temporaries this process is writing now: a stale-file sweep must not take them.
std::mutex liveLock;
std::set<juce::String> liveTemporaries;

void setLive (const juce::File& file, bool live)
{
    const std::lock_guard<std::mutex> guard (liveLock);
    if (live)
        liveTemporaries.insert (file.getFullPathName());
    else
        liveTemporaries.erase (file.getFullPathName());
}

bool isLive (const juce::File& file)
{
    const std::lock_guard<std::mutex> guard (liveLock);
    return liveTemporaries.count (file.getFullPathName()) > 0;
}

// The writer's process id in a temporary's name, or 0 when it has none.
int writerOf (const juce::File& file)
{
    // For ".a.xml.412-9f3c.saving" the core is ".a.xml.412-9f3c", the tag after its last dot
    // "412-9f3c", the id 412 and the serial "9f3c". Taking the last dot lets the target's own name
    // contain dots.
    const auto name = file.getFileName();
    if (!name.startsWithChar ('.') || !name.endsWith (SafeFileReplacement::temporarySuffix))
        return 0;
    const auto core = name.dropLastCharacters ((int) strlen (SafeFileReplacement::temporarySuffix));
    const auto tag = core.fromLastOccurrenceOf (".", false, false);
    const auto pid = tag.upToFirstOccurrenceOf ("-", false, false);
    const auto serial = tag.fromFirstOccurrenceOf ("-", false, false);
    // Nine digits at most keep the id within an int. The length test demands a target name before
    // the tag: ".412-9f" is just a dot and its tag, 7 characters against 6 + 1, and is rejected.
    if (pid.isEmpty() || pid.length() > 9 || !pid.containsOnly ("0123456789") || serial.isEmpty() ||
        !serial.containsOnly ("0123456789abcdef") || core.length() <= tag.length() + 1)
        return 0;
    return pid.getIntValue();
}

bool isAnotherRunningProcess (int pid)
{
    // Files of this process are judged by the live set instead. One that carries our id but is not
    // live was left by an abandoned save or by an earlier process that had the same id.
    if (pid == (int) getpid())
        return false;
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means it exists
    // but belongs to another user, so its file must stay.
    return kill ((pid_t) pid, 0) == 0 || errno == EPERM;
}

juce::File temporaryFor (const juce::File& target)
{
    static std::atomic<juce::uint32> serial{ 0 };
    const auto prefix = "." + target.getFileName() + "." + juce::String ((int) getpid()) + "-";
    for (;;)
    {
        // The counter changes the mix on each pass, so two saves started on the same clock tick
        // still get different names.
        const auto mixed = (juce::uint32) juce::Time::getHighResolutionTicks() ^ (serial++ * 0x9e3779b9u);
        const auto candidate = target.getSiblingFile (
            prefix + juce::String::toHexString ((juce::int64) mixed) + SafeFileReplacement::temporarySuffix);
        if (!candidate.exists() && !isLive (candidate))
            return candidate;
    }
}

juce::String failureText (const juce::File& target, const juce::String& why)
{
    return "Could not save " + target.getFullPathName() + ": " + why;
}
} // namespace

// Passes everything to the file and keeps what it needs to check the result:
// whether any write was refused and how far the file should reach.
class SafeFileReplacement::TrackingStream : public juce::OutputStream
{
public:
    explicit TrackingStream (const juce::File& file)
        : out (file)
    {
    }

    bool openedOk() const { return out.openedOk(); }
    juce::Result getStatus() const { return out.getStatus(); }

    void flush() override { out.flush(); }
    bool setPosition (juce::int64 position) override { return out.setPosition (position); }
    juce::int64 getPosition() override { return out.getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        const auto ok = out.write (data, numBytes);
        refused = refused || !ok;
        // The maximum is kept because a writer may seek back to patch a header. After 1000 bytes,
        // a seek to 4 and a 4-byte write, the position is 8 but the file must still be 1000 bytes
        // long.
        furthest = juce::jmax (furthest, out.getPosition());
        return ok;
    }

    bool refused = false;
    juce::int64 furthest = 0;

private:
    juce::FileOutputStream out;
};

namespace
{
// Holds a reference, so deleting the alias leaves the temporary open for commit. Its writes still
// go through TrackingStream and count towards the refused flag and the expected size.
class StreamAlias : public juce::OutputStream
{
public:
    explicit StreamAlias (juce::OutputStream& s)
        : stream (s)
    {
    }
    void flush() override { stream.flush(); }
    bool setPosition (juce::int64 position) override { return stream.setPosition (position); }
    juce::int64 getPosition() override { return stream.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return stream.write (data, numBytes); }

private:
    juce::OutputStream& stream;
};
} // namespace

SafeFileReplacement::SafeFileReplacement (const juce::File& file)
    : target (file)
{
    const auto folder = target.getParentDirectory();
    if (target == juce::File() || !folder.isDirectory())
    {
        openResult = juce::Result::fail (failureText (target, "its folder does not exist"));
        return;
    }
    if (target.isDirectory())
    {
        openResult = juce::Result::fail (failureText (target, "a folder of that name is in the way"));
        return;
    }
    removeStaleTemporaries (folder);
    temporary = temporaryFor (target);
    // Recorded before the file is created, so a sweep on another thread never finds it on disk
    // without its live entry.
    setLive (temporary, true);
    stream = std::make_unique<TrackingStream> (temporary);
    if (!stream->openedOk())
    {
        openResult = juce::Result::fail (failureText (target, stream->getStatus().getErrorMessage()));
        stream.reset();
        // The temporary's path stays set after a failed open, which is how the destructor knows to
        // drop the live entry.
        temporary.deleteFile();
    }
}

SafeFileReplacement::~SafeFileReplacement()
{
    // Closed first, so nothing still buffered is written once the temporary has been deleted.
    stream.reset();
    if (temporary != juce::File())
    {
        if (!committed)
            temporary.deleteFile();
        setLive (temporary, false);
    }
}

juce::OutputStream* SafeFileReplacement::getStream()
{
    return stream.get();
}

std::unique_ptr<juce::OutputStream> SafeFileReplacement::createStreamAlias()
{
    if (stream == nullptr)
        return nullptr;
    return std::make_unique<StreamAlias> (*stream);
}

juce::Result SafeFileReplacement::commit()
{
    if (committed)
        return juce::Result::ok();
    // The stream is null after a failed open, whose own message is returned, and also after a
    // failed commit, so calling commit again cannot succeed.
    if (stream == nullptr)
        return openResult.failed() ? openResult
                                   : juce::Result::fail (failureText (target, "nothing was written"));

    stream->flush();
    const auto status = stream->getStatus();
    // Copied out now because the reset below destroys the stream that holds them. The size on disk
    // is read only after that, with the file closed.
    const auto refused = stream->refused;
    const auto expected = stream->furthest;
    stream.reset(); // closes the file

    auto why = juce::String();
    // The order matters: the replacement is itself the last condition, so the target is touched
    // only once the status, the refused flag and the size have all passed.
    if (status.failed())
        why = status.getErrorMessage();
    else if (refused || temporary.getSize() != expected)
        why = "the disk is full, only part of the file was written";
    else if (!temporary.replaceFileIn (target))
        why = "the old file could not be replaced";

    if (why.isNotEmpty())
    {
        temporary.deleteFile();
        return juce::Result::fail (failureText (target, why));
    }
    committed = true;
    return juce::Result::ok();
}

juce::Result SafeFileReplacement::writeText (const juce::File& target, const juce::String& text,
                                             const char* lineFeed)
{
    SafeFileReplacement replacement (target);
    // A null stream is simply skipped, as commit then returns the reason the open failed.
    if (auto* out = replacement.getStream())
        out->writeText (text, false, false, lineFeed);
    return replacement.commit();
}

juce::Result SafeFileReplacement::writeXml (const juce::File& target, const juce::XmlElement& xml,
                                            const juce::XmlElement::TextFormat& format)
{
    SafeFileReplacement replacement (target);
    if (auto* out = replacement.getStream())
        xml.writeTo (*out, format);
    return replacement.commit();
}

juce::Result SafeFileReplacement::copyFile (const juce::File& source, const juce::File& target)
{
    juce::FileInputStream in (source);
    if (in.failedToOpen())
        return juce::Result::fail ("Could not read " + source.getFullPathName() + ": " +
                                   in.getStatus().getErrorMessage());
    SafeFileReplacement replacement (target);
    if (auto* out = replacement.getStream())
    {
        const auto length = in.getTotalLength();
        // Leaving without commit makes the destructor delete the partial copy, so the target keeps
        // its content.
        if (out->writeFromInputStream (in, -1) != length)
            return juce::Result::fail ("Could not read the whole of " + source.getFullPathName());
    }
    return replacement.commit();
}

bool SafeFileReplacement::isTemporaryFile (const juce::File& file)
{
    return writerOf (file) > 0;
}

void SafeFileReplacement::removeStaleTemporaries (const juce::File& folder)
{
    if (!folder.isDirectory())
        return;
    for (const auto& file :
         folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + temporarySuffix))
    {
        // The wildcard matches any name with the suffix. One that does not have the full form
        // built by temporaryFor gives 0 and is left alone.
        const auto pid = writerOf (file);
        if (pid > 0 && !isLive (file) && !isAnotherRunningProcess (pid))
            file.deleteFile();
    }
}
} // namespace tessan
