/*
 * Draws the EQ graph and reports handle drags without moving anything itself. A press picks the
 * band, each drag sends that band with the pointer's proportions to the listeners, and the picture
 * changes once new handle positions have been written back. paint asks computeCurve for the summed
 * band terms and adds them to the middle line, so a negative term lifts the curve and a positive
 * one lowers it.
 */
#include "pages/effects/EQDisplay.h"

#include "ui/TessanDefaultLookAndFeel.h"

#include <cmath>

namespace
{
constexpr float log2Of1000 = 9.965784f;
constexpr float twoPiOver4410 = 0.0014247584622353315f;

// The resonance factor both shelves share: the handle's height sets q.
float resonanceFactor (float centreY, float hf)
{
    // A higher handle gives a larger factor: at centreY = 0, q is 1, r is 2 and the result is
    // sqrt(8/3), about 1.63; at centreY = hf, q is 0.30 and the result about 1.23. The limit on r
    // holds the factor at 1.63 when the centre goes above the top edge.
    const float q = std::exp (centreY * -1.2f / hf);
    const float r = juce::jlimit (0.0f, 2.0f, q + q);
    return std::sqrt (4.0f * r / (r + 1.0f));
}

float filterTerm (float u, float kq, float hf)
{
    // With kq at most sqrt(8/3), the logarithm's argument never falls below 8/9, so it stays
    // defined. That minimum is the resonance peak: for hf = 200 and u * u = 1/3 the term is 1 -
    // 102, about 101 pixels up. Near u = 0 it is flat at 1, and large u sends it down.
    const float a = u * u + 1.0f;
    return 1.0f + std::log10 (a * a - (kq * u) * (kq * u)) * (hf * 10.0f);
}
} // namespace

void EQDisplay::resized()
{
    // A resize sends all handles back to the left edge, so their positions must be written again
    // afterwards.
    for (auto& h : handles)
        h = { 0.0f, (float) (getHeight() / 2), handleSize, handleSize };
}

int EQDisplay::bandAt (juce::Point<int> point) const
{
    for (int k = 0; k < numBands; ++k)
        if (handles[k].contains (point.toFloat()))
            return k;
    return -1;
}

void EQDisplay::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void EQDisplay::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void EQDisplay::mouseMove (const juce::MouseEvent& event)
{
    const int band = bandAt (event.getPosition());
    for (auto& h : hovered)
        h = false;
    repaint();
    if (band >= 0)
    {
        hovered[band] = true;
        repaint();
    }
}

void EQDisplay::mouseDown (const juce::MouseEvent& event)
{
    // The band is fixed at the press, so a fast drag keeps its band even when the pointer leaves
    // the handle.
    if (event.mods.isLeftButtonDown())
        draggedBand = bandAt (event.getPosition());
}

void EQDisplay::mouseDrag (const juce::MouseEvent& event)
{
    if (!event.mouseWasDraggedSinceMouseDown())
        return;
    const auto p = event.getPosition();
    const float x = juce::jmax ((float) p.x / (float) getWidth(), 0.0f);
    const float y = juce::jmax ((float) p.y / (float) getHeight(), 0.0f);
    // Runs backwards and checks the index again, because a callback may remove listeners and
    // shorten the array.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners[i]->bandMoved (draggedBand, x, y);
    repaint();
}

double EQDisplay::xForFrequency (double hertz, int width) const
{
    // Linear in log10 of the frequency: at width 600, 1000 Hz lands at 600 * (3 - 1.477) / 2.824,
    // about 324. The grid uses this map; the band terms derive their frequencies from the column
    // themselves.
    return (double) width * (std::log10 (hertz) - logMinFrequency) / (logMaxFrequency - logMinFrequency);
}

// A bell around centreX whose top follows the handle: with h = 200 and centreY = 40, a is 60 and
// the centre column gets 1 - 60 = -59. A larger bandwidth value makes the bell narrower, falling
// to half at about 79 pixels for 0.5 and 56 for 0.75. It must stay below 1, because 1 - bandwidth
// is a divisor.
float EQDisplay::peakTerm (float i, float centreX, float centreY, float bandwidth, int h)
{
    const float hf = (float) h;
    const float a = hf - (centreY + (float) (h / 2));
    const double d = (double) (i - centreX);
    const double bump =
        std::exp (-d * d * 0.00005555555555555556 / (double) (1.0f - bandwidth)) * (double) a / (double) h;
    return 1.0f - (float) bump * hf;
}

