/*
 * Checks the chunk of bytes in which the host stores the plugin's state. It consists of four magic
 * bytes, a little-endian 32-bit text length, the XML as UTF-8 and one zero byte. The tests save a
 * chunk, often damage it, load it again and then look at the gain parameter to see whether it was
 * applied. A load that applies nothing still reports afterHostHasLoadedState, but not
 * presetLoaded.
 */
#include "state/PluginState.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using tessan::ZelAudioParameter;

namespace
{
// Counts the two callbacks separately, since a rejected chunk must raise only one of them.
struct HostSpy : tessan::PluginState::Listener
{
    int host = 0, loaded = 0;
    void presetLoaded() override { ++loaded; }
    void afterHostHasLoadedState() override { ++host; }
};

class HostChunkTest : public ::testing::Test
{
protected:
    HostChunkTest()
    {
        processor.state.addAudioParameter (
            new ZelAudioParameter ("gain", "Gain", 0.0f, -24.0f, 24.0f, 0.0f, 1.0f));
        processor.state.addAudioParameter (
            new ZelAudioParameter ("nuVo", "Voices", 8.0f, 1.0f, 48.0f, 1.0f, 1.0f), true);
        processor.state.addListener (&spy);
    }
    // The spy is declared after the processor and is destroyed first, so without this the state
    // would be left with a dangling pointer.
    ~HostChunkTest() override { processor.state.removeListener (&spy); }

    // Takes the normalised gain, 0 to 1, and not decibels. It also leaves the parameter at that
    // value, so a test that reloads the chunk changes the gain first to be able to see the load.
    juce::MemoryBlock chunk (float gain)
    {
        processor.state.getParameter ("gain")->setValue (gain);
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    tavori::test::TestProcessor processor;
    HostSpy spy;
};

juce::uint32 storedLength (const juce::MemoryBlock& b)
{
    // The length follows the four magic bytes, hence the offset of 4.
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (b.getData()) + 4);
}
} // namespace

TEST_F (HostChunkTest, Framing)
{
    const auto block = chunk (0.5f);
    const auto* bytes = static_cast<const char*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The 9 bytes that do not count are the header's 8 and the closing zero.
    EXPECT_EQ (storedLength (block), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), (size_t) storedLength (block));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.contains ("<PluginState"));
}

TEST_F (HostChunkTest, RestoresTheStateAndTellsListeners)
{
    const auto block = chunk (0.75f);
    // Moves the gain away, so that 0.75 can only come from the chunk.
    processor.state.getParameter ("gain")->setValue (0.0f);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (processor.state.getParameter ("gain")->getValue(), 0.75f);
    EXPECT_EQ (spy.loaded, 1);
    EXPECT_EQ (spy.host, 1);
    EXPECT_FALSE (processor.isSuspended());
}

TEST_F (HostChunkTest, BadChunksApplyNothingButStillTellListeners)
{
    const auto good = chunk (0.75f);
    processor.state.getParameter ("gain")->setValue (0.25f);

    std::vector<juce::MemoryBlock> bad;
    // Just the header, with no text behind it.
    bad.emplace_back (good.getData(), 8);
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    bad.push_back (wrongMagic);
    auto zeroLength = good;
    // Clears the length field alone; the text is still there but must not be used.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    bad.push_back (zeroLength);
    // Cut inside the first value: the XML does not parse.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8);
    // The search string is 6 characters long, so adding 7 keeps the first character of the value
    // and cuts before its closing quote. The 8 accounts for the header.
    bad.emplace_back (good.getData(), (size_t) (8 + text.indexOf ("gain=\"") + 7));

    int expectedHost = 0;
    for (auto& b : bad)
    {
        processor.setStateInformation (b.getData(), (int) b.getSize());
        EXPECT_EQ (spy.host, ++expectedHost);
        EXPECT_EQ (spy.loaded, 0);
        EXPECT_FLOAT_EQ (processor.state.getParameter ("gain")->getValue(), 0.25f);
    }
    // A null pointer with size 0 counts as one more bad chunk and is reported in the same way.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (spy.host, ++expectedHost);
}

TEST_F (HostChunkTest, AStoredLengthBeyondTheDataParsesWhatIsThere)
{
    auto block = chunk (0.75f);
    processor.state.getParameter ("gain")->setValue (0.0f);
    // This is 4294967280 as an unsigned number and -16 as a signed one, so the length has to be
    // limited to the bytes present under either reading.
    const juce::uint32 huge = 0xfffffff0u;
    std::memcpy (static_cast<char*> (block.getData()) + 4, &huge, 4);
    processor.setStateInformation (block.getData(), (int) block.getSize() - 1); // without the zero byte
    EXPECT_FLOAT_EQ (processor.state.getParameter ("gain")->getValue(), 0.75f);
}

