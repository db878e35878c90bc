/*
 * Checks how a list of four-value float arrays is read from and written to the plugin state's XML.
 * The fixture registers one parameter under the name "frames", load() feeds child elements in
 * under a root element, and contents() copies the arrays out for comparison. The parameter keeps
 * its arrays between loads, so each load in a test starts from what the previous one left; the
 * tests use this to tell a list left alone from one that was emptied.
 */
#include "state/MultiFloatArrayParameter.h"
#include "state/PluginState.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

using tessan::MultiFloatArrayParameter;

namespace
{
class MultiFloatArrayStateTest : public ::testing::Test
{
protected:
    MultiFloatArrayStateTest()
    {
        frames = processor.state.addMultiFloatArray (new MultiFloatArrayParameter ("frames", 4));
    }

    void load (const juce::String& children)
    {
        const auto xml = juce::parseXML ("<PluginState>" + children + "</PluginState>");
        // A fatal assertion returns only from load() itself: text that does not parse stops here,
        // before the null pointer is used, while the calling test goes on.
        ASSERT_NE (xml, nullptr);
        processor.state.updateStateFromXML (xml.get());
    }

    std::vector<std::vector<float>> contents() const
    {
        std::vector<std::vector<float>> result;
        for (int i = 0; i < frames->getNumArrays(); ++i)
        {
            auto* array = frames->getArray (i);
            // Each array is expected to be named after the parameter and its index, so the first
            // two are frames0 and frames1.
            EXPECT_EQ (array->name, "frames" + juce::String (i));
            EXPECT_EQ (array->getSize(), 4);
            result.emplace_back();
            for (int v = 0; v < array->getSize(); ++v)
                result.back().push_back (array->getValue (v));
        }
        return result;
    }

    tavori::test::TestProcessor processor;
    MultiFloatArrayParameter* frames = nullptr;
};

TEST_F (MultiFloatArrayStateTest, RoundTripAsTheLastChild)
{
    // frames1 gives one value of four, and the missing three are expected as zeros. All the values
    // are exact in binary, so they can be compared without a tolerance.
    load ("<frames size=\"2\" frames0=\"0.5,0.25,1,-1\" frames1=\"0.125\"/>");
    const std::vector<std::vector<float>> expected{ { 0.5f, 0.25f, 1.0f, -1.0f },
                                                    { 0.125f, 0.0f, 0.0f, 0.0f } };
    EXPECT_EQ (contents(), expected);

    const auto xml = processor.state.convertStateToXml();
    auto* last = xml->getChildElement (xml->getNumChildElements() - 1);
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->getTagName(), "frames");
    // One attribute for the size and one for each of the two arrays.
    ASSERT_EQ (last->getNumAttributes(), 3);
    EXPECT_EQ (last->getAttributeName (0), "size");
    EXPECT_EQ (last->getAttributeValue (0), "2");
    EXPECT_EQ (last->getStringAttribute ("frames0"), "0.5,0.25,1,-1");
    EXPECT_EQ (last->getStringAttribute ("frames1"), "0.125,0,0,0");

    // A second processor that has never seen the values shows that the written XML alone is enough
    // to rebuild them.
    tavori::test::TestProcessor other;
    auto* copy = other.state.addMultiFloatArray (new MultiFloatArrayParameter ("frames", 4));
    other.state.updateStateFromXML (xml.get());
    ASSERT_EQ (copy->getNumArrays(), 2);
    for (int i = 0; i < 2; ++i)
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ (copy->getArray (i)->getValue (v), expected[(size_t) i][(size_t) v]);
}

TEST_F (MultiFloatArrayStateTest, OnlyAChildOfExactlyItsNameIsRead)
{
    load ("<frames size=\"1\" frames0=\"1,2,3,4\"/>");
    const auto before = contents();
    ASSERT_EQ (before.size(), 1u);
    // The sizes here are 2 or 3, never the 1 already loaded, so a child that was read by mistake
    // would change the number of arrays.
    for (const auto* children : {
             "", // no child
             "<FRAMES size=\"3\"/>",
             "<Frames size=\"2\"/><frames size=\"3\"/>", // the first match in any case decides
             "<framesx size=\"3\"/>",
         })
    {
        SCOPED_TRACE (children);
        load (children);
        EXPECT_EQ (contents(), before);
    }
}

TEST_F (MultiFloatArrayStateTest, AnAbsentOrNonPositiveSizeEmptiesItAndAHugeOneIsRefused)
{
    // Zero, negative and non-numeric sizes count like a missing one, and so does SIZE, because the
    // attribute's case matters.
    for (const auto* children : { "<frames/>", "<frames size=\"0\"/>", "<frames size=\"-2\" frames0=\"1\"/>",
                                  "<frames size=\"abc\"/>", "<frames SIZE=\"2\"/>" })
    {
        SCOPED_TRACE (children);
        // Filled again before each case, so that the zero found afterwards comes from this case
        // and not from the one before.
        load ("<frames size=\"2\"/>");
        ASSERT_EQ (frames->getNumArrays(), 2);
        load (children);
        EXPECT_EQ (frames->getNumArrays(), 0);
    }

    // A count no file of ours holds would take memory without end: the list stays as it was.
    load ("<frames size=\"1\" frames0=\"7\"/>");
    for (const auto* size : { "2000000000", "99999999999999999999", "65537" })
    {
        SCOPED_TRACE (size);
        load ("<frames size=\"" + juce::String (size) + "\"/>");
        // Fatal, because the next line needs the first array. Its 7 shows that the old contents
        // were kept, not replaced by a new array of zeros.
        ASSERT_EQ (frames->getNumArrays(), 1);
        EXPECT_EQ (frames->getArray (0)->getValue (0), 7.0f);
    }
}
} // namespace
