/*
 * Drives an expression envelope editor with hand-made mouse events and checks the points, bends,
 * loop indices, polarity and drawing that result. The editor works on the fixture's envelope
 * through a pointer, so a test sets points, sends presses and drags, then reads the outcome from
 * the envelope or from the editor's own fields. At 305 by 105 pixels a time maps to x = 5 + 300 *
 * time and a level to y = 100 * (1 - level), so coordinates can be worked out by hand. A drag acts
 * on what the press before it grabbed. The curve formulas are tested without an editor.
 */
#include "pages/sound/ExpressionEnvelope.h"

#include "state/EnvelopeStages.h"
#include "ui/ScriptedMenuPresenter.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavori::test;

namespace
{
const juce::Colour accent (0, 180, 0);
const juce::Colour pointColour (200, 0, 200);

// Builds the event by hand so that no real mouse or window is needed. The position is already in
// the component's own coordinates, because the same component is passed as event target and
// originator.
juce::MouseEvent event (juce::Component& c, float x, float y, juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods, 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, { x, y }, now, clicks, false);
}

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

class ExpressionEnvelopeTest : public ::testing::Test
{
protected:
    ExpressionEnvelopeTest()
    {
        // The accent is pure green and the point colour magenta, so the drawing tests can tell
        // label, fill and point pixels apart by their channels.
        laf.setColour (tessan::TessanDefaultLookAndFeel::mainColourId, accent);
        laf.setColour (2000, pointColour);
        editor.setLookAndFeel (&laf);
        // The scales are the size less 5 pixels, so this size gives the round factors 300 and 100
        // that the expected values rely on.
        editor.setSize (305, 105);
        // With the timer stopped, the marker moves only when a test calls timerCallback itself.
        editor.stopTimer();
    }
    // The component must let go of the look-and-feel before that object is destroyed.
    ~ExpressionEnvelopeTest() override { editor.setLookAndFeel (nullptr); }

    // Replaces the whole shape. The four lists run in parallel, one entry per point, so they are
    // cleared together before the points are added in the given order.
    void setPoints (std::initializer_list<std::pair<float, float>> points)
    {
        shape.times.clear();
        shape.amps.clear();
        shape.curveTypes.clear();
        shape.curves.clear();
        for (auto p : points)
            shape.addStage (p.first, p.second);
        // The lists were edited directly, so the 256-entry table has to be rebuilt here or it
        // would still describe the previous shape.
        shape.createShapeAsDiscretArray (256);
    }

    // The click count of 2 travels in the mouse-down event itself, and no separate double-click
    // callback is sent.
    void doubleClick (float x, float y) { editor.mouseDown (event (editor, x, y, left, 2)); }
    void press (float x, float y, juce::ModifierKeys mods = left)
    {
        editor.mouseDown (event (editor, x, y, mods));
    }
    // Sends no press of its own, so the result depends on what the last press left in hoveredPoint
    // or hoveredSegment.
    void drag (float x, float y) { editor.mouseDrag (event (editor, x, y, left)); }

    // Checks the two rules an edit has to keep: the four lists stay equally long, and the table
    // matches the lists.
    void expectConsistent()
    {
        const int n = shape.times.size();
        EXPECT_EQ (shape.amps.size(), n);
        EXPECT_EQ (shape.curveTypes.size(), n);
        EXPECT_EQ (shape.curves.size(), n);
        // The table is the one the points give.
        tessan::EnvelopeStages fresh ("check");
        // Only the four lists are copied, so a table that was not rebuilt after an edit differs
        // from the fresh one.
        fresh.times = shape.times;
        fresh.amps = shape.amps;
        fresh.curveTypes = shape.curveTypes;
        fresh.curves = shape.curves;
        fresh.createShapeAsDiscretArray (256);
        // A fatal assertion here leaves only this helper; the calling test carries on.
        for (int i = 0; i < 256; ++i)
            ASSERT_FLOAT_EQ (shape.table[(size_t) i], fresh.table[(size_t) i]) << i;
    }

    juce::Image snapshot() { return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f); }

    // Declaration order matters: members are destroyed in reverse, so the editor goes first,
    // before the shape it points to and the look-and-feel it draws with.
    tessan::TessanDefaultLookAndFeel laf;
    tessan::EnvelopeStages shape{ "ex1Sh" };
    ExpressionEnvelope editor{ &shape };
};
} // namespace

