#include "state/SafeXmlParser.h"
#include "state/PluginState.h"
#include "support/TempFolder.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

using tessan::SafeXmlParser;

namespace
{
SafeXmlParser::Result parseText (const juce::String& text,
                                 juce::int64 maxBytes = SafeXmlParser::maxDocumentBytes)
{
    return SafeXmlParser::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), maxBytes);
}

juce::String nested (int levels)
{
    return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
}

TEST (SafeXmlParser, NestingBeyondTheLimitIsRefusedBeforeJuceParses)
{
    // About 30,000 levels overflowed the stack inside JUCE's parser.
    for (const auto& text : { nested (30000), juce::String::repeatedString ("<a>", 30000),
                              nested (SafeXmlParser::maxDepth + 1) })
    {
        const auto parsed = parseText (text);
        EXPECT_EQ (parsed.element, nullptr);
        EXPECT_EQ (parsed.error, "the elements are nested too deeply");
    }
    EXPECT_NE (parseText (nested (SafeXmlParser::maxDepth)).element, nullptr);
}

TEST (SafeXmlParser, OnlyRealTagsCountAsNesting)
{
    const auto deepText = juce::String::repeatedString ("<b>", 200);
    const auto wide = juce::String::repeatedString ("<a x=\"1\"/>", 5000);
    const juce::String cases[] = {
        "<r><!-- " + deepText + " -->" + wide + "</r>",
        "<r><![CDATA[" + deepText + "]]></r>",
        "<r v=\"" + deepText.replace ("<", "&lt;") + "\" w='a>b' />",
        "<?xml version=\"1.0\"?><!DOCTYPE r [ <!ENTITY e \"x\"> ]><r>" + wide + "</r>",
    };
    for (const auto& text : cases)
    {
        const auto parsed = parseText (text);
        EXPECT_NE (parsed.element, nullptr) << parsed.error << " in " << text.substring (0, 60);
    }
    EXPECT_EQ (SafeXmlParser::scanStructure ("<a><b/><c x='/>'><d></d></c></a>", 32, 100).depth, 3);
}

