/*
 * Draws a palette of shape icons and reports the index of the clicked one. Hovering and clicking
 * both go through shapeAt, which numbers the cells row by row, and paint uses the same numbering
 * to place icons and highlights. Cell sizes are whole pixels derived from the component's size, so
 * nothing has to be laid out on a resize. The icons follow the formulas the drawing area uses to
 * write its values.
 */
#include "pages/sound/WaveformDrawShapeSelector.h"

#include "pages/sound/WaveformDraw.h"

#include <cmath>
#include <vector>

WaveformDrawShapeSelector::WaveformDrawShapeSelector() = default;
WaveformDrawShapeSelector::~WaveformDrawShapeSelector() = default;

void WaveformDrawShapeSelector::addListener (Listener* listener)
{
    // Only the pointer is stored, so a listener must be removed before it is destroyed.
    listeners.addIfNotAlreadyThere (listener);
}

void WaveformDrawShapeSelector::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

int WaveformDrawShapeSelector::shapeAt (juce::Point<int> position) const
{
    const int cw = cellWidth(), ch = cellHeight();
    if (cw <= 0 || ch <= 0)
        return -1;
    // With cells of 30 by 30, the point (65, 40) gives 2 + 3 * 1 = 5.
    return position.x / cw + columns * (position.y / ch);
}

void WaveformDrawShapeSelector::mouseMove (const juce::MouseEvent& event)
{
    const int shape = shapeAt (event.getPosition());
    // Pixels below the last full row can give an index past the last icon; it becomes -1, so paint
    // highlights nothing.
    hoveredShape = (shape < 0 || shape > lastShape) ? -1 : shape;
    repaint();
}

void WaveformDrawShapeSelector::mouseExit (const juce::MouseEvent&)
{
    hoveredShape = -1;
    repaint();
}

void WaveformDrawShapeSelector::mouseDown (const juce::MouseEvent& event)
{
    const int shape = shapeAt (event.getPosition());
    if (shape < 0)
        return;
    // An index past the last icon (the edge remainder) is passed on; the
    // drawing writes nothing for it.
    selectedShape = shape;
    // The selection is stored before the calls, so a listener that reads it sees the new shape.
    // Walking backwards with a null test tolerates a listener that removes itself during its call,
    // as JUCE arrays return null for an index out of range.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
            l->shapeChanged (selectedShape);
    repaint();
}

juce::Path WaveformDrawShapeSelector::iconPath (int shape, int cw, int ch) const
{
    // The cell's origin comes from the index at three icons per row; shape 5 sits in column 2 of
    // row 1.
    const float X = (float) (cw * (shape % 3)), Y = (float) (ch * (shape / 3));
    const float w = (float) cw, h = (float) ch;
    const float e = (float) (2 * (ch / 2));
    const float pi = juce::MathConstants<float>::pi;
    juce::Path p;
    switch (shape)
    {
        case 0:
            p.startNewSubPath (X, Y + h);
            p.lineTo (X + w, Y);
            break;
        case 1:
            p.startNewSubPath (X, Y);
            p.lineTo (X + w, Y + h);
            break;
        case 2:
            p.startNewSubPath (X, Y + h / 2);
            p.lineTo (X + w, Y + h / 2);
            break;
        case 3:
            p.startNewSubPath (X, Y + h);
            p.lineTo (X + w / 2, Y);
            p.lineTo (X + w, Y + h);
            break;
        case 4:
            p.startNewSubPath (X, Y);
            p.lineTo (X + w / 2, Y + h);
            p.lineTo (X + w, Y);
            break;
        case 5:
        case 6:
        case 7:
        case 8:
        {
            // The angle runs to 2 pi for shapes 5 and 6 and to pi for 7 and 8. The signs are the
            // reverse of those in insertShape because y grows downwards here.
            const float cycles = shape <= 6 ? 2.0f : 1.0f;
            const float sign = (shape == 5 || shape == 7) ? 1.0f : -1.0f;
            p.startNewSubPath (X, Y + h);
            for (int j = 0; j < cw; ++j)
                p.lineTo (X + (float) j,
                          Y + h * (0.5f + sign * 0.5f * std::cos (cycles * pi * (float) j / w)));
            break;
        }
        case 9:
            p.startNewSubPath (X, Y + h);
            for (int j = 0; j < cw; ++j)
            {
                const float x = (float) j / w;
                // This is the curve insertShape writes for a curve factor of 0.2: at x = 0.5 it
                // has risen by 0.5 / 2.5 = 0.2.
                p.lineTo (X + (float) j, Y + h - e * x / (4.0f - 3.0f * x));
            }
            break;
        case 10:
            p.startNewSubPath (X, Y);
            for (int j = 0; j < cw; ++j)
            {
                const float x = (float) j / w;
                // Also the factor 0.2 form: at x = 0.5 it has fallen by 0.5 / 0.625 = 0.8.
                p.lineTo (X + (float) j, Y + e * x / (0.25f + 0.75f * x));
            }
            break;
        case 11:
        {
            std::vector<float> u ((size_t) juce::jmax (0, cw));
            // The generator's seed is fixed, so the icon looks the same at each repaint.
            WaveformDraw::fillNoise (u.data(), cw);
            p.startNewSubPath (X, Y);
            for (int j = 0; j < cw; ++j)
                p.lineTo (X + (float) j, Y + h * u[(size_t) j]);
            break;
        }
        default:
            break;
    }
    return p;
}

void WaveformDrawShapeSelector::paint (juce::Graphics& g)
{
    const auto accent = WaveformDraw::accentColourOf (*this);
    const int cw = cellWidth(), ch = cellHeight();

    g.setColour (accent);
    g.drawRect (getLocalBounds(), 1);
    for (int k = 1; k <= 3; ++k)
        g.drawHorizontalLine (k * ch, 0.0f, (float) getWidth());
    for (int k = 1; k <= 2; ++k)
        g.drawVerticalLine (k * cw, 0.0f, (float) getHeight());

    // Cells without pixels leave only the frame and lines.
    if (cw <= 0 || ch <= 0)
        return;

    // Filled before the icons are stroked, so the selected icon stays visible in its contrasting
    // colour.
    g.setColour (accent.withAlpha ((juce::uint8) 0x99));
    g.fillRect (cw * (selectedShape % 3), ch * (selectedShape / 3), cw, ch);

    for (int i = 0; i <= lastShape; ++i)
    {
        g.setColour (i == selectedShape ? accent.contrasting (0.8f) : accent);
        g.strokePath (iconPath (i, cw, ch), juce::PathStrokeType (1.5f));
    }

    // Painted last and mostly transparent, so it tints the icon beneath.
    if (hoveredShape != -1)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0x33));
        g.fillRect (cw * (hoveredShape % 3), ch * (hoveredShape / 3), cw, ch);
    }
}
