/*
 * Paints the keyboard into an off-screen image and checks its colours pixel by pixel, so no window
 * is needed. The fixture fixes the size and the range of keys, and the tests take their sample
 * points from the key rectangles, not from fixed positions. Expected colours come from the
 * component's own getters, whose values the first two tests pin down.
 */
#include "ui/OstrelMPEKeyboardComponent.h"
#include "ui/DravikLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
class OstrelMPEKeyboardTest : public ::testing::Test
{
protected:
    OstrelMPEKeyboardTest()
    {
        instrument.enableLegacyMode();
        keyboard.setLookAndFeel (&lookAndFeel);
        keyboard.setAvailableRange (48, 71);
        // Notes 48 to 71 are two octaves with 14 white keys, which at 30 pixels each fill the
        // width exactly.
        keyboard.setBounds (0, 0, 14 * 30, 120);
        keyboard.setKeyWidth (30.0f);
        keyboard.setScrollButtonsVisible (false);
    }
    ~OstrelMPEKeyboardTest() override { keyboard.setLookAndFeel (nullptr); }

    juce::Image paint()
    {
        // Starts out cleared to transparent, so a pixel that painting leaves alone matches none of
        // the opaque colours looked for.
        juce::Image image (juce::Image::ARGB, keyboard.getWidth(), keyboard.getHeight(), true);
        juce::Graphics g (image);
        keyboard.paintEntireComponent (g, true);
        return image;
    }

    // How many pixels of the area carry exactly this colour.
    static int count (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;
        // Blended pixels at the smoothed edges of text do not match and are not counted.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y) == colour ? 1 : 0;
        return n;
    }

    // This and the instrument are declared before the keyboard, which uses both: members are
    // destroyed in reverse order, so the keyboard goes first.
    DravikLookAndFeel lookAndFeel;
    juce::MPEInstrument instrument;
    tessan::OstrelMPEKeyboardComponent keyboard{ instrument,
                                                 juce::KeyboardComponentBase::horizontalKeyboard };
};

TEST_F (OstrelMPEKeyboardTest, TheProgramsDarkKeysGetWhiteMarksAndDarkerRims)
{
    EXPECT_EQ (keyboard.getKeyColour(), juce::Colour (0xff2a2a2a));
    EXPECT_EQ (keyboard.getRimColour(), juce::Colour (0xff232323));
    EXPECT_EQ (keyboard.getMarkColour(), juce::Colours::white);

    const auto image = paint();
    // Between two white key faces lies the rim-coloured background.
    const auto c = keyboard.getRectangleForKey (48).toNearestInt();
    // getRight() is the first column past key 48, where the next white key begins.
    EXPECT_EQ (image.getPixelAt (c.getRight(), c.getBottom() - 30), keyboard.getRimColour());
    // Inside a white key's face: the key colour.
    EXPECT_EQ (image.getPixelAt (c.getCentreX(), c.getCentreY()), keyboard.getKeyColour());
}

TEST_F (OstrelMPEKeyboardTest, LightKeysGetBlackMarks)
{
    keyboard.setColour (juce::MPEKeyboardComponent::whiteNoteColourId, juce::Colour (0xffc0c0c0));
    EXPECT_EQ (keyboard.getMarkColour(), juce::Colours::black);
    // 0x7f is 127 of 255, just under half, and still counts as dark.
    keyboard.setColour (juce::MPEKeyboardComponent::whiteNoteColourId, juce::Colour (0xff7f7f7f));
    EXPECT_EQ (keyboard.getMarkColour(), juce::Colours::white);
}

TEST_F (OstrelMPEKeyboardTest, OnlyTheCKeysCarryNames)
{
    const auto image = paint();
    const auto mark = keyboard.getMarkColour();
    // Leaves the 32 rows from 80 to 111 of a white key 120 pixels long, the strip near its lower
    // end where the name is drawn.
    auto labelArea = [&] (int note)
    { return keyboard.getRectangleForKey (note).toNearestInt().withTrimmedTop (80).withTrimmedBottom (8); };
    EXPECT_GT (count (image, labelArea (48), mark), 0);
    EXPECT_GT (count (image, labelArea (60), mark), 0);
    // 50 is a D and 64 an E, so white keys without a name are tried in both octaves.
    EXPECT_EQ (count (image, labelArea (50), mark), 0);
    EXPECT_EQ (count (image, labelArea (64), mark), 0);
}

TEST_F (OstrelMPEKeyboardTest, BlackKeysCarryAThinMark)
{
    const auto image = paint();
    const auto black = keyboard.getRectangleForKey (49).toNearestInt();
    // The mark runs down the key's middle, half the key long.
    EXPECT_EQ (image.getPixelAt (black.getCentreX(), black.getCentreY()), keyboard.getMarkColour());
    // Six pixels in from the left edge is still on the key but beside the mark, which shows that
    // the mark is thin.
    EXPECT_NE (image.getPixelAt (black.getX() + 6, black.getCentreY()), keyboard.getMarkColour());
}
} // namespace