TEST_F (ExpressionEnvelopeTest, MapsTimeAndLevelOntoTheEditor)
{
    EXPECT_FLOAT_EQ (editor.xScale, 300.0f);
    EXPECT_FLOAT_EQ (editor.yScale, 100.0f);
    // One pixel below level 0, which sits at y 100, so a drag can take a point down to level -0.01
    // but no further.
    EXPECT_FLOAT_EQ (editor.maxDragY, 101.0f);
    EXPECT_EQ (editor.pointColourId, 2000);
    setPoints ({ { 0.0f, 0.0f }, { 0.5f, 0.25f }, { 1.0f, 1.0f } });
    // 5 + 0.5 * 300 gives 155 across, and (1 - 0.25) * 100 gives 75 down.
    EXPECT_FLOAT_EQ (editor.xOf (1), 155.0f);
    EXPECT_FLOAT_EQ (editor.hitYOf (1), 75.0f);
    EXPECT_EQ (editor.findPoint (155.0f, 75.0f), 1);
    // The hit area reaches 14 pixels both across and down at once, so it is a square and not a
    // circle; at 15 pixels on either axis the point is missed.
    EXPECT_EQ (editor.findPoint (169.0f, 61.0f), 1);
    EXPECT_EQ (editor.findPoint (170.0f, 75.0f), -1);
    EXPECT_EQ (editor.findPoint (155.0f, 90.0f), -1);

    // Drawn with its top-left at (147.5, 75): the centre is 7.5 below the hit height.
    auto img = snapshot();
    // The point covers x 147.5 to 162.5 and y 75 to 90. The first two pixels lie on its middle
    // row, at the centre and near the left edge; rows 73 and 91 lie just outside.
    EXPECT_EQ (img.getPixelAt (155, 82), pointColour);
    EXPECT_EQ (img.getPixelAt (149, 82), pointColour);
    EXPECT_NE (img.getPixelAt (155, 73), pointColour);
    EXPECT_NE (img.getPixelAt (155, 91), pointColour);
}

TEST_F (ExpressionEnvelopeTest, DoubleClickInsertsWhereTheSegmentSearchSays)
{
    struct Case
    {
        float x, y;
        int index; // -1: nothing inserted
        float time, level;
    };
    // The two points sit at x 105 and 205. Time is (x - 5) / 300 and level is 1 - y / 100, so a
    // click at (155, 40) gives 0.5 and 0.6. The click at x 115 is refused although it is 40 pixels
    // above the point at y 80, so closeness in x alone is enough to block an insertion.
    for (auto c : {
             Case{ 155.0f, 40.0f, 1, 0.5f, 0.6f },
             Case{ 115.0f, 40.0f, -1, 0.0f, 0.0f },              // 10 px right of a point
             Case{ 250.0f, 104.0f, 2, 245.0f / 300.0f, -0.04f }, // past the last segment: appended
             Case{ 20.0f, 50.0f, 2, 15.0f / 300.0f, 0.5f },      // left of the first point: appended too
         })
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        // Each case starts again from two points, so an insertion cannot shift the index expected
        // by the next case.
        setPoints ({ { 1.0f / 3.0f, 0.2f }, { 2.0f / 3.0f, 0.8f } });
        doubleClick (c.x, c.y);
        if (c.index < 0)
        {
            EXPECT_EQ (shape.times.size(), 2);
            continue;
        }
        ASSERT_EQ (shape.times.size(), 3);
        // The new point is looked up at the expected index, so this checks its place in the list
        // as well as its time.
        EXPECT_NEAR (shape.times[c.index], c.time, 1e-6f);
        EXPECT_NEAR (shape.amps[c.index], c.level, 1e-6f);
        // A new point starts with curve type 0 and curve 0.5, which draws a straight segment.
        EXPECT_EQ (shape.curveTypes[c.index], 0);
        EXPECT_FLOAT_EQ (shape.curves[c.index], 0.5f);
        expectConsistent();
    }

    // The lowest row gives the lowest level: 1 - (H - 1) / (H - 5).
    setPoints ({});
    // With no points there is no segment to search, and the click must still create the first
    // point.
    doubleClick (100.0f, 104.0f);
    ASSERT_EQ (shape.times.size(), 1);
    EXPECT_NEAR (shape.amps[0], 1.0f - 104.0f / 100.0f, 1e-6f);

    // A single-click or a too-small editor adds nothing.
    press (200.0f, 20.0f);
    EXPECT_EQ (shape.times.size(), 1);
    // At a width of 5 the horizontal scale, width less 5, is zero, so no time could be worked out
    // from x.
    editor.setSize (5, 40);
    doubleClick (2.0f, 20.0f);
    EXPECT_EQ (shape.times.size(), 1);
}

