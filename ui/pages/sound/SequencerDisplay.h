#pragma once

#include "state/SequencerSteps.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class PluginState;
}

// The step sequencer's note grid: 32 step columns by 49 note rows (row r
// transposes by 24 - r semitones). Draws the steps as bars, marks the running
// column and shades the columns past the sequence length; the mouse adds,
// moves, resizes, reverses and deletes notes in the step list, which the
// player reads. Changes made in place happen under the list's lock and are
// published, like additions and deletions.
//
// Message thread only.
class SequencerDisplay : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // While a note is dragged to a new cell; the step is always null and
        // the event is the drag, relative to the grid.
        virtual void stepMoved (tessan::SequencerStep* step, const juce::MouseEvent& event) = 0;
    };

    SequencerDisplay();

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The first step in list order on this row that covers this column; -1 when none.
    int findStep (int column, int row) const;

    // Called last added first.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // The text beside row r: its transposition 24 - r ("+24", "0", "-24").
    static juce::String rowLabel (int row);

    tessan::PluginState* state = nullptr;
    juce::Slider* stepsSlider = nullptr;
    tessan::SequencerSteps* steps = nullptr;
    juce::Array<Listener*> listeners;
    int numColumns = 32;
    int numRows = 49;
    float columnWidth = 0.0f;
    float rowHeight = 0.0f;
    int resizingStep = -1;
    int lastDragX = 0;
    float newNoteLength = 1.0f;
    bool addedNote = false;
    bool movingNote = false;
    int movedNoteColumn = -1;
    int movedNoteRow = -1;
    juce::Colour accentColour;

private:
    struct Cell
    {
        int column;
        int row;
    };

    Cell cellAt (juce::Point<int> point) const;
    bool isInside (Cell cell) const { return cell.column < numColumns && cell.row < numRows; }
    int endX (const tessan::SequencerStep& step) const;
    bool isInGrip (const tessan::SequencerStep& step, juce::Point<int> point) const;
    int runningStep() const;
    void showNoteMenu (int stepIndex);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerDisplay)
};
