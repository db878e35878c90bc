/*
 * Shows the sequencer's notes on a grid of steps across and transpositions down, and turns mouse
 * gestures into edits of the shared step list. A press decides what the gesture is: resizing a
 * note, moving one, or adding new ones. The drag handler then acts on the fields which that press
 * left behind, so these are reset at the start of each press. Hit tests, cursor and painting share
 * the cell size computed in resized(). Edits go to the list at once, and painting reads the list
 * afresh each time.
 */
#include "pages/sound/SequencerDisplay.h"

#include "window/MenuPresenter.h"

#include "state/PluginState.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <cmath>

namespace
{
// The right and bottom margins, as thick as the editor's scroll bar.
constexpr int margin = 12;
// Width in pixels of the zone at a note's right end that resizes it.
constexpr int gripWidth = 8;

// The last column a step covers: lengths just over a whole number do not reach the next column.
int lastCoveredColumn (const tessan::SequencerStep& step)
{
    // A note at step 4 covers column 4 with length 1, and columns 4 and 5 with length 1.5 or 2.
    return step.step + (int) (step.length - 0.0001f);
}

// The grid has a dark ground of its own, so its lines and row numbers read on every skin's page.
const juce::Colour ground (0xff141518);
const juce::Colour lineColour (0xff5c5f66);
const juce::Colour labelColour (0xffc4c7cc);

juce::Colour darkened (juce::Colour c)
{
    // The channels are widened to int before the multiplication, so 255 * 5 does not overflow: 255
    // becomes 212. Alpha is kept.
    return juce::Colour ((juce::uint8) (c.getRed() * 5 / 6), (juce::uint8) (c.getGreen() * 5 / 6),
                         (juce::uint8) (c.getBlue() * 5 / 6), c.getAlpha());
}
} // namespace

SequencerDisplay::SequencerDisplay() = default;

juce::String SequencerDisplay::rowLabel (int row)
{
    // Row 0 is the highest: it reads "+24", row 24 reads "0" and row 25 reads "-1".
    const auto transposition = 24 - row;
    return transposition > 0 ? "+" + juce::String (transposition) : juce::String (transposition);
}

SequencerDisplay::Cell SequencerDisplay::cellAt (juce::Point<int> point) const
{
    // An unsized grid has no cells: everything lies outside.
    if (columnWidth <= 0.0f || rowHeight <= 0.0f)
        return { numColumns, numRows };
    // Points left of or above the grid count as the first column or row, while points past the far
    // edges keep their larger index, so callers must check isInside() before editing. With columns
    // 20 pixels wide, x = 45 gives column 2 and x = -5 gives column 0.
    const auto column = std::floor (juce::jmax (0.0f, (float) point.x / columnWidth));
    const auto row = std::floor (juce::jmax (0.0f, (float) point.y / rowHeight));
    // The cap keeps the float within the range of int before the cast.
    return { (int) juce::jmin (column, 1.0e6f), (int) juce::jmin (row, 1.0e6f) };
}

int SequencerDisplay::endX (const tessan::SequencerStep& step) const
{
    // For a note at step 3 with length 1.5 and columns 20.5 pixels wide, the end is 92.25, cut to
    // 92.
    return (int) (((float) step.step + step.length) * columnWidth);
}

bool SequencerDisplay::isInGrip (const tessan::SequencerStep& step, juce::Point<int> point) const
{
    const auto end = endX (step);
    // Both ends count: with the end at 92, x from 84 to 92 is in the grip.
    return cellAt (point).row == step.row && point.x >= end - gripWidth && point.x <= end;
}

int SequencerDisplay::findStep (int column, int row) const
{
    if (steps == nullptr)
        return -1;
    // Where notes overlap, the first in list order is found. A partly covered last column counts
    // as covered.
    for (int i = 0; i < steps->steps.size(); ++i)
    {
        const auto& s = *steps->steps.getUnchecked (i);
        if (s.row == row && column >= s.step && column <= lastCoveredColumn (s))
            return i;
    }
    return -1;
}

int SequencerDisplay::runningStep() const
{
    // Without a state the result is -1, which matches no column, so paint() highlights none.
    return state != nullptr ? (int) state->currentSequencerStep.load() : -1;
}

void SequencerDisplay::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void SequencerDisplay::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void SequencerDisplay::resized()
{
    // A component narrower or lower than the margin gets a negative cell size, which cellAt()
    // treats as having no cells.
    columnWidth = (float) (getWidth() - margin) / (float) numColumns;
    rowHeight = (float) (getHeight() - margin) / (float) numRows;
}