TEST_F (ExpressionEnvelopeTest, InsertAndDeleteShiftTheLoopIndices)
{
    // On insertion, a loop start behind the new point moves up and takes the end with it, even an
    // end of 0 (1, 0 becomes 2, 1). If the start stays, the end moves only with sustain on and
    // only when it lies behind the new point. Deletion mirrors this: 0, 2 becomes 0, 1 with
    // sustain and stays 0, 2 without. For 1, 1 the start drops to 0 while the end stays at 1.
    struct Case
    {
        bool insert; // else delete point 1
        int loopStart, loopEnd;
        bool sustain;
        int expectedStart, expectedEnd;
    };
    // Insertion between points 0 and 1 (s = 0); deletion of point 1.
    for (auto c : {
             Case{ true, 1, 2, false, 2, 3 },
             Case{ true, 1, 0, false, 2, 1 },
             Case{ true, 0, 2, true, 0, 3 },
             Case{ true, 0, 2, false, 0, 2 },
             Case{ true, 0, 0, true, 0, 0 },
             Case{ false, 1, 2, false, 0, 1 },
             Case{ false, 2, 3, false, 1, 2 },
             Case{ false, 0, 2, true, 0, 1 },
             Case{ false, 0, 2, false, 0, 2 },
             Case{ false, 1, 1, false, 0, 1 },
         })
    {
        SCOPED_TRACE (juce::String (c.insert ? "insert " : "delete ") + juce::String (c.loopStart) + " " +
                      juce::String (c.loopEnd) + (c.sustain ? " sustain" : ""));
        // The points lie at x 5, 155 and 305, all at y 50. The double-click at x 80 therefore
        // falls between points 0 and 1, and the right-click lands exactly on point 1.
        setPoints ({ { 0.0f, 0.5f }, { 0.5f, 0.5f }, { 1.0f, 0.5f } });
        shape.loopStart = c.loopStart;
        shape.loopEnd = c.loopEnd;
        shape.sustainOn = c.sustain;
        if (c.insert)
            doubleClick (80.0f, 20.0f);
        else
            press (155.0f, 50.0f, right);
        EXPECT_EQ (shape.times.size(), c.insert ? 4 : 2);
        EXPECT_EQ (shape.loopStart, c.expectedStart);
        EXPECT_EQ (shape.loopEnd, c.expectedEnd);
    }
}

TEST_F (ExpressionEnvelopeTest, RightClickDeletesAnyPointAndADragAfterwardsCorruptsNothing)
{
    struct Counter : tessan::EnvelopeStages::Listener
    {
        void envelopeChanged (const juce::String&) override { ++calls; }
        int calls = 0;
    } counter;
    // The counter is a local object and the shape belongs to the fixture, so it has to be removed
    // again before the test body ends.
    shape.addListener (&counter);

    setPoints ({ { 0.0f, 0.5f }, { 0.5f, 0.25f }, { 1.0f, 1.0f } });
    press (305.0f, 0.0f); // grab the last point
    // The deletion below is only interesting while this point is held, because its index 2 no
    // longer exists once two points are left.
    ASSERT_EQ (editor.hoveredPoint, 2);
    press (305.0f, 0.0f, right);
    EXPECT_EQ (shape.times.size(), 2);
    // Deleting must also drop the grab; a kept index of 2 would make the next drag write past the
    // end of the lists.
    EXPECT_EQ (editor.hoveredPoint, -1);
    EXPECT_GT (counter.calls, 0);
    drag (200.0f, 30.0f); // the same gesture goes on
    expectConsistent();
    EXPECT_EQ (shape.times.size(), 2);

    // Points 0 and 1 are left, at (5, 50) and (155, 75). Removing both shows that neither the
    // first nor the last remaining point is protected.
    press (5.0f, 50.0f, right); // the first point
    press (155.0f, 75.0f, right);
    EXPECT_EQ (shape.times.size(), 0);
    expectConsistent();

    // The shape survives a save and read-back with equal lists.
    setPoints ({ { 0.0f, 0.5f }, { 0.5f, 0.25f }, { 1.0f, 1.0f } });
    // Grabs the middle point, deletes it while held and drags on, so that the state saved below
    // comes from an interrupted gesture.
    press (155.0f, 75.0f);
    press (155.0f, 75.0f, right);
    drag (120.0f, 10.0f);
    auto xml = std::make_unique<juce::XmlElement> ("PluginState");
    // The parent element takes ownership of the child, hence the release. The shape is read back
    // from inside a parent because setStateFromXml is given the enclosing element.
    xml->addChildElement (shape.getStateAsXml().release());
    tessan::EnvelopeStages back ("ex1Sh");
    ASSERT_TRUE (back.setStateFromXml (*xml));
    EXPECT_EQ (back.times.size(), 2);
    EXPECT_EQ (back.amps.size(), 2);
    EXPECT_EQ (back.curves.size(), 2);
    EXPECT_EQ (back.curveTypes.size(), 2);
    shape.removeListener (&counter);
}

