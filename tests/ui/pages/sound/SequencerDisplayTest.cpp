/*
 * Tests the step sequencer's note grid by handing it mouse events directly and comparing the notes
 * that result. The fixture joins a list of steps, a slider for the pattern length and the display;
 * press, drag and release imitate one pointer gesture, and press stores the point that later
 * events report as their origin. Edits are checked in the editing list and, in many tests, in the
 * pattern that acquireStepsForBlock hands to the player. Other tests script the popup menu's
 * answer, read pixels from painted images or edit while another thread reads.
 */
#include "pages/sound/SequencerDisplay.h"

#include "processor/ProcessorFixture.h"
#include "support/Snapshot.h"
#include "ui/TessanDefaultLookAndFeel.h"
#include "window/MenuPresenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tavori::test;

namespace
{
// 20 x 10 pixel cells, plus the 12-pixel margins.
constexpr int cellW = 20;
constexpr int cellH = 10;

// Rows count from the top, so cell (1, 10) has its centre at x = 30, y = 105.
juce::Point<float> cellCentre (int column, int row)
{
    return { (float) (column * cellW + cellW / 2), (float) (row * cellH + cellH / 2) };
}

// Installs itself as the menu presenter for its own lifetime, so it has to be alive while a test
// presses the right button on a note, and two must not overlap.
class ScriptedMenu : public MenuPresenter
{
public:
    ScriptedMenu() { MenuPresenter::set (this); }
    ~ScriptedMenu() override { MenuPresenter::set (nullptr); }

    void show (const juce::PopupMenu& menu, juce::Component*, std::function<void (int)> done) override
    {
        ++shown;
        items.clear();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (it.getItem().text + (it.getItem().isTicked ? "*" : ""));
        // Answers at once, so the edit is done when the press returns. 0 stands for closing the
        // menu without a choice; in the grid's menu 1 deletes and 2 reverses.
        done (answer);
    }

    int answer = 0;
    int shown = 0;
    juce::StringArray items;
};

// Records where the listener is told of a moved note, in grid coordinates. The step pointer is
// expected to be null, so a listener has only the event to go by.
struct MoveRecorder : SequencerDisplay::Listener
{
    void stepMoved (tessan::SequencerStep* step, const juce::MouseEvent& event) override
    {
        EXPECT_EQ (step, nullptr);
        positions.add (event.getPosition());
    }
    juce::Array<juce::Point<int>> positions;
};

class SequencerDisplayTest : public ::testing::Test
{
protected:
    SequencerDisplayTest()
    {
        stepsKnob.setRange (1.0, 32.0, 1.0);
        stepsKnob.setValue (32.0);
        grid.steps = &steps;
        grid.stepsSlider = &stepsKnob;
        grid.setBounds (0, 0, 32 * cellW + 12, 49 * cellH + 12);
        grid.addListener (&moves);
    }

    juce::MouseEvent event (juce::Point<float> position, juce::Point<float> downPosition, bool right = false)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::ModifierKeys mods (right ? juce::ModifierKeys::rightButtonModifier
                                             : juce::ModifierKeys::leftButtonModifier);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, &grid, &grid, now, downPosition, now, 1,
                                 position != downPosition);
    }

    void press (juce::Point<float> p, bool right = false)
    {
        down = p;
        grid.mouseDown (event (p, p, right));
    }
    void drag (juce::Point<float> p, bool right = false) { grid.mouseDrag (event (p, down, right)); }
    void release (juce::Point<float> p) { grid.mouseUp (event (p, down)); }

    // Writes a reversed note at column 2, row 5 with length 2 as 2/5:2.00R. The list's order is
    // kept, so a comparison also shows where a note was appended.
    juce::String describeSteps() const
    {
        juce::StringArray parts;
        for (const auto* s : steps.steps)
            parts.add (juce::String (s->step) + "/" + juce::String (s->row) + ":" +
                       juce::String (s->length, 2) + (s->reverse ? "R" : ""));
        return parts.joinIntoString (" ");
    }

    // What the player would get with its next block.
    juce::String describePlayed()
    {
        // Takes the pattern as the audio side does, so an edit that was never handed over shows up
        // as a difference from describeSteps.
        auto& played = steps.acquireStepsForBlock();
        juce::StringArray parts;
        for (const auto& s : played)
            parts.add (juce::String (s.step) + "/" + juce::String (s.row) + ":" + juce::String (s.length, 2) +
                       (s.reverse ? "R" : ""));
        return parts.joinIntoString (" ");
    }

    tessan::SequencerSteps steps;
    juce::Slider stepsKnob;
    SequencerDisplay grid;
    MoveRecorder moves;
    juce::Point<float> down;
};
} // namespace

