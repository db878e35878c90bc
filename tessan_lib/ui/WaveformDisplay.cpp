/*
 * Strokes the table as a line with one point per pixel column, over a background lightened by
 * isCurrent or by the hover flag the mouse handlers set. The samples are read through tableData at
 * each paint, so the table must stay alive while it is set here.
 */
#include "ui/WaveformDisplay.h"

#include "ui/ColourContrast.h"

#include "ui/TessanDefaultLookAndFeel.h"

namespace tessan
{
WaveformDisplay::~WaveformDisplay() = default;

void WaveformDisplay::mouseEnter (const juce::MouseEvent&)
{
    mouseIsOver = true;
    repaint();
}

void WaveformDisplay::mouseExit (const juce::MouseEvent&)
{
    mouseIsOver = false;
    repaint();
}

void WaveformDisplay::paint (juce::Graphics& g)
{
    auto background = findColour (juce::PopupMenu::backgroundColourId);
    if (isCurrent)
        background = background.brighter (0.6f);
    else if (mouseIsOver)
        background = background.brighter (0.2f);
    g.fillAll (background);

    if (tableData == nullptr || tableLength < 1)
        return;

    const int w = getWidth();
    const float h = (float) getHeight();
    const int length = tableLength;
    const float* s = tableData;

    juce::Path path;
    // A sample of 1 lands on the top edge, 0 in the middle and -1 on the bottom edge.
    path.startNewSubPath (0.0f, h * (0.5f - 0.5f * s[0]));
    if (w >= 2)
    {
        const float step = (float) length / (float) w;
        const int istep = (int) step;
        const float frac = step - (float) istep;
        int p = 0;
        for (int x = 1; x < w; ++x)
        {
            p += istep;
            // Going back to 0 keeps p and q inside the table; with a single sample both stay 0.
            if (p >= length - 1)
                p = 0;
            int q = p + istep;
            if (q >= length - 1)
                q = 0;
            const float v = s[p] + (s[q] - s[p]) * frac;
            path.lineTo ((float) x, h * (0.5f - 0.5f * v));
        }
    }
    // The accent where it stands out from the menu, else black or white.
    auto curve = findColour (TessanDefaultLookAndFeel::mainColourId).withAlpha (1.0f);
    // Measured against the background as already lightened for the current or hovered state.
    if (ColourContrast::ratio (curve, background) < 3.0)
        curve = background.contrasting (1.0f);
    g.setColour (curve);
    g.strokePath (path, juce::PathStrokeType (2.0f));
}
} // namespace tessan
