/*
 * Draws the filter's response as a filled curve and lets the mouse change it. parameterChanged
 * stores the base values; paint adds the live modulation, and computeCurve turns the sums into one
 * vertical offset per pixel column. The timer repaints during modulation, which moves the curve
 * without a parameter change. A drag writes normalised values to the parameters and does not
 * repaint by itself, so the curve follows once parameterChanged is called.
 */
#include "pages/sound/VAStateFilterDisplay.h"

#include "Identifiers.h"

#include "ui/TessanDefaultLookAndFeel.h"

#include <cmath>

namespace
{
// A missing source counts as no modulation. NaN or infinity does too, as either would spoil the
// coordinates of the whole curve.
float modulationOf (const float* value)
{
    if (value == nullptr)
        return 0.0f;
    const auto v = *value;
    return std::isfinite (v) ? v : 0.0f;
}

// The shoulder of the two slopes: (b^2 + 1)^2 - (q b)^2 on a log scale.
float slope (float b, float q, int height)
{
    // The logarithm needs a positive argument, which holds while q is below 2; the callers reach
    // at most sqrt(8 / 3), about 1.63. At that q the lowest argument is 8 / 9, and with a height
    // of 100 the result is about -50, which lifts the peak from the middle row to the top edge.
    const auto b2 = b * b;
    const auto qb = q * b;
    return std::log10 ((b2 + 1.0f) * (b2 + 1.0f) - qb * qb) * (float) (height * 10) + 1.0f;
}
} // namespace

VAStateFilterDisplay::VAStateFilterDisplay()
{
    // About 15 checks a second.
    startTimer (66);
}

// Maps three decades to 0 to 1: 20 Hz gives 0, 200 Hz about 0.33 and 20000 Hz gives 1. The
// frequency must be above zero.
float VAStateFilterDisplay::cutoffPositionFor (float cutoffHz)
{
    return std::log10 (cutoffHz) / 3.0f - 0.4336766652213271f;
}

VAStateFilterDisplay::~VAStateFilterDisplay()
{
    stopTimer();
}

// Returns W - 1 offsets from the middle row, positive ones pointing down. Widths under 2 give an
// empty vector, which paint handles separately.
std::vector<float> VAStateFilterDisplay::computeCurve (int type, float fc, float rq, int W, int H,
                                                       double minLog, double maxLog)
{
    if (W < 2)
        return {};
    const int n = W - 1;
    std::vector<float> v ((size_t) n, 0.5f);
    // Modulation can push both inputs out of range. The lower limit keeps the logarithm and the
    // divisor s valid, and the upper one keeps the sine on its rising part.
    fc = juce::jlimit (20.0f, 21000.0f, fc);
    const auto r = juce::jlimit (0.01f, 1.0f, rq);
    const auto d = 1.0f - r;
    switch (type)
    {
        case 1:
        {
            const auto s = std::sin (fc * 7.123792602214962e-05f);
            // A larger r raises k and with it q, which makes the peak higher. At r = 1 the formula
            // gives 2.21, cut to 2.
            const auto k = juce::jlimit (0.0f, 2.0f, 2.0f * std::exp (d * -0.7f + 0.1f));
            const auto q = std::sqrt (4.0f * k / (k + 1.0f));
            for (int i = 0; i < n; ++i)
            {
                // This grows from left to right, so w / s does too and the curve drops on the
                // right. It crosses the cutoff where w equals s.
                const auto w = std::sin (std::exp2 ((float) i * 9.965784072875977f / (float) (n + 50)) *
                                         0.0014247584622353315f);
                v[(size_t) i] = slope (w / s, q, H);
            }
            break;
        }
        case 2:
        {
            // The ratio is inverted here, so the curve drops on the left. At a cutoff of 20 F is
            // -10, but slope squares it and the sign has no effect.
            const auto F = fc - 30.0f;
            const auto k = juce::jlimit (0.0f, 2.0f, 2.0f * std::exp (d * -0.6f + 0.1f));
            const auto q = std::sqrt (4.0f * k / (k + 1.0f));
            for (int i = 0; i < n; ++i)
            {
                const auto f = std::exp2 ((float) i * 9.965784072875977f / (float) n) * 20.0f;
                v[(size_t) i] = slope (F / f, q, H);
            }
            break;
        }
        case 3:
        case 4:
        {
            // The cutoff's column on the logarithmic axis, moved 5 pixels to the right. The two
            // limits must differ.
            const auto X =
                (float) ((double) W * ((double) std::log10 (fc) - minLog) / (maxLog - minLog)) + 5.0f;
            // Sets the width of the bell: about 991 at r = 0.01 and about 1 at r = 1, so more
            // resonance makes it narrower. It stays above zero, as the division below requires.
            const auto sigma = r * -1000.0f + 1001.0000610351562f;
            const int h2 = H / 2;
            const int A = H - h2;
            for (int i = 0; i < n; ++i)
            {
                const auto distance = (double) i - (double) X;
                const auto g = std::exp (-(distance * distance) / (double) sigma);
                const auto bump = H > 0 ? (float) (g * A / H) * (float) H : 0.0f;
                // With a height of 100, type 3 runs from 51 far away to 1 at the cutoff, a hump
                // from the bottom up to the middle. Type 4 runs from 0 to 50, a dip from the
                // middle to the bottom.
                v[(size_t) i] = type == 3 ? (float) (h2 + 1) - bump : bump;
            }
            break;
        }
        default:
            break; // type 0, and the undefined ones, stay flat
    }
    return v;
}

