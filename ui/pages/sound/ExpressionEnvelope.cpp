/*
 * Edits an EnvelopeStages in place. Its lists run in parallel: entry i holds the time and level of
 * point i, plus the type and curve of the segment starting there. Hovering or pressing selects a
 * point or segment, dragging changes it, and list edits end in afterEdit, which rebuilds the
 * lookup table and repaints. The timer moves a marker from the values of the latest lookup. Pixel
 * conversions need the scales set by resized, and the stages object is borrowed, so it must
 * outlive the editor.
 */
#include "pages/sound/ExpressionEnvelope.h"

#include "window/MenuPresenter.h"

#include "state/EnvelopeStages.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <cmath>

namespace
{
// Scoped lock that tolerates a null pointer, so the same editing code runs with or without an
// audio lock. The lock is released on leaving the enclosing block, which is why callers open a
// small block and repaint after it.
struct LockIfAny
{
    explicit LockIfAny (const juce::CriticalSection* l)
        : lock (l)
    {
        if (lock != nullptr)
            lock->enter();
    }
    ~LockIfAny()
    {
        if (lock != nullptr)
            lock->exit();
    }
    const juce::CriticalSection* lock;
};

// Looked up on each call rather than stored, so a changed accent colour shows at the next repaint.
juce::Colour accentOf (const juce::Component& c)
{
    return c.findColour (tessan::TessanDefaultLookAndFeel::mainColourId);
}
} // namespace

ExpressionEnvelope::ExpressionEnvelope (tessan::EnvelopeStages* shape)
    : stages (shape)
{
    jassert (stages != nullptr);
    startTimer (100);
}

ExpressionEnvelope::~ExpressionEnvelope()
{
    stopTimer();
}

void ExpressionEnvelope::resized()
{
    // Time 0 maps to x = 5 and time 1 to the full width; level 1 maps to y = 0 and level 0 to
    // height - 5. At width 205, time 0.5 is at 5 + 0.5 * 200 = 105.
    xScale = (float) getWidth() - 5.0f;
    yScale = (float) getHeight() - 5.0f;
    xOffset = 5.0f;
    handleOffset = 5.0f;
    maxDragY = (float) getHeight() - 4.0f;
}

float ExpressionEnvelope::xOf (int point) const
{
    return xOffset + stages->times[point] * xScale;
}

float ExpressionEnvelope::hitYOf (int point) const
{
    // This is the top edge of the drawn dot, not its centre; paint adds half a dot to run the
    // curve through the middle.
    return (1.0f - stages->amps[point]) * yScale;
}

// A missing entry reads as level 1 (height 0), as the grab formula expects.
float ExpressionEnvelope::levelY (int point) const
{
    return juce::isPositiveAndBelow (point, stages->amps.size()) ? hitYOf (point) : 0.0f;
}

int ExpressionEnvelope::findPoint (float mx, float my) const
{
    // The shorter list sets the limit, so a shape with uneven lists is not read past its end.
    // Where dots overlap, the lowest index wins.
    const int n = juce::jmin (stages->times.size(), stages->amps.size());
    for (int i = 0; i < n; ++i)
        if (std::abs (mx - xOf (i)) < hitRadius && std::abs (my - hitYOf (i)) < hitRadius)
            return i;
    return -1;
}

int ExpressionEnvelope::findSegment (float mx) const
{
    const int n = stages->times.size();
    if (n < 2)
        return n == 1 ? 0 : -1;
    // Margins keep the zone near a point out of the segment. With points at x = 5 and x = 105, a
    // mouse at 21 or 97 is in segment 0, while 18 or 99 is not.
    for (int i = 0; i < n - 1; ++i)
        if (xOf (i) < mx - segmentLeftMargin && mx + segmentRightMargin < xOf (i + 1))
            return i;
    return n - 1;
}

