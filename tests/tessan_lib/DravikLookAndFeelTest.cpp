/*
 * Calls the drawing and layout methods of DravikLookAndFeel directly, without a window, and checks
 * what they return or paint. Painting goes into a transparent off-screen image, which is then read
 * pixel by pixel or compared with a second image. Where several colours could be the source of a
 * pixel, the tests first replace the accents with pure red, lime or blue, so that the channel
 * tells which one was used. Paints that depend on time are pinned by passing an explicit offset or
 * by repeating them within one clock step.
 */
#include "ui/DravikLookAndFeel.h"

#include "state/UIScaleRatio.h"
#include "support/TestProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Base = tessan::TessanDefaultLookAndFeel;

// The image starts fully transparent, so a pixel with alpha 0 was never painted. juce::Image is a
// shared handle, so returning it keeps the pixels that were drawn through g.
juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

// Counts exact matches including alpha, so antialiased glyph edges are left out. Callers therefore
// ask for a minimum count, not a precise one.
int countOf (const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y) == colour ? 1 : 0;
    return n;
}

// Walks the size of a only, so both images must have the same dimensions.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (DravikLookAndFeelTest, ItsColoursAreAzureOnNearBlack)
{
    DravikLookAndFeel lnf;
    struct Case
    {
        int id;
        // Alpha is the top byte: 0x66f0ffff is azure at 40 percent and 0xccf0ffff the same colour
        // at 80 percent.
        juce::uint32 argb;
    };
    for (const auto& c : { Case{ Base::mainColourId, 0xfff0ffff }, Case{ Base::secondColourId, 0xfff0ffff },
                           Case{ juce::ResizableWindow::backgroundColourId, 0xff141414 },
                           Case{ juce::PopupMenu::backgroundColourId, 0xff2a2a2a },
                           Case{ juce::ScrollBar::thumbColourId, 0xb2f0ffff },
                           Case{ juce::ScrollBar::backgroundColourId, 0x66f0ffff },
                           Case{ juce::TooltipWindow::textColourId, 0xfff0ffff },
                           Case{ juce::TooltipWindow::backgroundColourId, 0xff484848 },
                           Case{ juce::BubbleComponent::backgroundColourId, 0xff484848 },
                           Case{ juce::BubbleComponent::outlineColourId, 0xff000000 },
                           Case{ juce::Slider::rotarySliderOutlineColourId, 0xff808080 },
                           Case{ juce::TextButton::buttonOnColourId, 0xfff0ffff },
                           Case{ juce::TextButton::buttonColourId, 0xff808080 },
                           Case{ juce::ToggleButton::textColourId, 0xff000000 },
                           Case{ juce::Label::textColourId, 0xccf0ffff },
                           Case{ juce::MidiKeyboardComponent::whiteNoteColourId, 0xfffffff0 },
                           Case{ Base::modulationColourId, 0xfff0ffff },
                           Case{ juce::Slider::textBoxOutlineColourId, 0x00000000 },
                           Case{ juce::MPEKeyboardComponent::noteCircleFillColourId, 0xfff0ffff },
                           Case{ juce::MPEKeyboardComponent::noteCircleOutlineColourId,
                                 juce::Colours::azure.withRotatedHue (0.1f).getARGB() },
                           Case{ juce::MPEKeyboardComponent::whiteNoteColourId, 0xff2a2a2a },
                           // Kept from the framework's look and feel.
                           Case{ juce::Slider::rotarySliderFillColourId, 0x80ff0000 },
                           Case{ juce::PopupMenu::highlightedBackgroundColourId, 0xffff0000 },
                           Case{ juce::TextButton::textColourOnId, 0xffff0000 },
                           Case{ juce::AlertWindow::backgroundColourId, 0xff333333 },
                           Case{ juce::AlertWindow::outlineColourId, 0xff000000 } })
        EXPECT_EQ (lnf.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;
}

TEST (DravikLookAndFeelTest, FontsAndSizes)
{
    DravikLookAndFeel lnf;
    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label;
    juce::ScrollBar bar (true);
    // The font is 0.8 of the button height up to a limit of 40: a height of 30 gives 24, while 60
    // gives 40 and not 48.
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 30).getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 60).getHeight(), 40.0f);
    EXPECT_FLOAT_EQ (lnf.getComboBoxFont (box).getHeight(), 22.0f);
    EXPECT_FLOAT_EQ (lnf.getLabelFont (label).getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (lnf.getPopupMenuFont().getHeight(), 30.0f);
    EXPECT_EQ (lnf.getMinimumScrollbarThumbSize (bar), 30);
    EXPECT_TRUE (lnf.shouldPopupMenuScaleWithTargetComponent ({}));
}

