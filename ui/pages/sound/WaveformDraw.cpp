/*
 * Turns mouse gestures into values of a waveform array and draws that array as a curve. Presses
 * and drags are converted from pixels to grid cells, pass through the step methods and end in
 * insertShape, which writes the array and mirrors the cell when asked. The last cell, last mouse
 * height, shape height and noise amount are carried from one mouse event to the next, so a drag
 * relies on the press that set them. Values may leave -1..1 during a drag; mouseUp limits them
 * first and then has updateWavetable rebuild the table. The reference copy is the base that the
 * noise shape is added to.
 */
#include "pages/sound/WaveformDraw.h"

#include "Identifiers.h"

#include "dsp/Wavetable.h"
#include "state/FloatArrayParameter.h"
#include "state/PluginState.h"
#include "state/SuspensionHolder.h"
#include "state/ZelAudioProcessor.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <cmath>
#include <mutex>

WaveformDraw::WaveformDraw (tessan::FloatArrayParameter* array, tessan::Wavetable* table,
                            const juce::String& titleText)
    : waveform (array)
    , wavetable (table)
    , title (titleText)
    , referenceCopy ((size_t) referenceSize, 0.0f)
{
    // Gives the noise shape a base before the first edit; with no array the reference stays all
    // zeros.
    copyArrayToReference();
}

WaveformDraw::~WaveformDraw() = default;

void WaveformDraw::copyArrayToReference()
{
    if (waveform == nullptr)
        return;
    // Held over the whole loop, so the locked element writes cannot fall between two copied
    // values. An array shorter than the reference leaves the tail as it was.
    const std::lock_guard<std::recursive_mutex> guard (waveform->getLock());
    const int n = juce::jmin (referenceSize, waveform->getSize());
    for (int i = 0; i < n; ++i)
        referenceCopy[(size_t) i] = waveform->getValue (i);
}

void WaveformDraw::fillNoise (float* dest, int count)
{
    // JUCE's Random, so the pattern matches juce::Random (64).nextFloat().
    juce::uint64 seed = 64;
    for (int i = 0; i < count; ++i)
    {
        // The mask keeps the state to 48 bits after the multiply and add, and the upper 32 of them
        // become the output.
        seed = (seed * 0x5deece66dULL + 11) & 0xffffffffffffULL;
        const auto bits = (juce::uint32) (seed >> 16);
        // The divisor is 2^32 in float, since the largest 32-bit value already rounds up to it.
        const float u = (float) bits / ((float) std::numeric_limits<juce::uint32>::max() + 1.0f);
        // Bits close to 2^32 also round up when converted, which would give exactly 1; the cap
        // keeps the result below it.
        dest[i] = juce::jmin (u, 1.0f - std::numeric_limits<float>::epsilon());
    }
}

juce::Colour WaveformDraw::accentColourOf (const juce::Component& component)
{
    // The lookup is made only once the colour is known to be set, because JUCE asserts in debug
    // builds when a look and feel is asked for a colour it lacks.
    const int id = tessan::TessanDefaultLookAndFeel::mainColourId;
    if (component.isColourSpecified (id) || component.getLookAndFeel().isColourSpecified (id))
        return component.findColour (id);
    return juce::Colours::black;
}

//==============================================================================
int WaveformDraw::columnAt (float x) const
{
    // The cell width is rounded down, so pixels can remain at the right edge. With 100 pixels and
    // 3 columns a cell is 33 wide and x = 99 gives 3, which the limit brings back to column 2.
    // Positions left of the component during a drag end in column 0.
    const int cell = getWidth() / juce::jmax (1, gridColumns);
    if (cell <= 0 || gridColumns <= 0)
        return -1;
    return juce::jlimit (0, gridColumns - 1, (int) x / cell);
}

int WaveformDraw::rowAt (float y) const
{
    const int cell = getHeight() / juce::jmax (1, gridRows);
    if (cell <= 0 || gridRows <= 0)
        return -1;
    return juce::jlimit (0, gridRows - 1, (int) y / cell);
}

int WaveformDraw::lineRowAt (float y) const
{
    const int cell = getHeight() / juce::jmax (1, gridRows);
    if (cell <= 0 || gridRows <= 0)
        return -1;
    return juce::jlimit (0, gridRows, ((int) y + cell / 2) / cell);
}

