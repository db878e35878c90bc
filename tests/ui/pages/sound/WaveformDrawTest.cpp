/*
 * Drives a waveform drawing through synthetic mouse events and direct inserts, then checks the
 * samples that land in a 2048-element edit array. Two fixtures share one setup: the first gives
 * the drawing its own array and table and no plugin state, the second takes them from a real
 * processor so that the rebuild on release can be seen. Control runs from a press or drag to a
 * grid cell, from the cell to a run of samples, and on release from the array to the wavetable and
 * the edited flag. The palette tests follow an icon index from the pointer to the listeners.
 */
#include "pages/sound/WaveformDraw.h"
#include "Identifiers.h"
#include "pages/sound/WaveformDrawShapeSelector.h"

#include "dsp/Wavetable.h"
#include "processor/ProcessorFixture.h"
#include "state/FloatArrayParameter.h"
#include "state/PluginState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tavori::test;

namespace
{
// The event carries the same point as its current and its mouse-down position, so it holds no drag
// distance of its own. The tests express movement by sending a mouseDown at one point and a
// mouseDrag at another.
juce::MouseEvent eventAt (juce::Component& c, float x, float y, juce::ModifierKeys::Flags button,
                          int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y },
                             juce::ModifierKeys (button), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { x, y },
                             now, clicks, false);
}
constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;

// Counts element writes into an array.
struct WriteCounter : tessan::FloatArrayParameter::Listener
{
    // One stamp writes one value per sample of its cell, so with 3 columns a stamp adds 2048 / 3 =
    // 682 to the count.
    void floatArrayChanged (tessan::FloatArrayParameter&) override { ++writes; }
    int writes = 0;
};

// A drawing over an edit array and an LFO table, filled with 0.5.
struct DrawingSetup
{
    // The array pointer is set first because fill writes through it. The size fixes the pixel
    // arithmetic of the tests: at 300 by 200, 3 columns are 100 pixels wide and 2 rows are 100
    // high.
    void setUp (tessan::FloatArrayParameter* a, tessan::Wavetable* t, tessan::PluginState* state)
    {
        array = a;
        table = t;
        fill (0.5f);
        drawing = std::make_unique<WaveformDraw> (array, table, "LFO 1");
        drawing->pluginState = state;
        drawing->setSize (300, 200);
    }
    void fill (float v)
    {
        for (int i = 0; i < array->getSize(); ++i)
            array->setValue (i, v);
    }
    // Returns a copy, so a snapshot taken before a stroke keeps its values while the array is
    // written again.
    std::vector<float> values() const { return { array->getData(), array->getData() + array->getSize() }; }

    tessan::FloatArrayParameter* array = nullptr;
    tessan::Wavetable* table = nullptr;
    std::unique_ptr<WaveformDraw> drawing;
};

// The drawing on its own: shapes, cells and mouse rules need no processor.
class WaveformDrawTest : public ::testing::Test, protected DrawingSetup
{
protected:
    // The table bears the LFO 1 name but the plugin state is null: the tests on this fixture look
    // at samples and send no mouseUp.
    void SetUp() override
    {
        ownTable.name = LFO1_WAVETABLE;
        setUp (&ownArray, &ownTable, nullptr);
    }

    tessan::FloatArrayParameter ownArray{ LFO1_EDIT_WAVEFORM, 2048, 0.0f, true };
    tessan::Wavetable ownTable;
};

// The LFO 1 edit array and table of a real processor, for the rebuild on release.
class WaveformDrawStateTest : public ProcessorFixture, protected DrawingSetup
{
protected:
    void SetUp() override
    {
        build();
        setUp (processor->state.getFloatArray (LFO1_EDIT_WAVEFORM),
               processor->state.getWavetable (LFO1_WAVETABLE), &processor->state);
        ASSERT_NE (array, nullptr);
        ASSERT_NE (table, nullptr);
    }
    juce::String edited() const { return processor->state.getStringParameter (LFO1_WAS_EDITED)->value; }
};