bool ExpressionEnvelope::segmentPoint (int type, float curve, int j, float width, float y0, float y1,
                                       float& y)
{
    const float d = y1 - y0;
    // Progress along the segment, from 0 towards 1. The caller must pass a width above 0.
    const float p = (float) j / width;
    switch (type)
    {
        case 0:
        {
            // Halfway along, the curve has covered exactly q of the height: curve 0.5 gives k = -1
            // and a straight line, and curve 0.25 reaches 0.75 of d at p = 0.5. The limits keep q
            // from 0, which would divide by zero, and from 1, which would give 0 / 0 at p = 0.
            const float q = juce::jlimit (0.005f, 0.999f, 1.0f - curve);
            const float k = 1.0f - 1.0f / q;
            y = y0 + d * p / ((p - 1.0f) * k + p);
            return true;
        }
        case 1:
        {
            // A staircase. The lower limit still yields (int) 1.25 = 1 step, so the divisor is
            // never 0. With curve 0.5 there are 12 steps; at width 120, column 25 gives floor
            // (2.5) = 2, so y is 2/12 of the way.
            const float q = juce::jlimit (0.05f, 0.999f, 1.0f - curve);
            const int steps = (int) (25.0f * q);
            y = y0 + std::floor ((float) j * (float) steps / width) * d / (float) steps;
            return true;
        }
        case 2:
        {
            const float q = juce::jlimit (0.05f, 0.999f, 1.0f - curve);
            // Subtracting a half makes the wave end on a half cycle, where the cosine is -1 and y
            // meets y1. Curve 0.5 gives 7 - 0.5 = 6.5 cycles; the lowest q gives -0.5, a single
            // smooth rise.
            const float m = (float) (int) (15.0f * q) - 0.5f;
            y = y0 + (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * p * m)) * d;
            return true;
        }
        case 3:
        {
            // The sign of s picks the form. Below curve 0.5 the swings start flat at y0 and grow
            // with p; otherwise they start full size and shrink onto y1. Curves 0.25 and 0.75 give
            // s = 0.5 and -0.5, both with 6.5 cycles. The p + 1 in the second form puts the cosine
            // at -1 for p = 0, so that it starts at y0.
            const float s = 2.0f * juce::jlimit (0.05f, 0.95f, 1.0f - curve) - 1.0f;
            const float m = (float) (int) std::abs (15.0f * s) - 0.5f;
            if (s > 0.0f)
                y = y0 + p * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * p * m)) * d;
            else
                y = y1 + (1.0f - p) *
                             (0.5f * std::cos (juce::MathConstants<float>::twoPi * (p + 1.0f) * m) - 0.5f) *
                             d;
            return true;
        }
        default:
            return false;
    }
}

void ExpressionEnvelope::mouseMove (const juce::MouseEvent& e)
{
    const int segment = findSegment (e.position.x);
    // A segment change takes this event for itself; the point under the mouse is looked at on the
    // next move within the same segment.
    if (segment != hoveredSegment)
    {
        hoveredSegment = segment;
        repaint();
        return;
    }
    const int point = findPoint (e.position.x, e.position.y);
    if (point != hoveredPoint)
    {
        hoveredPoint = point;
        repaint();
    }
}

void ExpressionEnvelope::mouseExit (const juce::MouseEvent&)
{
    hoveredSegment = -1;
    repaint();
}

void ExpressionEnvelope::mouseDown (const juce::MouseEvent& e)
{
    const float mx = e.position.x, my = e.position.y;

    // Tested before the plain left press, since a double-click also has the left button down and
    // would otherwise only grab.
    if (e.getNumberOfClicks() == 2 && e.mods.isLeftButtonDown())
    {
        insertPoint (mx, my);
    }
    else if (e.mods.isRightButtonDown())
    {
        const int point = findPoint (mx, my);
        if (point >= 0)
            deletePoint (point);
        else
            showPolarityMenu();
    }
    else if (e.mods.isLeftButtonDown())
    {
        // The press fixes what mouseDrag will edit. A point takes priority, and the segment serves
        // only when no point is hit.
        hoveredPoint = findPoint (mx, my);
        hoveredSegment = findSegment (mx);
        if (hoveredPoint < 0 && hoveredSegment >= 0)
        {
            const int s = hoveredSegment;
            const float ys = levelY (s), ys1 = levelY (s + 1);
            const float cv = juce::isPositiveAndBelow (s, stages->curves.size()) ? stages->curves[s] : 0.0f;
            // Turns the curve into a height to drag from. With ys = 0, ys1 = 100 and curve 0.25,
            // the handle sits at 0 + 5 + 0.75 * 100 = 80.
            curveHandleY = ys + handleOffset + (1.0f - cv) * (ys1 - ys);
        }
    }

    lastMouseX = mx;
    lastMouseY = my;
    repaint();
}

