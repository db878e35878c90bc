/*
 * Checks the filter display at three levels: the curve computation as a pure function, the painted
 * pixels, and the link to the parameters through listeners, mouse drags and the timer. Curve
 * values are distances downwards in pixels, so the smallest value is the highest point on screen.
 * The fixture uses the same 352 by 96 size as the curve helper's defaults, which lets the painting
 * test look for pixels where the computed values put them. Parameter changes arrive through the
 * message loop, while several tests write the display's fields directly to avoid waiting.
 */
#include "pages/sound/VAStateFilterDisplay.h"

#include "Identifiers.h"
#include "processor/ProcessorFixture.h"
#include "support/MessageLoop.h"
#include "support/Snapshot.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tavori::test;

namespace
{
// The logarithms of 30 and 20000, so the horizontal axis runs from 30 Hz to 20 kHz.
constexpr double minLog = 1.4771212547196624;
constexpr double maxLog = 4.301029995663981;

std::vector<float> curveFor (int type, float fc, float r, int W = 352, int H = 96)
{
    return VAStateFilterDisplay::computeCurve (type, fc, r, W, H, minLog, maxLog);
}

// Places the cutoff on the logarithmic axis and adds the 5 pixels by which the bump sits to its
// right. For 1000 Hz that is 352 * 1.5229 / 2.8239 + 5, about 194.8, so the peak is looked for at
// index 195.
double bumpPosition (float fc, int W = 352)
{
    return W * (std::log10 (fc) - minLog) / (maxLog - minLog) + 5.0;
}

// Finds the highest point on screen, since y grows downwards; among equal values the leftmost
// wins.
int argMin (const std::vector<float>& v)
{
    return (int) (std::min_element (v.begin(), v.end()) - v.begin());
}

// Distances are measured from `from`, the press position. `dragged` is what JUCE reports as having
// moved far enough to be a drag, so a test can move the pointer and still stay within the
// threshold.
juce::MouseEvent dragEvent (juce::Component& c, juce::Point<float> at, juce::Point<float> from, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, from, now, 1, dragged);
}
} // namespace

TEST (FilterDisplayCurve, TypesFollowTheParameterAndTheBumpSitsRightOfTheCutoff)
{
    // Parameter value 0 has no curve and gives -1; other values are rounded and lowered by one.
    // 3.6 becomes 4 and then 3, where truncation would have given 2.
    EXPECT_EQ (VAStateFilterDisplay::displayTypeFor (0.0f), -1);
    EXPECT_EQ (VAStateFilterDisplay::displayTypeFor (1.0f), 0);
    EXPECT_EQ (VAStateFilterDisplay::displayTypeFor (3.6f), 3);
    EXPECT_EQ (VAStateFilterDisplay::displayTypeFor (4.0f), 3);

    for (const float fc : { 100.0f, 1000.0f, 8000.0f })
    {
        const auto v = curveFor (3, fc, 1.0f);
        // A width of 352 gives 351 values, one fewer than there are pixels.
        ASSERT_EQ (v.size(), 351u);
        EXPECT_EQ (argMin (v), (int) std::lround (bumpPosition (fc))) << fc;
        // The peak rises a full half height above the rest of the line.
        EXPECT_NEAR (v.back(), 49.0f, 0.01f);
    }
    // Resonance 1: about a pixel wide (sigma 1.00006); 0.01: tens of pixels (sigma 991).
    const auto X = (int) std::lround (bumpPosition (1000.0f));
    const auto narrow = curveFor (3, 1000.0f, 1.0f);
    const auto wide = curveFor (3, 1000.0f, 0.01f);
    EXPECT_GT (narrow[(size_t) X + 3], 48.0f);
    // The limit is 10.6, a fifth of the way from the peak at 1 down to the baseline at 49, so ten
    // pixels from its centre the wide bump is still close to its top.
    EXPECT_LT (wide[(size_t) X + 10], 1.0f + 48.0f * 0.2f);
    EXPECT_GT (wide[(size_t) X + 60], 40.0f);
    // The dip is the bump turned over.
    const auto dip = curveFor (4, 1000.0f, 1.0f);
    // Where the bump is near 1 the dip has to be near 48, half the height further down.
    EXPECT_NEAR (dip[(size_t) X], 48.0f - (narrow[(size_t) X] - 1.0f), 0.5f);

    // The slopes: flat at one side of the cutoff, falling (downwards) at the other.
    const auto low = curveFor (1, 1000.0f, 0.1f);
    EXPECT_NEAR (low.front(), 1.0f, 0.1f);
    // Values above 96 lie past the height given to the computation, so the slope is not cut off at
    // the bottom edge.
    EXPECT_GT (low.back(), 96.0f);
    const auto high = curveFor (2, 1000.0f, 0.1f);
    EXPECT_GT (high.front(), 96.0f);
    EXPECT_NEAR (high.back(), 1.0f, 0.5f);

    // Undefined cases are a flat line, or no values at all below 2 pixels.
    for (const int type : { -1, 0, 7 })
        for (const float value : curveFor (type, 1000.0f, 0.5f))
            ASSERT_EQ (value, 0.5f) << type;
    EXPECT_TRUE (curveFor (3, 1000.0f, 0.5f, 1).empty());
    EXPECT_TRUE (curveFor (3, 1000.0f, 0.5f, 0).empty());
    // Clamps: the cutoff to 20..21000 Hz, the resonance to 0.01..1.
    EXPECT_EQ (curveFor (3, 90000.0f, 2.0f), curveFor (3, 21000.0f, 1.0f));
    // 20 Hz lies to the left of the axis, which starts at 30 Hz, so the clamp still allows a
    // cutoff outside the drawn range.
    EXPECT_EQ (curveFor (1, 1.0f, -3.0f), curveFor (1, 20.0f, 0.01f));
}

