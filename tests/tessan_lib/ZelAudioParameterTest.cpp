/*
 * Checks how a parameter stores its value normalised between 0 and 1 yet hands it to callbacks,
 * texts and bound components in its own range. A setValue that changes the value runs the
 * callbacks before it returns, while listeners and bound components follow later from the message
 * loop, so tests of that second half run messages before they look. updateComponent refreshes a
 * component at once. Setting an equal value starts neither half.
 */
#include "state/ZelAudioParameter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using tessan::ZelAudioParameter;

namespace
{
struct CountingListener : ZelAudioParameter::Listener
{
    int calls = 0;
    void parameterChanged (ZelAudioParameter&) override { ++calls; }
};

ZelAudioParameter makeGain()
{
    // The range is 48 wide, so normalised 0.5 is 0, 0.75 is 12 and 0.25 is -12. Under C++17 the
    // returned object is built directly in the caller's variable, without a copy or move.
    return ZelAudioParameter ("gain", "Gain", 0.0f, -24.0f, 24.0f, 0.0f, 1.0f);
}
} // namespace

TEST (ZelAudioParameter, ConstructorNormalisesAndClampsTheDefault)
{
    // (6 + 24) / 48 = 0.625.
    ZelAudioParameter p ("gain", "Gain", 6.0f, -24.0f, 24.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (p.getDefaultValue(), 0.625f);
    EXPECT_FLOAT_EQ (p.getValue(), 0.625f);
    EXPECT_FLOAT_EQ (p.getRangedValue(), 6.0f);

    ZelAudioParameter above ("a", "A", 50.0f, 0.0f, 10.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (above.getValue(), 1.0f);
}

TEST (ZelAudioParameter, SetValueClampsAndTreatsNaNAsZero)
{
    struct Case
    {
        float in, stored;
    };
    for (auto c : { Case{ 1.7f, 1.0f }, Case{ -3.0f, 0.0f }, Case{ 0.25f, 0.25f },
                    Case{ std::numeric_limits<float>::quiet_NaN(), 0.0f },
                    Case{ std::numeric_limits<float>::infinity(), 1.0f } })
    {
        // Each case starts afresh at 0.5, which none of them expects, so no case can pass on what
        // an earlier one left behind.
        ZelAudioParameter p ("x", "X", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f);
        p.setValue (c.in);
        EXPECT_FLOAT_EQ (p.getValue(), c.stored) << c.in;
    }
}

// The stored juce::Value cannot tell a double closer to 0 than its epsilon
// from 0: such a value is stored as 0, so that setting 0 afterwards is never
// lost and a switch set to it is off.
TEST (ZelAudioParameter, AValueTooSmallToTellFromZeroIsZero)
{
    ZelAudioParameter p ("x", "X", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f);
    std::vector<float> calls;
    p.addCallback ([&calls] (float v) { calls.push_back (v); });
    p.setValue (std::numeric_limits<float>::denorm_min());
    EXPECT_EQ (p.getValue(), 0.0f);
    // 1e-6 must still differ from 0: going up to it is the second call and going back to 0 the
    // third. The first was the drop from 0.5 to 0.
    p.setValue (1.0e-6f);
    p.setValue (0.0f);
    EXPECT_EQ (p.getValue(), 0.0f);
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls.back(), 0.0f);
}

TEST (ZelAudioParameter, CallbacksRunInOrderWithTheRangedValueBeforeSetValueReturns)
{
    auto p = makeGain();
    std::vector<std::pair<int, float>> calls;
    for (int i = 0; i < 3; ++i)
        p.addCallback ([&calls, i] (float v) { calls.emplace_back (i, v); });

    p.setValue (0.75f);
    ASSERT_EQ (calls.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (calls[(size_t) i].first, i);
        EXPECT_FLOAT_EQ (calls[(size_t) i].second, 12.0f);
    }
}

TEST (ZelAudioParameter, AnEqualValueCallsNothingAndLeavesSetByCode)
{
    auto p = makeGain();
    int calls = 0;
    p.addCallback ([&calls] (float) { ++calls; });
    CountingListener listener;
    p.addListener (&listener);
    // addListener has already called the listener once, so the count starts again here.
    listener.calls = 0;

    p.setValue (0.5f); // the default
    EXPECT_EQ (calls, 0);
    EXPECT_FALSE (p.setByCode);
    EXPECT_FALSE (p.isUpdatePending());
    tavori::test::pumpMessages();
    EXPECT_EQ (listener.calls, 0);
}

TEST (ZelAudioParameter, ValueLockedBlocksEverySet)
{
    auto p = makeGain();
    int calls = 0;
    p.addCallback ([&calls] (float) { ++calls; });
    p.valueLocked = true;
    p.setValue (0.9f);
    p.setValue (0.0f);
    EXPECT_FLOAT_EQ (p.getValue(), 0.5f);
    EXPECT_EQ (calls, 0);
}

TEST (ZelAudioParameter, RefreshIsAsynchronousAndOnlyWhenEnabled)
{
    auto p = makeGain();
    juce::Slider slider;
    p.bind (&slider);
    CountingListener listener;
    p.addListener (&listener);
    listener.calls = 0;

    p.setValue (0.75f);
    // Only the message loop carries 0.75 * 48 - 24 = 12 over to the slider.
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0); // not yet
    EXPECT_TRUE (tavori::test::runMessageLoopUntil ([&] { return slider.getValue() == 12.0; }));
    EXPECT_EQ (listener.calls, 1);
    EXPECT_FALSE (p.setByCode);

    // With asyncRefresh off the slider stays at 12 even after messages have run, until
    // updateComponent sets 0.25 * 48 - 24 = -12 directly.
    p.asyncRefresh = false;
    p.setValue (0.25f);
    tavori::test::pumpMessages (50);
    EXPECT_DOUBLE_EQ (slider.getValue(), 12.0);
    p.updateComponent();
    EXPECT_DOUBLE_EQ (slider.getValue(), -12.0);
}

