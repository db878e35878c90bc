/*
 * Turns a drag from a handle onto a control into a row of the modulation matrix. A press on a
 * handle arms the drag and records its source, each move updates the glowing target and the
 * cable's end points, and a release writes the row and resets the drag state. The same dragStart
 * and dragPosition feed both the repaint area and paintCable, so the cable follows the last move
 * event. Indices link it all: 0 stands for no source or no destination, and the matrix is given
 * the others as they are.
 */
#include "window/ModulationDragAndDrop.h"

#include "Identifiers.h"
#include "ParameterTables.h"
#include "PluginProcessor.h"
#include "ui/TessanDefaultLookAndFeel.h"
#include "window/MainUI.h"

#include <cmath>

ModulationDragAndDrop::ModulationDragAndDrop (MainUI& w, tessan::PluginState& s)
    : window (w)
    , state (s)
    // The state's owner is always the instrument's processor.
    , synthesiser (static_cast<TavoriAudioProcessor&> (s.getProcessor()).synth)
    , dropSuspension (static_cast<TavoriAudioProcessor&> (s.getProcessor()).getSuspension())
{
    // Positions in this list are the source indices written to the matrix, so the order matters.
    // The empty first entry keeps 0 free for "no source".
    sourceNames = {
        {}, ADSR_ENV1, ADSR_ENV2, LFO1, LFO2, EXPRESSION1, EXPRESSION2, EXPRESSION3, EXPRESSION4
    };
    destinationNames = ParameterTables::destinationControlIds();
    glowEffect = std::make_unique<juce::GlowEffect>();
    glowEffect->setGlowProperties (2.0f, juce::Colours::white);
}

juce::Component* ModulationDragAndDrop::findDestinationAt (juce::Point<int> position, int& destinationIndex)
{
    // Stays 0 unless a control is found, so a caller may test the index instead of the returned
    // pointer.
    destinationIndex = 0;
    for (auto* c = window.getComponentAt (position); c != nullptr && c != &window;
         c = c->getParentComponent())
    {
        const auto id = c->getComponentID();
        // An empty ID is ruled out before the lookup, so unnamed components are passed over and
        // the walk goes on to their parent.
        const int index = id.isEmpty() ? -1 : destinationNames.indexOf (id);
        if (index >= 1)
        {
            destinationIndex = index;
            return c;
        }
    }
    return nullptr;
}

void ModulationDragAndDrop::mouseDown (const juce::MouseEvent& e)
{
    // Only components carrying "Row" start a drag. One without "Source" leaves dragSourceIndex at
    // 0, and the release then changes just the destination of an existing row.
    auto* handle = e.eventComponent;
    if (handle == nullptr || handle == &window || !handle->getProperties().contains ("Row"))
        return;
    dragArmed = true;
    if (handle->getProperties().contains ("Source"))
        dragSourceIndex = sourceNames.indexOf (handle->getProperties()["Source"].toString());
    dragStart = e.getEventRelativeTo (&window).getPosition();
}

void ModulationDragAndDrop::clearDropTarget()
{
    // Needs a non-null dropTarget; both callers test it first.
    dropTarget->setComponentEffect (nullptr);
    dropTarget->repaint();
    dropTarget = nullptr;
}

void ModulationDragAndDrop::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragArmed)
        return;
    if (e.eventComponent != nullptr)
        e.eventComponent->setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // Set only here, so mouseUp can tell a plain click from a drag.
    dragging = true;
    dragPosition = e.getEventRelativeTo (&window).getPosition();
    if (!window.getLocalBounds().contains (dragPosition))
        return;

    int index = 0;
    auto* target = findDestinationAt (dragPosition, index);
    if (target != nullptr)
    {
        // One glow effect serves whichever control is the target, so the previous control must
        // give it up when the pointer moves straight from one destination to another.
        if (dropTarget != nullptr && dropTarget != target)
        {
            dropTarget->setComponentEffect (nullptr);
            dropTarget->repaint();
        }
        dropTarget = target;
        glowEffect->setGlowProperties (2.0f,
                                       window.findColour (tessan::TessanDefaultLookAndFeel::mainColourId));
        target->setComponentEffect (glowEffect.get());
        target->repaint();
    }
    else if (dropTarget != nullptr)
    {
        clearDropTarget();
    }

    // The corners are sorted because the drag may run up or left: from (300, 200) to (100, 250)
    // the box spans x 100 to 300 and y 200 to 250.
    const auto newBox = juce::Rectangle<int>::leftTopRightBottom (
        juce::jmin (dragStart.x, dragPosition.x), juce::jmin (dragStart.y, dragPosition.y),
        juce::jmax (dragStart.x, dragPosition.x), juce::jmax (dragStart.y, dragPosition.y));
    // cableArea still holds the box of the previous event here; including it erases the old cable.
    // It must be replaced only after this call.
    const auto area = cableRepaintArea (newBox, cableArea, window.getLocalBounds());
    if (!area.isEmpty())
        window.repaint (area);
    cableArea = newBox;
}

juce::Rectangle<int> ModulationDragAndDrop::cableRepaintArea (juce::Rectangle<int> newBox,
                                                              juce::Rectangle<int> previousBox,
                                                              juce::Rectangle<int> bounds)
{
    // A straight horizontal or vertical cable still sags: with both boxes
    // empty the new one's place is grown.
    return newBox.getUnion (previousBox).expanded (200).getIntersection (bounds);
}

