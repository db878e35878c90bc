/*
 * Walks raw bytes with a bounded cursor and collects the attributes of the first element until
 * something does not parse. The memory overload of read() skips the prolog, checks that a root
 * name follows, then loops over name, equals sign and quoted value through one Reader. A failure
 * at any step returns what was gathered so far, so the caller gets a shorter list and no error
 * signal. The file overload loads a limited prefix and hands it to the memory overload.
 */
#include "state/XmlAttributeSalvage.h"

#include <cstring>

namespace tessan
{
namespace
{
// A cursor over bytes it does not own, which must outlive it. p never moves beyond end, so the
// data needs no terminating zero.
class Reader
{
public:
    Reader (const char* d, size_t n)
        : p (d)
        , end (d + n)
    {
    }

    bool atEnd() const { return p >= end; }
    // The zero given at the end matches none of the delimiters the callers look for, so they fail
    // there without a separate check.
    char peek() const { return atEnd() ? '\0' : *p; }
    bool startsWith (const char* text) const
    {
        const auto length = strlen (text);
        // The remaining length is compared first, so memcmp never reads beyond the buffer.
        return (size_t) (end - p) >= length && memcmp (p, text, length) == 0;
    }
    void skip (size_t n) { p += juce::jmin (n, (size_t) (end - p)); }
    void skipSpace()
    {
        while (!atEnd() && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
    }
    // Moves past the next occurrence of text; false when there is none.
    bool skipPast (const char* text)
    {
        const auto length = strlen (text);
        for (; (size_t) (end - p) >= length; ++p)
            if (memcmp (p, text, length) == 0)
            {
                p += length;
                return true;
            }
        p = end;
        return false;
    }

    static bool isNameStart (char c)
    {
        // A byte above 0x7f may count as a letter here, so readName() rules such bytes out itself.
        return juce::CharacterFunctions::isLetter ((juce::juce_wchar) (unsigned char) c) || c == '_' ||
               c == ':';
    }
    static bool isNameChar (char c)
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    // An ASCII name; empty when there is none here.
    juce::String readName()
    {
        const auto* start = p;
        if (atEnd() || !isNameStart (*p) || (unsigned char) *p >= 0x80)
            return {};
        // A name stops at its first non-ASCII byte. The caller then finds no equals sign there and
        // ends the walk.
        while (!atEnd() && isNameChar (*p) && (unsigned char) *p < 0x80)
            ++p;
        return juce::String (start, (size_t) (p - start));
    }

    // A quoted value with its entities replaced; false when it is damaged.
    bool readValue (juce::String& value)
    {
        const auto quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        ++p;
        const auto* start = p;
        // Only the opening kind of quote closes the value, so "it's" in double quotes is read
        // whole.
        while (!atEnd() && *p != quote)
            ++p;
        if (atEnd())
            return false;
        const auto length = (size_t) (p - start);
        ++p;
        // fromUTF8 expects valid UTF-8, so the bytes are checked before they are converted.
        if (!juce::CharPointer_UTF8::isValidString (start, (int) length))
            return false;
        return decode (juce::String::fromUTF8 (start, (int) length), value);
    }

private:
    static bool decode (const juce::String& raw, juce::String& value)
    {
        // XML forbids a bare '<' in an attribute value. One found here often means that a closing
        // quote was lost and the scan ran on into later markup.
        if (raw.containsChar ('<'))
            return false;
        juce::String result;
        for (int i = 0; i < raw.length();)
        {
            if (raw[i] != '&')
            {
                const auto next = raw.indexOfChar (i, '&');
                const auto stop = next < 0 ? raw.length() : next;
                result += raw.substring (i, stop);
                i = stop;
                continue;
            }
            const auto semicolon = raw.indexOfChar (i, ';');
            // At most nine characters may stand between '&' and ';'. The longest code point in
            // hex, "&#x10ffff;", has eight and passes.
            if (semicolon < 0 || semicolon - i > 10)
                return false;
            const auto entity = raw.substring (i + 1, semicolon);
            i = semicolon + 1;
            if (entity == "amp")
                result += "&";
            else if (entity == "lt")
                result += "<";
            else if (entity == "gt")
                result += ">";
            else if (entity == "quot")
                result += "\"";
            else if (entity == "apos")
                result += "'";
            else if (entity.startsWithChar ('#'))
            {
                const auto hex = entity[1] == 'x' || entity[1] == 'X';
                const auto digits = entity.substring (hex ? 2 : 1);
                if (digits.isEmpty() || !digits.containsOnly (hex ? "0123456789abcdefABCDEF" : "0123456789"))
                    return false;
                // The length limit above leaves at most eight decimal or seven hex digits, so
                // neither conversion can overflow.
                const auto code = hex ? digits.getHexValue32() : digits.getIntValue();
                // Zero, the surrogates and numbers beyond Unicode are refused: "&#65;" gives A,
                // but "&#xd800;" fails the whole value.
                if (code <= 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                    return false;
                result += juce::String::charToString ((juce::juce_wchar) code);
            }
            else
                return false;
        }
        // Written only after the whole text has been decoded, so a failure leaves the caller's
        // string untouched.
        value = result;
        return true;
    }

    const char* p;
    const char* end;
};
} // namespace

juce::Array<XmlAttributeSalvage::Attribute> XmlAttributeSalvage::read (const void* data, size_t numBytes)
{
    juce::Array<Attribute> attributes;
    Reader in (static_cast<const char*> (data), numBytes);
    if (in.startsWith ("\xef\xbb\xbf"))
        in.skip (3);

    // The declaration, comments and a document type come before the root.
    for (;;)
    {
        in.skipSpace();
        if (in.startsWith ("<?"))
        {
            if (!in.skipPast ("?>"))
                return attributes;
        }
        else if (in.startsWith ("<!--"))
        {
            // Comments are tested before the plain "<!", which they also match, because a '>'
            // inside a comment would end that shorter skip too early.
            if (!in.skipPast ("-->"))
                return attributes;
        }
        else if (in.startsWith ("<!"))
        {
            if (!in.skipPast (">"))
                return attributes;
        }
        else
            break;
    }

    if (in.peek() != '<')
        return attributes;
    in.skip (1);
    // Any root name will do; it is read only to move past it.
    if (in.readName().isEmpty())
        return attributes;

    for (;;)
    {
        // Taken before the white space is skipped, to tell whether there was any: in a="1"b="2"
        // the walk ends after a.
        const auto before = in.peek();
        in.skipSpace();
        if (in.atEnd() || in.peek() == '>' || in.peek() == '/')
            return attributes;
        // Attributes are separated by white space.
        if (before != ' ' && before != '\t' && before != '\r' && before != '\n')
            return attributes;
        const auto name = in.readName();
        if (name.isEmpty())
            return attributes;
        in.skipSpace();
        if (in.peek() != '=')
            return attributes;
        in.skip (1);
        in.skipSpace();
        juce::String value;
        if (!in.readValue (value))
            return attributes;
        // A repeated name makes the document invalid from there on.
        for (const auto& a : attributes)
            if (a.name == name)
                return attributes;
        attributes.add ({ name, value });
    }
}

juce::Array<XmlAttributeSalvage::Attribute> XmlAttributeSalvage::read (const juce::File& file)
{
    juce::FileInputStream in (file);
    // A file that cannot be opened looks to the caller like one without attributes.
    if (in.failedToOpen())
        return {};
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes);
    return read (bytes.getData(), bytes.getSize());
}
} // namespace tessan