TEST_F (ExpressionEnvelopeTest, RightClickElsewhereSetsThePolarityWithoutRebuildingTheTable)
{
    setPoints ({ { 0.0f, 0.0f }, { 1.0f, 1.0f } });
    shape.polarity = 2;
    // A marker value that no rebuild would produce: if it is still there at the end, the table was
    // left alone throughout.
    shape.table[10] = 42.0f;
    // The order makes each choice differ from the polarity before it, starting from 2, so a choice
    // that is ignored shows up.
    for (auto c : { std::pair<const char*, int>{ "Negative", 1 }, { "Positive", 0 }, { "Bipolar", 2 } })
    {
        ScriptedMenuPresenter presenter;
        juce::StringArray ticked, texts;
        // Runs in place of the user: it records the items and ticks, then returns the id of the
        // wanted item.
        presenter.answer = [&] (const juce::PopupMenu& m)
        {
            for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            {
                texts.add (it.getItem().text);
                if (it.getItem().isTicked)
                    ticked.add (it.getItem().text);
            }
            return ScriptedMenuPresenter::idOf (m, c.first);
        };
        // Read before the press, since the tick has to show the polarity in force when the menu
        // opens, not the one chosen from it.
        const int before = shape.polarity;
        // The points sit at (5, 100) and (305, 0), so this press hits neither and opens the menu
        // instead of deleting.
        press (150.0f, 20.0f, right);
        ASSERT_EQ (presenter.shown, 1);
        EXPECT_EQ (texts, juce::StringArray ({ "Polarity", "Positive", "Negative", "Bipolar" }));
        EXPECT_EQ (ticked, juce::StringArray (before == 0   ? "Positive"
                                              : before == 1 ? "Negative"
                                                            : "Bipolar"));
        EXPECT_EQ (shape.polarity, c.second);
        EXPECT_EQ (shape.times.size(), 2);
    }
    // An answer of 0 is what a menu returns when it is closed without a choice, and it must not be
    // taken for Positive, whose polarity value is also 0.
    ScriptedMenuPresenter dismissed (0);
    press (150.0f, 20.0f, right);
    EXPECT_EQ (shape.polarity, 2);
    EXPECT_FLOAT_EQ (shape.table[10], 42.0f);
}

