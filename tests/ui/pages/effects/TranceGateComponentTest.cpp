/*
 * Exercises the trance gate page in both directions: mouse gestures on the gate must end up as
 * step values in the state's array, and the step being played and the number of active steps must
 * come back to the display. The mouse handlers are called directly with hand-made events, so
 * presses and drags take effect at once, while the polled values need a running message loop. The
 * last test adds an audio thread that processes blocks while steps are written and polled.
 */
#include "pages/effects/TranceGateComponent.h"
#include "Identifiers.h"

#include "support/MessageLoop.h"
#include "ui/EffectPageFixture.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tavori::test;

namespace
{
// Both points are relative to the component. The event counts as dragged when the current point
// differs from the one where the button went down, so a plain press passes the same point twice.
juce::MouseEvent
gateEvent (juce::Component& c, juce::Point<int> p, juce::Point<int> down,
           juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, down.toFloat(), now, 1, p != down);
}

class TranceGateComponentTest : public EffectPageFixture
{
protected:
    void SetUp() override
    {
        EffectPageFixture::SetUp();
        panel = std::make_unique<TranceGateComponent>();
        // The bounds checked below follow from this size: the gate is 584 wide with 8 pixels on
        // each side.
        panel->setSize (600, 600);
        panel->bindToState (state(), EFFECT_RACK);
    }
    void TearDown() override
    {
        unbindAll();
        panel.reset();
    }

    GateComponent& gate() { return panel->gate; }
    tessan::FloatArrayParameter& steps() { return *state().getFloatArray (TRANCE_GATE_ARRAY); }
    // The column width is cut to a whole number, 584 / 16 = 36, and 3 pixels step inside the
    // column's left edge: column 4 gives 4 * 36 + 3 = 147.
    int columnX (int column) { return column * (gate().getWidth() / 16) + 3; }
    void press (int x, int y) { gate().mouseDown (gateEvent (gate(), { x, y }, { x, y })); }

    std::unique_ptr<TranceGateComponent> panel;
};
} // namespace

TEST_F (TranceGateComponentTest, LaysOutKnobsAndRingsThemOnTheirDestinations)
{
    EXPECT_EQ (gate().getBounds(), juce::Rectangle<int> (8, 8, 584, 384));
    EXPECT_EQ (panel->speedKnob.getBounds(), juce::Rectangle<int> (360, 440, 80, 80));
    EXPECT_EQ (panel->stepsKnob.getBounds(), juce::Rectangle<int> (270, 440, 80, 80));
    EXPECT_EQ (panel->smoothKnob.getBounds(), juce::Rectangle<int> (180, 440, 80, 80));
    // The label is 20 pixels wider than its knob and shares its centre at x = 220; it starts 6
    // pixels above the knob's lower edge.
    EXPECT_EQ (panel->smoothLabel.getBounds(), juce::Rectangle<int> (170, 514, 100, 30));
    EXPECT_EQ (panel->speedKnob.modulationValue, destination (56));
    EXPECT_EQ (panel->stepsKnob.modulationValue, destination (55));
    EXPECT_EQ (panel->smoothKnob.modulationValue, destination (54));
    EXPECT_EQ (panel->stepsKnob.getComponentID(), TRANCE_GATE_STEPS);
    EXPECT_EQ (gate().steps, &steps());
    EXPECT_EQ (gate().numSteps, 16);
    EXPECT_EQ (gate().activeSteps, 16) << "the Steps parameter's value";
    // In milliseconds, so about 15 polls a second.
    EXPECT_EQ (panel->getTimerInterval(), 66);
}

TEST_F (TranceGateComponentTest, PollShowsTheStepTheGatePlays)
{
    // Written straight into the shared atomic, in place of a running gate. The panel learns of it
    // from its timer, so the message loop has to run.
    state().tranceGateStep.store (5);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return gate().runningStep == 5; }));
    EXPECT_EQ (panel->lastShownStep, 5);
}

