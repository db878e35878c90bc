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

// JUCE's name characters below 128; any other byte ends a name here, and what
// follows is then refused, so no name reads longer here than in JUCE.
bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}

bool isSpace (char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// JUCE matches XML's entity names in any case.
bool equalsIgnoringCase (const char* text, const char* lowerName, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) text[i]) !=
            (juce::juce_wchar) lowerName[i])
            return false;
    return true;
}

bool isHexDigit (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

class StructureScan
{
public:
    StructureScan (const char* t, size_t n, int l)
        : text (t)
        , size (n)
        , limit (l)
    {
    }

    SafeXmlParser::Structure run()
    {
        if (!skipPrologue())
            return result; // JUCE finds no root either
        while (pos < size && result.problem.isEmpty() && result.depth <= limit)
        {
            const auto c = text[pos];
            if (c == '&')
                entity();
            else if (c != '<')
                ++pos;
            else if (startsWith ("<!--"))
                pos = findToken (text, pos + 4, size, "-->") + 3;
            else if (startsWith ("<![CDATA["))
                pos = findToken (text, pos + 9, size, "]]>") + 3;
            else if (startsWith ("<?"))
                // JUCE skips one there, then goes back before it to read the
                // text after it, and finds it again: for ever.
                refuse ("a processing instruction among the elements");
            else if (startsWith ("<!"))
                refuse ("a declaration among the elements");
            else if (startsWith ("</"))
            {
                // At the root's place JUCE reads no element at all; a closed
                // root ends its reading.
                pos = findToken (text, pos + 2, size, ">") + 1;
                if (depth == 0 || --depth == 0)
                    break;
            }
            else if (startTag() && depth == 0)
                break; // an empty root
        }
        return result;
    }

private:
    bool startsWith (const char* token) const
    {
        const auto n = strlen (token);
        return pos + n <= size && memcmp (text + pos, token, n) == 0;
    }

    // Where the text ends, JUCE has nothing more to read either: it then
    // parses and names the fault itself.
    void refuse (const char* why)
    {
        if (pos < size)
            result.problem = why;
    }

    // Whitespace, comments and processing instructions, one DOCTYPE counted
    // bracket by bracket as JUCE skips it, and then the root's '<'.
    bool skipPrologue()
    {
        bool doctypeSeen = false;
        while (pos < size)
        {
            // Bytes of 128 and above are taken as the space they might be to
            // JUCE, so that no root it would read is missed.
            if (isSpace (text[pos]) || (unsigned char) text[pos] >= 0x80)
                ++pos;
            else if (startsWith ("<!--"))
                pos = findToken (text, pos + 4, size, "-->") + 3;
            else if (startsWith ("<?"))
                pos = findToken (text, pos + 2, size, "?>") + 2;
            else if (!doctypeSeen && startsWith ("<!DOCTYPE"))
            {
                doctypeSeen = true;
                pos += 9;
                for (int open = 1; open > 0; ++pos)
                {
                    if (pos >= size)
                        return false;
                    if (text[pos] == '<')
                        ++open;
                    else if (text[pos] == '>')
                        --open;
                }
            }
            else
                return text[pos] == '<';
        }
        return false;
    }

    // At '&': XML's five names or a character number, as JUCE reads them.
    // JUCE takes any other name up to the next ';' anywhere in the text, and
    // parses it as elements when it starts with '<'.
    void entity()
    {
        ++pos;
        for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto n = strlen (name);
            if (pos + n <= size && equalsIgnoringCase (text + pos, name, n))
            {
                pos += n;
                return;
            }
        }
        if (pos < size && text[pos] == '#')
        {
            ++pos;
            const bool hex = pos < size && (text[pos] == 'x' || text[pos] == 'X');
            if (hex)
                ++pos;
            const auto first = pos;
            while (pos < size && (hex ? isHexDigit (text[pos]) : (text[pos] >= '0' && text[pos] <= '9')))
                ++pos;
            const auto digits = pos - first;
            if (digits > 0 && digits <= (hex ? 8u : 12u) && pos < size && text[pos] == ';')
            {
                ++pos;
                return;
            }
        }
        // Even where the text ends: JUCE steps over the character after a
        // broken hexadecimal number, and there that is the terminator.
        result.problem = "an entity that is not one of XML's own";
    }

    void skipSpace()
    {
        while (pos < size && isSpace (text[pos]))
            ++pos;
    }

    // At '<' of a start tag: its name, then name="value" pairs, then '>' or
    // "/>". Returns whether the tag closed itself.
    bool startTag()
    {
        ++pos;
        const auto nameStart = pos;
        while (pos < size && isNameChar (text[pos]))
            ++pos;
        if (pos == nameStart)
        {
            refuse ("a tag without a name");
            return false;
        }
        for (;;)
        {
            skipSpace();
            if (startsWith ("/>"))
            {
                pos += 2;
                return true;
            }
            if (pos < size && text[pos] == '>')
            {
                ++pos;
                result.depth = juce::jmax (result.depth, ++depth);
                return false;
            }
            if (pos >= size || !isNameChar (text[pos]))
            {
                refuse ("a malformed tag");
                return false;
            }
            while (pos < size && isNameChar (text[pos]))
                ++pos;
            skipSpace();
            if (pos >= size || text[pos] != '=')
            {
                refuse ("an attribute without a value");
                return false;
            }
            ++pos;
            skipSpace();
            const auto quote = pos < size ? text[pos] : 0;
            if (quote != '"' && quote != '\'')
            {
                refuse ("an attribute value without quotes");
                return false;
            }
            for (++pos; pos < size && text[pos] != quote && result.problem.isEmpty();)
            {
                if (text[pos] == '&')
                    entity();
                else
                    ++pos;
            }
            if (result.problem.isNotEmpty())
                return false;
            if (pos >= size)
            {
                refuse ("an attribute value without its closing quote");
                return false;
            }
            ++pos;
        }
    }

    const char* text;
    size_t size;
    int limit;
    size_t pos = 0;
    int depth = 0;
    SafeXmlParser::Structure result;
};
} // namespace

SafeXmlParser::Structure SafeXmlParser::scanStructure (const char* text, size_t numBytes, int limit)
{
    return StructureScan (text, numBytes, limit).run();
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
        if (length >= 3 && juce::CharPointer_UTF8::isByteOrderMark (chars))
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

    const auto structure = scanStructure (text.toRawUTF8(), text.getNumBytesAsUTF8(), maxDepth);
    if (structure.problem.isNotEmpty())
    {
        result.error = structure.problem;
        return result;
    }
    if (structure.depth > maxDepth)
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
