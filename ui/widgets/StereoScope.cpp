/*
 * Redraws the scope's image from the published left and right blocks. Each channel's samples
 * become a path that is stroked, closed and filled; the right trace is drawn second and so lies
 * over the left. Every call also moves both hue shifts on, so the speed of the colour change
 * follows the redraw rate.
 */
#include "widgets/StereoScope.h"

#include "ui/TessanDefaultLookAndFeel.h"

namespace
{
// One full turn takes about 500 draws. Past the end it wraps rather than resets: 0.999 becomes
// 0.001, which keeps the shift below 1.
float advanceHue (float shift)
{
    return shift + 0.002f < 1.0f ? shift + 0.002f : shift - 0.998f;
}
} // namespace

StereoScope::~StereoScope() = default;

void StereoScope::drawVisual()
{
    const int w = visualWidth;
    const float h = (float) getHeight();
    // One point for every two pixels of width.
    const int points = w / 2;
    // Maps -1 to the top edge, 0 to the middle and 1 to the bottom, so positive samples point
    // down.
    const auto y = [h] (float v) { return (v * 0.5f + 0.5f) * h; };

    image.clear (image.getBounds());
    juce::Graphics g (image);

    const auto base =
        findColour (tessan::TessanDefaultLookAndFeel::mainColourId, false).withAlpha ((juce::uint8) 0x99);
    const auto accent = base.withRotatedHue (0.33333334f);
    const juce::PathStrokeType stroke (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    // Sample 0 is never drawn; the points cycle through samples 1 to 511.
    auto buildTrace = [&] (const float* samples, float xOffset)
    {
        juce::Path path;
        path.preallocateSpace (3 * (points + 2));
        path.startNewSubPath (0.0f, h * 0.5f);
        if (w > 1)
        {
            // At a width of 1200 there are 600 points; with 512 samples the 512th point starts
            // again at sample 1.
            int j = 1;
            for (int k = 1; k <= points; ++k)
            {
                path.lineTo (2.0f * (float) k + xOffset, y (samples[j]));
                j = j < blockLength - 1 ? j + 1 : 1;
            }
        }
        return path;
    };
    auto fill = [&] (juce::Path& path, juce::Colour colour)
    {
        g.setGradientFill (juce::ColourGradient (colour, 0.0f, 0.0f, colour, 0.0f, h, false));
        g.fillPath (path);
    };

    // The trace is stroked, then closed back to the centre line and filled.
    // Without trace points the stroke is the straight segment itself.
    auto outline = [&] (juce::Path& path, juce::Colour colour)
    {
        if (w <= 1)
            path.lineTo ((float) w + 1.0f, h * 0.5f);
        g.setColour (colour);
        g.strokePath (path, stroke);
        if (w > 1)
            path.lineTo ((float) w + 1.0f, h * 0.5f);
    };

    auto left = buildTrace (publishedLeft, 0.0f);
    outline (left, accent.withBrightness (0.1f));
    fill (left, accent.withRotatedHue (leftHueShift));

    auto right = buildTrace (publishedRight, 1.0f);
    outline (right, base.withBrightness (0.1f));
    // Taken before the shifts advance, so both fills of one frame use shifts from the same step.
    const auto rightFill = base.withRotatedHue (rightHueShift);
    rightHueShift = advanceHue (rightHueShift);
    leftHueShift = advanceHue (leftHueShift);
    fill (right, rightFill);
}