TEST_F (TranceGateComponentTest, PressStoresTheHeightAtAThousandthAndShowsTheReadout)
{
    // The top edge is 1 and the bottom edge 0, so values fall as y grows.
    press (columnX (2), 0);
    EXPECT_FLOAT_EQ (steps().getValue (2), 1.0f);
    press (columnX (3), gate().getHeight());
    EXPECT_FLOAT_EQ (steps().getValue (3), 0.0f);
    press (columnX (4), 100); // 1 - 100/384 = 0.73958...
    EXPECT_FLOAT_EQ (steps().getValue (4), 0.74f);
    EXPECT_TRUE (gate().readout.isVisible());
    EXPECT_EQ (gate().readout.getText(), "0.74");
    // The readout sits 16 pixels to the right of the pointer: 147 + 16 = 163.
    EXPECT_EQ (gate().readout.getPosition(), juce::Point<int> (columnX (4) + 16, 100));

    press (7, 250);
    // 1 - 250/384 = 0.34896, stored as 0.349. Rounding to hundredths would give 0.35, which the
    // 0.74 case above could not tell apart.
    EXPECT_FLOAT_EQ (steps().getValue (0), 0.349f);
    // Near the right edge the readout goes 100 pixels to the left.
    press (gate().getWidth() - 10, gate().getHeight() - 5);
    // The pointer is at (574, 379) and the readout at (474, 354), so near the bottom it is also
    // moved up, by 25 pixels.
    EXPECT_EQ (gate().readout.getPosition(),
               juce::Point<int> (gate().getWidth() - 110, gate().getHeight() - 30));

    gate().mouseUp (gateEvent (gate(), { 1, 1 }, { 1, 1 }));
    EXPECT_FALSE (gate().readout.isVisible());
}

TEST_F (TranceGateComponentTest, InactiveStepsAreFadedButEditableAndFollowTheStepsParameter)
{
    tessan::TessanDefaultLookAndFeel laf;
    panel->setLookAndFeel (&laf);
    panel->stepsKnob.setValue (4.0, juce::sendNotificationSync);
    EXPECT_EQ (gate().activeSteps, 4);
    // Full-height bars everywhere, so a difference between two columns in the picture comes from
    // the fade and not from their values.
    for (int i = 0; i < 16; ++i)
        steps().setValue (i, 1.0f);

    // The image starts transparent, so the alpha read back is what the gate itself painted.
    juce::Image image (juce::Image::ARGB, gate().getWidth(), gate().getHeight(), true);
    {
        juce::Graphics g (image);
        gate().paintEntireComponent (g, true);
    }
    const int y = gate().getHeight() / 2;
    // With four active steps, column 3 is the last solid one and column 4 the first faded one.
    // 0x1A is 26 of 255, about a tenth, with 2 allowed for rounding; the check against 0 keeps
    // faded bars visible.
    EXPECT_GT (image.getPixelAt (columnX (3) + 10, y).getAlpha(), 0xC0);
    EXPECT_LE (image.getPixelAt (columnX (4) + 10, y).getAlpha(), 0x1A + 2);
    EXPECT_GT (image.getPixelAt (columnX (4) + 10, y).getAlpha(), 0);

    press (columnX (9), gate().getHeight());
    EXPECT_FLOAT_EQ (steps().getValue (9), 0.0f);

    // A load that changes Steps moves the fade at once, without touching the knob.
    setRanged (TRANCE_GATE_STEPS, 12.0f);
    const auto preset = savePresetAs ("Twelve Steps");
    // Moving to 6 and waiting for it proves that the later 12 comes from the preset.
    setRanged (TRANCE_GATE_STEPS, 6.0f);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return gate().activeSteps == 6; }));
    ASSERT_TRUE (state().loadPreset (preset));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return gate().activeSteps == 12; }));
    // The panel outlives the local look and feel, so it must let go of it before the test returns.
    panel->setLookAndFeel (nullptr);
}