namespace
{
// The look and feel is declared before the display, so it is destroyed after it. The processor
// belongs to the base class and outlives both.
class FilterDisplayTest : public ProcessorFixture
{
protected:
    FilterDisplayTest()
    {
        build();
        // The colour has full red and the background is black, so the red channel alone tells the
        // painting test whether a pixel was drawn.
        lookAndFeel.setColour (tessan::TessanDefaultLookAndFeel::mainColourId, juce::Colour (0xffff8020));
        display.setLookAndFeel (&lookAndFeel);
        display.setBounds (0, 0, 352, 96);
        for (const auto* id : { &FILTER_CUTOFF, &FILTER_RES, &FILTER_TYPE })
            processor->state.addParameterListener (*id, &display);
        display.cutoffParameter = processor->state.getParameter (FILTER_CUTOFF);
        display.resonanceParameter = processor->state.getParameter (FILTER_RES);
    }

    // The processor's state still exists after the display is gone, so the listeners have to be
    // removed here or the state would keep pointers to a dead object.
    ~FilterDisplayTest() override
    {
        for (const auto* id : { &FILTER_CUTOFF, &FILTER_RES, &FILTER_TYPE })
            processor->state.removeParameterListener (*id, &display);
        display.setLookAndFeel (nullptr);
    }

    juce::Image render (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (352 * scale), juce::roundToInt (96 * scale),
                           true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // Scaling the graphics context makes the component draw at the higher resolution, instead
        // of enlarging a finished 1x picture.
        g.addTransform (juce::AffineTransform::scale (scale));
        display.paintEntireComponent (g, false);
        saveSnapshot (image, "filter-display-" + juce::String (display.filterType) + "-" +
                                 juce::String (scale, 0) + "x");
        return image;
    }

    tessan::TessanDefaultLookAndFeel lookAndFeel;
    VAStateFilterDisplay display;
};
} // namespace

TEST_F (FilterDisplayTest, FollowsItsParametersAlsoWhileHidden)
{
    // Registration reports the current values: the default type 4 draws the bump.
    EXPECT_EQ (display.filterType, 3);
    EXPECT_FLOAT_EQ (display.cutoff, parameter (FILTER_CUTOFF).getRangedValue());
    EXPECT_FLOAT_EQ (display.resonance, parameter (FILTER_RES).getRangedValue());

    display.setVisible (false);
    // Kept so that the later check proves the cutoff really moved, since comparing it with the
    // parameter alone would also pass if neither had changed.
    const auto startCutoff = display.cutoff;
    setNormalised (FILTER_CUTOFF, 0.3f);
    setRanged (FILTER_RES, 0.5f);
    setRanged (FILTER_TYPE, 0.0f);
    EXPECT_TRUE (runMessageLoopUntil (
        [&]
        {
            return display.filterType == -1 && display.cutoff == parameter (FILTER_CUTOFF).getRangedValue() &&
                   display.resonance == parameter (FILTER_RES).getRangedValue();
        }));
    EXPECT_NE (display.cutoff, startCutoff);
    EXPECT_NEAR (display.resonance, 0.5f, 0.001f);
    render (1.0f); // a flat line, nothing undefined
}

