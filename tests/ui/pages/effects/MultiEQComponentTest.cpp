/*
 * Checks the equaliser panel, where four bands are shown as handles on a display and as columns of
 * controls below it. A handle's x follows the band's frequency; its y follows the gain for a Peak
 * band and the bandwidth for a Lowpass band. The tests push values through in both directions,
 * from parameters and presets to the handles and from drags, menu clicks and the wheel back to
 * knobs and parameters. Knob notices arrive asynchronously, so a test that sets a parameter pumps
 * messages before it reads a handle.
 */
#include "pages/effects/MultiEQComponent.h"
#include "Identifiers.h"

#include "support/MessageLoop.h"
#include "ui/EffectPageFixture.h"
#include "ui/ScriptedMenuPresenter.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
const juce::String freqIDs[] = { EQ_BAND1_FREQ, EQ_BAND2_FREQ, EQ_BAND3_FREQ, EQ_BAND4_FREQ };
const juce::String gainIDs[] = { EQ_BAND1_GAIN, EQ_BAND2_GAIN, EQ_BAND3_GAIN, EQ_BAND4_GAIN };
const juce::String typeIDs[] = { EQ_BAND1_TYPE, EQ_BAND2_TYPE, EQ_BAND3_TYPE, EQ_BAND4_TYPE };

// Builds a single-click event at p in the component's own coordinates. The press position equals
// the current one and the drag flag is false, so it reads as a press or a wheel turn, not as a
// drag.
juce::MouseEvent eventOn (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}

class MultiEQComponentTest : public EffectPageFixture
{
protected:
    void SetUp() override
    {
        EffectPageFixture::SetUp();
        panel = std::make_unique<MultiEQComponent>();
        panel->setSize (600, 600);
        panel->bindToState (state(), EFFECT_RACK);
    }
    void TearDown() override
    {
        // The parameters let go of the knobs while the panel still exists; the reset comes second.
        unbindAll();
        panel.reset();
    }

    float W() const { return (float) panel->display.getWidth(); }
    float H() const { return (float) panel->display.getHeight(); }
    // A handle is stored as a rectangle whose corner lies 18 pixels left of and above the point it
    // marks, so positions are compared through the centre.
    juce::Point<float> centre (int band) const { return panel->display.handles[band].getCentre(); }
    // The drag report, then the knobs' asynchronous notices.
    void dragBand (int band, float x, float y)
    {
        // x and y are fractions of the display, with y growing downwards: 0 is the top edge, 1 the
        // bottom, and 1.4 lies below it.
        panel->bandMoved (band, x, y);
        pumpMessages (30);
    }

    std::unique_ptr<MultiEQComponent> panel;
};
} // namespace

TEST_F (MultiEQComponentTest, LaysOutTheDisplayAndFourBandColumns)
{
    EXPECT_EQ (panel->display.getBounds(), juce::Rectangle<int> (8, 8, 554, 350));
    // 145 pixels per column, so the third band's knob is at x 40 + 2 * 145 = 330.
    const int col = (600 - 20) / 4;
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (panel->bandwidthKnobs[k].getBounds(), juce::Rectangle<int> (40 + k * col, 420, 64, 64));
        EXPECT_EQ (panel->bandNumberLabels[k].getBounds(), juce::Rectangle<int> (34 + k * col, 380, 80, 40));
        EXPECT_EQ (panel->bandwidthLabels[k].getBounds(), juce::Rectangle<int> (24 + k * col, 480, 100, 30));
        EXPECT_EQ (panel->typeBoxes[k].getBounds(), juce::Rectangle<int> (26 + k * col, 516, 96, 32));
        EXPECT_EQ (panel->typeLabels[k].getBounds(), juce::Rectangle<int> (26 + k * col, 548, 96, 30));
        // Frequency and gain have knobs, which hold the values, but the user reaches them through
        // the handles.
        EXPECT_FALSE (panel->frequencyKnobs[k].isVisible());
        EXPECT_FALSE (panel->gainKnobs[k].isVisible());
        EXPECT_EQ (panel->typeBoxes[k].getNumItems(), 3);
    }
    EXPECT_EQ (panel->bandNumberLabels[2].getText(), "3");
    EXPECT_FLOAT_EQ (panel->bandNumberLabels[2].getFont().getHeight(), 30.0f);
    // The last child is drawn in front of its siblings and gets the mouse first.
    EXPECT_EQ (panel->getIndexOfChildComponent (&panel->display), panel->getNumChildComponents() - 1);

    // Frequency names sit 8 pixels left of the grid lines they name.
    for (double f : { 50.0, 1000.0, 10000.0 })
    {
        const auto box = panel->frequencyLabelBounds (f);
        // xForFrequency counts from the display's left edge, which is at x 8 in the panel. Using
        // its result as a panel coordinate is what puts the name 8 pixels to the left.
        EXPECT_EQ (box.getX(), (int) panel->display.xForFrequency (f, 554));
        // The display's lower edge: 8 + 350.
        EXPECT_EQ (box.getY(), 358);
        EXPECT_EQ (panel->display.getX() + box.getX() - 8, box.getX());
    }
}

