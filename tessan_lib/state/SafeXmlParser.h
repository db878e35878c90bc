#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tessan
{
// Parses XML that comes from outside: presets, host chunks, settings and
// sequence files. JUCE's parser steps through UTF-8 by its lead bytes, so a
// broken multi-byte sequence at the end of the text walks past the terminator
// and reads (and corrupts) memory beyond it. Text is therefore checked first:
// UTF-16 with a byte-order mark is converted, anything else must be valid UTF-8.
// JUCE's parser also recurses once per nesting level, so deeply nested text
// overflows the stack: nesting and size are limited before it runs.
class SafeXmlParser
{
public:
    // Far beyond the deepest file we write (a few levels).
    static constexpr int maxDepth = 64;
    // Far beyond the largest preset, state or sequence we write.
    static constexpr juce::int64 maxDocumentBytes = 16 * 1024 * 1024;
    // For small files of a few values: settings and location files.
    static constexpr juce::int64 maxSmallFileBytes = 1024 * 1024;

    struct Result
    {
        std::unique_ptr<juce::XmlElement> element;
        juce::String error; // the parser's last error text when there is no element
    };

    // Input longer than `maxBytes` is refused unread.
    static Result parse (const void* data, size_t numBytes, juce::int64 maxBytes = maxDocumentBytes);
    static Result parse (const juce::File& file, juce::int64 maxBytes = maxDocumentBytes);

    struct Structure
    {
        int depth = 0; // the deepest nesting JUCE's parser would recurse to, counted up to past the limit
        juce::String problem; // why the text is refused before parsing, or empty
    };

    // Walks `text` the way JUCE's parser walks it, without recursing. Only the
    // forms that parser and this walk read alike are accepted: a tag is a name
    // and quoted attributes, and an entity is one of XML's own. Anything else
    // (where JUCE's recovery from an error could open tags this walk would not
    // see) is refused. Stops once past `limit`.
    static Structure scanStructure (const char* text, size_t numBytes, int limit);
};
} // namespace tessan