// The formulas of the shapes, in the drawing's own single precision.
float expected (int shape, int j, int w, float top, float bottom, float h, float a, float b, float ref,
                float z, float u)
{
    // Sample j of a cell w samples wide lies at x = j / w, so x stays below 1. The cell spans the
    // levels bottom to top, h apart; a scales the shape, b bends shapes 9 and 10, and ref, z and u
    // serve the noise of shape 11.
    const float fw = (float) w, x = (float) j / fw;
    const float twoPi = juce::MathConstants<float>::twoPi;
    // Adds the increment j times instead of multiplying, because the rounding of repeated float
    // sums is part of the value under test. Sample 0 has phase 0.
    auto phase = [&] (float increment)
    {
        float p = 0.0f;
        for (int i = 0; i < j; ++i)
            p += increment;
        return p;
    };
    switch (shape)
    {
        case 0:
        case 1:
        {
            // Shape 0 climbs from the bottom and shape 1 falls from the top. With a = 1, h = 0.5
            // and w = 682 the last sample has 681 steps behind it and stands about 0.4993 from its
            // start, one step short of the far edge.
            float v = shape == 0 ? bottom : top;
            for (int i = 0; i < j; ++i)
                v += (shape == 0 ? 1.0f : -1.0f) * (a * h / fw);
            return v;
        }
        case 2:
            // Here a scales the level itself and not the cell's height: a top of 0.5 with a = 0.6
            // gives 0.3.
            return top * a;
        case 3:
        case 4:
        {
            // Step w / 2 still belongs to the first half. For w = 682 that makes 342 steps one
            // way, so with a = 1 and h = 0.5 shape 3 peaks at 342 / 682 = 0.5015 above the bottom,
            // slightly past the top.
            const float d = 2.0f * a * h / fw, sign = shape == 3 ? 1.0f : -1.0f;
            float v = shape == 3 ? bottom : top;
            for (int i = 0; i < j; ++i)
                v += (i <= w / 2) ? sign * d : -sign * d;
            return v;
        }
        case 5:
            // Shapes 5 and 6 take the cosine through a full turn, so shape 5 leaves the bottom,
            // peaks in the middle and comes back. Shapes 7 and 8 halve the increment and get one
            // smooth rise or fall.
            return bottom + a * h * (0.5f - 0.5f * std::cos (twoPi * phase (1.0f / fw)));
        case 6:
            return bottom + a * h * (0.5f + 0.5f * std::cos (twoPi * phase (1.0f / fw)));
        case 7:
            return bottom + a * h * (0.5f - 0.5f * std::cos (twoPi * phase (0.5f / fw)));
        case 8:
            return bottom + a * h * (0.5f + 0.5f * std::cos (twoPi * phase (0.5f / fw)));
        case 9:
            // b must lie strictly between 0 and 1, or a denominator can reach zero. For b = 0.2
            // and x = 0.5 shape 9 gives 0.5 h / 2.5 = 0.2 h above the bottom, and shape 10 gives
            // 0.5 h / -0.625 = -0.8 h from the top, which is the same level.
            return bottom + h * x / ((x - 1.0f) * (1.0f - 1.0f / b) + x);
        case 10:
            return top + h * x / ((1.0f - x) * (1.0f / (b - 1.0f) + 1.0f) - x);
        case 11:
            // With u from 0 to below 1 the offset stays within z on either side of the reference
            // sample, and the cell's top and bottom play no part.
            return ref + z * (2.0f * u - 1.0f);
        default:
            return ref;
    }
}
} // namespace

