/*
 * Checks the filter panel twice: on its own, for child order, bounds, visibility and tooltips, and
 * bound to a processor's state, for values travelling both ways. The two helpers imitate the main
 * window's wiring, in which knobs bind to parameters while the filter display listens to three of
 * them and reads modulation through raw pointers. Binding and unbinding belong together, because
 * the state outlives the panel that a test creates locally.
 */
#include "pages/sound/FilterComponent.h"

#include "Identifiers.h"
#include "processor/ProcessorFixture.h"
#include "state/FrequencyParameter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavori::test;

namespace
{
// The filter part of the main window's voice-control binding and modulation links.
void bindAsTheWindowDoes (FilterComponent& panel, tessan::PluginState& state)
{
    state.bind (FILTER_CUTOFF, &panel.cutoffKnob);
    state.bind (FILTER_RES, &panel.resonanceKnob);
    state.bind (FILTER_TYPE, &panel.typeKnob);
    state.bind (FILTER_SLOPE, &panel.slopeBox);
    // Read after the binding, which is what fills the box with its slope choices; taken earlier,
    // the text would not be the bound one.
    panel.slopeText = panel.slopeBox.getText();
    state.bind (FILTER_ATTACK, &panel.attackKnob);
    state.bind (FILTER_DECAY, &panel.decayKnob);
    state.bind (FILTER_SUSTAIN, &panel.sustainKnob);
    state.bind (FILTER_RELEASE, &panel.releaseKnob);
    state.bind (FILTER_ENV_AMOUNT, &panel.envAmountKnob);
    for (auto* id : { &FILTER_CUTOFF, &FILTER_RES, &FILTER_TYPE })
        state.addParameterListener (*id, &panel.display);
    // The display keeps pointers into this array instead of copies, so the matrix state has to
    // stay alive while they are in use. Entry 7 matches the matrix destination number of the
    // filter cutoff.
    auto* values = state.matrixState->destinationValues;
    panel.display.cutoffModulation = &values[7];
    panel.display.resonanceModulation = &values[8];
    panel.display.cutoffParameter = state.getParameter (FILTER_CUTOFF);
    panel.display.resonanceParameter = state.getParameter (FILTER_RES);
    panel.display.state = &state;
}

// Must run before the panel is destroyed, otherwise the state would keep pointers to dead controls
// and to the display.
void unbind (FilterComponent& panel, tessan::PluginState& state)
{
    for (auto* id : { &FILTER_CUTOFF, &FILTER_RES, &FILTER_TYPE })
        state.removeParameterListener (*id, &panel.display);
    // Goes through the whole parameter list, so a control added to the binding above needs no
    // matching line here.
    for (auto* p : state.parameters)
        p->unbindComponents();
}
} // namespace

TEST (FilterComponentLayout, TwelveChildrenAtTheirBoundsWithTheirTooltips)
{
    FilterComponent panel;
    EXPECT_EQ (panel.getWidth(), 400);
    EXPECT_EQ (panel.getHeight(), 800);
    ASSERT_EQ (panel.getNumChildComponents(), 12);

    // The rows follow the order in which the panel holds its children, since each one is compared
    // with the child at the same index. Bounds are x, y, width, height. A null tooltip start means
    // that no tooltip is checked.
    const struct
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
        bool visible;
        const char* tooltipStart;
    } children[] = {
        { &panel.display, { 20, 30, 352, 96 }, false, nullptr },
        { &panel.typeKnob, { 128, 96, 140, 40 }, true, "Select filter type. Lowpass" },
        { &panel.cutoffKnob, { 272, 80, 120, 120 }, true, "Filter Cutoff. Set the frequency" },
        { &panel.resonanceKnob, { 128, 232, 120, 120 }, true, "Filter Resonance. Increase" },
        { &panel.keytrackKnob, { 339, 159, 62, 62 }, false, "Filter Keytrack. Uses" },
        { &panel.slopeBox, { 390, 88, 54, 44 }, false, "Set filter slope in decibels" },
        { &panel.attackKnob, { 128, 380, 120, 120 }, true, "Set the attack time" },
        { &panel.decayKnob, { 272, 378, 120, 120 }, true, "Set the Decay time" },
        { &panel.sustainKnob, { 128, 532, 120, 120 }, true, "Set the Sustain amount" },
        { &panel.releaseKnob, { 272, 532, 120, 120 }, true, "Set the Release time" },
        { &panel.envAmountKnob, { 272, 232, 120, 120 }, true, "Envelope Amount. The Envelope" },
        { &panel.holdKnob, { 119, 244, 62, 62 }, false, "Set the Hold time" },
    };
    for (int i = 0; i < 12; ++i)
    {
        const auto& c = children[i];
        EXPECT_EQ (panel.getChildComponent (i), c.child) << i;
        EXPECT_EQ (c.child->getBounds(), c.bounds) << i;
        EXPECT_EQ (c.child->isVisible(), c.visible) << i;
        // A child that takes no tooltip is skipped silently, so this loop alone does not prove
        // that a tooltip exists.
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (c.child);
            tip != nullptr && c.tooltipStart)
            EXPECT_TRUE (tip->getTooltip().startsWith (c.tooltipStart)) << i;
    }
    EXPECT_TRUE (panel.typeKnob.getTooltip().endsWith ("depending on resonance level. "));
    EXPECT_TRUE (panel.attackKnob.getTooltip().endsWith ("**Has no effect unless the Env amount is set**"));
    EXPECT_NE (dynamic_cast<TavoriKnob*> (&panel.cutoffKnob), nullptr);

    EXPECT_FALSE (panel.slopeBox.withArrows);
    EXPECT_FALSE (panel.slopeBox.drawOutline);
    EXPECT_FALSE (panel.slopeBox.isTextEditable());
    // These are the texts shown while the box is empty, which it is until a state is bound.
    EXPECT_EQ (panel.slopeBox.getTextWhenNothingSelected(), "12dB");
    EXPECT_EQ (panel.slopeBox.getTextWhenNoChoicesAvailable(), "(no choices)");
    // The display is hidden, yet its timer has to run from construction.
    EXPECT_TRUE (panel.display.isTimerRunning());
}