TEST_F (ExpressionEnvelopeTest, DraggedPointsKeepTheirOrderAndTheEndsMoveOnlyVertically)
{
    setPoints ({ { 0.0f, 0.5f }, { 0.5f, 0.5f }, { 1.0f, 0.5f } });
    press (5.0f, 50.0f);
    // The pointer moves 95 pixels to the right, but the first point keeps time 0 and takes only
    // the level, 1 - 20 / 100 = 0.8.
    drag (100.0f, 20.0f);
    EXPECT_FLOAT_EQ (shape.times[0], 0.0f);
    EXPECT_FLOAT_EQ (shape.amps[0], 0.8f);

    press (305.0f, 50.0f);
    // The y of 500 is limited to 101 before the level is worked out, giving 1 - 101 / 100 = -0.01.
    drag (200.0f, 500.0f);
    EXPECT_FLOAT_EQ (shape.times[2], 1.0f);
    EXPECT_NEAR (shape.amps[2], -1.0f / 100.0f, 1e-6f); // the lowest level
    EXPECT_FLOAT_EQ (editor.lastMouseY, 101.0f);

    press (155.0f, 50.0f);
    // Both axes overshoot: the time is held at the right neighbour's 1.0 and the level at 1.0. The
    // same grab then goes the other way and stops at the left neighbour's 0.0, so neighbours may
    // share a time but never swap.
    drag (400.0f, -30.0f);
    EXPECT_FLOAT_EQ (shape.times[1], 1.0f); // stops at the neighbour
    EXPECT_FLOAT_EQ (shape.amps[1], 1.0f);
    drag (0.0f, 50.0f);
    EXPECT_FLOAT_EQ (shape.times[1], 0.0f);
    expectConsistent();

    // Nothing grabbed: a drag does nothing.
    setPoints ({ { 0.0f, 0.5f } });
    // Both grabs are cleared by hand, since the constructor and earlier presses may have left
    // other values here.
    editor.hoveredPoint = -1;
    editor.hoveredSegment = -1;
    drag (100.0f, 100.0f);
    EXPECT_FLOAT_EQ (shape.amps[0], 0.5f);
}

TEST_F (ExpressionEnvelopeTest, ABendAppliesTheInverseOfTheGrabWithThePreviousHandle)
{
    setPoints ({ { 0.0f, 1.0f }, { 1.0f, 0.0f } }); // y 0 to y 100
    press (150.0f, 50.0f);
    ASSERT_EQ (editor.hoveredPoint, -1);
    ASSERT_EQ (editor.hoveredSegment, 0);
    // The handle starts at the upper end's y plus 5 plus the curve times the height, here 55.
    EXPECT_FLOAT_EQ (editor.curveHandleY, 0.0f + 5.0f + 0.5f * 100.0f);

    // The curve is worked out from the handle as it was before this move, (5 + 0 - 55) / 100 + 1 =
    // 0.5, and only then does the handle follow the 20 pixels to 75. The curve is therefore one
    // step behind the pointer.
    drag (150.0f, 70.0f);
    // The first step re-applies the grabbed handle: the curve stays 0.5.
    EXPECT_FLOAT_EQ (shape.curves[0], 0.5f);
    EXPECT_FLOAT_EQ (editor.curveHandleY, 75.0f);
    drag (150.0f, 80.0f);
    // Uses the 75 left by the previous step, which gives 0.3; the handle moves on by 10 to 85.
    EXPECT_FLOAT_EQ (shape.curves[0], (5.0f + 0.0f - 75.0f) / 100.0f + 1.0f);
    EXPECT_FLOAT_EQ (editor.curveHandleY, 85.0f);
    // The pointer is limited to 105 first, a move of 25 from 80. The handle would reach 110 and is
    // limited to 105 as well.
    drag (150.0f, 1000.0f);
    EXPECT_FLOAT_EQ (editor.curveHandleY, 105.0f); // limited to H
    EXPECT_FLOAT_EQ (editor.lastMouseY, 105.0f);
    expectConsistent();

    // Two points at one level: the curve stays as it was.
    setPoints ({ { 0.0f, 0.5f }, { 1.0f, 0.5f } });
    press (150.0f, 50.0f);
    // The height between the two points is the divisor in the curve formula and is zero here, so
    // the bend has to be skipped to keep the curve finite.
    drag (150.0f, 90.0f);
    drag (150.0f, 10.0f);
    EXPECT_FLOAT_EQ (shape.curves[0], 0.5f);
    EXPECT_TRUE (std::isfinite (shape.curves[0]));
}

