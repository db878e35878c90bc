/*
 * Finds a skin's layout file, loads it into the plug-in state and turns its attributes into
 * rectangles and margins. load takes its path from skinFolder, and the readers then work on the
 * element it stored. They fall back to defaults when there is no element or no such attribute, so
 * a skin may define only part of its layout.
 */
#include "SkinPositions.h"

#include "platform/SafeFileReplacement.h"
#include "state/SafeXmlParser.h"
#include "state/TextNumbers.h"

// Both slashes are refused on every platform. The test for ".." covers the whole text, so a name
// like "a..b" is turned away too.
juce::File SkinPositions::skinFolder (const juce::File& dataFolder, const juce::String& skinName)
{
    const bool leaves = skinName.isEmpty() || skinName == "." || skinName == ".." ||
                        skinName.containsAnyOf ("/\\") || skinName.contains ("..") ||
                        skinName.containsChar (0);
    if (leaves || dataFolder == juce::File())
        return {};
    return dataFolder.getChildFile ("Skins").getChildFile (skinName);
}

// The debug text is written only into a folder that already exists, so a mistyped skin name
// creates nothing.
bool SkinPositions::load (tessan::PluginState& state)
{
    const auto folder = skinFolder (state.dataFolder, state.skinName);
    if (folder == juce::File())
        return false;
    auto parsed = tessan::SafeXmlParser::parse (folder.getChildFile (fileName));
    if (parsed.element != nullptr)
    {
        state.positions = std::move (parsed.element);
        return true;
    }
    if (folder.isDirectory())
        tessan::SafeFileReplacement::writeText (folder.getChildFile (debugFileName), parsed.error);
    return false;
}

// The order is x, y, width, height: "10,20;300 40" gives a 300 x 40 rectangle at (10, 20).
juce::Rectangle<int> SkinPositions::parseRectangle (const juce::String& text)
{
    const auto tokens = juce::StringArray::fromTokens (text, ",; \t\r\n", "");
    return { tessan::parseInt (tokens[0]), tessan::parseInt (tokens[1]), tessan::parseInt (tokens[2]),
             tessan::parseInt (tokens[3]) };
}

juce::Rectangle<int> SkinPositions::read (const juce::XmlElement* positions, const juce::String& id,
                                          juce::Rectangle<int> fallback)
{
    if (positions == nullptr || !positions->hasAttribute (id))
        return fallback;
    return parseRectangle (positions->getStringAttribute (id));
}

// One bad dimension discards both: "0,0,900,0" gives 1800 x 1300.
juce::Rectangle<int> SkinPositions::readWindowSize (const juce::XmlElement* positions)
{
    const juce::Rectangle<int> standard (0, 0, 1800, 1300);
    const auto r = read (positions, "WindowSize", standard);
    // A malformed or empty size would give a window of nothing and a zero aspect ratio.
    if (r.getWidth() < 1 || r.getHeight() < 1)
        return standard;
    return { 0, 0, r.getWidth(), r.getHeight() };
}

// An entry that is present replaces both defaults, even when it holds a single number.
SkinPositions::Margin SkinPositions::readMargin (const juce::XmlElement* positions, const juce::String& id)
{
    Margin m;
    if (positions == nullptr || !positions->hasAttribute (id))
        return m;
    const auto tokens = juce::StringArray::fromTokens (positions->getStringAttribute (id), ",; \t\r\n", "");
    m.inset = tessan::parseFiniteFloat (tokens[0]);
    m.offset = tessan::parseInt (tokens[1]);
    return m;
}

bool SkinPositions::write (const juce::XmlElement& positions, const juce::File& file)
{
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return tessan::SafeFileReplacement::writeText (file, positions.toString (format), nullptr).wasOk();
}