// The ratio w / s passes 1 at column handleX + 70 and grows to the right, where the curve drops.
// Columns below n + 90 keep the sine's argument under 1.43, short of a quarter turn, so w keeps
// rising and is never 0.
float EQDisplay::lowpassTerm (float i, float handleX, float centreY, int h, int n)
{
    const float hf = (float) h;
    const float m = (float) (n + 90);
    const float fc = std::exp2 (std::trunc (handleX + 70.0f) * log2Of1000 / m);
    const float s = std::sin (fc * twoPiOver4410);
    const float kq = resonanceFactor (centreY, hf);
    const float w = std::sin (std::exp2 (i * log2Of1000 / m) * twoPiOver4410);
    return filterTerm (w / s, kq, hf);
}

// The ratio is inverted against lowpassTerm, so it grows to the left and the curve drops there.
// Column 0 stands for 20 Hz, and so does a handle at x = 40.
float EQDisplay::highpassTerm (float i, float handleX, float centreY, int h, int n)
{
    const float hf = (float) h;
    const float fc = 20.0f * std::exp2 (std::trunc (handleX - 40.0f) * log2Of1000 / (float) n);
    const float kq = resonanceFactor (centreY, hf);
    const float f = 20.0f * std::exp2 (i * log2Of1000 / (float) n);
    return filterTerm (fc / f, kq, hf);
}

std::vector<float> EQDisplay::computeCurve() const
{
    const int w = getWidth();
    const int h = getHeight();
    if (w < 2)
        return {};
    // At least 1 after the width check, which matters because highpassTerm divides by n.
    const int n = w - 1;
    std::vector<float> d ((size_t) n, 0.0f);
    for (int k = 0; k < numBands; ++k)
    {
        const float x = handles[k].getX();
        // Peaks are centred on the handle's middle, while the lowpass and highpass terms take its
        // left edge and add their own offsets.
        const float cx = x + handleRadius;
        const float cy = handles[k].getY() + handleRadius;
        for (int i = 0; i < n; ++i)
        {
            const float fi = (float) i;
            switch (bandTypes[k])
            {
                case peak:
                    d[(size_t) i] += peakTerm (fi, cx, cy, bandwidths[k], h);
                    break;
                case lowpass:
                    d[(size_t) i] += lowpassTerm (fi, x, cy, h, n);
                    break;
                case highpass:
                    d[(size_t) i] += highpassTerm (fi, x, cy, h, n);
                    break;
                default:
                    break;
            }
        }
    }
    return d;
}

void EQDisplay::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const auto accent = findColour (tessan::TessanDefaultLookAndFeel::mainColourId);

    g.setColour (accent.withAlpha ((juce::uint8) 0x66));
    for (int k = 1; k <= 5; ++k)
        g.drawRect (juce::Rectangle<float> (0.0f, (float) (k * (h / 6)), (float) w, 1.0f), 1.0f);
    for (double f : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0 })
        g.drawRect (juce::Rectangle<float> ((float) xForFrequency (f, w), 0.0f, 1.0f, (float) h), 1.0f);

    g.setColour (accent.contrasting (0.2f));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), 2.0f);

    const float middle = (float) (h / 2);
    const auto d = computeCurve();
    // The outline starts left of the component and closes below it, so the stroke along those two
    // sides is clipped away while the fill still reaches the edges.
    juce::Path path;
    path.startNewSubPath (-4.0f, middle);
    for (size_t i = 0; i < d.size(); ++i)
        path.lineTo ((float) i, middle + d[i]);
    path.lineTo ((float) (w + 8), (float) (h + 8));
    path.lineTo (-4.0f, (float) (h + 8));
    path.closeSubPath();

    g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 0x66), 0.0f, 0.0f,
                                             accent.withAlpha ((juce::uint8) 0x0A), 0.0f, (float) h, false));
    g.fillPath (path);
    g.setColour (accent);
    g.strokePath (path,
                  juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    for (int k = 0; k < numBands; ++k)
    {
        const auto& r = handles[k];
        g.setColour (juce::Colours::black.brighter (0.1f));
        g.fillEllipse (r.getX() + 6.0f, r.getY() + 6.0f, juce::jmax (r.getWidth() - 12.0f, 0.0f),
                       juce::jmax (r.getHeight() - 12.0f, 0.0f));

        auto ring = accent.brighter (hovered[k] ? 0.5f : 0.2f);
        // Band 0 keeps the accent's hue; the others turn it by a quarter circle per band, giving
        // four distinct rings.
        if (k > 0)
            ring = ring.withRotatedHue (0.25f * (float) k);
        g.setColour (ring);
        if (hovered[k])
            g.drawEllipse (r.getX() - 3.0f, r.getY() - 3.0f, juce::jmax (r.getWidth() + 6.0f, 0.0f),
                           juce::jmax (r.getHeight() + 6.0f, 0.0f), 4.0f);
        else
            g.drawEllipse (r, 4.0f);

        g.setColour (juce::Colours::white);
        g.setFont (20.0f);
        g.drawText (juce::String (k + 1), r, juce::Justification::centred, true);
    }
}