TEST_F (ExpressionEnvelopeTest, TheLevelIsTheTableAtTheLookupAndTheMarkerFollowsIt)
{
    setPoints ({ { 0.0f, 0.0f }, { 1.0f, 1.0f } });
    for (int i = 0; i < 256; i += 51)
        EXPECT_NEAR (shape.table[(size_t) i], (float) i / 255.0f, 0.005f) << i;

    // The lookup is limited to 0..1 and then scaled by 255 and cut to a whole entry: 0.5 gives
    // 127.5 and so entry 127, while 1.5 ends at 255 and -0.3 at 0.
    struct Case
    {
        float lookup;
        int entry;
    };
    for (auto c :
         { Case{ 0.5f, 127 }, Case{ 1.0f, 255 }, Case{ 0.0f, 0 }, Case{ 1.5f, 255 }, Case{ -0.3f, 0 } })
    {
        shape.currentInput.store (c.lookup);
        // The press is 50 pixels above the first point, so it does not grab that point.
        press (5.0f, 50.0f);
        drag (5.0f, 30.0f); // an edit
        // The expected value is read after the edit, so the check holds whatever shape the edit
        // leaves.
        EXPECT_FLOAT_EQ (shape.currentOutput.load(), shape.table[(size_t) c.entry]) << c.lookup;
    }

    shape.currentInput.store (0.5f);
    shape.currentOutput.store (0.4f);
    editor.timerCallback();
    // The lookup of 0.5 gives 150 pixels plus the offsets 5 and 2, and the output of 0.4 gives y
    // (1 - 0.4) * 100 = 60.
    EXPECT_FLOAT_EQ (editor.markerX, 5.0f + 2.0f + 150.0f);
    EXPECT_FLOAT_EQ (editor.markerY, 60.0f);
    EXPECT_FLOAT_EQ (editor.lastPosition, 0.5f);

    // An input of -1 parks the marker at the origin instead of placing it left of the editor.
    shape.currentInput.store (-1.0f);
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.markerX, 0.0f);
    EXPECT_FLOAT_EQ (editor.markerY, 0.0f);
    EXPECT_FLOAT_EQ (editor.lastPosition, -1.0f);
    // The tick compares the input with lastPosition and does nothing when they match; the changed
    // x reveals an update that should have been skipped.
    editor.markerX = 33.0f; // a second tick at the same value leaves the marker alone
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.markerX, 33.0f);
}

TEST (ExpressionEnvelopeCurves, EachTypeFollowsItsFormula)
{
    float y = 0.0f;
    // Type 0 with curve 0.5 is straight.
    for (int j = 0; j < 100; j += 7)
    {
        // The arguments are type, curve, pixel offset into the segment, segment width, start y,
        // end y and the result. The formulas use q = 1 - curve.
        ASSERT_TRUE (ExpressionEnvelope::segmentPoint (0, 0.5f, j, 100.0f, 10.0f, 60.0f, y));
        EXPECT_NEAR (y, 10.0f + 50.0f * (float) j / 100.0f, 1e-4f);
    }
    // Type 0 bent: q = 0.2, k = -4.
    ExpressionEnvelope::segmentPoint (0, 0.8f, 50, 100.0f, 0.0f, 100.0f, y);
    // Halfway along, 0.5 / 2.5 gives 20 where a straight segment would give 50.
    EXPECT_NEAR (y, 100.0f * 0.5f / (-0.5f * -4.0f + 0.5f), 1e-3f);

    // Type 1: N = trunc(25 q) steps; q = 0.6 gives 15.
    ExpressionEnvelope::segmentPoint (1, 0.4f, 50, 100.0f, 0.0f, 150.0f, y);
    // At offset 50, 7.5 steps are cut to 7, and each is 150 / 15 = 10 high, which gives 70.
    EXPECT_NEAR (y, std::floor (50.0f * 15.0f / 100.0f) * 150.0f / 15.0f, 1e-3f);
    ExpressionEnvelope::segmentPoint (1, 1.0f, 99, 100.0f, 0.0f, 10.0f, y); // q limited to 0.05: one step
    // A single step covers the whole width, so even the last offset still has the start level.
    EXPECT_FLOAT_EQ (y, 0.0f);

    // Type 2: M = trunc(15 q) - 0.5; q = 0.5 gives 6.5.
    ExpressionEnvelope::segmentPoint (2, 0.5f, 30, 100.0f, 0.0f, 10.0f, y);
    // The half cycle taken off M makes the wave finish at the end level. Offset 30 is 1.95 cycles
    // in, nearly back at the start, so y is about 0.24.
    EXPECT_NEAR (y, (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * 0.3f * 6.5f)) * 10.0f,
                 1e-4f);

    // Type 3: s = 2 q - 1; swelling for s > 0, fading otherwise.
    ExpressionEnvelope::segmentPoint (3, 0.15f, 40, 100.0f, 0.0f, 10.0f, y); // q 0.85, s 0.7, M 9.5
    // The swing grows with the position, here 0.4, so y is about 1.38.
    EXPECT_NEAR (y, 0.4f * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * 0.4f * 9.5f)) * 10.0f,
                 1e-4f);
    ExpressionEnvelope::segmentPoint (3, 0.85f, 40, 100.0f, 0.0f, 10.0f, y); // q 0.15, s -0.7, M 9.5
    // The swing shrinks with the remaining width, here 0.6, and hangs from the end level, so y is
    // about 6.07.
    EXPECT_NEAR (
        y, 10.0f + 0.6f * (0.5f * std::cos (juce::MathConstants<float>::twoPi * 1.4f * 9.5f) - 0.5f) * 10.0f,
        1e-4f);

    // An unknown type is reported through the return value.
    EXPECT_FALSE (ExpressionEnvelope::segmentPoint (4, 0.5f, 10, 100.0f, 0.0f, 10.0f, y));
}

