/*
 * Checks a JUCE look-and-feel by calling its drawing methods directly, painting into off-screen
 * images and reading pixels back. The images start fully transparent, so an alpha of 0 means that
 * the drawing left that pixel alone, and many expectations rest on this. The colour and font tests
 * need no image: they ask the object for its values and compare the untouched colours with a plain
 * LookAndFeel_V4. The rotary slider tests share a fixture that holds the slider, its colours and
 * its angle range.
 */
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using LnF = tessan::TessanDefaultLookAndFeel;

juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    // The last argument clears the image. Without it the pixels would start undefined, and the
    // checks for alpha 0 would mean nothing.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

TEST (TessanDefaultLookAndFeelTest, ItsColourTableIsRedOnTheBaseScheme)
{
    LnF lnf;
    struct Case
    {
        int id;
        juce::uint32 argb;
    };
    // The values are ARGB with the alpha first, so 0x80ff0000 is red at half opacity. Several
    // entries differ from the accent in alpha alone, which is why the whole 32-bit value is
    // compared.
    for (const auto& c : { Case{ LnF::mainColourId, 0xffff0000 }, Case{ LnF::secondColourId, 0xffff0000 },
                           Case{ juce::Slider::rotarySliderFillColourId, 0x80ff0000 },
                           Case{ juce::PopupMenu::highlightedBackgroundColourId, 0xffff0000 },
                           Case{ juce::Label::textColourId, 0xccff0000 },
                           Case{ juce::AlertWindow::backgroundColourId, 0xff333333 },
                           Case{ juce::AlertWindow::outlineColourId, 0xff000000 },
                           Case{ juce::TooltipWindow::backgroundColourId, 0xff333333 },
                           Case{ juce::TooltipWindow::textColourId, 0xffffffff },
                           Case{ juce::TextButton::textColourOnId, 0xffff0000 },
                           Case{ juce::TextButton::buttonOnColourId, 0xffff0000 },
                           Case{ juce::ScrollBar::thumbColourId, 0xffff0000 },
                           Case{ juce::ScrollBar::backgroundColourId, 0x66ff0000 } })
        EXPECT_EQ (lnf.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;

    // Everything else is the base scheme's.
    juce::LookAndFeel_V4 plain;
    // The ids come from different enum types. The casts give the braced list one element type,
    // without which the loop would not compile.
    for (const int id :
         { (int) juce::ResizableWindow::backgroundColourId, (int) juce::PopupMenu::backgroundColourId,
           (int) juce::PopupMenu::textColourId, (int) juce::ComboBox::backgroundColourId,
           (int) juce::Slider::thumbColourId, (int) juce::Slider::rotarySliderOutlineColourId,
           (int) juce::TextButton::buttonColourId, (int) juce::ToggleButton::textColourId,
           (int) juce::BubbleComponent::backgroundColourId, (int) juce::TooltipWindow::outlineColourId,
           (int) juce::Label::backgroundColourId })
        EXPECT_EQ (lnf.findColour (id), plain.findColour (id)) << std::hex << id;
    // This id has no entry in the table. The test asks isColourSpecified because findColour on an
    // unregistered id trips a JUCE debug assertion and falls back to black.
    EXPECT_FALSE (lnf.isColourSpecified (LnF::modulationColourId));
}

TEST (TessanDefaultLookAndFeelTest, Fonts)
{
    LnF lnf;
    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label;
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 10).getHeight(), 6.0f);
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 20).getHeight(), 12.0f);
    // The font is 0.6 of the button height until it reaches a cap of 15: 10 gives 6 and 20 gives
    // 12, but 40 would give 24 and is held at 15.
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 40).getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (lnf.getPopupMenuFont().getHeight(), 30.0f);
    EXPECT_FLOAT_EQ (lnf.getComboBoxFont (box).getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (lnf.getLabelFont (label).getHeight(), 14.0f);
    EXPECT_TRUE (lnf.shouldPopupMenuScaleWithTargetComponent ({}));
}

