#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tessan
{
// Writes a file beside its target and moves it over the target only when all
// of it reached the disk. JUCE's FileOutputStream ignores a short write (a
// full disk cuts the last write short without an error), so a plain temporary
// file can be renamed over a good file in its truncated state. Here the stream
// is flushed (which syncs it), its status checked and the size on disk
// compared with what was written; when anything failed the target keeps what
// it held, the temporary is removed and the result says why.
//
// Temporaries are hidden and end in ".saving", which no listing of presets,
// sequences, samples or settings picks up. Those a crash left behind are
// removed when their folder is next written.
class SafeFileReplacement
{
public:
    explicit SafeFileReplacement (const juce::File& target);
    // Removes the temporary unless it was moved into place.
    ~SafeFileReplacement();

    // The stream into the temporary; null when it could not be created.
    juce::OutputStream* getStream();
    // A stream for writers that delete their stream when done (an
    // AudioFormatWriter): it writes through this object's stream, which
    // must outlive it.
    std::unique_ptr<juce::OutputStream> createStreamAlias();

    // Flushes and checks everything written, then replaces the target.
    juce::Result commit();

    const juce::File& getTarget() const { return target; }
    const juce::File& getTemporaryFile() const { return temporary; }

    // The whole file in one call each.
    static juce::Result writeText (const juce::File& target, const juce::String& text,
                                   const char* lineFeed = "\r\n");
    static juce::Result writeXml (const juce::File& target, const juce::XmlElement& xml,
                                  const juce::XmlElement::TextFormat& format = {});
    static juce::Result copyFile (const juce::File& source, const juce::File& target);

    // True for a name this class gives its temporaries.
    static bool isTemporaryFile (const juce::File& file);
    // Removes temporaries in the folder that no running save is writing.
    static void removeStaleTemporaries (const juce::File& folder);

    static constexpr const char* temporarySuffix = ".saving";

private:
    class TrackingStream;

    juce::File target, temporary;
    std::unique_ptr<TrackingStream> stream;
    juce::Result openResult = juce::Result::ok();
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (SafeFileReplacement)
};
} // namespace tessan
