#pragma once

#include <juce_core/juce_core.h>

namespace tessan
{
// Reads what can still be read from a damaged XML file: the attributes of
// its root element, in order, up to the first fault (a file cut short, a
// broken quote or entity, text that is not UTF-8). Everything after the root
// element's start tag is ignored, so damage further on loses nothing here.
class XmlAttributeSalvage
{
public:
    struct Attribute
    {
        juce::String name, value;
    };

    static juce::Array<Attribute> read (const void* data, size_t numBytes);
    // Reads at most the first maxBytes of the file; a root's attributes come first.
    static juce::Array<Attribute> read (const juce::File& file);

    static constexpr size_t maxBytes = 1 << 20;
};
} // namespace tessan