//==============================================================================
void WaveformDraw::insertShape (int column, int row, float a, float b, float z)
{
    if (waveform == nullptr || gridColumns <= 0 || gridRows <= 0)
        return;
    const int n = waveform->getSize();
    // Rounded down, so values left over at the end of the array belong to no cell: 2048 values in
    // 3 columns make cells of 682 and leave 2 untouched.
    const int w = n / gridColumns;
    if (w > 0 && juce::isPositiveAndBelow (column, gridColumns))
    {
        const int s = w * column;
        // The rows divide the range from 1 at the top to -1 at the bottom. With 4 rows each is 0.5
        // high, and row 1 runs from 0.5 down to 0.
        const float h = 2.0f / (float) gridRows;
        const float top = 1.0f - (float) row * h;
        const float bottom = top - h;
        const float fw = (float) w;
        const float twoPi = juce::MathConstants<float>::twoPi;
        auto set = [this] (int index, float value) { waveform->setValue (index, value); };

        switch (shapeType)
        {
            case 0:
            case 1:
            {
                // The ramp starts on one edge of the cell, and the height factor a scales its
                // slope. At a = 1 the last value is one step short of the opposite edge; a larger
                // factor runs past it.
                const float step = a * h / fw;
                float v = shapeType == 0 ? bottom : top;
                for (int j = 0; j < w; ++j)
                {
                    set (s + j, v);
                    v += shapeType == 0 ? step : -step;
                }
                break;
            }
            // During a drag the row is a grid line from lineRowAt, so row gridRows gives the
            // lowest level, -1. The factor scales the level about zero, not about the cell.
            case 2:
                for (int j = 0; j < w; ++j)
                    set (s + j, top * a);
                break;
            case 3:
            case 4:
            {
                // Doubled because the line crosses the height in about half the cell and then
                // turns back.
                const float d = 2.0f * a * h / fw;
                const float sign = shapeType == 3 ? 1.0f : -1.0f;
                float v = shapeType == 3 ? bottom : top;
                for (int j = 0; j < w; ++j)
                {
                    set (s + j, v);
                    v += (s + j <= s + w / 2) ? sign * d : -sign * d;
                }
                break;
            }
            case 5:
            case 6:
            case 7:
            case 8:
            {
                // Shapes 5 and 6 run a full cosine cycle, 7 and 8 half of one. A negative sign
                // starts at the bottom of the cell, a positive one at its full height.
                const float sign = (shapeType == 5 || shapeType == 7) ? -1.0f : 1.0f;
                const float increment = (shapeType <= 6 ? 1.0f : 0.5f) / fw;
                float p = 0.0f;
                for (int j = 0; j < w; ++j)
                {
                    set (s + j, bottom + a * h * (0.5f + sign * 0.5f * std::cos (twoPi * p)));
                    p += increment;
                }
                break;
            }
            case 9:
            {
                // The curve factor b is the height reached at the middle of the cell: b = 0.2
                // gives k = -4, and x = 0.5 gives 0.5 / 2.5 = 0.2. It must stay off 0 and 1, where
                // this divides by zero or the first point becomes 0 / 0. The height factor a has
                // no effect here.
                const float k = 1.0f - 1.0f / b;
                for (int j = 0; j < w; ++j)
                {
                    const float x = (float) j / fw;
                    set (s + j, bottom + h * x / ((x - 1.0f) * k + x));
                }
                break;
            }
            case 10:
            {
                // The falling counterpart, measured down from the top. With b = 0.2, q is -0.25
                // and x = 0.5 gives -0.8, so the middle again lies at 0.2 of the cell height. The
                // same limits on b apply.
                const float q = 1.0f / (b - 1.0f) + 1.0f;
                for (int j = 0; j < w; ++j)
                {
                    const float x = (float) j / fw;
                    set (s + j, top + h * x / ((1.0f - x) * q - x));
                }
                break;
            }
            case noiseShape:
            {
                std::vector<float> u ((size_t) w);
                fillNoise (u.data(), w);
                for (int j = 0; j < w; ++j)
                {
                    const int i = s + j;
                    // Noise is added to the reference and not to the current array, so repeated
                    // calls during a drag replace the noise instead of piling it up. Positions
                    // past the reference use 0 as their base.
                    const float reference = i < referenceSize ? referenceCopy[(size_t) i] : 0.0f;
                    set (i, reference + z * (2.0f * u[(size_t) j] - 1.0f));
                }
                break;
            }
            default:
                break;
        }
    }
    // Reached for an unknown shape too, in which case the existing cell contents are mirrored.
    mirrorCell (column);
    repaint();
}