TEST_F (ExpressionEnvelopeTest, FillsTowardsThePolarityEdgeAndLabelsTheLevels)
{
    setPoints ({ { 0.0f, 0.5f }, { 1.0f, 0.5f } }); // drawn curve at y 57.5
    struct Case
    {
        // For polarity 2 the two rows are not used; that case has its own checks below.
        int polarity;
        int filledY, emptyY;
        juce::StringArray labels;
    };
    // Polarity 0 fills from the curve down to the bottom edge and polarity 1 from the curve up to
    // the top edge, so the same two rows swap roles.
    for (auto c :
         { Case{ 0, 100, 30, { "100", "75", "50", "25" } }, Case{ 1, 30, 100, { "0", "-25", "-50", "-75" } },
           Case{ 2, 0, 0, { "100", "50", "0", "-50", "-100" } } })
    {
        SCOPED_TRACE (c.polarity);
        shape.polarity = c.polarity;
        auto img = snapshot();
        const int x = 250; // clear of the labels, the number and the points
        if (c.polarity == 2)
        {
            // Filled between the curve (57.5) and the middle (54.25): only a
            // 3-pixel band, above which and below which nothing is filled.
            EXPECT_GT (img.getPixelAt (x, 54).getAlpha(), 0);
            EXPECT_EQ (img.getPixelAt (x, 45).getAlpha(), 0);
            EXPECT_EQ (img.getPixelAt (x, 70).getAlpha(), 0);
        }
        else
        {
            // The snapshot starts out transparent, so an alpha of 0 means that nothing was painted
            // there.
            EXPECT_GT (img.getPixelAt (x, c.filledY).getAlpha(), 0);
            EXPECT_EQ (img.getPixelAt (x, c.emptyY).getAlpha(), 0);
        }

        // Each label box holds exactly its text as the editor draws it.
        const int quarter = 105 / 4;
        for (int i = 0; i < 5; ++i)
        {
            // The reference text is drawn with the same font, box and justification, which makes
            // the comparison independent of the font installed.
            juce::Image expected (juce::Image::ARGB, 30, 20, true);
            {
                juce::Graphics g (expected);
                g.setColour (accent);
                g.setFont (16.0f);
                if (i < c.labels.size())
                    g.drawText (c.labels[i], juce::Rectangle<int> (0, 0, 30, 20),
                                juce::Justification::centred);
            }
            int inked = 0, mismatched = 0;
            for (int py = 2; py < 18; ++py)
                for (int px = 0; px < 30 && i * quarter + py < 105; ++px)
                {
                    // Well-covered pixels of the text carry the label colour (alpha 0xCC).
                    const bool want = expected.getPixelAt (px, py).getAlpha() > 200;
                    // The label boxes start 11 pixels from the left and are 26 pixels apart, a
                    // quarter of the height in whole pixels.
                    const auto got = img.getPixelAt (11 + px, i * quarter + py);
                    const bool have = got.getGreen() > got.getRed() + 60 && got.getAlpha() > 140;
                    inked += want ? 1 : 0;
                    // Only missing text pixels count. Extra ink, such as the fill behind a label,
                    // is not held against it.
                    mismatched += (want && !have) ? 1 : 0;
                }
            // The fifth label's box starts at 4Q = 104, below all but one row.
            if (i < c.labels.size() && i < 4)
            {
                // Guards against an empty reference, which would let the mismatch check pass
                // without comparing anything.
                EXPECT_GT (inked, 5) << i;
                EXPECT_LE (mismatched, inked / 10) << i;
            }
        }
    }
}