TEST (TessanDefaultLookAndFeelTest, TheContrastColourTurnsAtPerceivedBrightnessOneHalf)
{
    // Greys have their own channel value as perceived brightness.
    EXPECT_EQ (LnF::contrastColour (juce::Colour (0xff808080)), juce::Colours::black);
    // One grey step decides it: 0x80 is 128/255, about 0.502, and gets black, while 0x7f is
    // 127/255, about 0.498, and gets white.
    EXPECT_EQ (LnF::contrastColour (juce::Colour (0xff7f7f7f)), juce::Colours::white);
    // Pure red looks darker than its full channel suggests. Its perceived brightness is about
    // 0.49, just under the turning point, so it still gets white.
    EXPECT_EQ (LnF::contrastColour (juce::Colours::red), juce::Colours::white);
    EXPECT_EQ (LnF::contrastColour (juce::Colours::azure), juce::Colours::black);
}

TEST (TessanDefaultLookAndFeelTest, AHighlightedPopupItemDrawsItsTextInTheAccentsContrastColour)
{
    // These two greys lie on either side of the turning point, so one run expects black text and
    // the other white. Neither accent equals its own text colour, so a filled background pixel
    // can't be counted as text.
    for (const auto accent : { juce::Colour (0xff808080), juce::Colour (0xff7f7f7f) })
    {
        LnF lnf;
        lnf.setColour (LnF::mainColourId, accent);
        const auto image = paintInto (300, 36,
                                      [&] (juce::Graphics& g)
                                      {
                                          // The flags after the area say: no separator, active,
                                          // highlighted, not ticked, no submenu. The highlight is
                                          // what brings in the accent and its contrast colour.
                                          lnf.drawPopupMenuItem (g, { 0, 0, 300, 36 }, false, true, true,
                                                                 false, false, "MMMM", "", nullptr, nullptr);
                                      });
        const auto expected = LnF::contrastColour (accent);
        // The accent fills the item inside a one-pixel border.
        EXPECT_EQ (pixel (image, 1, 1), accent);
        // The corner stays transparent, which shows that the fill is inset and doesn't cover the
        // whole item.
        EXPECT_EQ (pixel (image, 0, 0).getAlpha(), 0);
        // Only exact matches count. Antialiased glyph edges blend with the accent and drop out, so
        // the text is made of wide letters and the limit of 50 is far below the size of the item.
        int textPixels = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 300; ++x)
                if (pixel (image, x, y) == expected)
                    ++textPixels;
        EXPECT_GT (textPixels, 50) << accent.toDisplayString (true).toStdString();
    }
}

TEST (TessanDefaultLookAndFeelTest, ASeparatorAsksForTheFullItemHeight)
{
    LnF lnf;
    const auto font = lnf.getPopupMenuFont();
    int width = 0, height = 0;
    // The 10 is the standard item height offered by the caller. The result is 36 all the same, for
    // a separator as well as for text.
    lnf.getIdealPopupMenuItemSize ("", true, 10, width, height);
    EXPECT_EQ (height, 36);
    lnf.getIdealPopupMenuItemSize ("Preset", false, 10, width, height);
    EXPECT_EQ (height, 36);
    // The width is the text measured in the unscaled popup font, rounded up, plus 72, which is
    // twice the row height of 36.
    EXPECT_EQ (width, (int) std::ceil (font.getStringWidthFloat ("Preset")) + 72);

    // The separator line sits in the middle of its row.
    const auto image = paintInto (100, 36,
                                  [&] (juce::Graphics& g) {
                                      lnf.drawPopupMenuItem (g, { 0, 0, 100, 36 }, true, true, false, false,
                                                             false, "", "", nullptr, nullptr);
                                  });
    // The separator is two lines, a faint black one at y 17 and a faint white one at y 18, on
    // either side of the middle of the 36-pixel row.
    EXPECT_EQ (pixel (image, 50, 17).getARGB(), 0x33000000u);
    EXPECT_EQ (pixel (image, 50, 18).getARGB(), 0x66ffffffu);
    // The line is inset from the left edge, and the next check shows that nothing is painted above
    // the dark line.
    EXPECT_EQ (pixel (image, 4, 17).getAlpha(), 0);
    EXPECT_EQ (pixel (image, 50, 16).getAlpha(), 0);
}