TEST_F (WaveformDrawTest, CellsCoverWholeSamplesAndThePointerMapsByIntegerPixelDivisions)
{
    drawing->gridColumns = 3;
    drawing->gridRows = 2;
    drawing->shapeType = 2;
    for (int c = 0; c < 3; ++c)
        drawing->insertShape (c, 0, 1.0f, 0.2f, 0.0f);
    const auto v = values();
    EXPECT_FLOAT_EQ (v[0], 1.0f);
    EXPECT_FLOAT_EQ (v[2045], 1.0f) << "three cells of 682 samples end at 2045";
    // 2048 - 3 * 682 = 2 samples belong to no cell and keep the 0.5 from the setup.
    EXPECT_FLOAT_EQ (v[2046], 0.5f);
    EXPECT_FLOAT_EQ (v[2047], 0.5f);

    // 300 / 3 = 100 pixels a column; a 301-pixel drawing still has 100.
    drawing->setSize (301, 200);
    EXPECT_EQ (drawing->columnAt (99.9f), 0);
    EXPECT_EQ (drawing->columnAt (100.0f), 1);
    EXPECT_EQ (drawing->columnAt (300.5f), 2) << "the remainder is clamped to the last column";
    EXPECT_EQ (drawing->columnAt (-4.0f), 0);
    EXPECT_EQ (drawing->rowAt (99.0f), 0);
    EXPECT_EQ (drawing->rowAt (100.0f), 1);

    // The level line snaps to the grid lines: R + 1 levels from 1 to -1.
    drawing->gridColumns = 1;
    drawing->gridRows = 4;
    drawing->setSize (300, 200);
    const float levels[] = { 1.0f, 0.5f, 0.0f, -0.5f, -1.0f };
    for (int line = 0; line <= 4; ++line)
    {
        // Lines are 200 / 4 = 50 pixels apart and y lies 20 below its line, nearer to it than to
        // the next. The last line is the lower edge itself, so its y is taken 3 pixels above, at
        // 197.
        const float y = (float) line * 50.0f + (line == 4 ? -3.0f : 20.0f);
        ASSERT_EQ (drawing->lineRowAt (y), line) << y;
        // A 4-row grid has no cell row 4, but shape 2 accepts it as the lowest of 5 levels: 1 - 4
        // * 0.5 = -1.
        drawing->insertShape (0, drawing->lineRowAt (y), 1.0f, 0.2f, 0.0f);
        EXPECT_FLOAT_EQ (array->getValue (1000), levels[line]);
    }
    EXPECT_EQ (drawing->lineRowAt (24.0f), 0);
    // The halfway point between two lines already counts to the lower one.
    EXPECT_EQ (drawing->lineRowAt (25.0f), 1);
}