TEST_F (MultiEQComponentTest, HandlesFollowFrequencyGainAndBandwidth)
{
    setRanged (EQ_BAND1_GAIN, 6.0f);
    setNormalised (EQ_BAND1_FREQ, 0.25f);
    setRanged (EQ_BAND2_TYPE, 1.0f); // Lowpass
    setRanged (EQ_BAND2_BANDWIDTH, 0.8f);
    pumpMessages (50);
    panel->resized();

    EXPECT_FLOAT_EQ (panel->display.handles[0].getX(), W() * 0.25f - 18.0f);
    // The height covers 24 dB with 0 dB in the middle. A gain of 6 dB gives 0.5 - 0.25, a centre a
    // quarter of the way down, and -12 dB gives the bottom edge.
    EXPECT_FLOAT_EQ (panel->display.handles[0].getY(), (0.5f - 6.0f / 24.0f) * H() - 18.0f);
    EXPECT_EQ (panel->display.bandTypes[1], EQDisplay::lowpass);
    // For a Lowpass band the height is one minus the bandwidth, so 0.8 lies a fifth of the way
    // down.
    EXPECT_NEAR (panel->display.handles[1].getY(), (1.0f - 0.8f) * H() - 18.0f, 0.05f);
    EXPECT_FLOAT_EQ (panel->handleYForGain (-12.0f), H() - 18.0f);
    EXPECT_FLOAT_EQ (panel->handleYForBandwidth (0.0f), H() - 18.0f);
}

TEST_F (MultiEQComponentTest, DraggedHandlesClampToTheParameterRanges)
{
    panel->typeBoxes[0].setSelectedId (1, juce::sendNotificationSync); // Lowpass
    dragBand (0, 0.5f, 0.0f);
    // The top edge asks for a bandwidth of 1 and gets the upper limit, 0.995.
    EXPECT_NEAR (panel->bandwidthKnobs[0].getValue(), 0.995, 1e-6);
    EXPECT_NEAR (centre (0).x, 0.5f * W(), 1e-3f);

    dragBand (0, 0.5f, 1.0f);
    EXPECT_NEAR (panel->bandwidthKnobs[0].getValue(), 0.3, 1e-6);
    // The bottom edge asks for 0 and gets 0.3. The handle goes where the limited value belongs, 1
    // - 0.3 = 0.7 of the height, and does not stay under the pointer.
    EXPECT_NEAR (centre (0).y, 0.7f * H(), 0.05f);

    // A Peak band below the display gets -12 dB; its handle stops at H - 18.
    dragBand (2, 0.3f, 1.4f);
    // y 1.4 would mean (0.5 - 1.4) * 24 = -21.6 dB; the range ends at -12, which is the normalised
    // 0 checked below.
    EXPECT_FLOAT_EQ ((float) panel->gainKnobs[2].getValue(), -12.0f);
    EXPECT_FLOAT_EQ (panel->display.handles[2].getY(), H() - 18.0f);
    EXPECT_FLOAT_EQ (parameter (EQ_BAND3_GAIN).getValue(), 0.0f);

    // Band -1 (a press on no handle) moves nothing.
    juce::Rectangle<float> before[4];
    std::copy (std::begin (panel->display.handles), std::end (panel->display.handles), before);
    dragBand (-1, 0.9f, 0.9f);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (panel->display.handles[k], before[k]);
}