void VAStateFilterDisplay::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    const int h2 = H / 2;
    g.fillAll (juce::Colours::transparentBlack);
    curve.clear();
    // The outline runs 4 pixels beyond the left, right and bottom edges, so the 3 pixel stroke
    // along those sides falls outside the view.
    curve.startNewSubPath (-4.0f, (float) H * 0.5f);

    // Full modulation shifts the cutoff by 18000 Hz, so 0.5 adds 9000. computeCurve limits the
    // sum.
    const auto fc = modulationOf (cutoffModulation) * 18000.0f + cutoff;
    const auto rq = modulationOf (resonanceModulation) + resonance;
    const auto colour = findColour (tessan::TessanDefaultLookAndFeel::mainColourId);

    const auto values = computeCurve (filterType, fc, rq, W, H, minLogFrequency, maxLogFrequency);
    for (size_t i = 0; i < values.size(); ++i)
        curve.lineTo ((float) i, (float) h2 + values[i]);
    // Without values (under 2 pixels) the curve closes on the middle row.
    const auto lastY = (float) h2 + (values.empty() ? 0.0f : values.back());
    curve.lineTo ((float) W + 4.0f, lastY);
    curve.lineTo ((float) W + 4.0f, (float) H + 4.0f);
    curve.lineTo (-4.0f, (float) H + 4.0f);
    curve.closeSubPath();

    g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x66), 0.0f, 0.0f,
                                             colour.withAlpha ((juce::uint8) 0x0A), 0.0f, (float) H, false));
    g.fillPath (curve);
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (3.0f));

    if (mouseOver)
    {
        g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0xB2));
        // JUCE sends drags, not moves, while a button is held, so mouseX and mouseY stand still
        // and the cross hair uses the drag position.
        const bool down = isMouseButtonDown();
        g.fillRect (0, down ? dragY : mouseY, W, 1);
        g.fillRect (down ? dragX : mouseX, 0, 1, H);
    }
}

void VAStateFilterDisplay::timerCallback()
{
    for (const auto* modulation : { cutoffModulation, resonanceModulation })
    {
        if (modulation == nullptr)
            continue;
        if (*modulation != 0.0f)
        {
            repaint();
            modulationRepaintPending = true;
        }
        else if (modulationRepaintPending)
        {
            repaint();
            modulationRepaintPending = false;
        }
    }
}

void VAStateFilterDisplay::parameterChanged (tessan::ZelAudioParameter& parameter)
{
    // Ranged values are stored, the units paint calculates with, whereas mouseDrag works on 0 to
    // 1. Other parameters return before the repaint.
    const auto id = parameter.getParameterID();
    if (id == FILTER_CUTOFF)
        cutoff = parameter.getRangedValue();
    else if (id == FILTER_RES)
        resonance = parameter.getRangedValue();
    else if (id == FILTER_TYPE)
        filterType = displayTypeFor (parameter.getRangedValue());
    else
        return;
    repaint();
}

void VAStateFilterDisplay::mouseEnter (const juce::MouseEvent&)
{
    mouseOver = true;
    repaint();
}

void VAStateFilterDisplay::mouseExit (const juce::MouseEvent&)
{
    mouseOver = false;
    repaint();
}

void VAStateFilterDisplay::mouseMove (const juce::MouseEvent& event)
{
    mouseX = event.x;
    mouseY = event.y;
    repaint();
}

void VAStateFilterDisplay::mouseDown (const juce::MouseEvent& event)
{
    dragX = event.x;
    dragY = event.y;
}

void VAStateFilterDisplay::mouseDrag (const juce::MouseEvent& event)
{
    // A press without movement changes nothing, and the size test prevents a division by zero.
    if (!event.mouseWasDraggedSinceMouseDown() || getWidth() <= 0 || getHeight() <= 0)
        return;
    if (cutoffParameter != nullptr)
    {
        // Each event adds just the distance since the last one: 20 pixels to the right on a width
        // of 200 add 0.1.
        const auto v = cutoffParameter->getValue() - (float) (dragX - event.x) / (float) getWidth();
        cutoffParameter->setValue (juce::jlimit (0.0f, 1.0f, v));
        // The anchor moves even when the value was limited, so turning back after an overshoot
        // takes effect at once.
        dragX = event.x;
    }
    if (resonanceParameter != nullptr)
    {
        // y grows downwards, so the difference is taken the other way and dragging up raises the
        // resonance.
        const auto v = resonanceParameter->getValue() + (float) (dragY - event.y) / (float) getHeight();
        resonanceParameter->setValue (juce::jlimit (0.0f, 1.0f, v));
        dragY = event.y;
    }
}