TEST_F (WaveformDrawTest, EveryShapeFollowsItsFormulaInOneCell)
{
    drawing->gridColumns = 3; // w = 682, whose 1 / w is not exact: the phase is summed in floats
    drawing->gridRows = 4;
    // Column 1 starts at sample 682 and has a neighbour on both sides, so a write past either end
    // would show. Row 1 of 4 spans the levels 0.5 down to 0, because the range from 1 to -1 is
    // split into heights of 0.5.
    const int w = 682, s = 682, row = 1;
    const float h = 0.5f, top = 0.5f, bottom = 0.0f;
    // A sine rather than a flat level makes the noise cases depend on the right reference sample
    // at each position.
    for (int i = 0; i < array->getSize(); ++i)
        array->setValue (i, 0.25f * std::sin ((float) i * 0.01f));
    drawing->copyArrayToReference();
    const auto reference = values();
    std::vector<float> noise ((size_t) w);
    // Seed and order of draws must match those of the drawing: one float a sample, starting at the
    // first sample of the cell.
    juce::Random random (64);
    for (auto& u : noise)
        u = random.nextFloat();

    struct Case
    {
        int shape;
        float a, b, z;
    };
    // z is 0 except for shape 11, which gets both signs of it. In shape 4 the a of 1.3 takes the
    // fall to about 0.5 - 1.3 * 0.5 = -0.15, below the cell, so an insert must not clamp.
    for (auto c :
         { Case{ 0, 1.0f, 0.2f, 0 }, Case{ 1, 0.7f, 0.2f, 0 }, Case{ 2, 0.6f, 0.2f, 0 },
           Case{ 3, 1.0f, 0.2f, 0 }, Case{ 4, 1.3f, 0.2f, 0 }, Case{ 5, 1.0f, 0.2f, 0 },
           Case{ 6, 0.5f, 0.2f, 0 }, Case{ 7, 1.0f, 0.2f, 0 }, Case{ 8, 1.0f, 0.2f, 0 },
           Case{ 9, 1.0f, 0.2f, 0 }, Case{ 9, 1.0f, 0.7f, 0 }, Case{ 10, 1.0f, 0.2f, 0 },
           Case{ 10, 1.0f, 0.05f, 0 }, Case{ 11, 1.0f, 0.2f, 0.08f }, Case{ 11, 1.0f, 0.2f, -0.3f } })
    {
        SCOPED_TRACE (testing::Message()
                      << "shape " << c.shape << " a " << c.a << " b " << c.b << " z " << c.z);
        // Restores the reference before each case, so the neighbours compared after the sample
        // loop can differ only through this insert.
        for (int i = 0; i < array->getSize(); ++i)
            array->setValue (i, reference[(size_t) i]);
        drawing->shapeType = c.shape;
        drawing->insertShape (1, row, c.a, c.b, c.z);
        const auto v = values();
        for (int j = 0; j < w; ++j)
        {
            const float e = expected (c.shape, j, w, top, bottom, h, c.a, c.b, reference[(size_t) (s + j)],
                                      c.z, noise[(size_t) j]);
            ASSERT_NEAR (v[(size_t) (s + j)], e, 2e-6f) << "sample " << j;
        }
        EXPECT_EQ (v[(size_t) (s - 1)], reference[(size_t) (s - 1)]);
        EXPECT_EQ (v[(size_t) (s + w)], reference[(size_t) (s + w)]);
    }

    // Single precision matters: summed in doubles the bump's phase drifts apart.
    drawing->shapeType = 5;
    drawing->insertShape (1, row, 1.0f, 0.2f, 0.0f);
    double p = 0.0;
    for (int j = 0; j < w - 1; ++j)
        p += 1.0 / w;
    const double inDoubles = 0.5 * (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * p));
    EXPECT_GT (std::abs (array->getValue (s + w - 1) - inDoubles), 0.0);

    // b = 0.5 makes both curves straight ramps; the default 0.2 is h x / (4 - 3 x).
    for (int shape : { 9, 10 })
    {
        drawing->shapeType = shape;
        // Row 0 of 4 spans 0.5 to 1, which gives the expected ramps their starts of 0.5 and 1.
        drawing->insertShape (0, 0, 1.0f, 0.5f, 0.0f);
        for (int j : { 0, 100, 341, 681 })
        {
            const float x = (float) j / 682.0f;
            EXPECT_NEAR (array->getValue (j), shape == 9 ? 0.5f + 0.5f * x : 1.0f - 0.5f * x, 1e-6f);
        }
    }
    drawing->shapeType = 9;
    drawing->insertShape (0, 0, 1.0f, 0.2f, 0.0f);
    // At x = 341 / 682 = 0.5 this is 0.5 + 0.25 / 2.5 = 0.6, below the 0.75 of the straight ramp.
    EXPECT_NEAR (array->getValue (341), 0.5f + 0.5f * 0.5f / (4.0f - 1.5f), 1e-6f);

    // A shape index above 11 writes nothing.
    const auto before = values();
    drawing->shapeType = 12;
    drawing->insertShape (2, 0, 1.0f, 0.2f, 0.1f);
    EXPECT_EQ (values(), before);
}