void WaveformDraw::mirrorCell (int column)
{
    if (!mirror || waveform == nullptr || gridColumns <= 0 || !juce::isPositiveAndBelow (column, gridColumns))
        return;
    const int w = waveform->getSize() / gridColumns;
    const int s = w * column;
    // The partner cell lies equally far from the other end: with 4 columns, column 1 writes column
    // 2. Values are reversed in time and negated, so the first value of the source becomes the
    // negated last value of the target.
    const int t = (gridColumns - 1 - column) * w;
    // For the middle column of an odd grid this reads values it has just rewritten.
    for (int j = 0; j < w; ++j)
        waveform->setValue (t + j, -waveform->getValue (s + w - 1 - j));
}

void WaveformDraw::updateWavetable()
{
    if (waveform == nullptr || wavetable == nullptr || pluginState == nullptr)
        return;

    // The table's name selects the flag to set. A table with another name is not rebuilt, though
    // the steps after that still run for it.
    static const std::pair<const juce::String*, const juce::String*> editedFlags[] = {
        { &LFO1_WAVETABLE, &LFO1_WAS_EDITED }, { &LFO2_WAVETABLE, &LFO2_WAS_EDITED },
        { &LFO3_WAVETABLE, &LFO3_WAS_EDITED }, { &LFO4_WAVETABLE, &LFO4_WAS_EDITED },
        { &OSC1_WAVETABLE, &OSC1_WAS_EDITED }, { &OSC2_WAVETABLE, &OSC2_WAS_EDITED },
    };
    const juce::String* flag = nullptr;
    for (const auto& entry : editedFlags)
        if (wavetable->name == *entry.first)
            flag = entry.second;

    // No block runs while the table changes.
    tessan::SuspensionHolder suspension (pluginState->getProcessor().getSuspension());
    suspension.hold();

    if (flag != nullptr)
    {
        pluginState->setStringParameter (*flag, "1");
        // The rebuild reads through the raw data pointer, so the lock has to cover the whole call.
        const std::lock_guard<std::recursive_mutex> guard (waveform->getLock());
        wavetable->updateTableWithWaveform (waveform->getData(), waveform->getSize());
    }
    // After a noise edit the old reference is kept, so the next noise drag starts from the same
    // base and replaces the earlier noise.
    if (shapeType != noiseShape)
        copyArrayToReference();
    wavetable->skipFileLoads = false;

    suspension.release();
}

//==============================================================================
void WaveformDraw::mouseDown (const juce::MouseEvent& event)
{
    // Each press starts again from full height and a small noise amount, so the changes made by a
    // drag are relative to that press.
    shapeHeight = 1.0f;
    noiseAmount = 0.08f;
    leftButtonDown = event.mods.isLeftButtonDown();
    rightButtonDown = event.mods.isRightButtonDown();
    const auto position = event.position;
    const int column = columnAt (position.x);
    const int row = rowAt (position.y);

    // The second press of a double click stamps nothing, and the noise shape waits for a drag.
    if (column >= 0 && row >= 0 && event.getNumberOfClicks() < 2 && !rightButtonDown && leftButtonDown &&
        shapeType != noiseShape)
    {
        insertShape (column, row, 1.0f, 0.2f, 0.08f);
        changeListeners.call ([] (ChangeListener& l) { l.waveformDrawn(); });
    }
    // Recorded for both buttons, because a right drag keeps working on the cell that was pressed.
    // The -1 of a drawing smaller than its grid becomes 0.
    lastColumn = juce::jmax (0, column);
    lastRow = juce::jmax (0, row);
    lastMouseY = position.y;
    repaint();
}