// Draws a rotary slider into a square image and samples it by angle and radius. The slider is
// never shown; it only carries the colours and properties that the drawing code reads.
class RotarySliderTest : public ::testing::Test
{
protected:
    RotarySliderTest()
    {
        // These colours sit on the slider itself and override the look-and-feel's half-transparent
        // fill. An opaque red lets the tests tell the value arc, with alpha above 0xc0, from the
        // faint track, with alpha below 0x40.
        slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
        slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentBlack);
    }

    juce::Image draw (int size, float position)
    {
        return paintInto (size, size,
                          [&] (juce::Graphics& g)
                          { lnf.drawRotarySlider (g, 0, 0, size, size, position, start, end, slider); });
    }

    // The pixel at a JUCE angle (0 up, clockwise) and a radius from the centre.
    static juce::Colour at (const juce::Image& image, float angle, float radius)
    {
        // In a 40-pixel image the centre is 20, so angle 0 and radius 12.75 give x = 20 and y =
        // 7.25, which is cut to pixel (20, 7).
        const float c = 0.5f * (float) image.getWidth();
        return image.getPixelAt ((int) (c + radius * std::sin (angle)),
                                 (int) (c - radius * std::cos (angle)));
    }

    LnF lnf;
    juce::Slider slider;
    // The range is symmetric around 0, so position 0.5 points straight up and position 0.25 lies
    // at -2.5 + 0.25 * 5 = -1.25.
    const float start = -2.5f;
    const float end = 2.5f;
};

TEST_F (RotarySliderTest, FortyPixelsDrawArcsAndTwentyARingWithPointer)
{
    // 40 px: radius 15, arcs between 10.5 and 15 from the centre; the centre stays empty.
    auto big = draw (40, 1.0f);
    // At position 1 the value arc covers the whole range and so passes the top. The radius 12.75
    // is the middle of the band from 10.5 to 15, away from its soft edges.
    EXPECT_GT (at (big, 0.0f, 12.75f).getAlpha(), 0xc0);
    EXPECT_EQ (big.getPixelAt (20, 20).getAlpha(), 0);

    // 20 px: radius 5, a pointer from the centre towards the value.
    auto small = draw (20, 0.5f);
    // Position 0.5 points straight up, so the pixel above the centre is painted and the one below
    // it stays empty.
    EXPECT_GT (small.getPixelAt (10, 8).getAlpha(), 0x40);
    EXPECT_EQ (small.getPixelAt (10, 12).getAlpha(), 0);
    // A thin ring of radius 4 with nothing between it and the pointer.
    EXPECT_GT (at (small, 1.5708f, 4.0f).getAlpha(), 0);
    EXPECT_EQ (at (small, 1.5708f, 2.0f).getAlpha(), 0);
}

TEST_F (RotarySliderTest, AUniArcRunsFromTheMiddle)
{
    // The property is set on the slider, where the drawing code looks it up. It moves the origin
    // of the arc from the start angle to the middle of the range.
    slider.getProperties().set ("uni", true);
    const auto track = draw (40, 0.5f);
    // At the middle value only the faint track is there.
    for (const float angle : { -2.0f, -0.5f, 0.5f, 2.0f })
        EXPECT_LT (at (track, angle, 12.75f).getAlpha(), 0x40) << angle;

    // Below the middle the arc grows to the left, and only there.
    const auto low = draw (40, 0.25f);
    // Position 0.25 ends at angle -1.25, so the arc spans -1.25 to 0. The angle -0.6 lies inside
    // it, 0.6 is on the other side of the middle, and -2.0 is beyond the value.
    EXPECT_GT (at (low, -0.6f, 12.75f).getAlpha(), 0xc0);
    EXPECT_LT (at (low, 0.6f, 12.75f).getAlpha(), 0x40);
    EXPECT_LT (at (low, -2.0f, 12.75f).getAlpha(), 0x40);

    // Without "uni" it runs from the start.
    slider.getProperties().remove ("uni");
    const auto plain = draw (40, 0.25f);
    // The same position now fills from -2.5 to -1.25, so -2.0, which was bare before, is covered.
    EXPECT_GT (at (plain, -2.0f, 12.75f).getAlpha(), 0xc0);
}