TEST_F (WaveformDrawTest, TheNoiseAlwaysGivesTheSamePatternAndItsAmountOnlyScalesIt)
{
    // A zero reference leaves the bare noise in the array, so results can be compared by their
    // ratio. Column 2 of 4 starts at sample 2 * 512 = 1024.
    fill (0.0f);
    drawing->copyArrayToReference();
    drawing->gridColumns = 4;
    drawing->gridRows = 1;
    drawing->shapeType = 11;
    drawing->insertShape (2, 0, 1.0f, 0.2f, 0.08f);
    const auto first = values();
    drawing->insertShape (2, 0, 1.0f, 0.2f, 0.08f);
    EXPECT_EQ (values(), first) << "the reference, not the last step, is what noise is added to";
    drawing->insertShape (2, 0, 1.0f, 0.2f, -0.16f);
    // -0.16 is -2 times 0.08, so the samples must be -2 times their first values. Adding to the
    // previous output instead would leave -1 times.
    for (int j = 0; j < 512; j += 37)
        EXPECT_NEAR (array->getValue (1024 + j), -2.0f * first[(size_t) (1024 + j)], 1e-6f);

    float mine[5], juces[5];
    WaveformDraw::fillNoise (mine, 5);
    juce::Random r (64);
    for (auto& u : juces)
        u = r.nextFloat();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (mine[i], juces[i]);
}

TEST_F (WaveformDrawTest, MirrorWritesTheNegatedReversedCellOnlyForLaterStrokes)
{
    drawing->gridColumns = 4;
    drawing->gridRows = 2;
    drawing->shapeType = 0;
    // Column 1 covers samples 512 to 1023; its mirror would be column 4 - 1 - 1 = 2, which starts
    // at 1024.
    drawing->insertShape (1, 0, 1.0f, 0.2f, 0.0f);
    EXPECT_FLOAT_EQ (array->getValue (1024), 0.5f) << "mirror off: column 2 untouched";

    drawing->mirror = true;
    EXPECT_FLOAT_EQ (array->getValue (1024), 0.5f) << "switching it on changes nothing yet";
    drawing->insertShape (0, 1, 1.0f, 0.2f, 0.0f);
    // Column 0 mirrors to column 3. The indices 1536 + j and 511 - j add up to 2047, so sample i
    // is paired with 2047 - i.
    for (int j = 0; j < 512; ++j)
        ASSERT_FLOAT_EQ (array->getValue (1536 + j), -array->getValue (511 - j)) << j;
    // The waveform is point-symmetric about its centre.
    EXPECT_FLOAT_EQ (array->getValue (1536), -array->getValue (511));
    EXPECT_FLOAT_EQ (array->getValue (2047), 1.0f); // -(bottom -1)
}