void ExpressionEnvelope::insertPoint (float mx, float my)
{
    // Too small to hold a scale: nothing to place a point on.
    if (getWidth() < 6 || getHeight() < 6)
        return;

    const int n = stages->times.size();
    for (int i = 0; i < n; ++i)
        if (std::abs (mx - xOf (i)) < hitRadius)
            return;

    // Past the last point s is n - 1, so the new point is appended. With no points s is -1 and the
    // new point becomes entry 0.
    const int s = juce::jmin (findSegment (mx), n - 1);
    const int index = s + 1;
    // The four lists must grow at the same index to stay parallel. Type 0 with curve 0.5 makes the
    // new segment straight, while the one before it keeps its own type and curve.
    stages->times.insert (index, (mx - xOffset) / xScale);
    stages->amps.insert (index, 1.0f - my / yScale);
    stages->curveTypes.insert (index, 0);
    stages->curves.insert (index, 0.5f);

    auto grown = [] (int end) { return end <= 0 ? 1 : end + 1; };
    // Loop bounds are point indices, so those after the insertion move up. For s = 1, a loop of 2
    // to 3 becomes 3 to 4. For s = 2, a loop of 1 to 3 becomes 1 to 4, but only with sustainOn.
    if (stages->loopStart > s)
    {
        stages->loopStart += 1;
        stages->loopEnd = grown (stages->loopEnd);
    }
    else if (stages->loopEnd > s && stages->sustainOn)
    {
        stages->loopEnd = grown (stages->loopEnd);
    }

    tellListeners();
    afterEdit();
}

void ExpressionEnvelope::deletePoint (int index)
{
    stages->times.remove (index);
    stages->amps.remove (index);
    stages->curveTypes.remove (index);
    stages->curves.remove (index);

    // The mirror of the insertion: deleting point 2 turns a loop of 2 to 4 into 1 to 3. The floors
    // of 0 and 1 keep the start from going negative and the end from falling below 1.
    if (stages->loopStart >= index)
    {
        stages->loopStart = juce::jmax (0, stages->loopStart - 1);
        stages->loopEnd = juce::jmax (1, stages->loopEnd - 1);
    }
    else if (stages->loopEnd >= index && stages->sustainOn)
    {
        stages->loopEnd = juce::jmax (1, stages->loopEnd - 1);
    }

    // The deleted point must not stay grabbed: a drag in the same gesture
    // would write past the end of the lists.
    hoveredPoint = -1;
    hoveredSegment = -1;
    tellListeners();
    afterEdit();
}

void ExpressionEnvelope::showPolarityMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("Polarity");
    // Item ids are the polarity plus 1, because a popup menu reports 0 when it is dismissed.
    const int current = stages->polarity;
    menu.addItem (1, "Positive", true, current == 0);
    menu.addItem (2, "Negative", true, current == 1);
    menu.addItem (3, "Bipolar", true, current == 2);

    // The choice arrives in a callback that may outlive the editor; the safe pointer then reads as
    // null and the choice is dropped.
    juce::Component::SafePointer<ExpressionEnvelope> safe (this);
    MenuPresenter::get().show (menu, nullptr,
                               [safe] (int id)
                               {
                                   if (safe == nullptr || id < 1 || id > 3)
                                       return;
                                   {
                                       const LockIfAny lock (safe->audioLock);
                                       safe->stages->polarity = id - 1;
                                   }
                                   safe->repaint();
                               });
}