TEST (TessanDefaultLookAndFeelTest, ALabelNeverFillsItsBackground)
{
    LnF lnf;
    juce::Label label;
    // Yellow has full red and green, and the blue text has neither. Any trace of background or
    // outline would therefore show in the red and green channels.
    label.setColour (juce::Label::backgroundColourId, juce::Colours::yellow);
    label.setColour (juce::Label::outlineColourId, juce::Colours::yellow);
    label.setColour (juce::Label::textColourId, juce::Colours::blue);
    label.setText ("Cutoff", juce::dontSendNotification);
    label.setBounds (0, 0, 120, 30);
    const auto image = paintInto (120, 30, [&] (juce::Graphics& g) { lnf.drawLabel (g, label); });
    int text = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const auto c = pixel (image, x, y);
            EXPECT_TRUE (c.getAlpha() == 0 || (c.getRed() == 0 && c.getGreen() == 0)) << x << "," << y;
            text += c.getAlpha() > 0 ? 1 : 0;
        }
    // Without this count a label that painted nothing at all would pass the loop above.
    EXPECT_GT (text, 20);
}

TEST (TessanDefaultLookAndFeelTest, ToggleOutlineFollowsStateAndPress)
{
    LnF lnf;
    juce::ToggleButton button;
    button.setBounds (0, 0, 80, 30);
    const auto accent = lnf.findColour (LnF::mainColourId);
    auto outline = [&] (bool on, bool down)
    {
        button.setToggleState (on, juce::dontSendNotification);
        // The sampled pixel (0, 15) is on the left edge, halfway down the 30-pixel button, where
        // the outline runs straight.
        return pixel (
            paintInto (80, 30, [&] (juce::Graphics& g) { lnf.drawToggleButton (g, button, false, down); }), 0,
            15);
    };
    // A press takes the plain accent whether the button is on or off. The toggle state matters
    // only while it is not pressed: a brighter accent for on, grey for off.
    EXPECT_EQ (outline (true, false), accent.brighter (0.5f));
    EXPECT_EQ (outline (true, true), accent);
    EXPECT_EQ (outline (false, false), juce::Colour (0xff808080));
    EXPECT_EQ (outline (false, true), accent);

    // Disabled: at half opacity.
    button.setEnabled (false);
    // The grey outline is opaque when enabled, so half opacity shows directly as alpha 0x80. This
    // comes last because the button stays disabled.
    EXPECT_EQ (outline (false, false).getAlpha(), 0x80);
}

TEST (TessanDefaultLookAndFeelTest, TheCornerIsDarkGreyUntilThePointerIsOnIt)
{
    LnF lnf;
    auto centre = [&] (bool over, bool dragging)
    {
        // Line k = 0 runs from the bottom-left to the top-right corner.
        return pixel (paintInto (40, 40,
                                 [&] (juce::Graphics& g)
                                 { lnf.drawCornerResizer (g, 40, 40, over, dragging); }),
                      20, 20);
    };
    // The diagonal passes through the point (20, 20) of the 40-pixel square, so the sampled pixel
    // takes the line's colour. Hovering or dragging alone is enough to turn it to the accent.
    EXPECT_EQ (centre (false, false), juce::Colour (0xff555555));
    EXPECT_EQ (centre (true, false), juce::Colours::red);
    EXPECT_EQ (centre (false, true), juce::Colours::red);
}

TEST (TessanDefaultLookAndFeelTest, ButtonsAreOutlinedInTheAccent)
{
    LnF lnf;
    juce::TextButton button ("Go");
    button.setBounds (0, 0, 80, 30);
    const auto accent = lnf.findColour (LnF::mainColourId);
    auto edge = [&] (bool highlighted, bool down)
    {
        return paintInto (80, 30,
                          [&] (juce::Graphics& g)
                          { lnf.drawButtonBackground (g, button, juce::Colours::green, highlighted, down); });
    };
    EXPECT_EQ (pixel (edge (false, false), 0, 15), accent);
    EXPECT_EQ (pixel (edge (true, false), 0, 15), accent.brighter (0.4f));
    // When both flags are set the press wins: the edge gets darker, not brighter.
    EXPECT_EQ (pixel (edge (true, true), 0, 15), accent.darker (0.4f));
    // Green was passed in as the background colour, so an empty centre shows that this argument is
    // not used for a fill.
    EXPECT_EQ (pixel (edge (false, false), 40, 15).getAlpha(), 0); // nothing filled
}
} // namespace