void SequencerDisplay::mouseDown (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    const auto cell = cellAt (point);
    // These resets come before the null check so that no earlier gesture can carry on into this
    // one.
    lastDragX = point.x;
    resizingStep = -1;
    addedNote = false;
    movingNote = false;
    if (steps == nullptr)
        return;

    if (event.mods.isLeftButtonDown())
    {
        // Grips are tested before cells, because a grip lies on its own note and the press would
        // otherwise start a move.
        for (int i = 0; i < steps->steps.size(); ++i)
            if (isInGrip (*steps->steps.getUnchecked (i), point))
            {
                resizingStep = i;
                return;
            }
        if (isInside (cell))
        {
            if (findStep (cell.column, cell.row) != -1)
            {
                // The pressed cell is remembered rather than an index; mouseDrag() uses it to look
                // the note up again.
                movingNote = true;
                movedNoteColumn = cell.column;
                movedNoteRow = cell.row;
            }
            else
            {
                // A new note takes newNoteLength, which resizing a note sets, so it repeats the
                // last resized length.
                steps->addStep (cell.column, cell.row, newNoteLength, false);
                addedNote = true;
            }
        }
        repaint();
    }
    else if (event.mods.isRightButtonDown())
    {
        if (isInside (cell))
        {
            const auto index = findStep (cell.column, cell.row);
            if (index != -1)
                showNoteMenu (index);
        }
        repaint();
    }
}

void SequencerDisplay::showNoteMenu (int stepIndex)
{
    auto* step = steps->steps.getUnchecked (stepIndex);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (1, "Delete Note");
    menu.addItem (2, "Reverse", true, step->reverse);
    juce::Component::SafePointer<SequencerDisplay> safeThis (this);
    // The safe pointer covers a display deleted while the menu is open.
    MenuPresenter::get().show (menu, this,
                               [safeThis, step] (int result)
                               {
                                   if (safeThis == nullptr || safeThis->steps == nullptr)
                                       return;
                                   auto& list = *safeThis->steps;
                                   // The answer may come later: act only on the step the menu was opened for.
                                   const auto index = list.steps.indexOf (step);
                                   if (index < 0)
                                       return;
                                   if (result == 1)
                                   {
                                       list.deleteStep (index);
                                       safeThis->addedNote = false;
                                   }
                                   else if (result == 2)
                                   {
                                       // The flag is written straight into the step, so the list's
                                       // lock is held over both the change and its publishing.
                                       const std::lock_guard<std::recursive_mutex> sl (list.getLock());
                                       step->reverse = !step->reverse;
                                       list.publishSteps();
                                   }
                                   safeThis->repaint();
                               });
}

void SequencerDisplay::mouseDrag (const juce::MouseEvent& event)
{
    // The distance is taken from the press point, so a shaky click edits nothing, and neither does
    // a drag that has come back to within 3 pixels.
    if (event.getDistanceFromDragStart() < 3 || steps == nullptr)
        return;
    const auto point = event.getPosition();
    const auto cell = cellAt (point);

    if (event.mods.isLeftButtonDown())
    {
        if (resizingStep != -1)
        {
            // An unsized grid reports column numColumns and so leaves here too, before the
            // division by columnWidth. The index is checked again because the list may have shrunk
            // since the press.
            if (cell.column > numColumns - 1 || resizingStep >= steps->steps.size())
                return;
            {
                const std::lock_guard<std::recursive_mutex> sl (steps->getLock());
                auto& step = *steps->steps.getUnchecked (resizingStep);
                // The movement since the last event is converted to columns: 10 pixels at a width
                // of 20 add 0.5.
                step.length =
                    juce::jlimit (0.2f, 32.0f, step.length + (float) (point.x - lastDragX) / columnWidth);
                newNoteLength = step.length;
                steps->publishSteps();
            }
            // This advances even when the length was held at a limit, so turning the drag round
            // changes the length at once.
            lastDragX = point.x;
            repaint();
            return;
        }
        // While adding, this avoids putting a note on a covered cell; while moving, the note waits
        // until the pointer reaches a free one.
        if (findStep (cell.column, cell.row) != -1)
            return;
        if (addedNote)
        {
            // A drag that began by adding a note goes on adding one in each free cell it reports.
            if (isInside (cell))
                steps->addStep (cell.column, cell.row, newNoteLength, false);
            repaint();
            return;
        }
        if (isInside (cell) && movingNote && (cell.column != movedNoteColumn || cell.row != movedNoteRow))
        {
            const auto index = findStep (movedNoteColumn, movedNoteRow);
            if (index == -1)
                return;
            // Length and direction are read before the deletion, after which the step must not be
            // used. The note is added again with its start at the pointer's cell, wherever along
            // its length it was grabbed.
            const auto length = steps->steps.getUnchecked (index)->length;
            const auto reverse = steps->steps.getUnchecked (index)->reverse;
            steps->deleteStep (index);
            steps->addStep (cell.column, cell.row, length, reverse);
            // The remembered cell has to follow the note, or the next drag event would not find
            // it.
            movedNoteColumn = cell.column;
            movedNoteRow = cell.row;
            // Going backwards with a null check tolerates a listener that removes itself during
            // the call. The first argument is null, so listeners cannot read a step from it.
            for (int i = listeners.size(); --i >= 0;)
                if (auto* l = listeners[i])
                    l->stepMoved (nullptr, event);
        }
        repaint();
    }
    else if (event.mods.isRightButtonDown())
    {
        // Dragging with the right button erases the notes it passes over.
        const auto index = findStep (cell.column, cell.row);
        if (isInside (cell) && index != -1 && !addedNote)
            steps->deleteStep (index);
        repaint();
    }
}