void ExpressionEnvelope::mouseDrag (const juce::MouseEvent& e)
{
    const float mx = e.position.x, my = e.position.y;
    const int n = stages->times.size();
    const float h = (float) getHeight();

    if (hoveredPoint >= 0)
    {
        const int p = hoveredPoint;
        // A point that no longer exists (the shape was replaced meanwhile) is let go.
        if (p >= n || p >= stages->amps.size())
        {
            hoveredPoint = -1;
            return;
        }
        // The first and last points move only up and down. Inner points stay between their
        // neighbours, which keeps the times in ascending order.
        if (p > 0 && p < n - 1)
        {
            const float x = juce::jlimit (xOf (p - 1), xOf (p + 1), mx);
            stages->setTime (p, (x - xOffset) / xScale);
            lastMouseX = mx;
        }
        const float y = juce::jlimit (0.0f, maxDragY, my);
        stages->amps.set (p, 1.0f - y / yScale);
        // The level was written straight into the list, so the listeners have to be told
        // separately.
        tellListeners();
        lastMouseY = y;
        afterEdit();
    }
    else if (hoveredSegment >= 0)
    {
        const int s = hoveredSegment;
        if (s >= n || s >= stages->curves.size())
        {
            hoveredSegment = -1;
            return;
        }
        // The handle follows the mouse's travel since the last event rather than jumping to it,
        // and stays between 4 and the component's height.
        const float newHandle = juce::jlimit (minHandleY, h, my - lastMouseY + curveHandleY);
        // The curve comes from a handle height by inverting the formula in mouseDown: for a handle
        // at 80, ys = 0 and ys1 = 100, (5 + 0 - 80) / 100 + 1 = 0.25.
        const float ys = levelY (s), ys1 = levelY (s + 1);
        // Two points at one level give no bend to invert; keep the curve.
        if (ys1 != ys)
            stages->setCurve (s, (handleOffset + ys - curveHandleY) / (ys1 - ys) + 1.0f);
        curveHandleY = newHandle;
        lastMouseX = mx;
        lastMouseY = juce::jlimit (4.0f, h, my);
        afterEdit();
    }
}

void ExpressionEnvelope::tellListeners()
{
    // A negative index stores nothing and tells the listeners.
    stages->setTime (-1, 0.0f);
}

void ExpressionEnvelope::afterEdit()
{
    {
        const LockIfAny lock (audioLock);
        stages->createShapeAsDiscretArray (256);
        // Outside 0..1 the lookup reads the nearest end of the table.
        const float v = juce::jlimit (0.0f, 1.0f, stages->currentInput.load());
        // Refreshes the output for the same input, so the marker sits on the edited curve without
        // waiting for another lookup. Input 0.5 reads entry (int) 127.5 = 127, and input 1 reads
        // entry 255, the last of 256.
        stages->currentOutput.store (stages->table[(size_t) (int) (v * 255.0f)]);
    }
    repaint();
}

void ExpressionEnvelope::timerCallback()
{
    const float v = stages->currentInput.load();
    // A negative input stands for no position. The marker is then parked at the origin once: after
    // 0.4, an input of -1 resets it and is remembered, so the next -1 is not lower and causes no
    // repaint.
    if (v >= 0.0f)
    {
        markerX = xOffset + 2.0f + xScale * v;
        markerY = (1.0f - stages->currentOutput.load()) * yScale;
        repaint();
        lastPosition = v;
    }
    else if (v < lastPosition)
    {
        markerX = 0.0f;
        markerY = 0.0f;
        repaint();
        lastPosition = v;
    }
}

