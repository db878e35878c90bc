/*
 * Guards the format of the processor's saved state. A fresh processor's chunk is taken apart byte
 * by byte and its XML text is compared with a stored fixture. The same chunk is then loaded into a
 * second fresh processor, whose state must match the XML, apart from the matrix row indices.
 */
#include "processor/ProcessorFixture.h"

#include <cstdlib>

using namespace tavori::test;

namespace
{
// Walks both trees in step, so the order of attributes and children counts as well as their
// values. A fatal assertion leaves only the current call; the caller goes on to the next child.
// The trace adds the enclosing tag names to each failure.
void expectSameExceptRowIndices (const juce::XmlElement& actual, const juce::XmlElement& expected)
{
    SCOPED_TRACE (expected.getTagName());
    ASSERT_EQ (actual.getTagName(), expected.getTagName());
    ASSERT_EQ (actual.getNumAttributes(), expected.getNumAttributes());
    for (int i = 0; i < expected.getNumAttributes(); ++i)
    {
        const auto key = expected.getAttributeName (i);
        ASSERT_EQ (actual.getAttributeName (i), key);
        // The expected value is ignored here and the number is cut out of the key: "Row12index"
        // has 10 characters, so substring (3, 5) gives "12".
        if (key.startsWith ("Row") && key.endsWith ("index"))
            EXPECT_EQ (actual.getAttributeValue (i), key.substring (3, key.length() - 5));
        else
            EXPECT_EQ (actual.getAttributeValue (i), expected.getAttributeValue (i)) << key;
    }
    ASSERT_EQ (actual.getNumChildElements(), expected.getNumChildElements());
    for (int i = 0; i < expected.getNumChildElements(); ++i)
        expectSameExceptRowIndices (*actual.getChildElement (i), *expected.getChildElement (i));
}

class ProcessorStateChunkTest : public ProcessorFixture
{
protected:
    static juce::File fixture()
    {
        return juce::File (TAVORI_TEST_SOURCE_DIR)
            .getChildFile ("processor")
            .getChildFile ("fixtures")
            .getChildFile ("FreshStateChunk.xml");
    }
};
} // namespace

// Every key, its place and its default in a fresh processor's host chunk.
// Regenerate the fixture with TAVORI_UPDATE_FIXTURES=1 only for an intended
// change, and check the difference by eye: presets and host sessions hold
// these keys.
TEST_F (ProcessorStateChunkTest, AFreshChunkMatchesTheStoredOne)
{
    auto& p = build();
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);

    // The layout is a 4-byte mark, a 4-byte little-endian length, the text and a zero byte. A text
    // of 100 bytes makes a chunk of 109 with the zero at index 108. The sizes are asserted first
    // because the reads after them rely on them.
    ASSERT_GT (chunk.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (chunk.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    ASSERT_EQ (length + 9, chunk.getSize());
    EXPECT_EQ (bytes[8 + length], 0);
    const auto text = juce::String::fromUTF8 (bytes + 8, (int) length);

    // The comparison below then reads the file just written. The added newline is taken off again
    // by trimEnd().
    if (std::getenv ("TAVORI_UPDATE_FIXTURES") != nullptr)
        fixture().replaceWithText (text + "\n");

    ASSERT_TRUE (fixture().existsAsFile()) << fixture().getFullPathName();
    const auto expected = fixture().loadFileAsString().trimEnd();
    if (text != expected)
    {
        // Name the first attribute that differs.
        const auto actualXml = juce::parseXML (text);
        const auto expectedXml = juce::parseXML (expected);
        ASSERT_NE (actualXml, nullptr);
        ASSERT_NE (expectedXml, nullptr);
        // Covers the root element's attributes only; a difference further down is reported just by
        // the FAIL below. Going up to the larger count also catches a missing attribute, as JUCE
        // returns empty strings past the end.
        const int n = juce::jmax (actualXml->getNumAttributes(), expectedXml->getNumAttributes());
        for (int i = 0; i < n; ++i)
        {
            const auto a = actualXml->getAttributeName (i) + "=" + actualXml->getAttributeValue (i);
            const auto e = expectedXml->getAttributeName (i) + "=" + expectedXml->getAttributeValue (i);
            if (a != e)
            {
                ADD_FAILURE() << "attribute " << i << ": " << a << ", expected " << e;
                break;
            }
        }
        FAIL() << "the state chunk differs from " << fixture().getFullPathName();
    }

    // The chunk restores onto a fresh processor unchanged, except that a
    // loaded matrix row carries its own index (a new one has 0).
    processor.reset();
    auto& restored = build();
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    const auto again = restored.state.convertStateToXml();
    const auto fresh = juce::parseXML (text);
    ASSERT_NE (fresh, nullptr);
    expectSameExceptRowIndices (*again, *fresh);
}