void SequencerDisplay::mouseUp (const juce::MouseEvent&)
{
    // The adding and moving flags stay set until the next press clears them.
    resizingStep = -1;
}

void SequencerDisplay::mouseMove (const juce::MouseEvent& event)
{
    auto cursor = juce::MouseCursor (juce::MouseCursor::NormalCursor);
    if (steps != nullptr)
    {
        const auto point = event.getPosition();
        const auto row = cellAt (point).row;
        // The loop does not stop at a match, so where notes overlap, the last one in the list sets
        // the cursor.
        for (const auto* step : steps->steps)
        {
            if (step->row != row)
                continue;
            const auto end = endX (*step);
            if (isInGrip (*step, point))
                cursor = juce::MouseCursor::LeftRightResizeCursor;
            else if ((float) end - step->length * columnWidth < (float) point.x && point.x < end - gripWidth)
                cursor = juce::MouseCursor::DraggingHandCursor;
        }
    }
    setMouseCursor (cursor);
}

void SequencerDisplay::paint (juce::Graphics& g)
{
    const auto w = columnWidth;
    const auto h = rowHeight;
    const auto gridW = (float) numColumns * w;
    const auto gridH = (float) numRows * h;

    g.setColour (ground);
    g.fillRect (0, 0, getWidth() - margin, getHeight() - margin);
    g.setColour (lineColour);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, gridW - 1.0f, gridH), 1.0f);

    // Looked up on each paint, so a changed look and feel colour shows at the next repaint.
    accentColour = findColour (tessan::TessanDefaultLookAndFeel::mainColourId);

    g.setColour (juce::Colours::darkgrey.withAlpha ((juce::uint8) 0x66));
    // Every twelfth row is shaded, marking the octaves +24, +12, 0 and so on.
    for (int row = 0; row < numRows; row += 12)
        g.fillRect (juce::Rectangle<float> (0.0f, (float) row * h, gridW, h));

    // Each row's number inside its row, so that a row shown whole shows its number whole.
    const auto labelHeight = juce::jmin (18.0f, h);
    g.setFont (labelHeight);
    // j counts from 1: the line goes along the bottom of row j - 1, and the label inside that row.
    for (int j = 1; j <= numRows; ++j)
    {
        g.setColour (lineColour);
        g.fillRect (juce::Rectangle<float> (0.0f, (float) j * h, gridW, 1.0f));
        g.setColour (labelColour);
        g.drawText (rowLabel (j - 1), juce::Rectangle<float> (2.0f, (float) (j - 1) * h, 46.0f, h),
                    juce::Justification::centredRight, true);
    }

    const auto running = runningStep();
    const auto highlight = accentColour.withAlpha (0.25f);
    g.setColour (lineColour);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 1.0f, gridH));
    // Column 0 is handled apart because the loop below starts at 1.
    if (running == 0)
    {
        g.setColour (highlight);
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, gridH));
    }
    for (int j = 1; j < numColumns; ++j)
    {
        // Every fourth line takes the darkened accent, grouping the columns in fours.
        g.setColour (j % 4 == 0 ? darkened (accentColour) : lineColour);
        g.fillRect (juce::Rectangle<float> ((float) j * w, 0.0f, 1.0f, gridH));
        if (j == running)
        {
            g.setColour (highlight);
            g.fillRect (juce::Rectangle<float> ((float) j * w, 0.0f, w, gridH));
        }
    }

    if (steps != nullptr)
        for (const auto* step : steps->steps)
        {
            const auto x = (float) step->step * w;
            const auto y = (float) step->row * h;
            const auto width = step->length * w;
            const juce::Rectangle<int> markArea ((int) (4.0f + x), (int) (1.0f + y), (int) (width - 1.0f),
                                                 (int) (h - 2.0f));
            auto colour = accentColour;
            if (step->reverse)
            {
                g.setColour (colour);
                g.drawText ("R", markArea, juce::Justification::left, true);
                // A quarter turn of the hue sets reversed notes apart and lets the accent-coloured
                // "R" show on them.
                colour = accentColour.withRotatedHue (0.25f);
            }
            g.setColour (colour);
            g.fillRect (juce::Rectangle<float> (1.0f + x, 1.0f + y, width - 1.0f, h - 2.0f));
            if (step->reverse)
            {
                g.setColour (accentColour);
                g.drawText ("R", markArea, juce::Justification::left, true);
            }
            g.setColour (juce::Colours::darkgrey);
            g.drawRect (juce::Rectangle<float> (x, y, width, h), 1.0f);
        }

    if (stepsSlider != nullptr)
    {
        // Columns from the slider's value up to 32 are dimmed: at 12 the shade starts at column 12
        // and is 20 columns wide. It is half transparent and drawn last, so notes there stay
        // visible, and the mouse handlers do not consult the slider, so they can still be edited.
        const auto v = (float) stepsSlider->getValue();
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRect (juce::Rectangle<float> (v * w, 0.0f, (float) (int) (32.0f - v) * w, gridH));
    }
}
