/*
 * Paints the slider as a curve computed from its current value, over a glow while the mouse is on
 * it.
 */
#include "widgets/CurveSlider.h"

#include "ui/TessanDefaultLookAndFeel.h"

CurveSlider::~CurveSlider() = default;

juce::Path CurveSlider::createCurve (double value, int width, int height)
{
    // The ends are held off 0 and 1, where the curve would divide by zero.
    const double k = juce::jlimit (0.005, 0.999, value);
    // The value is the curve's height at the middle: k = 0.5 gives a = -1 and a straight line, k =
    // 0.2 gives a = -4 and f(0.5) = 0.5 / 2.5 = 0.2.
    const double a = 1.0 - 1.0 / k;
    const auto f = [a] (double u) { return u / (u + (u - 1.0) * a); };

    juce::Path path;
    const double bottom = (double) height - 4.0;
    path.startNewSubPath (2.0f, (float) bottom);
    // At a width of 6 or less the loop is skipped, so nothing divides by zero and only the closing
    // line remains.
    const int span = width - 6;
    for (int t = 0; t < span; ++t)
    {
        const double u = (double) t / (double) span;
        path.lineTo ((float) (t + 2), (float) (bottom - f (u) * ((double) height - 6.0)));
    }
    path.lineTo ((float) width - 4.0f, 2.0f);
    return path;
}

void CurveSlider::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto colour = findColour (tessan::TessanDefaultLookAndFeel::secondColourId);

    if (isMouseOverOrDragging())
    {
        g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x66), (float) (w / 2),
                                                 (float) (h / 2), juce::Colours::white.withAlpha (0.0f),
                                                 0.9f * (float) w, 0.8f * (float) h, true));
        g.fillAll();
    }

    g.setColour (colour);
    g.strokePath (createCurve (getValue(), w, h),
                  juce::PathStrokeType (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void CurveSlider::resized() {}