TEST (DravikLookAndFeelTest, TheValuePopupFontFollowsTheEditorsScale)
{
    // Declared before the look and feel, which later holds a pointer into its state, so the state
    // outlives that pointer.
    tavori::test::TestProcessor processor;
    DravikLookAndFeel lnf;
    juce::Slider slider;

    // Never given a state: the ratio reads as missing, the smallest font.
    EXPECT_FLOAT_EQ (lnf.getSliderPopupFont (slider).getHeight(), 0.1f);

    lnf.state = &processor.state;
    struct Case
    {
        double ratio;
        float height;
    };
    // The height is 26 times the ratio, cut to whole pixels: 0.75 gives 19, not 19.5. The extremes
    // end at 0.1 and 10000, the limits JUCE puts on a font height.
    for (const auto& c : { Case{ 1.0, 26.0f }, Case{ 0.5, 13.0f }, Case{ 0.75, 19.0f }, Case{ 0.0, 0.1f },
                           Case{ 1.0e9, 10000.0f } })
    {
        processor.state.values.set (tessan::UI_SCALE_RATIO, c.ratio);
        const auto font = lnf.getSliderPopupFont (slider);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << c.ratio;
        EXPECT_TRUE (font.isBold());
    }
    // A state without the property must behave like no state at all.
    processor.state.values.remove (tessan::UI_SCALE_RATIO);
    EXPECT_FLOAT_EQ (lnf.getSliderPopupFont (slider).getHeight(), 0.1f);
}

// Holds a toggle and a text button of the same size, text and "Colour2" property, so that the
// tests can show where the two use the accents differently.
class DravikButtonTest : public ::testing::Test
{
protected:
    DravikButtonTest()
    {
        // Main accent red, second accent lime and on colour blue share no channel, so one pixel is
        // enough to tell them apart.
        lnf.setColour (Base::mainColourId, juce::Colours::red);
        lnf.setColour (Base::secondColourId, juce::Colours::lime);
        // Set on the toggle itself, which takes precedence over the look and feel's colour for the
        // same id.
        toggle.setColour (juce::TextButton::buttonOnColourId, juce::Colours::blue);
        toggle.setButtonText ("IIII");
        toggle.setBounds (0, 0, 120, 40);
        toggle.getProperties().set ("Colour2", true);
        button.setButtonText ("IIII");
        button.setBounds (0, 0, 120, 40);
        button.getProperties().set ("Colour2", true);
    }

    // The look and feel is called directly, so hover is only an argument. The on or off state
    // still comes from the toggle and has to be set before the call.
    juce::Image drawToggle (bool highlighted)
    {
        return paintInto (120, 40,
                          [&] (juce::Graphics& g) { lnf.drawToggleButton (g, toggle, highlighted, false); });
    }

    DravikLookAndFeel lnf;
    juce::ToggleButton toggle;
    juce::TextButton button;
};

TEST_F (DravikButtonTest, AToggleWithColour2TakesTheSecondAccentExceptForFillAndOutline)
{
    const auto off = drawToggle (false);
    // Outline (2, 20) and faint fill in the on colour.
    EXPECT_EQ (off.getPixelAt (2, 20).withAlpha (1.0f), juce::Colours::blue);
    // This point lies inside the body but clear of outline and text. An alpha of 0x1a is about 10
    // percent.
    EXPECT_EQ (off.getPixelAt (10, 5), juce::Colours::blue.withAlpha ((juce::uint8) 0x1a));
    // The off text in the second accent.
    EXPECT_GT (countOf (off, juce::Colours::lime), 20);

    // The hover glow is the second accent too: green, no red.
    const auto hover = drawToggle (true);
    const auto centreOfGlow = hover.getPixelAt (30, 10);
    EXPECT_GT (centreOfGlow.getGreen(), 0x20);
    // Any red here would come from the main accent.
    EXPECT_EQ (centreOfGlow.getRed(), 0);

    // On: filled with the on colour, text in the toggle text colour.
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::yellow);
    const auto on = drawToggle (false);
    EXPECT_EQ (on.getPixelAt (10, 5), juce::Colours::blue);
    EXPECT_GT (countOf (on, juce::Colours::yellow), 20);
}