TEST_F (WaveformDrawTest, ClicksStampDragsStampPerNewCellAndRightDragsReshape)
{
    drawing->gridColumns = 3;
    drawing->gridRows = 2;
    drawing->shapeType = 0;
    WriteCounter counter;
    array->addListener (&counter);

    // A double click and a right click write nothing.
    drawing->mouseDown (eventAt (*drawing, 50, 50, left, 2));
    EXPECT_EQ (counter.writes, 0);
    drawing->mouseDown (eventAt (*drawing, 50, 50, right));
    EXPECT_EQ (counter.writes, 0);

    // A single left click stamps its cell once; a drag within it adds nothing,
    // entering the next column stamps it once.
    drawing->mouseDown (eventAt (*drawing, 50, 50, left));
    EXPECT_EQ (counter.writes, 682);
    EXPECT_FLOAT_EQ (array->getValue (0), 0.0f); // ramp from the row's bottom
    drawing->mouseDrag (eventAt (*drawing, 70, 60, left));
    EXPECT_EQ (counter.writes, 682);
    drawing->mouseDrag (eventAt (*drawing, 150, 60, left));
    EXPECT_EQ (counter.writes, 2 * 682);
    drawing->mouseDrag (eventAt (*drawing, 160, 150, left));
    EXPECT_EQ (counter.writes, 3 * 682) << "a new row in the same column stamps once";
    // Row 1 of 2 spans -1 to 0, and the ramp starts at its bottom in sample 682, the first of
    // column 1.
    EXPECT_FLOAT_EQ (array->getValue (682), -1.0f);

    // Right drag: dragging up by a quarter of the height raises the last cell's shape by 0.25.
    drawing->mouseDown (eventAt (*drawing, 250, 150, right));
    EXPECT_EQ (counter.writes, 3 * 682);
    // The drag draws in the cell where the right button went down, column 2 and row 1, which no
    // left stroke has touched. Moving up 50 of 200 pixels adds 0.25 to a height of 1, and the last
    // sample becomes about 0.248, above the cell's top of 0.
    drawing->mouseDrag (eventAt (*drawing, 250, 100, right));
    EXPECT_FLOAT_EQ (drawing->shapeHeight, 1.25f);
    EXPECT_NEAR (array->getValue (1364 + 681), -1.0f + 1.25f * 681.0f / 682.0f, 1e-5f);
    EXPECT_GT (array->getValue (1364 + 681), 0.2f) << "beyond the cell's top until the release";

    // The click on the noise shape writes nothing; its drag does.
    drawing->shapeType = 11;
    const int before = counter.writes;
    drawing->mouseDown (eventAt (*drawing, 50, 50, left));
    EXPECT_EQ (counter.writes, before);
    drawing->mouseDrag (eventAt (*drawing, 50, 30, left));
    EXPECT_EQ (counter.writes, before + 682);
    // Moving up 20 of 200 pixels adds 0.1 to the starting amount of 0.08.
    EXPECT_FLOAT_EQ (drawing->noiseAmount, 0.08f + 0.1f);
    // The counter is a local while the array belongs to the fixture, so it must leave the listener
    // list before it goes out of scope.
    array->removeListener (&counter);
}

TEST_F (WaveformDrawStateTest, TheReleaseClampsRebuildsTheTableAndMarksTheWaveformEdited)
{
    struct SuspensionWatch : tessan::StringParameter::Listener
    {
        // Records the suspension at the moment the flag turns to 1, because after mouseUp returns
        // the processor is running again and the order could no longer be seen. Other values are
        // ignored, so the later reset to 0 leaves the record alone.
        void StringChanged (juce::String, juce::String value) override
        {
            if (value == "1")
                suspendedWhenFlagged = processor->isSuspended();
        }
        juce::AudioProcessor* processor = nullptr;
        bool suspendedWhenFlagged = false;
    } watch;
    // The callback dereferences this pointer, so it is set before the watch is registered.
    watch.processor = processor.get();
    processor->state.addStringParameterListener (LFO1_WAS_EDITED, &watch);

    drawing->gridColumns = 2;
    drawing->gridRows = 1;
    drawing->shapeType = 2; // a square: level 1 then -1
    ASSERT_EQ (edited(), "0");
    // With one row the level snaps to two lines: y = 5 gives level 1 and y = 195 gives -1. Columns
    // are 150 pixels wide, so x = 200 falls in the second.
    drawing->mouseDown (eventAt (*drawing, 10, 5, left));
    drawing->mouseDrag (eventAt (*drawing, 200, 195, left));
    drawing->shapeType = 0;
    drawing->mouseDown (eventAt (*drawing, 10, 100, right));
    drawing->mouseDrag (eventAt (*drawing, 10, 0, right)); // a ramp pushed to 1.5
    // Half the height dragged up makes the factor 1.5, and sample 1023 becomes -1 + 1.5 * 2 * 1023
    // / 1024, about 2. The release therefore has something to clamp.
    ASSERT_GT (array->getValue (1023), 1.4f);
    // Set beforehand, so that the false expected below has to come from the release.
    table->skipFileLoads = true;
    drawing->mouseUp (eventAt (*drawing, 10, 0, right));

    EXPECT_EQ (edited(), "1");
    EXPECT_TRUE (watch.suspendedWhenFlagged);
    EXPECT_FALSE (processor->isSuspended());
    EXPECT_FALSE (table->skipFileLoads);
    EXPECT_FLOAT_EQ (array->getValue (1023), 1.0f);
    EXPECT_FLOAT_EQ (array->getValue (1500), -1.0f);
    // The reference is taken after the clamp, so it holds the limited samples.
    for (int i = 0; i < 2048; i += 64)
        ASSERT_EQ (drawing->referenceCopy[(size_t) i], array->getValue (i));
    // The table holds the drawn cycle (its lowest band, at twice the length).
    ASSERT_EQ (table->size, 4096);
    // Position 2 * i matches sample i because the table is twice as long. Testing the mean error
    // leaves room for larger local deviations near the jumps of the drawn cycle.
    double error = 0.0;
    for (int i = 0; i < 2048; ++i)
        error += std::abs (table->data[2 * i] - array->getValue (i));
    EXPECT_LT (error / 2048.0, 0.03);

    // A double click still ends in a release that rebuilds.
    processor->state.setStringParameter (LFO1_WAS_EDITED, "0");
    drawing->mouseDown (eventAt (*drawing, 10, 5, left, 2));
    drawing->mouseUp (eventAt (*drawing, 10, 5, left, 2));
    EXPECT_EQ (edited(), "1");

    // The noise shape keeps the reference from before its first step.
    drawing->shapeType = 11;
    // For other shapes the release copies the array into the reference. With shape 11 it must not,
    // or a further stroke would pile noise on noise.
    const auto reference = drawing->referenceCopy;
    drawing->mouseDown (eventAt (*drawing, 250, 100, left));
    drawing->mouseDrag (eventAt (*drawing, 250, 50, left));
    drawing->mouseUp (eventAt (*drawing, 250, 50, left));
    EXPECT_EQ (drawing->referenceCopy, reference);
    processor->state.getStringParameter (LFO1_WAS_EDITED)->removeListener (&watch);
}