void ModulationDragAndDrop::mouseUp (const juce::MouseEvent& e)
{
    // Pressed and released without a move: nothing is written, but the armed state and source must
    // not leak into the next press.
    if (!dragging)
    {
        dragArmed = false;
        dragSourceIndex = 0;
        return;
    }
    auto* handle = e.eventComponent;
    if (handle != nullptr)
        handle->setMouseCursor (juce::MouseCursor::NormalCursor);

    const auto position = e.getEventRelativeTo (&window).getPosition();
    if (window.getLocalBounds().contains (position))
    {
        synthesiser.turnOffAllVoices (false);
        // The matrix is edited between hold() and release(). No path in between returns early, and
        // one added later would have to release first.
        dropSuspension.hold();

        int d = 0;
        if (auto* under = window.getComponentAt (position);
            under != nullptr && under != &window && under->getComponentEffect() != nullptr)
        {
            under->setComponentEffect (nullptr);
            under->repaint();
        }
        findDestinationAt (position, d);

        auto& matrix = *state.matrixState;
        const int row = handle != nullptr ? (int) handle->getProperties()["Row"] : 0;
        // Only 0 to 31 are taken as direct row numbers; values from 100 up are handled as groups
        // below, and others write nothing.
        const bool isRow = juce::isPositiveAndBelow (row, 32);
        const auto destName = matrix.destinationNames[d];
        if (d >= 1)
        {
            // No source came with the handle, so the row keeps its source and only its destination
            // changes.
            if (dragSourceIndex < 1)
            {
                if (isRow)
                    matrix.setDestinationForRow (row, d, destName);
            }
            else if (row >= 100)
            {
                // Rows from 100 up stand for a group of matrix rows: 100 gives first = 16 and an
                // upper bound of 19, 104 gives 20 and 23. The bound is also kept within the
                // matrix.
                const int first = row - 84;
                auto* firstRow = first < matrix.getNumRows() ? matrix.getRow (first) : nullptr;
                // A drop is ignored when the group's first row already points at this destination.
                // A negative result from findFreeRow also leaves the matrix unchanged.
                if (firstRow != nullptr && firstRow->dest != d)
                {
                    const int free =
                        matrix.findFreeRow (first, juce::jmin (row - 81, matrix.getNumRows() - 1));
                    if (free >= 0)
                        matrix.setRow (free, dragSourceIndex, d, matrix.sourceNames[dragSourceIndex],
                                       destName);
                }
            }
            else if (isRow)
            {
                matrix.setRow (row, dragSourceIndex, d, matrix.sourceNames[dragSourceIndex], destName);
            }
        }
        dropSuspension.release();
    }

    // Runs for releases outside the window too, where the last target may still be glowing.
    if (dropTarget != nullptr)
        clearDropTarget();
    dragSourceIndex = 0;
    dragging = false;
    dragArmed = false;
    // With dragging now false paintCable draws nothing, so a full repaint removes the cable
    // wherever it was.
    window.repaint();
}

juce::Path ModulationDragAndDrop::makeCablePath (juce::Point<float> s, juce::Point<float> e)
{
    const auto circle = [] (juce::Path& p, juce::Point<float> c)
    {
        // Each quarter of the circle is one cubic curve; k is about 0.55 times r, the usual ratio
        // for approximating a circular arc.
        constexpr float r = 4.0f, k = 2.2f;
        p.startNewSubPath (c.x, c.y - r);
        p.cubicTo (c.x + k, c.y - r, c.x + r, c.y - k, c.x + r, c.y);
        p.cubicTo (c.x + r, c.y + k, c.x + k, c.y + r, c.x, c.y + r);
        p.cubicTo (c.x - k, c.y + r, c.x - r, c.y + k, c.x - r, c.y);
        p.cubicTo (c.x - r, c.y - k, c.x - k, c.y - r, c.x, c.y - r);
        p.closeSubPath();
    };
    juce::Path path;
    circle (path, s);
    // Starts a separate sub-path at the plug's centre. For a cable from (100, 100) to (300, 100)
    // the first control point is (180, 220), while the second coincides with the end.
    path.startNewSubPath (s);
    // Sags by 60 % of its horizontal span, like a cable hanging between plugs.
    path.cubicTo (s.x + 0.4f * (e.x - s.x), s.y + 0.6f * std::abs (e.x - s.x), e.x, e.y, e.x, e.y);
    circle (path, e);
    return path;
}

void ModulationDragAndDrop::paintCable (juce::Graphics& g) const
{
    if (!dragging)
        return;
    const auto s = dragStart.toFloat();
    const auto e = dragPosition.toFloat();
    const auto path = makeCablePath (s, e);
    const auto accent = window.findColour (tessan::TessanDefaultLookAndFeel::mainColourId);
    const auto halved = [] (juce::Colour c, int times)
    {
        // Integer halving of each channel with alpha kept: 200 becomes 100 after one pass and 50
        // after two.
        auto r = c.getRed(), gr = c.getGreen(), b = c.getBlue();
        for (int i = 0; i < times; ++i)
        {
            r = (juce::uint8) (r / 2);
            gr = (juce::uint8) (gr / 2);
            b = (juce::uint8) (b / 2);
        }
        return juce::Colour (r, gr, b, c.getAlpha());
    };
    const auto brightened = [] (juce::Colour c)
    {
        // Shrinks the distance to 255 by a factor of 1.3, so a channel cannot overflow: 0 becomes
        // 58 and 255 stays 255.
        const auto up = [] (juce::uint8 x) { return (juce::uint8) std::floor (255.0 - (255.0 - x) / 1.3); };
        return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
    };

    g.setGradientFill (juce::ColourGradient (halved (accent, 2), s, halved (accent, 1), e, true));
    g.strokePath (path,
                  juce::PathStrokeType (8.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setGradientFill (juce::ColourGradient (accent, s, brightened (accent), e, true));
    g.strokePath (path,
                  juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