void ExpressionEnvelope::paint (juce::Graphics& g)
{
    const auto accent = accentOf (*this);
    const float w = (float) getWidth(), h = (float) getHeight();

    g.setColour (accent);
    g.drawRect (getLocalBounds(), 1);

    // The cast selects the 0 to 255 form of withAlpha; the float form takes 0 to 1.
    g.setColour (juce::Colour (128, 128, 128).withAlpha ((juce::uint8) 0xB2));
    for (float y : { h / 4.0f, h / 2.0f, 3.0f * h / 4.0f })
        g.drawRect (juce::Rectangle<float> (0.0f, y, w, 1.0f), 1.0f);

    const int n = juce::jmin (stages->times.size(), stages->amps.size());
    const float bottom = maxDragY + pointHalf;
    const juce::ColourGradient gradient (accent.withAlpha ((juce::uint8) 0x99), 0.0f, 0.0f,
                                         accent.withAlpha ((juce::uint8) 0x1A), 0.0f, h, false);
    for (int i = 0; i + 1 < n; ++i)
    {
        const float x0 = xOf (i), x1 = xOf (i + 1), width = x1 - x0;
        const float y0 = hitYOf (i) + segmentRightMargin, y1 = hitYOf (i + 1) + segmentRightMargin;
        const int type = juce::isPositiveAndBelow (i, stages->curveTypes.size()) ? stages->curveTypes[i] : 0;
        const float cv = juce::isPositiveAndBelow (i, stages->curves.size()) ? stages->curves[i] : 0.5f;

        juce::Path path;
        path.startNewSubPath (x0, y0);
        float y = 0.0f;
        // One point per pixel column. A type without intermediate points stops at once, leaving
        // the straight line to the end point added below.
        for (int j = 0; (float) j < width; ++j)
            if (segmentPoint (type, cv, j, width, y0, y1, y))
                path.lineTo (x0 + (float) j, y);
            else
                break;
        path.lineTo (x1, y1);

        g.setColour (i == hoveredSegment ? juce::Colour (211, 211, 211)
                                         : accent.withAlpha ((juce::uint8) 0xE6));
        g.strokePath (path,
                      juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        // The fill reaches to the bottom for positive, the top for negative and the middle for
        // bipolar. These edges join the path after it has been stroked, so the outline follows the
        // curve alone.
        const int polarity = stages->polarity;
        const float edge = polarity == 0 ? bottom : polarity == 1 ? 0.0f : bottom / 2.0f;
        if (polarity >= 0 && polarity <= 2)
        {
            path.lineTo (x1, edge);
            path.lineTo (x0, edge);
        }
        path.closeSubPath();
        g.setGradientFill (gradient);
        g.fillPath (path);
    }

    g.setColour (accent.withAlpha ((juce::uint8) 0xCC));
    g.fillEllipse (markerX - 7.0f, markerY, 14.0f, 14.0f);

    static const char* const positive[] = { "100", "75", "50", "25" };
    static const char* const negative[] = { "0", "-25", "-50", "-75" };
    static const char* const bipolar[] = { "100", "50", "0", "-50", "-100" };
    const char* const* labels = nullptr;
    int numLabels = 0;
    switch ((int) stages->polarity)
    {
        case 0:
            labels = positive;
            numLabels = 4;
            break;
        case 1:
            labels = negative;
            numLabels = 4;
            break;
        case 2:
            labels = bipolar;
            numLabels = 5;
            break;
        default:
            break;
    }
    g.setColour (accent.withAlpha (1.0f));
    g.setFont (16.0f);
    // Labels are a quarter of the height apart: at height 200, "75" starts at y = 50.
    const int quarter = getHeight() / 4;
    for (int i = 0; i < numLabels; ++i)
        g.drawText (labels[i], juce::Rectangle<int> (11, i * quarter, 30, 20), juce::Justification::centred);

    // Drawn from last to first so that the lowest index ends on top, matching the point findPoint
    // picks where dots overlap.
    for (int i = n - 1; i >= 0; --i)
    {
        g.setColour (i == hoveredPoint ? accent : findColour (pointColourId));
        g.fillEllipse (xOf (i) - pointHalf, hitYOf (i), pointSize, pointSize);
    }

    g.setColour (accent);
    g.setFont (26.0f);
    g.drawFittedText (juce::String (number), juce::Rectangle<int> (0, 0, getWidth(), 40),
                      juce::Justification::centred, 1);
}