TEST_F (WaveformDrawStateTest, ATableOfAnyOtherNameIsNeitherFlaggedNorRebuilt)
{
    tessan::Wavetable other;
    other.name = "someTable";
    // A rebuild from the 2048-sample array would give a size of 4096, as in the test above, so an
    // unchanged 256 shows that the release left this table alone.
    std::vector<float> ramp (256);
    for (int i = 0; i < 256; ++i)
        ramp[(size_t) i] = (float) i / 256.0f;
    other.updateTableWithWaveform (ramp.data(), 256);
    // The drawing gets the real LFO 1 edit array and, below, the plugin state, so the table's name
    // is what holds back the flag and the rebuild.
    WaveformDraw d (array, &other, {});
    d.pluginState = &processor->state;
    d.setSize (300, 200);
    d.shapeType = 2;
    d.mouseDown (eventAt (d, 10, 10, left));
    d.mouseUp (eventAt (d, 10, 10, left));
    EXPECT_EQ (other.size, 256);
    EXPECT_FLOAT_EQ (other.data[100], 100.0f / 256.0f);
    EXPECT_EQ (edited(), "0");
    EXPECT_EQ (processor->state.getStringParameter (LFO2_WAS_EDITED)->value, "0");
}

TEST_F (WaveformDrawTest, ADrawingSmallerThanItsGridWritesNothing)
{
    drawing->gridColumns = 8;
    drawing->gridRows = 8;
    drawing->setSize (5, 200);
    WriteCounter counter;
    array->addListener (&counter);
    // 5 pixels over 8 columns is 0 in integer division, and -1 reports that there is no cell to
    // draw in.
    EXPECT_EQ (drawing->columnAt (3.0f), -1);
    drawing->mouseDown (eventAt (*drawing, 3, 3, left));
    drawing->mouseDrag (eventAt (*drawing, 4, 100, left));
    // Now the row height is 5 / 8 = 0 while the columns are wide enough, which covers the vertical
    // side.
    drawing->setSize (300, 5);
    drawing->mouseDown (eventAt (*drawing, 3, 3, left));
    drawing->mouseDrag (eventAt (*drawing, 200, 4, right));
    EXPECT_EQ (counter.writes, 0);
    array->removeListener (&counter);

    juce::Image image (juce::Image::ARGB, 300, 5, true);
    juce::Graphics g (image);
    drawing->paintEntireComponent (g, false); // no division by zero while painting either
}