TEST_F (FilterDisplayTest, TheCurveIsDrawnWhereTheValuesSayAndModulationShiftsTheCutoff)
{
    // Written straight into the display, leaving the parameters alone. The low resonance gives a
    // broad bump, whose top is easy to hit with one pixel.
    display.cutoff = 1000.0f;
    display.resonance = 0.01f;
    display.filterType = 3;
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = render (scale);
        const auto X = (int) std::lround (bumpPosition (1000.0f));
        // The stroke sits on the bump's top at x = X; far from it the baseline
        // lies on the bottom edge.
        const auto v = curveFor (3, 1000.0f, 0.01f);
        // The curve is drawn 48 pixels lower than its values. The peak, near 1, lands at about y =
        // 49, while the baseline of 49 would fall at 97, just past the 96-pixel height.
        const auto top = image.getPixelAt ((int) (X * scale), (int) ((48.0f + v[(size_t) X]) * scale));
        EXPECT_GT (top.getRed(), 200) << scale;
        const auto base = image.getPixelAt ((int) (340 * scale), (int) (95.5f * scale));
        EXPECT_GT (base.getRed(), 100) << scale;
        // Above the curve stays clear.
        EXPECT_LT (image.getPixelAt ((int) (340 * scale), (int) (20 * scale)).getRed(), 10) << scale;
    }

    // A cutoff modulation of 1 draws the curve of cutoff + 18000 Hz, clamped to 21000.
    float cutoffModulation = 1.0f;
    display.cutoffModulation = &cutoffModulation;
    // Painting rebuilds the curve, so each call renders first. The path is returned by value and
    // therefore survives the next render for comparison.
    const auto at = [&] (float fc)
    {
        display.cutoff = fc;
        render (1.0f);
        return display.curve;
    };
    const auto modulated = at (1000.0f);
    cutoffModulation = 0.0f;
    EXPECT_TRUE (modulated == at (19000.0f));
    cutoffModulation = 1.0f;
    // 9000 + 18000 = 27000 Hz, which the clamp brings down to 21000.
    const auto clamped = at (9000.0f);
    cutoffModulation = 0.0f;
    EXPECT_TRUE (clamped == at (21000.0f));
    // Shows that the paths do differ between cutoffs, so the two equalities above mean something.
    EXPECT_FALSE (clamped == at (19000.0f));

    // Too narrow to hold values: still a defined, closed shape.
    display.setBounds (0, 0, 1, 96);
    juce::Image tiny (juce::Image::ARGB, 1, 96, true);
    juce::Graphics g (tiny);
    display.paintEntireComponent (g, false);
    EXPECT_FALSE (display.curve.isEmpty());
}

TEST_F (FilterDisplayTest, DragsMoveBothValuesAndClampAtTheEnds)
{
    auto& cutoff = parameter (FILTER_CUTOFF);
    auto& resonance = parameter (FILTER_RES);
    cutoff.setValue (0.5f);
    resonance.setValue (0.5f);

    const juce::Point<float> start (100.0f, 50.0f);
    // The press fixes the starting point for the drags below, which all give their distance from
    // it and not from the previous event.
    display.mouseDown (dragEvent (display, start, start, false));
    // Within the drag threshold: nothing.
    display.mouseDrag (dragEvent (display, { 102.0f, 49.0f }, start, false));
    EXPECT_FLOAT_EQ (cutoff.getValue(), 0.5f);
    EXPECT_FLOAT_EQ (resonance.getValue(), 0.5f);

    display.mouseDrag (dragEvent (display, { 100.0f + 35.2f, 50.0f - 24.0f }, start, true));
    // The pointer moved 35.2 pixels but JUCE reports whole ones, so 35 / 352 is added; the
    // tolerance is tight enough to tell the two apart. Upwards, 24 of 96 pixels add 0.25 to the
    // resonance.
    EXPECT_NEAR (cutoff.getValue(), 0.5f + 35.0f / 352.0f, 1.0e-4f);
    EXPECT_NEAR (resonance.getValue(), 0.75f, 1.0e-4f);

    // 1900 pixels to the right and 950 up are far more than the full range, so both values must
    // stop at 1.
    display.mouseDrag (dragEvent (display, { 2000.0f, -900.0f }, start, true));
    EXPECT_FLOAT_EQ (cutoff.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (resonance.getValue(), 1.0f);
    display.mouseDrag (dragEvent (display, { -2000.0f, 900.0f }, start, true));
    EXPECT_FLOAT_EQ (cutoff.getValue(), 0.0f);
    EXPECT_FLOAT_EQ (resonance.getValue(), 0.0f);
}

TEST_F (FilterDisplayTest, TheTimerRepaintsWhileModulatedAndOnceAfter)
{
    float cutoffModulation = 0.0f;
    display.cutoffModulation = &cutoffModulation;
    display.timerCallback();
    EXPECT_FALSE (display.modulationRepaintPending);
    cutoffModulation = 0.3f;
    display.timerCallback();
    EXPECT_TRUE (display.modulationRepaintPending);
    // With the modulation back at 0 the display still shows the shifted curve. The flag set by the
    // previous tick calls for one more repaint and is then cleared.
    cutoffModulation = 0.0f;
    display.timerCallback();
    EXPECT_FALSE (display.modulationRepaintPending);
    EXPECT_TRUE (display.isTimerRunning());
    // An interval of 66 ms gives about 15 ticks a second.
    EXPECT_EQ (display.getTimerInterval(), 66);
}