TEST_F (HostChunkTest, TheEditorSizeTravelsOneSaveLate)
{
    EXPECT_EQ (processor.state.getStringParameter ("UIWidth"), nullptr);
    chunk (0.5f);
    // A save made before the test gives the editor a size creates no entry.
    EXPECT_EQ (processor.state.getStringParameter ("UIWidth"), nullptr);

    processor.editorWidth = 1200;
    processor.editorHeight = 867;
    // A save writes its text before it takes over the editor's size, so the new size is remembered
    // here but appears only in the next chunk.
    auto first = chunk (0.5f);
    EXPECT_FALSE (
        juce::String::fromUTF8 (static_cast<const char*> (first.getData()) + 8).contains ("UIWidth"));
    auto second = chunk (0.5f);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (second.getData()) + 8);
    EXPECT_TRUE (text.contains ("UIWidth=\"1200\""));
    EXPECT_TRUE (text.contains ("UIHeight=\"867\""));

    // Further saves have to update the existing entries. Adding new ones would make the state grow
    // with each save, which the count below would show.
    for (int i = 0; i < 100; ++i)
        chunk (0.5f);
    int widths = 0, heights = 0;
    for (auto* s : processor.state.stringParameters)
    {
        widths += s->name == "UIWidth";
        heights += s->name == "UIHeight";
    }
    EXPECT_EQ (widths, 1);
    EXPECT_EQ (heights, 1);

    // Reset so that 1200 has to come from the chunk. It is the second one that is loaded, as the
    // first does not contain the size.
    processor.editorWidth = 0;
    processor.setStateInformation (second.getData(), (int) second.getSize());
    EXPECT_EQ (processor.editorWidth, 1200);
    EXPECT_EQ (processor.editorHeight, 867);
    // Text that is not a number reads as 0. The null chunk changes no state, yet the remembered
    // size is still handed to the editor, which is how the 0 gets there.
    processor.state.setStringParameter ("UIWidth", "wide");
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (processor.editorWidth, 0);
}

TEST_F (HostChunkTest, FixedAnswers)
{
    processor.state.presetName = "Lead";
    EXPECT_EQ (processor.getName(), "Tavori 3");
    // The index is ignored: with a single program, any number answers with the name of the current
    // preset.
    EXPECT_EQ (processor.getProgramName (5), "Lead");
    EXPECT_EQ (processor.getInputChannelName (0), "1");
    EXPECT_EQ (processor.getOutputChannelName (1), "2");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.isInputChannelStereoPair (0));
    EXPECT_FALSE (processor.silenceInProducesSilenceOut());
}

TEST_F (HostChunkTest, HostileChunksNeverCrashOrStoreOutOfRangeValues)
{
    // A fixed seed, so the round number in a failure message leads back to the same bytes.
    std::mt19937 rng (1234);
    const auto good = chunk (0.5f);
    const auto goodText = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8);

    for (int round = 0; round < 400; ++round)
    {
        juce::MemoryBlock b;
        // Each of the four kinds of damage gets 100 of the 400 rounds.
        switch (round % 4)
        {
            case 0: // random bytes behind a valid header
            {
                b = good;
                auto* bytes = static_cast<juce::uint8*> (b.getData());
                for (size_t i = 8; i < b.getSize(); ++i)
                    if (rng() % 8 == 0)
                        bytes[i] = (juce::uint8) rng();
                break;
            }
            case 1: // truncated anywhere
                // The remainder is at most size - 1, so at least the closing zero is lost; a
                // length of 0 is possible too.
                b = juce::MemoryBlock (good.getData(), rng() % good.getSize());
                break;
            case 2: // hostile values in well-formed XML
            {
                const char* values[] = { "nan", "-inf", "1e308", "-1e308", "", "0x7fffffff", "\xef\xbb\xbf" };
                // Puts the hostile value in front and moves the old one to a spare attribute:
                // gain="0.5" becomes gain="nan" x="0.5". The second replacement uses y, because
                // the same attribute twice in one element would not be well-formed.
                auto text =
                    goodText.replace ("gain=\"", "gain=\"" + juce::String (values[rng() % 7]) + "\" x=\"")
                        .replace ("nuVo=\"", "nuVo=\"" + juce::String (values[rng() % 7]) + "\" y=\"");
                // The false makes the stream start at the beginning of the block instead of
                // appending. The stream trims the block to its final size when it is destroyed, so
                // it has to go out of scope before the block is loaded.
                juce::MemoryOutputStream out (b, false);
                // Written little-endian, this gives the bytes 56 43 32 21, the same "VC2!" that
                // the framing test expects.
                out.writeInt (0x21324356);
                out.writeInt ((int) text.getNumBytesAsUTF8());
                out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
                out.writeByte (0);
                break;
            }
            default: // pure noise
            {
                b.setSize (rng() % 300);
                for (size_t i = 0; i < b.getSize(); ++i)
                    static_cast<juce::uint8*> (b.getData())[i] = (juce::uint8) rng();
            }
        }
        processor.setStateInformation (b.getData(), (int) b.getSize());
        for (auto* p : processor.state.parameters)
        {
            // A NaN fails both comparisons, so this range check catches it as well.
            const auto v = p->getValue();
            ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << p->parameterID << " " << v << " round " << round;
        }
    }
}
