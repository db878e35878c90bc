#include "state/SafeXmlParser.h"

namespace tessan
{
SafeXmlParser::Result SafeXmlParser::parse (const void* data, size_t numBytes)
{
    Result result;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (bytes == nullptr || numBytes == 0)
    {
        result.error = "not enough input";
        return result;
    }
    if (numBytes > (size_t) std::numeric_limits<int>::max())
    {
        result.error = "the text is too long";
        return result;
    }

    juce::String text;
    const bool utf16 =
        numBytes >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
    if (utf16)
    {
        text = juce::String::createStringFromData (data, (int) numBytes);
    }
    else
    {
        const auto* chars = reinterpret_cast<const char*> (bytes);
        auto length = (int) numBytes;
        if (juce::CharPointer_UTF8::isByteOrderMark (chars) && length >= 3)
        {
            chars += 3;
            length -= 3;
        }
        if (!juce::CharPointer_UTF8::isValidString (chars, length))
        {
            result.error = "the text is not valid UTF-8";
            return result;
        }
        text = juce::String::fromUTF8 (chars, length);
    }

    juce::XmlDocument document (text);
    result.element = document.getDocumentElement();
    if (result.element == nullptr)
    {
        // JUCE names no error for text without any tag.
        result.error = document.getLastParseError();
        if (result.error.isEmpty())
            result.error = "the text holds no XML element";
    }
    else if (!text.trimEnd().endsWithChar ('>'))
    {
        // A well-formed document always ends with '>' (its root's end tag or
        // a trailing comment). JUCE returns an element cut off inside its
        // start tag without an error, and loading that would reset every
        // value the file no longer holds.
        result.element.reset();
        result.error = "the text ends before its last tag is closed";
    }
    return result;
}

SafeXmlParser::Result SafeXmlParser::parse (const juce::File& file)
{
    // A missing file reads as no input, as JUCE's parser reports it.
    juce::MemoryBlock data;
    if (file.existsAsFile() && !file.loadFileAsData (data))
    {
        Result result;
        result.error = "the file cannot be read";
        return result;
    }
    return parse (data.getData(), data.getSize());
}
} // namespace tessan
