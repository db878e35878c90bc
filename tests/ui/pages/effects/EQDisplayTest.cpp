/*
 * Checks EQDisplay without a window: the tests place handles directly, call the static curve
 * formulas, hand made-up mouse events to the handlers and paint into an image. Expected numbers
 * are worked out from the component's size, with y growing downwards, so a change of size or
 * handle position in a test changes its expectations too.
 */
#include "pages/effects/EQDisplay.h"

#include "ui/MouseSimulation.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavori::test;

namespace
{
// Keeps the last report and a count. The band starts at -2 because -1 is a genuine report, sent
// when the press hit no handle.
struct Recorder : EQDisplay::Listener
{
    void bandMoved (int b, float x, float y) override
    {
        band = b;
        lastX = x;
        lastY = y;
        ++calls;
    }
    int band = -2, calls = 0;
    float lastX = -1.0f, lastY = -1.0f;
};

// Handles centred at 0 dB, as the panel puts four Peak bands at 0 dB.
void centreHandles (EQDisplay& d)
{
    // Half of the 36 pixel height is taken off the middle: at height 300 the top is 132 and the
    // centre 150. The 60 pixel spacing keeps the handles apart.
    for (int k = 0; k < EQDisplay::numBands; ++k)
        d.handles[k] = { (float) (50 + 60 * k), 0.5f * (float) d.getHeight() - 18.0f, 36.0f, 36.0f };
}

juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    // A dragged event claims its press was 20 pixels to the left, and the last argument marks the
    // mouse as moved since then.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, dragged ? juce::Point<float> (p.x - 20.0f, p.y) : p,
                             now, 1, dragged);
}
} // namespace

TEST (EQDisplay, StartsWithTheAxisEndsAndHandlesOfItsSize)
{
    EQDisplay d;
    EXPECT_DOUBLE_EQ (d.logMinFrequency, std::log10 (30.0));
    EXPECT_DOUBLE_EQ (d.logMaxFrequency, std::log10 (20000.0));
    d.setSize (500, 301);
    // The odd height shows that halving drops the fraction: 301 gives 150, not 150.5.
    for (auto& h : d.handles)
        EXPECT_EQ (h, juce::Rectangle<float> (0.0f, 150.0f, 36.0f, 36.0f));
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (d.bandTypes[k], EQDisplay::peak);
        EXPECT_FLOAT_EQ (d.bandwidths[k], 0.5f);
    }
}

TEST (EQDisplay, GridSpansThirtyHertzToTwentyKilohertz)
{
    EQDisplay d;
    EXPECT_DOUBLE_EQ (d.xForFrequency (30.0, 600), 0.0);
    EXPECT_NEAR (d.xForFrequency (20000.0, 600), 600.0, 1e-9);
    // A band at 1000 Hz sits where the parameter's 30..21000 Hz log axis puts it.
    const double bandPosition =
        (std::log10 (1000.0) - std::log10 (30.0)) / (std::log10 (21000.0) - std::log10 (30.0));
    // At width 600, 1000 Hz falls at about 323.6 on the grid and 321.2 on the parameter's axis, so
    // the two scales must not be merged.
    EXPECT_GT (std::abs (d.xForFrequency (1000.0, 600) - 600.0 * bandPosition), 2.0);
}

TEST (EQDisplay, FourPeakBandsAtZeroDecibelsLieFourPixelsBelowTheMiddle)
{
    for (int width : { 2, 3, 97, 640 })
    {
        EQDisplay d;
        d.setSize (width, 300);
        centreHandles (d);
        const auto curve = d.computeCurve();
        // The curve has one value fewer than the width, hence none at width 1.
        ASSERT_EQ ((int) curve.size(), width - 1);
        // Each peak term is 1 when its handle is on the middle line, and four of them add up to 4.
        for (float v : curve)
            EXPECT_NEAR (v, 4.0f, 1e-4f) << width;
    }
    EQDisplay narrow;
    narrow.setSize (1, 300);
    EXPECT_TRUE (narrow.computeCurve().empty());
}

TEST (EQDisplay, BandTermsFollowTheirFormulas)
{
    // Peak: a bump at the centre whose height follows the handle's distance from the middle.
    EXPECT_NEAR (EQDisplay::peakTerm (100.0f, 100.0f, 0.0f, 0.5f, 300), 1.0f - 150.0f, 1e-3f);
    // A handle at y 300 is 150 below the middle of a 300 high display, so the bump is +150; at y 0
    // it is -150.
    EXPECT_NEAR (EQDisplay::peakTerm (100.0f, 100.0f, 300.0f, 0.5f, 300), 1.0f + 150.0f, 1e-3f);
    // 200 pixels from the centre the bump has almost gone: `far` is about 0.0059, which leaves 1 -
    // 1.76 = -0.76.
    const double far = std::exp (-200.0 * 200.0 / 18000.0 / 0.5) * 0.5;
    EXPECT_NEAR (EQDisplay::peakTerm (300.0f, 100.0f, 0.0f, 0.5f, 300), 1.0f - (float) far * 300.0f, 1e-3f);

    // Lowpass and highpass: the single-precision constants, by hand.
    const float hf = 200.0f;
    // For a handle at y 80 of 200, q is about 0.619, r about 1.238 and kq about 1.487. All steps
    // stay in float, because EXPECT_FLOAT_EQ accepts only a few units in the last place.
    const float q = std::exp (80.0f * -1.2f / hf);
    const float r = juce::jlimit (0.0f, 2.0f, q + q);
    const float kq = std::sqrt (4.0f * r / (r + 1.0f));
    // At u = 0 the logarithm is of 1, so the term settles at 1, the same resting value as a peak.
    auto term = [&] (float u)
    { return 1.0f + std::log10 ((u * u + 1) * (u * u + 1) - (kq * u) * (kq * u)) * (hf * 10.0f); };

    const int n = 399;
    const float m = (float) (n + 90);
    // Truncation follows the offset: 120.5 + 70 = 190.5 becomes 190.
    const float fc = std::exp2 (std::trunc (120.5f + 70.0f) * 9.965784f / m);
    const float s = std::sin (fc * 0.0014247584622353315f);
    const float w = std::sin (std::exp2 (37.0f * 9.965784f / m) * 0.0014247584622353315f);
    EXPECT_FLOAT_EQ (EQDisplay::lowpassTerm (37.0f, 120.5f, 80.0f, 200, n), term (w / s));

    // Here 80.5 becomes 80. The ratio is turned round against the lowpass, cutoff over frequency,
    // so the term changes towards low x; at x 37 it is about 2.1.
    const float hfc = 20.0f * std::exp2 (std::trunc (120.5f - 40.0f) * 9.965784f / (float) n);
    const float f = 20.0f * std::exp2 (37.0f * 9.965784f / (float) n);
    EXPECT_FLOAT_EQ (EQDisplay::highpassTerm (37.0f, 120.5f, 80.0f, 200, n), term (hfc / f));
}