TEST (ZelAudioParameter, AddListenerKeepsOneEntryButCallsAgain)
{
    auto p = makeGain();
    CountingListener listener;
    p.addListener (&listener);
    p.addListener (&listener);
    EXPECT_EQ (listener.calls, 2);
    p.addListener (nullptr);

    listener.calls = 0;
    p.setValue (0.1f);
    tavori::test::pumpMessages();
    EXPECT_EQ (listener.calls, 1);
}

TEST (ZelAudioParameter, Texts)
{
    auto p = makeGain();
    // Normalised 0 would be -24 in this range, so "0.00" shows that the text comes from the
    // current value and not from the argument.
    EXPECT_EQ (p.getText (0.0f, 0), "0.00");
    EXPECT_EQ (p.getDisplayText(), "Gain: 0.00");
    EXPECT_FLOAT_EQ (p.getValueForText ("12.5 dB"), 12.5f);
    EXPECT_EQ (p.getName (2), "Gain");
    EXPECT_TRUE (p.isMetaParameter());

    ZelAudioParameter type ("t", "Type", 1.0f, 0.0f, 3.0f, 1.0f, 1.0f);
    type.valueStrings = { "LP", "BP", "HP" };
    type.hasValueStrings = true;
    EXPECT_EQ (type.getText (0.0f, 0), "BP");
    type.setValue (1.0f); // 3 is past the last string
    EXPECT_EQ (type.getText (0.0f, 0), "");
}

TEST (ZelAudioParameter, TextOfASliderInADisabledParentIsDisabled)
{
    auto p = makeGain();
    juce::Component parent;
    juce::Slider slider;
    parent.addAndMakeVisible (slider);
    p.bind (&slider);
    EXPECT_EQ (p.getText (0.0f, 0), "0.00");
    // The slider's own flag is untouched: in JUCE a component counts as enabled only while its
    // parents are enabled too.
    parent.setEnabled (false);
    EXPECT_EQ (p.getText (0.0f, 0), "Disabled");
    p.unbindComponents();
}

TEST (ZelAudioParameter, SetRangeCallsCallbacksOnlyWithABoundSlider)
{
    ZelAudioParameter p ("amt", "Amount", 0.0f, -1.0f, 1.0f, 0.0f, 1.0f);
    std::vector<float> received;
    p.addCallback ([&received] (float v) { received.push_back (v); });

    p.setRange (-24.0f, 24.0f, 0.0f, 1.0f);
    EXPECT_TRUE (received.empty());
    // The normalised value survives a change of range, so the ranged value moves: 0.5 is 0 here
    // and 5 in the 0 to 10 range below.
    EXPECT_FLOAT_EQ (p.getValue(), 0.5f);

    juce::Slider slider;
    p.bind (&slider);
    p.setRange (0.0f, 10.0f, 1.0f, 1.0f);
    ASSERT_EQ (received.size(), 1u);
    EXPECT_FLOAT_EQ (received[0], 5.0f);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 10.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 5.0);
    p.unbindComponents();
}

TEST (ZelAudioParameter, ButtonAndComboBoxFollowTheValue)
{
    ZelAudioParameter p ("mode", "Mode", 0.0f, 0.0f, 4.0f, 1.0f, 1.0f);
    juce::ComboBox box;
    for (int i = 1; i <= 5; ++i)
        box.addItem (juce::String (i), i);
    // Values 0 to 4 become item IDs 1 to 5, because a ComboBox uses ID 0 for no selection.
    p.comboIdOffset = true;
    p.bind (&box, true);
    EXPECT_EQ (box.getSelectedId(), 1);

    p.setValue (0.5f);
    EXPECT_TRUE (tavori::test::runMessageLoopUntil ([&] { return box.getSelectedId() == 3; }));
    // Lets any change message from the box run too: selecting ID 3 for 0.5 * 4 = 2 must not write
    // another value back.
    tavori::test::pumpMessages();
    EXPECT_FLOAT_EQ (p.getValue(), 0.5f);

    ZelAudioParameter on ("on", "On", 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    juce::ToggleButton button;
    on.bind (&button);
    on.setValue (1.0f);
    EXPECT_TRUE (tavori::test::runMessageLoopUntil ([&] { return button.getToggleState(); }));
    tavori::test::pumpMessages();
    EXPECT_FLOAT_EQ (on.getValue(), 1.0f);
    p.unbindComponents();
    on.unbindComponents();
}