TEST_F (DravikButtonTest, ATextButtonWithColour2HoversInTheMainAccent)
{
    const auto hover = paintInto (
        120, 40,
        [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, juce::Colours::black, true, false); });
    const auto glow = hover.getPixelAt (30, 10);
    // The lime face lies under the glow, so the pixel mixes both accents. Red has to outweigh
    // green, not replace it.
    EXPECT_GT (glow.getRed(), glow.getGreen());
    // Its face and outline are the second accent.
    EXPECT_EQ (hover.getPixelAt (2, 20).withAlpha (1.0f), juce::Colours::lime);

    // Black is passed as the background colour, yet the pixel is plain lime at about 10 percent:
    // the colours come from the look and feel and not from that argument.
    const auto still =
        paintInto (120, 40,
                   [&] (juce::Graphics& g)
                   { lnf.drawButtonBackground (g, button, juce::Colours::black, false, false); });
    EXPECT_EQ (still.getPixelAt (30, 10), juce::Colours::lime.withAlpha ((juce::uint8) 0x1a));
    // Pressing changes nothing.
    const auto down = paintInto (
        120, 40,
        [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, juce::Colours::black, false, true); });
    EXPECT_TRUE (sameImages (still, down));
}

TEST (DravikProgressBarTest, UnknownProgressShowsStripesMovingOnePixelPer15Ms)
{
    EXPECT_EQ (DravikLookAndFeel::stripeOffset (0, 10), 0);
    EXPECT_EQ (DravikLookAndFeel::stripeOffset (14, 10), 0);
    EXPECT_EQ (DravikLookAndFeel::stripeOffset (15, 10), 1);
    // One step per 15 ms, modulo twice the height: 285 ms gives 19 and 300 ms gives 20, which
    // wraps to 0.
    EXPECT_EQ (DravikLookAndFeel::stripeOffset (15 * 19, 10), 19);
    EXPECT_EQ (DravikLookAndFeel::stripeOffset (15 * 20, 10), 0); // every 2 x height
    // The largest 32-bit millisecond count must still give an offset within the period: 4294967295
    // / 15 = 286331153, and modulo 20 that is 13.
    EXPECT_EQ (DravikLookAndFeel::stripeOffset (0xffffffffu, 10), (int) ((0xffffffffu / 15) % 20));

    DravikLookAndFeel lnf;
    // The bar keeps a reference to this variable, so it must outlive the bar. A value outside 0 to
    // 1 is how JUCE marks unknown progress.
    double progress = -1.0;
    juce::ProgressBar bar (progress);
    bar.setBounds (0, 0, 200, 10);
    // Passing the offset in keeps the clock out of the picture, so two phases can be compared at
    // leisure.
    auto stripes = [&] (int offset)
    { return paintInto (200, 10, [&] (juce::Graphics& g) { lnf.drawStripes (g, bar, 200, 10, offset); }); };

    const auto a = stripes (3);
    const auto b = stripes (4);
    int painted = 0, empty = 0;
    // The range keeps x + 20 at 189 or less, inside the image and away from the right end of the
    // bar.
    for (int x = 10; x < 170; ++x)
    {
        // One step later every stripe sits one pixel further left, and the
        // pattern repeats every 20 pixels.
        EXPECT_EQ (b.getPixelAt (x, 5), a.getPixelAt (x + 1, 5)) << x;
        EXPECT_EQ (a.getPixelAt (x, 5), a.getPixelAt (x + 20, 5)) << x;
        (a.getPixelAt (x, 5).getAlpha() > 0x80 ? painted : empty) += 1;
    }
    // The 160 columns cover eight periods of 20 pixels. Over a quarter of them must be clearly
    // painted and over a quarter clearly not, which rules out a solid or an empty bar passing the
    // shift checks.
    EXPECT_GT (painted, 40);
    EXPECT_GT (empty, 40);
}

