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
class SafeXmlParser
{
public:
    struct Result
    {
        std::unique_ptr<juce::XmlElement> element;
        juce::String error; // the parser's last error text when there is no element
    };

    static Result parse (const void* data, size_t numBytes);
    static Result parse (const juce::File& file);
};
} // namespace tessan