class FilterComponentTest : public ProcessorFixture
{
protected:
    // The processor has to exist before a test can reach its parameters or state.
    FilterComponentTest() { build(); }

    // The cutoff's range is the identity 0..1 on a logarithmic frequency scale.
    void setCutoffHz (float hz) const
    {
        // Casting to a reference throws if the parameter is of another type, so a wrong set-up
        // fails here and not through odd numbers later.
        auto& p = dynamic_cast<tessan::FrequencyParameter&> (parameter (FILTER_CUTOFF));
        // Interpolates between the logarithms of the limits. With limits of 20 Hz and 20 kHz, 2000
        // Hz would give (3.301 - 1.301) / 3, or about 0.667.
        p.setValue ((float) ((std::log10 (hz) - p.logMinimum) / (p.logMaximum - p.logMinimum)));
    }
};

TEST_F (FilterComponentTest, BoundControlsAndTheHiddenDisplayFollowTheParameters)
{
    // Set before the panel exists, so the binding has to pick up current values and cannot rely on
    // a later change.
    setCutoffHz (2000.0f);
    setRanged (FILTER_RES, 0.5f);
    FilterComponent panel;
    bindAsTheWindowDoes (panel, processor->state);

    // Exact equality is fine here because the cutoff's range is 0..1 and the knob holds the
    // parameter's value unscaled.
    EXPECT_EQ (panel.cutoffKnob.getValue(), (double) parameter (FILTER_CUTOFF).getValue());
    EXPECT_GT (panel.slopeBox.getNumItems(), 1);
    EXPECT_EQ (panel.slopeText, panel.slopeBox.getText());
    EXPECT_FALSE (panel.slopeText.isEmpty());
    EXPECT_NEAR (panel.display.cutoff, 2000.0f, 0.1f);
    EXPECT_FLOAT_EQ (panel.display.resonance, 0.5f);
    // The display counts filter types from 0 and the parameter from 1.
    EXPECT_EQ (panel.display.filterType, 3); // FILTER_TYPE's default 4

    // Hidden, it still follows.
    setCutoffHz (500.0f);
    setRanged (FILTER_TYPE, 2.0f);
    // The change reaches the display through the message loop, so the test waits for it up to the
    // helper's limit.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return std::abs (panel.display.cutoff - 500.0f) < 0.1f; }));
    EXPECT_EQ (panel.display.filterType, 1);
    EXPECT_FALSE (panel.display.isVisible());

    // A knob move reaches the parameter.
    panel.resonanceKnob.setValue (0.9, juce::sendNotificationSync);
    EXPECT_NEAR (parameter (FILTER_RES).getRangedValue(), 0.9f, 1e-4f);

    // The position the preset selection sets: 0 at 20 Hz, 1 at 20 kHz.
    EXPECT_NEAR (VAStateFilterDisplay::cutoffPositionFor (20.0f), 0.0f, 1e-6f);
    EXPECT_NEAR (VAStateFilterDisplay::cutoffPositionFor (20000.0f), 1.0f, 1e-6f);
    // The geometric middle, the square root of 20 * 20000, which is halfway on a logarithmic
    // scale; a linear scale would put it near 0.03.
    EXPECT_NEAR (VAStateFilterDisplay::cutoffPositionFor (632.456f), 0.5f, 1e-5f);
    unbind (panel, processor->state);
}