// JUCE reads on after an error in a tag or an entity, from a place a plain
// walk would not: each of these once hid 30,000 levels that then overflowed
// the stack, made JUCE read past the text, or kept it reading for ever. They
// are refused before JUCE sees them.
TEST (SafeXmlParser, FormsWhoseRecoveryCouldOpenHiddenTagsAreRefused)
{
    const auto deep = juce::String::repeatedString ("<b>", 30000);
    const struct
    {
        juce::String text;
        const char* error;
    } cases[] = {
        // A quote where no value starts: JUCE reads the rest as text and tags.
        { "<r><a x\"" + deep, "an attribute without a value" },
        { "<r><a x=1 y=\"" + deep, "an attribute value without quotes" },
        { "<r><a \"" + deep, "a malformed tag" },
        { "<r><a x='1'" + deep + "'", "a malformed tag" },
        // A broken character number makes JUCE skip the '<' of a close tag.
        { "<r>" + juce::String::repeatedString ("<b>&#x</b>", 30000),
          "an entity that is not one of XML's own" },
        // Any other name runs to the next ';' and is parsed as elements.
        { "<r>&" + deep + ";</r>", "an entity that is not one of XML's own" },
        { "<r v=\"&" + deep + ";\"/>", "an entity that is not one of XML's own" },
        { "<r>< b>" + deep, "a tag without a name" },
        // A broken hexadecimal number at the very end: JUCE read past the text.
        { "<r><b>&#x", "an entity that is not one of XML's own" },
        { "<r a=\"&#x1", "an entity that is not one of XML's own" },
        { "<r><!ELEMENT " + deep, "a declaration among the elements" },
        // Text after one sent JUCE round the same place for ever.
        { "<r><?pi?>text</r>", "a processing instruction among the elements" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseText (c.text);
        EXPECT_EQ (parsed.element, nullptr) << c.text.substring (0, 40);
        EXPECT_EQ (parsed.error, c.error) << c.text.substring (0, 40);
    }

    // What our own writer produces still reads, with every escape it uses.
    juce::XmlElement root ("PluginState");
    root.setAttribute ("name", "Tom & Jerry <\"live\"> 'ok'\t\x01\n\u00e9");
    root.createNewChildElement ("child")->addTextElement ("a < b & c > d");
    const auto written = root.toString();
    const auto parsed = parseText (written);
    ASSERT_NE (parsed.element, nullptr) << parsed.error;
    EXPECT_TRUE (parsed.element->isEquivalentTo (&root, false));
    // And the forms JUCE reads the same way as written: any case, numbers.
    EXPECT_NE (parseText ("<r a='&AMP;&#65;&#x41;&Lt;'>&QUOT;&#123456789012;</r>").element, nullptr);
}

// The first bytes of a byte-order mark alone, in a block of just their size:
// the check for the mark read past them (seen by AddressSanitizer).
TEST (SafeXmlParser, ATextShorterThanAByteOrderMarkIsReadWithinItsBytes)
{
    for (size_t size : { 1u, 2u })
    {
        juce::MemoryBlock block ("\xef\xbb", size);
        const auto parsed = SafeXmlParser::parse (block.getData(), block.getSize());
        EXPECT_EQ (parsed.element, nullptr);
        EXPECT_EQ (parsed.error, "the text is not valid UTF-8");
    }
}

TEST (SafeXmlParser, InputLargerThanTheLimitIsRefusedUnread)
{
    const auto text = "<r v=\"" + juce::String::repeatedString ("x", 2000) + "\"/>";
    EXPECT_NE (parseText (text).element, nullptr);
    EXPECT_EQ (parseText (text, 1000).element, nullptr);
    EXPECT_EQ (parseText (text, 1000).error, "the text is too long");

    tavori::test::TempFolder temp;
    const auto file = temp.getChildFile ("big.xml");
    ASSERT_TRUE (file.replaceWithText (text));
    EXPECT_NE (SafeXmlParser::parse (file, 4096).element, nullptr);
    EXPECT_EQ (SafeXmlParser::parse (file, 1000).error, "the file is too large");
}

// Every reader of our XML files meets the same 30,000-level file and treats it
// as damaged: nothing applied, no crash.
TEST (SafeXmlParser, EveryStateReaderRefusesADeeplyNestedFile)
{
    tavori::test::TempFolder temp;
    tavori::test::TestProcessor processor;
    auto& state = processor.state;
    state.addAudioParameter (new tessan::ZelAudioParameter ("gain", "Gain", 0.0f, -24.0f, 24.0f, 0.0f, 1.0f));
    state.getParameter ("gain")->setValue (0.25f);
    state.settingsRoot = temp.getFolder();
    state.dataFolder = temp.getChildFile ("Tavori3");
    state.dataFolder.createDirectory();
    const auto deep = juce::String::repeatedString ("<PluginState>", 30000);

    const auto preset = temp.getChildFile ("Deep.tessan");
    ASSERT_TRUE (preset.replaceWithText (deep));
    EXPECT_FALSE (state.loadPreset (preset));
    EXPECT_EQ (state.dataFolder.getChildFile ("Preset Debug.txt").loadFileAsString(),
               "the elements are nested too deeply");

    juce::MemoryOutputStream chunk;
    chunk.writeInt (0x21324356);
    chunk.writeInt ((int) deep.getNumBytesAsUTF8());
    chunk.write (deep.toRawUTF8(), deep.getNumBytesAsUTF8());
    processor.setStateInformation (chunk.getData(), (int) chunk.getDataSize());
    EXPECT_FLOAT_EQ (state.getParameter ("gain")->getValue(), 0.25f);

    ASSERT_TRUE (state.dataFolder.getChildFile ("Settings.txt").replaceWithText (deep));
    // A damaged settings file is kept aside; the new one holds what its root could give, here nothing.
    const auto settings = state.loadSettingsFile();
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getNumAttributes(), 0);
    EXPECT_EQ (state.dataFolder.getChildFile ("Settings damaged.txt").loadFileAsString(), deep);
    ASSERT_TRUE (temp.getChildFile ("Tavori2 Data Location.txt").replaceWithText (deep));
    EXPECT_EQ (state.getPluginDataFolder ("Tavori2"), juce::File());

    const auto sequence = temp.getChildFile ("Deep.tavoriSeq");
    ASSERT_TRUE (sequence.replaceWithText (juce::String::repeatedString ("<SeqPreset>", 30000)));
    EXPECT_FALSE (state.sequencerSteps.loadSequence (sequence));

    // Far beyond anything written: a 2 MB sequence file is refused unread.
    ASSERT_TRUE (sequence.replaceWithText ("<SeqPreset Seq=\"" +
                                           juce::String::repeatedString ("1,", 1 << 20) + "\"/>"));
    EXPECT_FALSE (state.sequencerSteps.loadSequence (sequence));
}
} // namespace