TEST_F (SequencerDisplayTest, CellsRowsAndCoverage)
{
    EXPECT_FLOAT_EQ (grid.columnWidth, (float) cellW);
    EXPECT_FLOAT_EQ (grid.rowHeight, (float) cellH);
    EXPECT_EQ (SequencerDisplay::rowLabel (0), "+24");
    EXPECT_EQ (SequencerDisplay::rowLabel (23), "+1");
    EXPECT_EQ (SequencerDisplay::rowLabel (24), "0");
    EXPECT_EQ (SequencerDisplay::rowLabel (48), "-24");

    // Length 1 covers one cell, 1.5 and 2 two, 0.2 one.
    steps.addStep (0, 3, 1.0f, false);
    // A note's end is exclusive: this one ends at 5.5 and covers columns 4 and 5, the next ends at
    // 10 and leaves column 10 free. A note shorter than a cell still takes its whole cell.
    steps.addStep (4, 3, 1.5f, false);
    steps.addStep (8, 3, 2.0f, false);
    steps.addStep (12, 3, 0.2f, false);
    const struct
    {
        int column, row, expected;
    } cases[] = { { 0, 3, 0 }, { 1, 3, -1 },  { 4, 3, 1 },  { 5, 3, 1 },   { 6, 3, -1 }, { 8, 3, 2 },
                  { 9, 3, 2 }, { 10, 3, -1 }, { 12, 3, 3 }, { 13, 3, -1 }, { 0, 4, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (grid.findStep (c.column, c.row), c.expected) << c.column << "," << c.row;
}

TEST_F (SequencerDisplayTest, ClickAndPaintRunAddNotesOnlyInEmptyCells)
{
    steps.addStep (3, 10, 1.0f, false);
    press (cellCentre (1, 10));
    EXPECT_EQ (describeSteps(), "3/10:1.00 1/10:1.00");
    drag (cellCentre (1, 10) + juce::Point<float> (2.0f, 0.0f)); // under 3 pixels
    drag (cellCentre (2, 10));
    drag (cellCentre (3, 10)); // occupied
    drag (cellCentre (4, 10));
    drag (cellCentre (4, 10) + juce::Point<float> (0.0f, 49.0f * cellH)); // below the grid
    release (cellCentre (4, 10));
    EXPECT_EQ (describeSteps(), "3/10:1.00 1/10:1.00 2/10:1.00 4/10:1.00");
    EXPECT_EQ (describePlayed(), describeSteps());

    // Presses in the margin add nothing.
    press ({ 32.0f * cellW + 5.0f, 5.0f });
    // The cells end at y = 490, so this press at 495 is below the last row, just as x = 645 before
    // it was right of the last column.
    press ({ 5.0f, 49.0f * cellH + 5.0f });
    EXPECT_EQ (steps.steps.size(), 4);
}

TEST_F (SequencerDisplayTest, ALongNoteMovesOnlyOnceThePointerReachesAFreeCell)
{
    steps.addStep (2, 5, 2.0f, true);
    steps.addStep (5, 5, 1.0f, false);
    press (cellCentre (2, 5));
    EXPECT_EQ (steps.steps.size(), 2);
    drag (cellCentre (3, 5)); // the note's own second cell
    EXPECT_EQ (describeSteps(), "2/5:2.00R 5/5:1.00");
    EXPECT_TRUE (moves.positions.isEmpty());
    drag (cellCentre (4, 5));
    // The note now starts at the pointer's cell, keeps its length and direction and goes to the
    // end of the list. Only the pointer's cell has to be free: length 2 from column 4 overlaps the
    // note at 5.
    EXPECT_EQ (describeSteps(), "5/5:1.00 4/5:2.00R");
    ASSERT_EQ (moves.positions.size(), 1);
    EXPECT_EQ (moves.positions[0], cellCentre (4, 5).roundToInt());
    drag (cellCentre (5, 5)); // another note: stays
    EXPECT_EQ (describeSteps(), "5/5:1.00 4/5:2.00R");
    drag (cellCentre (7, 9));
    EXPECT_EQ (describeSteps(), "5/5:1.00 7/9:2.00R");
    EXPECT_EQ (moves.positions.size(), 2);
    EXPECT_EQ (describePlayed(), describeSteps());
}

TEST_F (SequencerDisplayTest, ResizeClampsStopsBeyondTheLastColumnAndSetsTheNewLength)
{
    steps.addStep (2, 5, 1.0f, false);
    // Two pixels left of the note's right edge at x = 60, where a press resizes instead of moving.
    const juce::Point<float> grip (3.0f * cellW - 2.0f, 5.0f * cellH + 5.0f);
    press (grip);
    EXPECT_EQ (grid.resizingStep, 0);
    drag (grip + juce::Point<float> (2.0f, 0.0f)); // under 3 pixels
    EXPECT_FLOAT_EQ (steps.steps[0]->length, 1.0f);
    // 30 pixels are one and a half columns, so the length goes from 1 to 2.5. The small drag
    // before it didn't shift the starting point.
    drag (grip + juce::Point<float> (30.0f, 0.0f));
    EXPECT_FLOAT_EQ (steps.steps[0]->length, 2.5f);
    // Far to the left the length stops at 0.2, and that becomes the length for new notes. The
    // player's pattern has it before the button is released.
    drag (grip + juce::Point<float> (-200.0f, 0.0f));
    EXPECT_FLOAT_EQ (steps.steps[0]->length, 0.2f);
    EXPECT_FLOAT_EQ (grid.newNoteLength, 0.2f);
    EXPECT_EQ (describePlayed(), "2/5:0.20");
    release (grip);
    EXPECT_EQ (grid.resizingStep, -1);

    // New notes take the last resize's length.
    press (cellCentre (10, 20));
    EXPECT_FLOAT_EQ (steps.steps[1]->length, 0.2f);

    // Up to 32, and no following while the pointer is beyond column 31.
    steps.addStep (30, 7, 1.0f, false);
    const juce::Point<float> grip2 (31.0f * cellW - 1.0f, 7.0f * cellH + 5.0f);
    press (grip2);
    EXPECT_EQ (grid.resizingStep, 2);
    drag ({ 31.0f * cellW + 10.0f, grip2.y }); // column 31
    EXPECT_FLOAT_EQ (steps.steps[2]->length, 1.55f);
    drag ({ 32.0f * cellW + 4.0f, grip2.y }); // the margin: stays
    EXPECT_FLOAT_EQ (steps.steps[2]->length, 1.55f);
    // Written directly to start near the upper limit. The next drag adds to this value, not to the
    // length at the press, and is stopped at 32.
    steps.steps[2]->length = 31.9f;
    drag ({ 31.0f * cellW + 19.0f, grip2.y });
    EXPECT_FLOAT_EQ (steps.steps[2]->length, 32.0f);
}

TEST_F (SequencerDisplayTest, TheGripWorksWhereANoteEndsBeyondTheLastColumn)
{
    steps.addStep (30, 7, 4.0f, false); // ends at x = 680, in the margin
    // x = 676 is 4 pixels inside the note's end and starts a resize. The press at 671, 9 pixels
    // inside, is out of the grip's reach; as it lies beyond the last column, it adds no note
    // either.
    press ({ 34.0f * cellW - 4.0f, 7.0f * cellH + 5.0f });
    EXPECT_EQ (grid.resizingStep, 0);
    press ({ 34.0f * cellW - 9.0f, 7.0f * cellH + 5.0f });
    EXPECT_EQ (grid.resizingStep, -1);
    EXPECT_EQ (steps.steps.size(), 1);
}

TEST_F (SequencerDisplayTest, TheRightButtonMenuDeletesOrReversesAndARightDragErases)
{
    ScriptedMenu menu;
    steps.addStep (2, 5, 1.0f, false);
    steps.addStep (3, 5, 1.0f, false);
    steps.addStep (4, 5, 1.0f, false);
    steps.addStep (6, 5, 1.0f, false);

    press (cellCentre (10, 5), true); // empty cell: no menu
    EXPECT_EQ (menu.shown, 0);

    menu.answer = 2;
    // Choosing the second item turns the direction around in place, so the list's order stays. The
    // next visit shows the tick and turns it back.
    press (cellCentre (2, 5), true);
    EXPECT_EQ (menu.items, juce::StringArray ({ "Delete Note", "Reverse" }));
    EXPECT_TRUE (steps.steps[0]->reverse);
    EXPECT_EQ (describePlayed(), "2/5:1.00R 3/5:1.00 4/5:1.00 6/5:1.00");
    press (cellCentre (2, 5), true);
    EXPECT_EQ (menu.items, juce::StringArray ({ "Delete Note", "Reverse*" }));
    EXPECT_FALSE (steps.steps[0]->reverse);

    menu.answer = 0;
    press (cellCentre (2, 5), true);
    EXPECT_EQ (steps.steps.size(), 4);
    menu.answer = 1;
    press (cellCentre (6, 5), true);
    EXPECT_EQ (describeSteps(), "2/5:1.00 3/5:1.00 4/5:1.00");

    // Erasing: every note the pointer touches.
    menu.answer = 0;
    // An empty cell opens no menu, so the gesture starts as an erase. The pointer then passes
    // columns 2 and 3 and leaves the row, so the note in column 4 survives.
    press (cellCentre (1, 5), true);
    drag (cellCentre (2, 5), true);
    drag (cellCentre (3, 5), true);
    drag (cellCentre (3, 6), true);
    EXPECT_EQ (describeSteps(), "4/5:1.00");
    EXPECT_EQ (describePlayed(), "4/5:1.00");
}

TEST_F (SequencerDisplayTest, HoverCursors)
{
    // The note covers x = 40 to 80 in row 5. x = 77 is in the grip and 50 in the body; the row
    // below and column 1 are empty.
    steps.addStep (2, 5, 2.0f, false);
    const auto cursorAt = [this] (float x, float y)
    {
        grid.mouseMove (event ({ x, y }, { x, y }));
        return grid.getMouseCursor();
    };
    const auto y = 5.0f * cellH + 5.0f;
    EXPECT_EQ (cursorAt (4.0f * cellW - 3.0f, y),
               juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
#ifndef TAVORI_SANITIZER_BUILD
    // JUCE builds its X11 dragging hand from an embedded GIF whose decoder reads
    // out of bounds, which UndefinedBehaviorSanitizer stops on.
    EXPECT_EQ (cursorAt (2.0f * cellW + 10.0f, y), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
#endif
    EXPECT_EQ (cursorAt (2.0f * cellW + 10.0f, y + cellH),
               juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (cursorAt (1.0f * cellW + 10.0f, y), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

namespace
{
class SequencerDisplayPaintTest : public ProcessorFixture
{
protected:
    // Paints the display into an image without a window. The background goes in first, under what
    // the display paints.
    juce::Image render (SequencerDisplay& grid, float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) grid.getWidth() * scale),
                           juce::roundToInt ((float) grid.getHeight() * scale), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1c1f24)); // the skin behind the page
        g.addTransform (juce::AffineTransform::scale (scale));
        grid.paintEntireComponent (g, false);
        return image;
    }
};
} // namespace

TEST_F (SequencerDisplayPaintTest, NotesReverseMarksRunningColumnAndShading)
{
    build();
    // About the editor's size: the grid is twice as tall as its viewport.
    constexpr int paintW = 40;
    constexpr int paintH = 20;
    tessan::TessanDefaultLookAndFeel lookAndFeel;
    const auto accent = juce::Colour (0xff20c0ff);
    lookAndFeel.setColour (tessan::TessanDefaultLookAndFeel::mainColourId, accent);
    tessan::SequencerSteps steps;
    steps.addStep (0, 24, 2.0f, false);
    steps.addStep (4, 20, 3.0f, true);
    juce::Slider stepsKnob;
    stepsKnob.setRange (1.0, 32.0, 1.0);
    stepsKnob.setValue (16.0);
    SequencerDisplay grid;
    grid.setLookAndFeel (&lookAndFeel);
    grid.state = &processor->state;
    grid.steps = &steps;
    grid.stepsSlider = &stepsKnob;
    grid.setBounds (0, 0, 32 * paintW + 12, 49 * paintH + 12);
    // Counted from zero: column 9 covers x = 360 to 400, and the check reads x = 380.
    processor->state.currentSequencerStep = 9;

    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = render (grid, scale);
        saveSnapshot (image, "sequencer-grid-" + juce::String (scale, 0) + "x");

        const auto at = [&] (float x, float y)
        { return image.getPixelAt ((int) (x * scale), (int) (y * scale)); };
        // The plain note: the accent colour.
        const auto plain = at (1.5f * paintW, 24.0f * paintH + 5.0f);
        EXPECT_GT (plain.getBlue(), 200) << scale;
        EXPECT_NEAR (plain.getHue(), accent.getHue(), 0.02f) << scale;
        // The reversed note: the hue turned a quarter, away from the "R".
        const auto reversed = at (6.5f * paintW, 20.0f * paintH + 5.0f);
        // A hue runs from 0 to 1 and wraps. The accent's is about 0.55, so the reversed note is
        // expected near 0.80.
        EXPECT_NEAR (reversed.getHue(), std::fmod (accent.getHue() + 0.25f, 1.0f), 0.03f) << scale;
        // The running column is lighter than a neighbour; shaded columns darker than open ones.
        const auto runningCell = at (9.5f * paintW, 30.0f * paintH + 5.0f);
        const auto openCell = at (10.5f * paintW, 30.0f * paintH + 5.0f);
        const auto shadedCell = at (20.5f * paintW, 30.0f * paintH + 5.0f);
        EXPECT_GT (runningCell.getBrightness(), openCell.getBrightness() + 0.05f) << scale;
        EXPECT_LT (shadedCell.getBrightness(), openCell.getBrightness() * 0.7f) << scale;
    }

    // At 32 steps nothing is shaded.
    stepsKnob.setValue (32.0);
    const auto image = render (grid, 1.0f);
    const auto shaded = image.getPixelAt ((int) (20.5f * paintW), 30 * paintH + 5);
    const auto open = image.getPixelAt ((int) (10.5f * paintW), 30 * paintH + 5);
    EXPECT_NEAR (shaded.getBrightness(), open.getBrightness(), 0.01f);
    grid.setLookAndFeel (nullptr);
}

TEST_F (SequencerDisplayTest, EditsWhileThePlayerReadsEveryBlock)
{
    ScriptedMenu menu;
    menu.answer = 2;
    std::atomic<bool> stop{ false };
    std::atomic<int> blocks{ 0 };
    std::atomic<bool> badLength{ false };
    // Stands in for the audio thread: takes the newest pattern each block and reads it.
    std::thread player (
        [&]
        {
            while (!stop.load())
            {
                // The range is the one that resizing keeps to. The condition is negated as a whole
                // so that a NaN, which fails both comparisons, counts as bad too.
                for (const auto& s : steps.acquireStepsForBlock())
                    if (!(s.length >= 0.2f && s.length <= 32.0f))
                        badLength = true;
                ++blocks;
                std::this_thread::yield();
            }
        });
    // Waits for the first read, so that the edits overlap with a running player.
    while (blocks.load() == 0)
        std::this_thread::yield();
    for (int round = 0; round < 200; ++round)
    {
        const auto row = round % 49;
        press (cellCentre (2, row));
        release (cellCentre (2, row));
        const juce::Point<float> grip (3.0f * cellW - 2.0f, (float) row * cellH + 5.0f);
        press (grip);
        // The offset runs from -20 to 40 pixels, from one column back to two forward. In round 0 a
        // note of length 1 loses a whole column and is held at 0.2.
        drag (grip + juce::Point<float> ((float) (round % 7) * 10.0f - 20.0f, 0.0f));
        release (grip);
        press (cellCentre (2, row), true); // reverse
        press (cellCentre (2, row));
        drag (cellCentre (5, (row + 1) % 49));
        release (cellCentre (5, (row + 1) % 49));
    }
    stop = true;
    // The player is joined first so that this thread alone takes the pattern for the last
    // comparison, which shows that the final edit was handed over.
    player.join();
    EXPECT_FALSE (badLength.load());
    EXPECT_EQ (describePlayed(), describeSteps());
}