TEST_F (TranceGateComponentTest, CommandDragMovesAtHalfSpeedFromTheStepsHeight)
{
    const int h = gate().getHeight(); // 384
    steps().setValue (6, 0.5f);
    const int x = columnX (6);
    // Pressed near the top, then dragged 40 pixels down with the command key.
    gate().mouseDown (gateEvent (gate(), { x, 10 }, { x, 10 }));
    // The press has just written the height at y = 10, about 0.974. The step is put back to 0.5 so
    // that the drag starts from a height unlike the pointer's.
    steps().setValue (6, 0.5f);
    gate().lastY = 10;
    gate().mouseDrag (gateEvent (
        gate(), { x, 50 }, { x, 10 },
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier)));
    // The step's height is 0.5 * 384 = 192, and 40 pixels at half speed add 20. The result, 1 -
    // 212/384 = 0.4479, is stored as 0.448.
    const int target = (int) ((float) h * 0.5f) + 20;
    EXPECT_NEAR (steps().getValue (6),
                 juce::roundToInt ((1.0f - (float) target / (float) h) * 1000.0f) / 1000.0f, 1e-6f);
    // The full pointer position is kept, not the halved one, so the next move is measured from
    // where the pointer really is.
    EXPECT_EQ (gate().lastY, 50);

    // Without the key the step jumps to the pointer.
    gate().mouseDrag (gateEvent (gate(), { x, 96 }, { x, 10 }));
    // 1 - 96/384 = 0.75, whatever the step held before.
    EXPECT_FLOAT_EQ (steps().getValue (6), 0.75f);
}

TEST_F (TranceGateComponentTest, DragPastTheEdgesWritesTheEndColumnsClampedAndSkipsColumnsBetween)
{
    for (int i = 0; i < 16; ++i)
        steps().setValue (i, 0.5f);
    const int h = gate().getHeight();
    gate().mouseDown (gateEvent (gate(), { columnX (8), 100 }, { columnX (8), 100 }));
    // One event jumps from column 8 to beyond the left edge. The column is clamped to 0 and the
    // height to 1, and columns 1 to 7 are not filled in along the way.
    gate().mouseDrag (gateEvent (gate(), { -50, -30 }, { columnX (8), 100 }));
    EXPECT_FLOAT_EQ (steps().getValue (0), 1.0f);
    gate().mouseDrag (gateEvent (gate(), { gate().getWidth() + 80, h + 40 }, { columnX (8), 100 }));
    EXPECT_FLOAT_EQ (steps().getValue (15), 0.0f);
    // Column 8 is left out because the press itself changed it.
    for (int i = 1; i < 15; ++i)
        if (i != 8)
        {
            EXPECT_FLOAT_EQ (steps().getValue (i), 0.5f) << i;
        }
}

TEST_F (TranceGateComponentTest, WithoutAnArrayNothingIsReadOrWritten)
{
    tessan::TessanDefaultLookAndFeel laf;
    // This gate is not bound to a state, so it has no array; each handler and the painting must
    // cope with that.
    GateComponent bare;
    bare.setLookAndFeel (&laf);
    bare.setSize (320, 200);
    bare.mouseDown (gateEvent (bare, { 30, 20 }, { 30, 20 }));
    bare.mouseDrag (gateEvent (bare, { 50, 60 }, { 30, 20 }));
    bare.mouseMove (gateEvent (bare, { 50, 60 }, { 50, 60 }));
    EXPECT_FLOAT_EQ (bare.readoutValue, 0.0f);
    juce::Image image (juce::Image::ARGB, 320, 200, true);
    juce::Graphics g (image);
    bare.paintEntireComponent (g, true);
    bare.setLookAndFeel (nullptr);
}

// The gate's step and levels cross threads: run the rack's gate on an audio
// thread while the editor writes steps and the panel polls the step.
TEST_F (TranceGateComponentTest, StepsAndRunningStepCrossThreadsWithoutRaces)
{
    setRanged (TRANCE_GATE_ONOFF, 1.0f);
    // Done before the thread starts, so no block is processed while the processor is being
    // prepared.
    processor->prepareToPlay (44100.0, 256);
    std::atomic<bool> stop{ false };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (!stop.load())
            {
                buffer.clear();
                // The audio side holds the callback lock for each block. The loop below does not
                // take it, so step writes and polls can overlap a block.
                const juce::ScopedLock sl (processor->getCallbackLock());
                processor->processBlock (buffer, midi);
            }
        });
    for (int round = 0; round < 200; ++round)
    {
        press (columnX (round % 16), round % gate().getHeight());
        // Called directly, so each round polls once without running the message loop.
        panel->timerCallback();
    }
    stop.store (true);
    // The thread uses local variables by reference and the processor, so it must have ended before
    // resources are released and the locals go away.
    audio.join();
    processor->releaseResources();
    // Where the gate stands depends on thread timing, so the range of the step is checked and not
    // an exact value.
    EXPECT_TRUE (juce::isPositiveAndBelow (panel->lastShownStep, 16) || panel->lastShownStep == 0);
}