TEST (DravikProgressBarTest, ASquareBarIsJucesCircularBarAndAKnownValueFillsItsShare)
{
    DravikLookAndFeel lnf;
    juce::LookAndFeel_V4 plain;
    double progress = 0.3;
    juce::ProgressBar bar (progress);
    bar.setBounds (0, 0, 40, 40);
    // JUCE's circular bar turns with the clock (10 ms steps): compare two
    // paints made within one step.
    bool compared = false;
    // The limit makes a machine that never finishes both paints in one step fail at the check of
    // compared, where an open loop would hang.
    for (int attempt = 0; attempt < 1000 && !compared; ++attempt)
    {
        // The number of the current 10 ms step. If it differs after the two paints, the images may
        // show different angles and the attempt is dropped.
        const auto before = juce::Time::getMillisecondCounter() / 10;
        const auto ours =
            paintInto (40, 40, [&] (juce::Graphics& g) { lnf.drawProgressBar (g, bar, 40, 40, 0.3, "30%"); });
        const auto juces = paintInto (
            40, 40, [&] (juce::Graphics& g) { plain.drawProgressBar (g, bar, 40, 40, 0.3, "30%"); });
        if (juce::Time::getMillisecondCounter() / 10 != before)
            continue;
        compared = true;
        EXPECT_TRUE (sameImages (ours, juces));
    }
    EXPECT_TRUE (compared);

    bar.setBounds (0, 0, 200, 20);
    bar.setColour (juce::ProgressBar::backgroundColourId, juce::Colours::black);
    // The empty text keeps glyphs off the sampled pixels. A value of 0.3 fills 60 of the 200
    // pixels, so x = 30 is inside the fill and x = 100 is background.
    const auto linear =
        paintInto (200, 20, [&] (juce::Graphics& g) { lnf.drawProgressBar (g, bar, 200, 20, 0.3, ""); });
    EXPECT_EQ (linear.getPixelAt (30, 10), juce::Colours::azure);
    EXPECT_EQ (linear.getPixelAt (100, 10), juce::Colours::black);
}

TEST (DravikTooltipTest, BoundsOpenAwayFromTheNearestCornerAndFitTheText)
{
    DravikLookAndFeel lnf;
    const juce::String text ("Cutoff frequency of the filter");
    const auto layout = lnf.layoutTooltipText (text, juce::Colours::black);
    // The box is the laid-out text plus 14 pixels across and 6 down, cut to whole pixels. The
    // expected rectangles are built from this size, so they do not depend on the installed font.
    const int w = (int) (layout.getWidth() + 14.0f);
    const int h = (int) (layout.getHeight() + 6.0f);
    const juce::Rectangle<int> area (0, 0, 1000, 800);

    // The point is right of and below the centre of the area, so the box opens up and to the left:
    // its right edge stays 12 pixels and its bottom edge 16 pixels away from the point.
    EXPECT_EQ (lnf.getTooltipBounds (text, { 900, 700 }, area),
               juce::Rectangle<int> (900 - (w + 12), 700 - (h + 16), w, h));
    // In the upper left quarter it opens down and to the right, offset by 24 and 20 pixels.
    EXPECT_EQ (lnf.getTooltipBounds (text, { 100, 100 }, area), juce::Rectangle<int> (124, 120, w, h));
    // Kept inside the area.
    EXPECT_TRUE (area.contains (lnf.getTooltipBounds (text, { 999, 0 }, area)));

    // The font is 14 pixels; a long text wraps into balanced lines of at most 800.
    EXPECT_NEAR (layout.getHeight(), juce::Font (14.0f).getHeight(), 1.0f);
    juce::String longText;
    for (int i = 0; i < 40; ++i)
        longText << "word" << i << " ";
    const auto wrapped = lnf.layoutTooltipText (longText, juce::Colours::black);
    // An assertion that ends the test, because getLine (1) below needs a second line to exist.
    ASSERT_GE (wrapped.getNumLines(), 2);
    EXPECT_LE (wrapped.getWidth(), 800.0f);
    const float first = wrapped.getLine (0).getLineBoundsX().getLength();
    const float second = wrapped.getLine (1).getLineBoundsX().getLength();
    EXPECT_LT (std::abs (first - second), 0.25f * first);
}

TEST (DravikLinearSliderTest, ABarFillsUpToTheValueInTheMainAccent)
{
    DravikLookAndFeel lnf;
    lnf.setColour (Base::mainColourId, juce::Colours::red);
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 200, 20);
    // Colour lookups made through the slider now reach lnf and find the red accent.
    slider.setLookAndFeel (&lnf);
    const auto image = paintInto (
        200, 20,
        [&] (juce::Graphics& g)
        { lnf.drawLinearSlider (g, 0, 0, 200, 20, 120.0f, 0.0f, 200.0f, juce::Slider::LinearBar, slider); });
    // The slider position is 120, so x = 60 lies in the filled part and x = 160 beyond it.
    const auto inside = image.getPixelAt (60, 10);
    EXPECT_GT (inside.getRed(), 0x80);
    // Equal green and blue mean that only red and neutral shading were painted. The alpha of 0xcc
    // is 80 percent.
    EXPECT_EQ (inside.getGreen(), inside.getBlue());
    EXPECT_NEAR (inside.getAlpha(), 0xcc, 2);
    EXPECT_EQ (image.getPixelAt (160, 10).getAlpha(), 0);
    // Detached while both objects are alive, since JUCE expects no component to refer to a look
    // and feel that is being destroyed.
    slider.setLookAndFeel (nullptr);
}
} // namespace