TEST_F (MultiEQComponentTest, TypeChangeMovesTheHandleAtOnceAndGainLeavesAShelfAlone)
{
    setRanged (EQ_BAND3_BANDWIDTH, 0.9f);
    pumpMessages (30);
    const float peakY = panel->display.handles[2].getY();
    // No messages are pumped between here and the checks, so the handle has to move within the
    // notification itself.
    panel->typeBoxes[2].setSelectedId (1, juce::sendNotificationSync);
    EXPECT_NE (panel->display.handles[2].getY(), peakY);
    EXPECT_NEAR (panel->display.handles[2].getY(), 0.1f * H() - 18.0f, 0.05f);

    const float shelfY = panel->display.handles[2].getY();
    // As a Peak band, 9 dB would put the centre at 0.5 - 9 / 24 = 0.125 of the height. A Lowpass
    // band takes its height from the bandwidth, so nothing may move.
    panel->gainKnobs[2].setValue (9.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (panel->display.handles[2].getY(), shelfY);
}

TEST_F (MultiEQComponentTest, RightOrCtrlClickOnAHandleOffersTheThreeTypes)
{
    ScriptedMenuPresenter presenter;
    // The answer is looked up by the item's text, so the test does not depend on the menu's
    // numbering.
    presenter.answer = [] (const juce::PopupMenu& m) { return ScriptedMenuPresenter::idOf (m, "Lowpass"); };
    const auto onHandle = centre (1);
    panel->mouseDown (
        eventOn (panel->display, onHandle, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    ASSERT_EQ (presenter.shown, 1);

    int items = 0;
    // Just the band's current type, Peak, may carry a tick.
    for (juce::PopupMenu::MenuItemIterator it (presenter.lastMenu); it.next(); ++items)
        EXPECT_EQ (it.getItem().isTicked, it.getItem().text == "Peak") << it.getItem().text;
    EXPECT_EQ (items, 3);
    // Seven arrays of four controls and the display: 4 * 7 + 1 = 29.
    EXPECT_EQ (panel->getNumChildComponents(), 29) << "the menu's stand-in target is gone again";
    pumpMessages (30);
    EXPECT_EQ (panel->typeBoxes[1].getSelectedId(), 1);
    // Here selection ID and parameter value are the same number, unlike the compressor's boxes,
    // where ID 1 stands for 0.
    EXPECT_FLOAT_EQ (parameter (EQ_BAND2_TYPE).getRangedValue(), 1.0f);

    // The centre is asked for again, because the change to Lowpass makes the handle's height
    // follow the bandwidth.
    panel->mouseDown (
        eventOn (panel->display, centre (1), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ (presenter.shown, 2);
    // A right click beside the handles and a left click on one must both leave the menu count at
    // 2.
    panel->mouseDown (eventOn (panel->display, { 2.0f, 2.0f },
                               juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    panel->mouseDown (
        eventOn (panel->display, centre (1), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (presenter.shown, 2);
}

TEST_F (MultiEQComponentTest, WheelChangesOnlyTheBandwidthOncePerNotch)
{
    setRanged (EQ_BAND2_BANDWIDTH, 0.6f);
    pumpMessages (30);
    const auto handleBefore = panel->display.handles[1];
    const double bandwidthBefore = panel->bandwidthKnobs[1].getValue();

    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    // The wheel reaches the panel the two ways JUCE delivers it: as the
    // display's mouse listener, and passed up by the display.
    const auto event = eventOn (panel->display, centre (1), {});
    panel->mouseWheelMove (event, wheel);
    panel->display.mouseWheelMove (event, wheel);
    pumpMessages (30);

    // One notch of 0.5 lowers the bandwidth by 0.5 / 150, about 0.0033, so 0.6 becomes roughly
    // 0.5967. Counting both deliveries would give twice that.
    EXPECT_NEAR (panel->bandwidthKnobs[1].getValue(), bandwidthBefore - 0.5 / (600 / 4), 1e-4);
    EXPECT_FLOAT_EQ (panel->display.bandwidths[1], (float) panel->bandwidthKnobs[1].getValue());
    // The band is a Peak, whose handle depends on frequency and gain, so it stays where it was.
    EXPECT_EQ (panel->display.handles[1], handleBefore);

    // Off every handle nothing changes.
    panel->mouseWheelMove (eventOn (panel->display, { 2.0f, 2.0f }, {}), wheel);
    pumpMessages (30);
    EXPECT_NEAR (panel->bandwidthKnobs[1].getValue(), bandwidthBefore - 0.5 / 150, 1e-4);
}

TEST_F (MultiEQComponentTest, HandlesFollowAPresetLoadThatChangesNoType)
{
    setNormalised (EQ_BAND1_FREQ, 0.6f);
    setRanged (EQ_BAND1_GAIN, -6.0f);
    setNormalised (EQ_BAND4_FREQ, 0.2f);
    const auto preset = savePresetAs ("EQ Moved");
    setNormalised (EQ_BAND1_FREQ, 0.1f);
    setRanged (EQ_BAND1_GAIN, 3.0f);
    setNormalised (EQ_BAND4_FREQ, 0.9f);
    pumpMessages (50);
    panel->resized();
    // Makes sure the handle has left the saved position; otherwise the wait below could succeed
    // without the load moving anything.
    ASSERT_NEAR (centre (0).x, 0.1f * W(), 1e-3f);

    ASSERT_TRUE (state().loadPreset (preset));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return std::abs (centre (0).x - 0.6f * W()) < 1e-3f; }));
    // -6 dB lies below the middle: 0.5 + 0.25 of the height.
    EXPECT_NEAR (centre (0).y, (0.5f + 6.0f / 24.0f) * H(), 1e-3f);
    EXPECT_NEAR (centre (3).x, 0.2f * W(), 1e-3f);

    // The host state takes the same road.
    juce::MemoryBlock chunk;
    // 0.4 is saved and 0.8 set afterwards, so the handle has to travel back when the chunk is
    // restored.
    setNormalised (EQ_BAND4_FREQ, 0.4f);
    processor->getStateInformation (chunk);
    setNormalised (EQ_BAND4_FREQ, 0.8f);
    pumpMessages (50);
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return std::abs (centre (3).x - 0.4f * W()) < 1e-3f; }));
}
