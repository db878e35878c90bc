/*
 * Drives the plugin state through a fixture that registers three parameters, a, b and c, with a
 * test processor, then looks things up by ID, changes them and counts what listeners hear. Bound
 * functions and string listeners are told within the call that sets a value, while a parameter
 * listener may have an update pending, which the test flushes by hand. Spies and widgets live on a
 * test's stack, while the state belongs to the fixture and outlives them.
 */
#include "state/PluginState.h"
#include "state/UIScaleRatio.h"
#include "support/TestEnvironment.h"
#include "support/TestProcessor.h"
#include "ui/DravikLookAndFeel.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <vector>

using tessan::PluginState;
using tessan::ZelAudioParameter;

namespace
{
class PluginStateTest : public ::testing::Test
{
protected:
    PluginStateTest()
    {
        for (auto id : { "a", "b", "c" })
            state.addAudioParameter (
                new ZelAudioParameter (id, juce::String (id).toUpperCase(), 0.0f, -1.0f, 1.0f, 0.0f, 1.0f),
                juce::String (id) == "b");
    }

    // Declared before the reference, since members are initialised in this order and the reference
    // binds to the processor's own state.
    tavori::test::TestProcessor processor;
    PluginState& state = processor.state;
};

struct StringSpy : tessan::StringParameter::Listener
{
    std::vector<std::pair<juce::String, juce::String>> heard;
    void StringChanged (juce::String name, juce::String value) override { heard.emplace_back (name, value); }
};

struct OrderSpy : PluginState::Listener
{
    OrderSpy (std::vector<int>& log, int id)
        : calls (log)
        , me (id)
    {
    }
    std::vector<int>& calls;
    int me;
    void presetLoaded() override { calls.push_back (me); }
};
} // namespace

TEST_F (PluginStateTest, RegistersWithTheProcessorInOrder)
{
    const auto& flat = processor.getParameters();
    ASSERT_EQ (flat.size(), 3);
    ASSERT_EQ (state.parameters.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (flat[i], state.parameters[i]);
        EXPECT_EQ (flat[i]->getParameterIndex(), i);
    }
    EXPECT_FALSE (state.getParameter ("a")->silentLoad);
    EXPECT_TRUE (state.getParameter ("b")->silentLoad);
    EXPECT_EQ (state.getParameter ("B"), nullptr); // IDs compare exactly
}

TEST_F (PluginStateTest, BindToFunctionCallsAtOnceOnlyWhenAsked)
{
    std::vector<float> now, later;
    // The last argument asks for a call with the current value at once, so this list starts with 0
    // and the other stays empty until a change.
    state.bindToFunction (
        "a", [&now] (float v) { now.push_back (v); }, true);
    state.bindToFunction (
        "a", [&later] (float v) { later.push_back (v); }, false);
    ASSERT_EQ (now.size(), 1u);
    EXPECT_FLOAT_EQ (now[0], 0.0f);
    EXPECT_TRUE (later.empty());

    state.getParameter ("a")->setValue (1.0f);
    EXPECT_EQ (now.size(), 2u);
    ASSERT_EQ (later.size(), 1u);
    EXPECT_FLOAT_EQ (later[0], 1.0f);

    state.unbindFunctions ("a");
    state.unbindFunctions ("c"); // nothing bound: nothing happens
    // 1 to 0 is a real change that would have reached both functions, so the unchanged counts show
    // that one unbind removed the two of them.
    state.getParameter ("a")->setValue (0.0f);
    EXPECT_EQ (now.size(), 2u);
    EXPECT_EQ (later.size(), 1u);
}

