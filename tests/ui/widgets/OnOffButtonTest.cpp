/*
 * Checks an on/off button by clicking it and by reading single pixels from snapshots. The
 * fixture's look-and-feel has clearly different colours for on, off and the outline, so a pixel
 * tells which one was used. State, hover and tab flag have to be set before a snapshot, since the
 * picture shows the button as it is at that moment.
 */
#include "widgets/OnOffButton.h"

#include "support/MessageLoop.h"

#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// The pointer's presence is the desktop's; the test decides it here.
struct HoverableButton : OnOffButton
{
    bool hovered = false;
    bool isHovered() const override { return hovered; }
};

const juce::Colour onColour (255, 0, 0);
const juce::Colour offColour (0, 0, 255);
const juce::Colour accent (0, 200, 0);

class OnOffButtonTest : public ::testing::Test
{
protected:
    OnOffButtonTest()
    {
        laf.setColour (OnOffButton::enableOnColourId, onColour);
        laf.setColour (OnOffButton::enableOffColourId, offColour);
        laf.setColour (tessan::TessanDefaultLookAndFeel::mainColourId, accent);
        button.setLookAndFeel (&laf);
    }
    // A component must not keep pointing to a look-and-feel that is destroyed, so the button is
    // detached first. Declaring laf before button also makes it the later of the two to go.
    ~OnOffButtonTest() override { button.setLookAndFeel (nullptr); }

    juce::Image snapshot (int w, int h)
    {
        // At scale 1 an image pixel is a button pixel. Places the button does not paint stay
        // transparent, which the checks for an alpha of 0 rely on.
        button.setSize (w, h);
        return button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
    }

    static bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        // Allows small rounding differences per channel but wants a nearly opaque, so a
        // half-covered edge pixel does not pass for the outline.
        return std::abs (a.getRed() - b.getRed()) <= tolerance &&
               std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
               std::abs (a.getBlue() - b.getBlue()) <= tolerance && a.getAlpha() > 250;
    }

    tessan::TessanDefaultLookAndFeel laf;
    HoverableButton button;
};
} // namespace

TEST_F (OnOffButtonTest, StartsOffWithItsTooltipAndNoText)
{
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (button.onSelectedTab);
    EXPECT_TRUE (button.getButtonText().isEmpty());
    EXPECT_EQ (button.getTooltip(), "Enable or disable");
    button.setSize (20, 20);
    // triggerClick posts the click as a message, so the state changes once the message loop runs.
    button.triggerClick();
    EXPECT_TRUE (tavori::test::runMessageLoopUntil ([&] { return button.getToggleState(); }));
}

TEST_F (OnOffButtonTest, DrawsItsCircleInTheBoxOfTheSize)
{
    // A 20 x 20 button: box (4, 4, 12, 12); the 2-pixel outline covers the
    // box's edge pixels fully and stops one pixel outside it.
    auto img = snapshot (20, 20);
    EXPECT_TRUE (near (img.getPixelAt (10, 10), offColour));
    // The outline is centred on the box's edge: at x = 4 it reaches from 3 to 5, painting pixels 3
    // and 4 and leaving 2 clear. The right edge at 16 paints 15 and 16 and leaves 17 clear.
    EXPECT_TRUE (near (img.getPixelAt (4, 10), accent));
    EXPECT_TRUE (near (img.getPixelAt (15, 10), accent));
    EXPECT_TRUE (near (img.getPixelAt (10, 4), accent));
    EXPECT_EQ (img.getPixelAt (2, 10).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt (17, 10).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt (10, 2).getAlpha(), 0);

    // Hovered: (2, 2, 16, 16), the fill unchanged off the selected tab.
    button.hovered = true;
    img = snapshot (20, 20);
    EXPECT_TRUE (near (img.getPixelAt (2, 10), accent));
    EXPECT_TRUE (near (img.getPixelAt (17, 10), accent));
    EXPECT_TRUE (near (img.getPixelAt (10, 2), accent));
    EXPECT_EQ (img.getPixelAt (0, 10).getAlpha(), 0);
    EXPECT_TRUE (near (img.getPixelAt (5, 10), offColour));
    button.hovered = false;

    // 21 x 15: centre (10, 7), radius 4 from 4.2, box (6, 3, 8, 8).
    img = snapshot (21, 15);
    EXPECT_TRUE (near (img.getPixelAt (10, 7), offColour));
    // The edges at x = 6 and x = 14 paint pixels 5, 6, 13 and 14, so 4 and 15 are clear.
    EXPECT_TRUE (near (img.getPixelAt (6, 7), accent));
    EXPECT_TRUE (near (img.getPixelAt (13, 7), accent));
    EXPECT_TRUE (near (img.getPixelAt (10, 3), accent));
    EXPECT_EQ (img.getPixelAt (4, 7).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt (15, 7).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt (10, 1).getAlpha(), 0);
}

TEST_F (OnOffButtonTest, FillFollowsTheStateAndHoverLightensOnlyOnTheSelectedTab)
{
    struct Case
    {
        bool on, hovered, selectedTab;
        juce::Colour fill, outline;
    };
    const juce::Colour grey (51, 51, 51);
    const juce::Colour lightRed (255, 23, 23);
    const juce::Colour lightBlue (23, 23, 255);
    // The selected tab turns the outline grey with or without hover. The fill lightens only where
    // hover and selected tab meet: channels at 0 rise to 23 and 255 stays.
    for (auto c :
         { Case{ true, false, false, onColour, accent }, Case{ false, false, false, offColour, accent },
           Case{ true, true, false, onColour, accent }, Case{ true, false, true, onColour, grey },
           Case{ true, true, true, lightRed, grey }, Case{ false, true, true, lightBlue, grey } })
    {
        SCOPED_TRACE (juce::String (c.on ? "on" : "off") + (c.hovered ? " hovered" : "") +
                      (c.selectedTab ? " selected tab" : ""));
        button.setToggleState (c.on, juce::dontSendNotification);
        button.hovered = c.hovered;
        button.onSelectedTab = c.selectedTab;
        auto img = snapshot (20, 20);
        // The centre is plain fill away from smoothed edges, so it is compared exactly, while the
        // outline gets a tolerance.
        EXPECT_EQ (img.getPixelAt (10, 10), c.fill);
        // The outline's left edge: x 4 plain, x 2 hovered, at the middle row.
        EXPECT_TRUE (near (img.getPixelAt (c.hovered ? 2 : 4, 10), c.outline));
    }
}