void WaveformDraw::paintStep (int column, int row)
{
    // Stamps only on entering another column or row, so moving within a cell writes nothing. When
    // both change, the same cell is written twice with equal values.
    if (column != lastColumn)
    {
        insertShape (column, row, 1.0f, 0.2f, noiseAmount);
        lastColumn = column;
        repaint();
    }
    if (row != lastRow)
    {
        insertShape (column, row, 1.0f, 0.2f, noiseAmount);
        lastRow = row;
        repaint();
    }
}

void WaveformDraw::heightStep (float y)
{
    const float H = (float) juce::jmax (1, getHeight());
    // A move over the full height changes the factor by 1, upward being positive: 50 pixels up in
    // a height of 200 adds 0.25. The sum is not limited, so dragging far down makes it negative
    // and turns shapes over.
    shapeHeight += (lastMouseY - y) / H;
    // Only the curve factor is limited, which keeps shapes 9 and 10 away from their divisions by
    // zero. The cell is the last one stamped or pressed, wherever the pointer is now.
    insertShape (lastColumn, lastRow, shapeHeight, juce::jlimit (0.005f, 0.999f, shapeHeight), noiseAmount);
    lastMouseY = y;
    repaint();
}

void WaveformDraw::noiseStep (float y)
{
    const float H = (float) juce::jmax (1, getHeight());
    // Starting from 0.08, 20 pixels up in a height of 200 gives 0.18. The column stays the pressed
    // one even when the pointer moves sideways.
    noiseAmount += (lastMouseY - y) / H;
    insertShape (lastColumn, lastRow, shapeHeight, 0.2f, noiseAmount);
    lastMouseY = y;
    repaint();
}

void WaveformDraw::mouseDrag (const juce::MouseEvent& event)
{
    const auto position = event.position;
    const int column = columnAt (position.x);
    // A drawing smaller than its grid has no cells to draw into.
    if (column >= 0 && rowAt (position.y) >= 0)
    {
        // The level shape snaps to grid lines instead of cells, so it needs its own row
        // calculation.
        if (shapeType == 2)
        {
            const int row = lineRowAt (position.y);
            if (leftButtonDown)
                paintStep (column, row);
            else if (rightButtonDown)
                heightStep (position.y);
        }
        else if (leftButtonDown)
        {
            const int row = rowAt (position.y);
            if (shapeType == noiseShape)
                noiseStep (position.y);
            else
                paintStep (column, row);
        }
        else if (rightButtonDown)
        {
            if (shapeType == noiseShape)
                noiseStep (position.y);
            else
                heightStep (position.y);
        }
    }
    changeListeners.call ([] (ChangeListener& l) { l.waveformDrawn(); });
}

void WaveformDraw::mouseUp (const juce::MouseEvent&)
{
    // Height and noise factors can push values past the range while dragging. Limiting them before
    // the rebuild gives the table values within -1..1, and only values that change are written.
    if (waveform != nullptr)
        for (int i = 0; i < waveform->getSize(); ++i)
        {
            const float v = waveform->getValue (i);
            const float clamped = juce::jlimit (-1.0f, 1.0f, v);
            if (clamped != v)
                waveform->setValue (i, clamped);
        }
    updateWavetable();
    changeListeners.call ([] (ChangeListener& l) { l.waveformDrawn(); });
}

//==============================================================================
void WaveformDraw::paint (juce::Graphics& g)
{
    const auto accent = accentColourOf (*this);
    const int W = getWidth(), H = getHeight();

    g.setColour (accent);
    g.drawRect (getLocalBounds(), 1);

    g.setColour (juce::Colours::grey.withAlpha ((juce::uint8) 0xB2));
    // Starts at 1 because the frame already marks the outer edge.
    for (int k = 1; k < gridRows; ++k)
    {
        const float y = (float) k * (float) H / (float) gridRows;
        g.drawLine (0.0f, y, (float) W, y, 1.0f);
    }
    for (int k = 1; k < gridColumns; ++k)
    {
        const float x = (float) k * (float) W / (float) gridColumns;
        g.drawLine (x, 0.0f, x, (float) H, 1.0f);
    }

    // Drawn first, so the edited waveform lies over it.
    if (morphSource != nullptr)
        drawMorphWaveform (g);
    drawWaveform (g);

    if (title.isNotEmpty())
    {
        g.setColour (accent);
        g.setFont (26.0f);
        g.drawFittedText (title, juce::Rectangle<int> (0, 0, W, 40), juce::Justification::centred, 1);
    }
}