TEST_F (PluginStateTest, BindsWidgetsByID)
{
    juce::Slider slider;
    juce::ToggleButton button;
    state.getParameter ("b")->setValue (0.5f);
    state.bind ("a", &slider);
    state.bind ("b", &button);

    EXPECT_EQ (slider.getName(), "A");
    EXPECT_DOUBLE_EQ (slider.getMinimum(), -1.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 1.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
    EXPECT_TRUE (button.getToggleState()); // any value but 0 shows on
    EXPECT_EQ (button.getName(), "B");

    // The widgets are locals and die before the parameters, so their bindings are dropped while
    // both sides still exist.
    for (auto* p : state.parameters)
        p->unbindComponents();
}

TEST_F (PluginStateTest, ParameterListenersAreAddedAndRemovedByID)
{
    struct Spy : ZelAudioParameter::Listener
    {
        int calls = 0;
        void parameterChanged (ZelAudioParameter&) override { ++calls; }
    } spy;
    state.addParameterListener ("c", &spy);
    EXPECT_EQ (spy.calls, 1);
    state.removeParameterListener ("c", &spy);
    state.getParameter ("c")->setValue (1.0f);
    // Runs a pending asynchronous update now, so the steady count means the listener is gone and
    // not that its message is still waiting.
    state.getParameter ("c")->handleUpdateNowIfNeeded();
    EXPECT_EQ (spy.calls, 1);
}

TEST_F (PluginStateTest, StringParametersWithOneNameAreAllUpdatedAndNotified)
{
    state.addStringParameter ("samNa", "none");
    state.addStringParameter ("samNa", "other");
    state.addStringParameter ("crex", "x");
    StringSpy spy;
    state.addStringParameterListener ("samNa", &spy);
    state.addStringParameterListener ("missing", &spy);

    state.setStringParameter ("samNa", "Rain");
    // The listener was added to both parameters of that name, so one set is heard twice; the
    // unknown name added nothing.
    ASSERT_EQ (spy.heard.size(), 2u);
    EXPECT_EQ (spy.heard[0], std::make_pair (juce::String ("samNa"), juce::String ("Rain")));
    EXPECT_EQ (state.stringParameters[0]->value, "Rain");
    EXPECT_EQ (state.stringParameters[1]->value, "Rain");
    EXPECT_EQ (state.stringParameters[1]->defaultValue, "other");
    EXPECT_EQ (state.getStringParameter ("crex")->value, "x");

    state.setStringParameter ("samNa", "Rain"); // unchanged still notifies
    EXPECT_EQ (spy.heard.size(), 4u);
    state.setStringParameter ("nobody", "z");
    EXPECT_EQ (spy.heard.size(), 4u);
}

TEST_F (PluginStateTest, EffectRackOrdersAndFloatArrays)
{
    auto* order = state.addEffectRackOrder (new tessan::EffectRackOrder ("efRa", 12));
    EXPECT_EQ (state.getEffectRackOrder ("efRa"), order);
    EXPECT_EQ (state.getEffectRackOrder ("efRa2"), nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (order->getSlot (i), i);

    struct Spy : tessan::EffectRackOrder::Listener
    {
        int calls = 0;
        void effectOrderChanged() override { ++calls; }
    } spy;
    order->addListener (&spy);
    // A list shorter than the rack replaces the leading slots and leaves the rest: slot 2 keeps 2
    // and the count stays 12. Setting the order does not call the listeners by itself; the one
    // call counted comes from notifyListeners.
    order->setOrder ({ 3, 1 });
    order->notifyListeners();
    EXPECT_EQ (spy.calls, 1);
    EXPECT_EQ (order->getSlot (0), 3);
    EXPECT_EQ (order->getSlot (1), 1);
    EXPECT_EQ (order->getSlot (2), 2);
    EXPECT_EQ (order->getNumSlots(), 12);
    order->removeListener (&spy);

    auto* gate = state.addFloatArray (new tessan::FloatArrayParameter ("trGarr", 16, 100.0f, false));
    EXPECT_EQ (state.getFloatArray ("trGarr"), gate);
    EXPECT_EQ (gate->getSize(), 16);
    EXPECT_FLOAT_EQ (gate->getValue (15), 100.0f);
    gate->setValue (3, 50.0f);
    gate->setValue (16, 1.0f); // out of range: ignored
    EXPECT_FLOAT_EQ (gate->getValue (3), 50.0f);
    // Reading past the end gives 0, not the 100 that the array was created with.
    EXPECT_FLOAT_EQ (gate->getValue (16), 0.0f);
}

TEST_F (PluginStateTest, ListenersAreAddedOnceAndCalledLastFirst)
{
    std::vector<int> calls;
    OrderSpy one (calls, 1), two (calls, 2);
    state.addListener (&one);
    state.addListener (&two);
    // Adding it again must not move it either: at the end of the list it would be called first and
    // the result would read 1, 2.
    state.addListener (&one);
    state.addListener (nullptr);
    state.callListeners ([] (PluginState::Listener& l) { l.presetLoaded(); });
    EXPECT_EQ (calls, (std::vector<int>{ 2, 1 }));
    EXPECT_EQ (processor.presetLoadedCalls, 1); // the processor base registered first

    state.removeListener (&two);
    state.removeListener (&one);
}

TEST_F (PluginStateTest, RunTimeValuesSettingsRootAndLookAndFeel)
{
    EXPECT_TRUE (state.values.contains (tessan::UI_SCALE_RATIO));
    EXPECT_DOUBLE_EQ ((double) state.values[tessan::UI_SCALE_RATIO], 1.0);
    EXPECT_EQ (state.settingsRoot, tavori::test::TestEnvironment::getDataHome().getChildFile ("TessanVST"));
    EXPECT_EQ (state.presetName, "Init");
    EXPECT_EQ (state.bankName, "Arps");
    EXPECT_EQ (state.presetExtension, "tessan");

    EXPECT_EQ (state.getLookAndFeel().state, &state);

    // A look and feel handed in later reads the scale through the state.
    state.setLookAndFeel (std::make_unique<DravikLookAndFeel>());
    // Fetched after the exchange, because the state now holds a different object from the one read
    // above.
    auto& lnf = state.getLookAndFeel();
    EXPECT_EQ (lnf.state, &state);
    juce::Slider s;
    EXPECT_FLOAT_EQ (lnf.getSliderPopupFont (s).getHeight(), 26.0f);
    state.values.set (tessan::UI_SCALE_RATIO, 0.75);
    // 26 times 0.75 is 19.5, cut to 19. The font follows the new ratio without the look and feel
    // being set again.
    EXPECT_FLOAT_EQ (lnf.getSliderPopupFont (s).getHeight(), 19.0f);
}
