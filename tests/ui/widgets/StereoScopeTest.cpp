/*
 * Draws the scope into its own image and judges it by single pixels. Each test writes constant
 * levels straight into the published left and right blocks, calls drawVisual() and then reads
 * alpha or hue back from scope.image. One call is one frame: it also moves both hue shifts on, so
 * a test that compares hues sets them first. Expected rows follow from the height of 100, which
 * puts the centre line at row 50.
 */
#include "widgets/StereoScope.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr auto mainColour = tessan::TessanDefaultLookAndFeel::mainColourId;

class StereoScopeTest : public ::testing::Test
{
protected:
    StereoScopeTest()
    {
        // Set on the scope itself, so the expected hues can be worked out from this one value.
        scope.setColour (mainColour, juce::Colour (0xFF3060E0));
        scope.setSize (200, 100);
    }

    // Overwrites the whole block, so no level from an earlier frame survives in samples a test
    // doesn't set.
    void fill (float left, float right)
    {
        for (int i = 0; i < StereoScope::blockLength; ++i)
        {
            scope.publishedLeft[i] = left;
            scope.publishedRight[i] = right;
        }
    }

    int alphaAt (int x, int y) const { return scope.image.getPixelAt (x, y).getAlpha(); }

    // Rows of a column that carry any colour.
    std::pair<int, int> paintedRows (int x) const
    {
        // An empty column gives { -1, -1 }. The lower bound on first then fails, so a trace that
        // was not drawn can't pass as one on the centre line.
        int first = -1, last = -1;
        for (int y = 0; y < scope.image.getHeight(); ++y)
            if (alphaAt (x, y) > 0)
            {
                if (first < 0)
                    first = y;
                last = y;
            }
        return { first, last };
    }

    static float hueDistance (float a, float b)
    {
        // Hue is a circle: 0.05 and 0.95 give fmod (1.1, 1) = 0.1, not 0.9. The added 2 keeps the
        // argument positive for the largest b used here, about 0.62 + 0.999 + 0.333 = 1.95.
        float d = std::fmod (a - b + 2.0f, 1.0f);
        return juce::jmin (d, 1.0f - d);
    }

    StereoScope scope;
};
} // namespace

TEST_F (StereoScopeTest, SilenceDrawsBothTracesOnTheCentreLine)
{
    fill (0.0f, 0.0f);
    scope.drawVisual();
    for (int x : { 10, 100, 190 })
    {
        const auto [first, last] = paintedRows (x);
        EXPECT_GE (first, 48);
        EXPECT_LE (last, 51);
    }
}

TEST_F (StereoScopeTest, FullScaleReachesTheEdgesPositiveDownNegativeUp)
{
    fill (1.0f, -1.0f);
    scope.drawVisual();
    EXPECT_GT (alphaAt (100, 99), 0x80) << "+1 fills down to the bottom edge";
    EXPECT_GT (alphaAt (100, 0), 0x80) << "-1 fills up to the top edge";
    // Inside a fill the colour keeps the base alpha 0x99.
    EXPECT_NEAR (alphaAt (100, 75), 0x99, 2);
    EXPECT_NEAR (alphaAt (100, 25), 0x99, 2);
}

TEST_F (StereoScopeTest, HueShiftsAdvanceAndWrapOncePerFrameAndTheLeftFillSitsAThirdAway)
{
    struct Case
    {
        float before, after;
    };
    // One frame adds 0.002, so 0.999 passes 1 and comes back as 0.001.
    for (const auto c : { Case{ 0.999f, 0.001f }, Case{ 0.5f, 0.502f }, Case{ 0.0f, 0.002f } })
    {
        scope.leftHueShift = scope.rightHueShift = c.before;
        // Half scale reaches rows 75 and 25, which leaves rows 62 and 38 well inside the two
        // fills, away from their outlines.
        fill (0.5f, -0.5f);
        scope.drawVisual();
        EXPECT_NEAR (scope.leftHueShift, c.after, 1e-5f);
        EXPECT_NEAR (scope.rightHueShift, c.after, 1e-5f);

        // Left below the centre line, right above it, each a plain fill.
        const auto left = scope.image.getPixelAt (100, 62);
        const auto right = scope.image.getPixelAt (100, 38);
        const auto base = juce::Colour (0xFF3060E0);
        EXPECT_LT (hueDistance (right.getHue(), base.getHue() + c.before), 0.01f);
        EXPECT_LT (hueDistance (left.getHue(), base.getHue() + c.before + 1.0f / 3.0f), 0.01f);
    }
}

