/*
 * Checks how a skin's positions are parsed from text, loaded from its "Positions.txt" and written
 * back. The first tests feed strings and XML elements straight to the readers; the later ones put
 * files in a skin folder below a temporary data folder and go through load, which fills
 * state.positions. Failed loads are judged by three things: the return value, the element that
 * remains and the message file beside the positions.
 */
#include "SkinPositions.h"
#include "support/TempFolder.h"
#include "support/TestProcessor.h"
#include "window/SkinLayout.h"

#include <gtest/gtest.h>

namespace
{
class SkinPositionsTest : public ::testing::Test
{
protected:
    // Creates the folder of the selected skin, so a test can write into it at once.
    SkinPositionsTest()
    {
        state.dataFolder = temp.getChildFile ("Tavori3");
        state.skinName = "Mine";
        skin().createDirectory();
    }

    juce::File skin() const { return state.dataFolder.getChildFile ("Skins").getChildFile ("Mine"); }

    // Keep this order: state refers into processor, so processor must be built first, and the
    // temporary folder outlives both.
    tavori::test::TempFolder temp;
    tavori::test::TestProcessor processor;
    tessan::PluginState& state = processor.state;
};

TEST_F (SkinPositionsTest, RectanglesReadFromAnySeparatorAndMissingNumbersAreZero)
{
    using R = juce::Rectangle<int>;
    // Numbers fill x, y, width and height in turn. In "-5,6x,abc,8" the 6 is read up to the letter
    // and "abc" counts as 0 but still uses up its place, so 8 lands in the height.
    const std::pair<const char*, R> cases[]{
        { "10,20;30 40", R (10, 20, 30, 40) },
        { "10 20", R (10, 20, 0, 0) },
        { "1\t2\r3\n4", R (1, 2, 3, 4) },
        { "-5,6x,abc,8", R (-5, 6, 0, 8) },
        { "", R() },
        // Each separator ends a value, so two in a row leave an empty one.
        { "1  2", R (1, 0, 2, 0) },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (SkinPositions::parseRectangle (text), expected) << text;

    juce::XmlElement xml ("Anything");
    xml.setAttribute ("Keys", "1 2 3 4");
    EXPECT_EQ (SkinPositions::read (&xml, "Keys"), R (1, 2, 3, 4));
    EXPECT_EQ (SkinPositions::read (&xml, "keys"), R()); // names compare exactly
    // The fallback is returned whole when the attribute or the element itself is absent.
    EXPECT_EQ (SkinPositions::read (&xml, "FilterType", { 20, 30, 352, 96 }), R (20, 30, 352, 96));
    EXPECT_EQ (SkinPositions::read (nullptr, "Keys", R (7, 7, 7, 7)), R (7, 7, 7, 7));
}

// Only the size counts for the window: "5 5 1200 900" gives a rectangle at 0, 0. A margin uses the
// first two numbers, a fractional inset and a whole offset, and ignores the others.
TEST_F (SkinPositionsTest, WindowSizeAndMarginsHaveTheirDefaults)
{
    juce::XmlElement xml ("Positions");
    EXPECT_EQ (SkinPositions::readWindowSize (&xml), juce::Rectangle<int> (0, 0, 1800, 1300));
    EXPECT_EQ (SkinPositions::readWindowSize (nullptr), juce::Rectangle<int> (0, 0, 1800, 1300));
    xml.setAttribute ("WindowSize", "5 5 1200 900");
    EXPECT_EQ (SkinPositions::readWindowSize (&xml), juce::Rectangle<int> (0, 0, 1200, 900));

    const auto none = SkinPositions::readMargin (&xml, "TopKnobModMargin");
    EXPECT_EQ (none.inset, 15.0f);
    EXPECT_EQ (none.offset, 3);
    xml.setAttribute ("TopKnobModMargin", "7.5,-2 99 99");
    const auto set = SkinPositions::readMargin (&xml, "TopKnobModMargin");
    EXPECT_EQ (set.inset, 7.5f);
    EXPECT_EQ (set.offset, -2);
}

TEST_F (SkinPositionsTest, ALoadReplacesTheElementAndAParseErrorKeepsItAndLeavesTheMessage)
{
    skin().getChildFile ("Positions.txt").replaceWithText ("<Layout WindowSize=\"0 0 1200 900\"/>");
    ASSERT_TRUE (SkinPositions::load (state));
    ASSERT_NE (state.positions, nullptr);
    // Another root tag is used alike.
    EXPECT_EQ (SkinPositions::readWindowSize (state.positions.get()).getWidth(), 1200);
    EXPECT_FALSE (skin().getChildFile ("Positions Debug.txt").exists());

    // The tag is never closed, so parsing fails. The element from the first load must survive,
    // which its "Layout" tag proves.
    skin().getChildFile ("Positions.txt").replaceWithText ("<Positions WindowSize=\"0 0 10 10\"");
    EXPECT_FALSE (SkinPositions::load (state));
    ASSERT_NE (state.positions, nullptr);
    EXPECT_EQ (state.positions->getTagName(), "Layout");
    const auto debug = skin().getChildFile ("Positions Debug.txt").loadFileAsString();
    EXPECT_TRUE (debug.isNotEmpty());
    // Fails only for a text that has line feeds but no CR LF at all; a message on a single line
    // passes.
    EXPECT_FALSE (debug.contains ("\n") && !debug.contains ("\r\n"));
}

// Each name is refused before any file is touched: it gives an empty File, a failed load and no
// element. "a\\b" is refused too, although a backslash is no separator on every platform.
TEST_F (SkinPositionsTest, ANameThatCouldLeaveSkinsIsNoSkinAndNothingIsWrittenForIt)
{
    // A positions file outside "Skins" that such a name would reach.
    state.dataFolder.getChildFile ("Positions.txt").replaceWithText ("<Positions WindowSize=\"0 0 5 5\"/>");
    for (const juce::String name : { "..", "../..", "Mine/..", "a/b", "a\\b", "", "." })
    {
        SCOPED_TRACE (name.toStdString());
        EXPECT_EQ (SkinPositions::skinFolder (state.dataFolder, name), juce::File());
        state.skinName = name;
        EXPECT_FALSE (SkinPositions::load (state));
        EXPECT_EQ (state.positions, nullptr);
    }
    // These are the places where a message would land if ".." or "." were followed from "Skins".
    EXPECT_FALSE (state.dataFolder.getChildFile ("Positions Debug.txt").exists());
    EXPECT_FALSE (state.dataFolder.getChildFile ("Skins").getChildFile ("Positions Debug.txt").exists());
    EXPECT_EQ (SkinPositions::skinFolder (state.dataFolder, "Skin 1"),
               state.dataFolder.getChildFile ("Skins").getChildFile ("Skin 1"));
}

TEST_F (SkinPositionsTest, TheWrittenFileReadsBackEveryRectangleAndUsesCrLf)
{
    const auto file = skin().getChildFile ("Positions.txt");
    ASSERT_TRUE (SkinPositions::write (*SkinLayout::createPositionsElement(), file));
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // With every CR LF pair taken out, a line feed that is left stood alone.
    EXPECT_EQ (text.replace ("\r\n", "").containsChar ('\n'), false);

    ASSERT_TRUE (SkinPositions::load (state));
    // No fallback is passed, so a control missing from the file reads as an empty rectangle and
    // fails under its id.
    for (const auto& c : SkinLayout::controls())
        EXPECT_EQ (SkinPositions::read (state.positions.get(), c.id), c.bounds) << c.id;
}
} // namespace