namespace
{
float pointY (float v, int H)
{
    // Maps 1 to the top, 0 to the middle and -1 to the bottom; values beyond the range during a
    // drag stay on the edge.
    return juce::jlimit (0.0f, (float) H, (0.5f - 0.5f * v) * (float) H);
}
} // namespace

void WaveformDraw::drawWaveform (juce::Graphics& g)
{
    if (waveform == nullptr || waveform->getSize() == 0 || getWidth() <= 0)
        return;
    const auto accent = accentColourOf (*this);
    const int n = waveform->getSize(), W = getWidth(), H = getHeight();
    const float* values = waveform->getData();

    // Array values per pixel. For 2048 values over 400 pixels this is 5.12, and its fraction 0.12
    // is the blend between neighbouring reads for every column.
    const float step = (float) n / (float) W;
    const float f = step - std::floor (step);
    juce::Path path;
    // The path starts and ends just outside the component near mid height, so the fill closes
    // along the zero level and the stroke's ends stay out of view.
    path.startNewSubPath (-1.0f, (float) H / 2.0f);
    float p = 0.0f;
    for (int i = 0; i < W; ++i)
    {
        p += step;
        if (p >= (float) (n - 1))
            p = 0.0f;
        const float A = values[(int) p];
        // The next read wraps to the start as the position does, and the minimum keeps it inside
        // the array.
        const int next = (p + step >= (float) (n - 1)) ? 0 : juce::jmin (n - 1, (int) (p + step));
        const float B = values[next];
        path.lineTo ((float) i, pointY (A + (B - A) * f, H));
    }
    path.lineTo ((float) (W + 1), (float) (H / 2));

    g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 0x99), 0.0f, 0.0f,
                                             accent.withAlpha ((juce::uint8) 0x1A), 0.0f, (float) H, false));
    g.fillPath (path);
    g.setColour (accent);
    g.drawRect (getLocalBounds(), 1);
    g.setColour (accent.withAlpha ((juce::uint8) 0xE6));
    g.strokePath (path, juce::PathStrokeType (3.0f));
}

void WaveformDraw::drawMorphWaveform (juce::Graphics& g)
{
    if (morphSource == nullptr || getWidth() <= 0)
        return;
    const int tables = morphSource->size();
    const int t0 = (int) morphPosition;
    if (t0 < 0 || t0 >= tables)
        return;
    // At the last table there is no successor, so it is blended with itself.
    const int t1 = juce::jmin (t0 + 1, tables - 1);
    auto* first = (*morphSource)[t0];
    auto* second = (*morphSource)[t1];
    if (first == nullptr || second == nullptr)
        return;
    const int n = juce::jmin (first->getSize(), second->getSize());
    if (n == 0)
        return;
    const int W = getWidth(), H = getHeight();
    // The whole part of the position picks the table and the fraction the blend: 1.25 shows table
    // 1 with a quarter of table 2.
    const float g1 = morphPosition - (float) t0;
    const float ratio = (float) n / (float) W;
    const int step = (int) ratio;
    const float f = ratio - (float) step;

    juce::Path path;
    path.startNewSubPath (-1.0f, (float) H / 2.0f);
    int index = 0;
    for (int i = 0; i < W; ++i)
    {
        index += step;
        if (index >= n - 1)
            index = 0;
        const int next = juce::jmin (n - 1, index + 1);
        // Each table is first interpolated between two neighbouring values, and then the two
        // results are blended by the morph fraction.
        const float a = first->getValue (index) + (first->getValue (next) - first->getValue (index)) * f;
        const float b = second->getValue (index) + (second->getValue (next) - second->getValue (index)) * f;
        path.lineTo ((float) i, pointY (a + (b - a) * g1, H));
    }
    g.setColour (juce::Colours::grey.withAlpha ((juce::uint8) 0xCC));
    g.strokePath (path, juce::PathStrokeType (2.0f));
}