TEST_F (StereoScopeTest, PointsCycleThroughSamples1To511AndSample0IsNeverDrawn)
{
    scope.setSize (1100, 100); // wider than 1022: the block repeats
    fill (0.0f, 0.0f);
    // Opposite in sign to samples 1 and 2: if sample 0 were drawn, column 0 would be painted far
    // above the centre.
    scope.publishedLeft[0] = -1.0f;
    scope.publishedLeft[1] = 1.0f;
    scope.publishedLeft[2] = 1.0f;
    scope.drawVisual();
    EXPECT_GT (alphaAt (2, 98), 0x80) << "point 1 shows sample 1";
    EXPECT_GT (alphaAt (1024, 98), 0x80) << "point 512 shows sample 1 again";
    EXPECT_EQ (alphaAt (1022, 98), 0) << "point 511 shows sample 511";
    EXPECT_GE (paintedRows (0).first, 47) << "sample 0 is not drawn: the trace starts at the centre";
}

TEST_F (StereoScopeTest, TheRightPointsSitOnePixelRightOfTheLeftOnes)
{
    auto firstFullColumnAtTheBottom = [this]
    {
        // The limit sits just under the fill's alpha of 0x99, so a column only partly covered by
        // the slope up to full scale doesn't count.
        for (int x = 0; x < scope.image.getWidth(); ++x)
            if (alphaAt (x, 99) > 0x90)
                return x;
        return -1;
    };
    fill (0.0f, 0.0f);
    for (int i = 1; i <= 10; ++i)
        scope.publishedLeft[i] = 1.0f;
    scope.drawVisual();
    EXPECT_EQ (firstFullColumnAtTheBottom(), 2);

    fill (0.0f, 0.0f);
    for (int i = 1; i <= 10; ++i)
        scope.publishedRight[i] = 1.0f;
    scope.drawVisual();
    EXPECT_EQ (firstFullColumnAtTheBottom(), 3);
}

TEST_F (StereoScopeTest, WidthZeroOrOneDrawsOnlyTheStraightSegment)
{
    for (int width : { 0, 1 })
    {
        scope.setSize (width, 100);
        // Full scale on purpose: a single sample point drawn at this width would leave rows 48 to
        // 51.
        fill (1.0f, -1.0f);
        scope.drawVisual();
        ASSERT_TRUE (scope.image.isValid());
        const auto [first, last] = paintedRows (0);
        EXPECT_GE (first, 48) << width;
        EXPECT_LE (last, 51) << width;
    }
}

TEST_F (StereoScopeTest, ANewMainColourShowsOnTheNextFrame)
{
    fill (0.0f, -0.5f);
    scope.drawVisual();
    const auto before = scope.image.getPixelAt (100, 38);
    scope.setColour (mainColour, juce::Colours::orange);
    // The first frame has already advanced the shifts. From zero again, the right trace shows the
    // plain hue of the new colour.
    scope.leftHueShift = scope.rightHueShift = 0.0f;
    scope.drawVisual();
    const auto after = scope.image.getPixelAt (100, 38);
    EXPECT_GT (hueDistance (before.getHue(), after.getHue()), 0.1f);
    EXPECT_LT (hueDistance (after.getHue(), juce::Colours::orange.getHue()), 0.01f);
}