TEST (EQDisplay, OverlappingHandlesPickTheLowerBand)
{
    EQDisplay d;
    d.setSize (400, 200);
    d.handles[0] = { 100, 50, 36, 36 };
    d.handles[1] = { 110, 60, 36, 36 };
    d.handles[2] = { 300, 50, 36, 36 };
    d.handles[3] = { 300, 50, 36, 36 };
    // (120, 70) lies in both of the first two handles and (140, 90) in the second alone. The last
    // two coincide, so only their order decides.
    EXPECT_EQ (d.bandAt ({ 120, 70 }), 0);
    EXPECT_EQ (d.bandAt ({ 140, 90 }), 1);
    EXPECT_EQ (d.bandAt ({ 310, 60 }), 2);
    EXPECT_EQ (d.bandAt ({ 10, 10 }), -1);

    d.mouseMove (eventAt (d, { 120, 70 }, {}, false));
    EXPECT_TRUE (d.hovered[0]);
    EXPECT_FALSE (d.hovered[1]);
    d.mouseMove (eventAt (d, { 10, 10 }, {}, false));
    for (bool h : d.hovered)
        EXPECT_FALSE (h);
}

TEST (EQDisplay, DragReportsProportionsNeverBelowZeroAndNotCapped)
{
    EQDisplay d;
    d.setSize (400, 200);
    d.handles[2] = { 100, 50, 36, 36 };
    Recorder a, b;
    d.addListener (&a);
    d.addListener (&a);
    d.addListener (&b);
    // Adding `a` twice counts once, which the single call expected after the first drag also
    // relies on.
    EXPECT_EQ (d.listeners.size(), 2);

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // A right press leaves the dragged band alone.
    d.mouseDown (
        eventAt (d, { 110, 60 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), false));
    EXPECT_EQ (d.draggedBand, -1);
    d.mouseDown (eventAt (d, { 110, 60 }, left, false));
    EXPECT_EQ (d.draggedBand, 2);

    d.mouseDrag (eventAt (d, { 110, 60 }, left, false));
    EXPECT_EQ (a.calls, 0) << "no report before the mouse moved";

    // Reports are position over size: (600, 300) in 400 by 200 gives 1.5 on both axes, beyond the
    // edge and uncapped.
    d.mouseDrag (eventAt (d, { 600, 300 }, left, true));
    EXPECT_EQ (a.calls, 1);
    EXPECT_EQ (a.band, 2);
    EXPECT_FLOAT_EQ (a.lastX, 1.5f);
    EXPECT_FLOAT_EQ (a.lastY, 1.5f);
    d.mouseDrag (eventAt (d, { -40, -10 }, left, true));
    EXPECT_FLOAT_EQ (b.lastX, 0.0f);
    EXPECT_FLOAT_EQ (b.lastY, 0.0f);

    // A press on no handle reports band -1 afterwards.
    d.mouseDown (eventAt (d, { 5, 5 }, left, false));
    d.mouseDrag (eventAt (d, { 50, 50 }, left, true));
    EXPECT_EQ (a.band, -1);
}

TEST (EQDisplay, PaintsGridCurveAndHandles)
{
    tessan::TessanDefaultLookAndFeel laf;
    // Width 1 has an empty curve, and there the test only asks that painting gets through.
    for (int width : { 1, 480 })
    {
        EQDisplay d;
        d.setLookAndFeel (&laf);
        d.setSize (width, 240);
        centreHandles (d);
        juce::Image image (juce::Image::ARGB, juce::jmax (1, width), 240, true);
        juce::Graphics g (image);
        d.paintEntireComponent (g, true);
        if (width > 1)
        {
            // The stroke runs 4 pixels below the middle, the fill below it.
            const auto accent = d.findColour (tessan::TessanDefaultLookAndFeel::mainColourId);
            // Height 240 puts the middle at 120 and the curve at 124. Column 20 is left of the
            // first handle, which starts at 50, so no handle colours these pixels.
            EXPECT_GT (image.getPixelAt (20, 124).getAlpha(), 200);
            EXPECT_LT (std::abs (image.getPixelAt (20, 124).getHue() - accent.getHue()), 0.05f);
            EXPECT_EQ (image.getPixelAt (20, 100).getAlpha(), 0);
            EXPECT_GT (image.getPixelAt (20, 190).getAlpha(), 0);
        }
        d.setLookAndFeel (nullptr);
    }
}
