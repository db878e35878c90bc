#include "state/SafeXmlParser.h"

namespace tessan
{
namespace
{
// Position of `token` at or after `from`, or `end`.
size_t findToken (const char* text, size_t from, size_t end, const char* token)
{
    const auto n = strlen (token);
    for (auto i = from; i + n <= end; ++i)
        if (memcmp (text + i, token, n) == 0)
            return i;
    return end;
}
} // namespace

int SafeXmlParser::nestingDepth (const char* text, size_t numBytes, int limit)
{
    int depth = 0, deepest = 0;
    size_t i = 0;
    while (i < numBytes && deepest <= limit)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        const auto rest = numBytes - i;
        if (rest >= 4 && memcmp (text + i, "<!--", 4) == 0)
            i = findToken (text, i + 4, numBytes, "-->") + 3;
        else if (rest >= 9 && memcmp (text + i, "<![CDATA[", 9) == 0)
            i = findToken (text, i + 9, numBytes, "]]>") + 3;
        else if (rest >= 2 && text[i + 1] == '?')
            i = findToken (text, i + 2, numBytes, "?>") + 2;
        else if (rest >= 2 && text[i + 1] == '!')
        {
            // Any other declaration: step over its mark only, so that no
            // bracket or quote in it can hide the tags that follow.
            i += 2;
        }
        else if (rest >= 2 && text[i + 1] == '/')
        {
            depth = juce::jmax (0, depth - 1);
            i = findToken (text, i + 2, numBytes, ">") + 1;
        }
        else
        {
            // A start tag: up to its '>' outside quotes; "/>" closes it at once.
            char quote = 0;
            char last = 0;
            for (++i; i < numBytes; ++i)
            {
                const auto c = text[i];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
                if (!juce::CharacterFunctions::isWhitespace (c))
                    last = c;
            }
            ++i;
            if (last != '/')
                deepest = juce::jmax (deepest, ++depth);
        }
    }
    return deepest;
}

SafeXmlParser::Result SafeXmlParser::parse (const void* data, size_t numBytes, juce::int64 maxBytes)
{
    Result result;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (bytes == nullptr || numBytes == 0)
    {
        result.error = "not enough input";
        return result;
    }
    if (numBytes > (size_t) std::numeric_limits<int>::max() || (juce::int64) numBytes > maxBytes)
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

    if (nestingDepth (text.toRawUTF8(), text.getNumBytesAsUTF8(), maxDepth) > maxDepth)
    {
        result.error = "the elements are nested too deeply";
        return result;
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

SafeXmlParser::Result SafeXmlParser::parse (const juce::File& file, juce::int64 maxBytes)
{
    // A missing file reads as no input, as JUCE's parser reports it.
    juce::MemoryBlock data;
    if (file.existsAsFile() && file.getSize() > maxBytes)
    {
        Result result;
        result.error = "the file is too large";
        return result;
    }
    if (file.existsAsFile() && !file.loadFileAsData (data))
    {
        Result result;
        result.error = "the file cannot be read";
        return result;
    }
    return parse (data.getData(), data.getSize(), maxBytes);
}
} // namespace tessan