TEST (WaveformDrawShapeSelector, PicksByIntegerCellsAndTellsListenersLastRegisteredFirst)
{
    WaveformDrawShapeSelector palette;
    palette.setSize (100, 130); // cells of 33 x 32, with remainders
    struct Recorder : WaveformDrawShapeSelector::Listener
    {
        Recorder (std::vector<std::pair<int, int>>& l, int i)
            : log (l)
            , id (i)
        {
        }
        void shapeChanged (int shape) override { log.push_back ({ id, shape }); }
        std::vector<std::pair<int, int>>& log;
        int id;
    };
    std::vector<std::pair<int, int>> log;
    Recorder first (log, 1), second (log, 2);
    palette.addListener (&first);
    palette.addListener (&second);
    // Registering the same listener twice must not make it heard twice, which the log size of 2
    // checks.
    palette.addListener (&first);

    // 40 / 33 is column 1 and 70 / 32 is row 2, so the index is 2 * 3 + 1 = 7.
    palette.mouseDown (eventAt (palette, 40, 70, left));
    EXPECT_EQ (palette.selectedShape, 7);
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0], std::make_pair (2, 7));
    EXPECT_EQ (log[1], std::make_pair (1, 7));

    // The right edge's remainder gives the next row's first icon, the bottom one an index above 11.
    EXPECT_EQ (palette.shapeAt ({ 99, 10 }), 3);
    palette.mouseDown (eventAt (palette, 99, 129, left));
    EXPECT_EQ (palette.selectedShape, 15);
    EXPECT_EQ (log.back(), std::make_pair (1, 15));

    palette.mouseMove (eventAt (palette, 70, 10, left));
    EXPECT_EQ (palette.hoveredShape, 2);
    // Hovering drops an index above 11, whereas a press on the same point selects 15.
    palette.mouseMove (eventAt (palette, 99, 129, left));
    EXPECT_EQ (palette.hoveredShape, -1) << "no icon there";
    palette.mouseMove (eventAt (palette, 5, 100, left));
    EXPECT_EQ (palette.hoveredShape, 9);
    palette.mouseExit (eventAt (palette, 5, 100, left));
    EXPECT_EQ (palette.hoveredShape, -1);

    // Smaller than its grid: nothing is selected or told.
    palette.setSize (2, 130);
    log.clear();
    // 2 / 3 is 0 pixels a column, so the press finds no cell and the old selection stays.
    palette.mouseDown (eventAt (palette, 1, 10, left));
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (palette.selectedShape, 15);
    juce::Image image (juce::Image::ARGB, 2, 130, true);
    juce::Graphics g (image);
    palette.paintEntireComponent (g, false);
    palette.removeListener (&first);
    palette.removeListener (&second);
}

TEST_F (WaveformDrawTest, APaletteChoiceReachesTheDrawingAndAnIndexAbove11InsertsNothing)
{
    WaveformDrawShapeSelector palette;
    palette.setSize (90, 120);
    palette.addListener (drawing.get());
    palette.mouseDown (eventAt (palette, 35, 95, left));
    EXPECT_EQ (drawing->shapeType, 10);
    // The cells stay 30 by 30, and the point in the leftover pixel gives 4 * 3 + 3 = 15. The
    // palette passes that on as it is, so the drawing has to cope with it when pressed.
    palette.setSize (91, 121);
    palette.mouseDown (eventAt (palette, 90, 120, left));
    EXPECT_EQ (drawing->shapeType, 15);
    const auto before = values();
    drawing->mouseDown (eventAt (*drawing, 10, 10, left));
    EXPECT_EQ (values(), before);
    palette.removeListener (drawing.get());
}
