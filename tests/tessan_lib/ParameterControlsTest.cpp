/*
 * Drives sliders, buttons and combo boxes bound to audio parameters and checks both ends of the
 * path: the callback bound to the parameter, and the gestures and values the host hears. Mouse
 * hands synthetic events to a widget and then to the parameter, HostLog records what the processor
 * announces, and the fixture joins a gain parameter, two sliders and a small component tree.
 * Widget refreshes and late combo box notifications travel through the message loop, so a test
 * pumps it before it relies on either. A widget local to a test is unbound before the test body
 * ends, because the parameter outlives it.
 */
#include "state/BeatFractionParameterType.h"
#include "state/DecibelsParameter.h"
#include "state/OnOffParameter.h"
#include "support/MessageLoop.h"
#include "support/TestProcessor.h"
#include "ui/PopupDisplayComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using tavori::test::pumpMessages;
using tavori::test::runMessageLoopUntil;
using tessan::ZelAudioParameter;

namespace
{
// What the host hears of the parameters: gestures and announced values, in order.
struct HostLog : juce::AudioProcessorListener
{
    // Formatted with four decimals exactly as in valueEvent(), or no comparison would match. The
    // parameter index is dropped, so the entries of all parameters of the processor share one
    // list.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float v) override
    {
        events.push_back ("value " + juce::String (v, 4).toStdString());
        ++values;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
    {
        events.push_back ("begin");
        ++begins;
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override
    {
        events.push_back ("end");
        ++ends;
    }

    std::vector<std::string> events;
    // Clearing events leaves these counters alone; they run for the whole life of the log.
    int values = 0, begins = 0, ends = 0;
};

// Builds the entry HostLog stores for a normalised value: 0.25 gives "value 0.2500". Comparing
// text with four decimals hides float noise below that precision.
std::string valueEvent (float normalised)
{
    return "value " + juce::String (normalised, 4).toStdString();
}

// Mouse events as the desktop's main mouse source delivers them: first to the
// widget's own handler, then to its mouse listener, the parameter.
class Mouse
{
public:
    explicit Mouse (juce::MouseListener& listenerToUse)
        : listener (listenerToUse)
    {
    }

    // An enter or exit carries no button and a click count of 0, so neither receiver can take it
    // for a press.
    void enter (juce::Component& c)
    {
        const auto e = event (c, {}, {}, 0, false);
        c.mouseEnter (e);
        listener.mouseEnter (e);
    }

    void exit (juce::Component& c)
    {
        const auto e = event (c, {}, {}, 0, false);
        c.mouseExit (e);
        listener.mouseExit (e);
    }

    void down (juce::Component& c, juce::Point<float> position,
               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        // Stored before event() runs, because event() copies the press position, and the press
        // time below, into the event it builds. Later drags and the release report the same
        // origin.
        downPosition = position;
        downTime = juce::Time::getCurrentTime();
        // Kept until up(), since JUCE's drag and release events still name the button that is
        // held.
        buttons = mods;
        const auto e = event (c, position, mods, clicks, false);
        c.mouseDown (e);
        listener.mouseDown (e);
    }

    // What only the listener hears of a press; the widget's own reaction is JUCE's.
    void downToListenerOnly (juce::Component& c, juce::ModifierKeys mods, int clicks)
    {
        // Neither downPosition nor buttons is touched, so this press stands alone and needs no
        // up() after it.
        downTime = juce::Time::getCurrentTime();
        listener.mouseDown (event (c, {}, mods, clicks, false));
    }

    void drag (juce::Component& c, juce::Point<float> position)
    {
        const auto e = event (c, position, buttons, 1, true);
        c.mouseDrag (e);
        listener.mouseDrag (e);
    }

    void up (juce::Component& c, juce::Point<float> position)
    {
        // The release counts as dragged only if it lies elsewhere than the press. Its click count
        // is 1 even after a double press, so only the press tells the parameter about a double
        // click.
        const auto e = event (c, position, buttons, 1, position != downPosition);
        c.mouseUp (e);
        listener.mouseUp (e);
        buttons = {};
    }

    // A press and release where the widget already stands, so that the widget
    // itself changes nothing.
    void click (juce::Slider& s, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                int clicks = 1)
    {
        // Taken before the press, so that press and release hit the same point. The slider must
        // already show the parameter's value: with a refresh still pending, the press would land
        // on the old value and change it.
        const auto at = positionOf (s, s.getValue());
        down (s, at, mods, clicks);
        up (s, at);
    }

    // Asks the slider for the x coordinate of a value, so tests speak in decibels and not pixels.
    // Half the height keeps the point inside the slider; a horizontal slider takes its value from
    // x alone.
    static juce::Point<float> positionOf (juce::Slider& s, double value)
    {
        return { s.getPositionOfValue (value), (float) s.getHeight() * 0.5f };
    }

private:
    // Uses the component both as the event's target and as its originator, as for an event that
    // has not been passed on from a child. Positions are relative to that component.
    juce::MouseEvent event (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods,
                            int clicks, bool dragged) const
    {
        return juce::MouseEvent (
            juce::Desktop::getInstance().getMainMouseSource(), position, mods,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY, &c, &c, juce::Time::getCurrentTime(), downPosition,
            downTime, clicks, dragged);
    }

    // Held by reference: the parameter behind it must outlive this object.
    juce::MouseListener& listener;
    juce::Point<float> downPosition;
    juce::Time downTime;
    juce::ModifierKeys buttons;
};

// JUCE's answer to "is this a stand-alone application" for the lifetime of the scope.
class StandaloneAppScope
{
public:
    StandaloneAppScope()
        : previous (juce::JUCEApplicationBase::createInstance)
    {
        // JUCE's isStandaloneApp() only asks whether this pointer is set, so a function that
        // creates nothing is enough. It must have no captures to convert to a plain function
        // pointer.
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    }
    // A failed ASSERT returns from the test early, and the destructor still runs then. Without the
    // restore, later tests would find themselves in a stand-alone application.
    ~StandaloneAppScope() { juce::JUCEApplicationBase::createInstance = previous; }

private:
    juce::JUCEApplicationBase::CreateInstanceFunction previous;
};

// A window-like tree: the top-level component, its first child (the editor's
// content) and a panel inside that holding the widgets.
class ParameterControlsTest : public ::testing::Test
{
protected:
    ParameterControlsTest()
    {
        // Registration comes first, since the next call looks the parameter up by its ID "gain".
        // The closing false keeps the function from running for the present value: the drag test
        // finds -12 as the first entry of engine, with no 0 before it.
        processor.state.addAudioParameter (gain);
        processor.state.bindToFunction (
            "gain", [this] (float v) { engine.push_back (v); }, false);
        processor.addListener (&host);

        // Each level has its own offset where it matters: the slider at (50, 20) in a panel at
        // (100, 100) starts at (150, 120) in the content. Code that mixed up the coordinate
        // systems would place the bubble wrongly.
        top.setBounds (0, 0, 800, 400);
        top.addAndMakeVisible (content);
        content.setBounds (0, 0, 800, 400);
        content.addAndMakeVisible (panel);
        panel.setBounds (100, 100, 600, 200);
        for (auto* s : { &slider, &linkedSlider })
        {
            s->setSliderStyle (juce::Slider::LinearHorizontal);
            // Without a text box the full width belongs to the track, and the slider has no child
            // that could take mouse events.
            s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            panel.addAndMakeVisible (*s);
        }
        slider.setBounds (50, 20, 482, 24);
        linkedSlider.setBounds (50, 80, 482, 24);
    }

    ~ParameterControlsTest() override
    {
        // Done while the sliders still exist. Members are destroyed in reverse order, so the
        // sliders go before the processor and the parameter it owns. Tests that never bound a
        // slider or have already unbound it pass here too, so the call has to accept having
        // nothing to unbind.
        gain->unbindComponents();
        processor.removeListener (&host);
        // Nothing of this test may reach the next one.
        pumpMessages (20);
    }

    // Left to each test, so that tests with widgets of their own run without a slider on the gain
    // parameter.
    void bindSlider() { processor.state.bind ("gain", &slider); }

    // Maps -24..24 dB linearly to 0..1: -12 dB gives (-12 + 24) / 48 = 0.25, and 0 dB gives 0.5.
    float normalised (float dB) const { return gain->getRange().convertTo0to1 (dB); }

    // Declared first and therefore destroyed last, after the widgets, the host log and the mouse
    // that refer to it or to its parameter.
    tavori::test::TestProcessor processor;
    // -24..24 dB in whole steps, default 0 dB; the processor owns it once registered.
    tessan::DecibelsParameter* gain =
        new tessan::DecibelsParameter ("gain", "Gain", 0.0f, -24.0f, 24.0f, 1.0f, 1.0f, -100.0f);
    // The ranged values, in decibels, that the function bound to "gain" received, in order.
    std::vector<float> engine;
    HostLog host;
    // Must stay below gain, because its initialiser dereferences that pointer.
    Mouse mouse{ *gain };

    juce::Component top, content, panel;
    juce::Slider slider, linkedSlider;
};
} // namespace

TEST_F (ParameterControlsTest, ADragSendsOneGestureAndTheValuesInStepWithTheSlider)
{
    bindSlider();
    EXPECT_EQ (slider.getName(), "Gain");
    EXPECT_DOUBLE_EQ (slider.getMinimum(), -24.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 24.0);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 1.0);

    // The press alone moves the slider from 0 to -12 dB, which is why the expected list has a
    // value right after "begin" and before any drag.
    mouse.down (slider, Mouse::positionOf (slider, -12.0));
    for (const double dB : { -6.0, 3.0, 18.0 })
    {
        mouse.drag (slider, Mouse::positionOf (slider, dB));
        // An exact comparison works because the slider snaps to its 1 dB interval, whatever
        // fraction of a pixel the position carries.
        EXPECT_DOUBLE_EQ (slider.getValue(), dB);
        EXPECT_FLOAT_EQ (gain->getRangedValue(), (float) dB);
        ASSERT_FALSE (engine.empty());
        EXPECT_FLOAT_EQ (engine.back(), (float) dB);
        pumpMessages (5);
    }
    mouse.up (slider, Mouse::positionOf (slider, 18.0));
    pumpMessages();

    const std::vector<std::string> expected{ "begin",
                                             valueEvent (normalised (-12.0f)),
                                             valueEvent (normalised (-6.0f)),
                                             valueEvent (normalised (3.0f)),
                                             valueEvent (normalised (18.0f)),
                                             "end" };
    // The whole list is compared, so a second gesture, a repeated value or an echo caused by a
    // refresh would fail here. In numbers the values are 0.2500, 0.3750, 0.5625 and 0.8750.
    EXPECT_EQ (host.events, expected);
    EXPECT_EQ (engine, (std::vector<float>{ -12.0f, -6.0f, 3.0f, 18.0f }));
    // The refreshes after each step put the slider where it already was.
    EXPECT_DOUBLE_EQ (slider.getValue(), 18.0);
    EXPECT_FALSE (gain->setByCode);
}

TEST_F (ParameterControlsTest, AValueFromCodeDuringADragDropsTheNextSliderCallback)
{
    // Follows the setByCode flag: setValue() raises it, the next slider callback finds it, gives
    // up its own value and lowers it, and the callback after that is taken again.
    bindSlider();
    mouse.down (slider, Mouse::positionOf (slider, -12.0));
    mouse.drag (slider, Mouse::positionOf (slider, -6.0));
    // Lets the refreshes of the first two steps finish, so that only the setValue() below has an
    // update outstanding.
    pumpMessages();

    // An automation or preset value arrives while the user holds the knob.
    gain->setValue (normalised (10.0f));
    EXPECT_TRUE (gain->setByCode);
    mouse.drag (slider, Mouse::positionOf (slider, 0.0));
    // Not taken: the parameter keeps the value from code.
    EXPECT_FLOAT_EQ (gain->getRangedValue(), 10.0f);
    EXPECT_FALSE (gain->setByCode);

    // The refresh puts the slider back to the parameter's value.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return slider.getValue() == 10.0; }));

    // The next movement counts again.
    mouse.drag (slider, Mouse::positionOf (slider, 4.0));
    EXPECT_FLOAT_EQ (gain->getRangedValue(), 4.0f);
    mouse.up (slider, Mouse::positionOf (slider, 4.0));
    pumpMessages();

    const std::vector<std::string> expected{ "begin", valueEvent (normalised (-12.0f)),
                                             valueEvent (normalised (-6.0f)), valueEvent (normalised (4.0f)),
                                             "end" };
    // The 10 dB from code is absent here but present in engine: setValue() runs the bound function
    // without announcing anything to the host. The dropped 0 dB appears in neither list.
    EXPECT_EQ (host.events, expected);
    EXPECT_EQ (engine, (std::vector<float>{ -12.0f, -6.0f, 10.0f, 4.0f }));
}

TEST_F (ParameterControlsTest, ABoundButtonTogglesInsideOneGesture)
{
    // A raw new is right here: the registration on the next line hands the parameter to the
    // processor.
    auto* on = new tessan::OnOffParameter ("on", "Switch", 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    processor.state.addAudioParameter (on);
    std::vector<float> switched;
    processor.state.bindToFunction (
        "on", [&switched] (float v) { switched.push_back (v); }, false);

    juce::ToggleButton button;
    button.setBounds (0, 0, 60, 20);
    // A JUCE button reacts to a press only while it is visible, and a component starts out hidden.
    panel.addAndMakeVisible (button);
    processor.state.bind ("on", &button);
    EXPECT_EQ (button.getName(), "Switch");
    EXPECT_FALSE (button.getToggleState());

    Mouse buttonMouse (*on);
    // Starts from off, so the first click must give 1 and the second 0. The log is cleared in each
    // round to show that one click makes exactly one gesture with one value.
    for (const bool expectOn : { true, false })
    {
        host.events.clear();
        buttonMouse.down (button, { 10.0f, 10.0f });
        buttonMouse.up (button, { 10.0f, 10.0f });
        EXPECT_EQ (host.events,
                   (std::vector<std::string>{ "begin", valueEvent (expectOn ? 1.0f : 0.0f), "end" }));
        // The refresh that follows does not toggle it again.
        pumpMessages (50);
        EXPECT_EQ (button.getToggleState(), expectOn);
        EXPECT_EQ (on->getValue(), expectOn ? 1.0f : 0.0f);
        EXPECT_EQ (host.events.size(), 3u);
        EXPECT_FALSE (on->setByCode);
    }
    EXPECT_EQ (switched, (std::vector<float>{ 1.0f, 0.0f }));

    // A value from code reaches the button, whose click callback then takes nothing.
    host.events.clear();
    on->setValue (1.0f);
    EXPECT_TRUE (runMessageLoopUntil ([&button] { return button.getToggleState(); }));
    pumpMessages();
    EXPECT_TRUE (host.events.empty());
    EXPECT_EQ (switched.size(), 3u);
    // The button dies at the end of this body while the parameter lives on in the processor, so
    // the link has to be cut here.
    on->unbindComponents();
}

TEST_F (ParameterControlsTest, AComboBoxWithTheIdOffsetShowsItemOneForZero)
{
    // Four choices 0..3 shown as item IDs 1..4.
    auto* mode = new ZelAudioParameter ("mode", "Mode", 2.0f, 0.0f, 3.0f, 1.0f, 1.0f);
    // With the offset the item ID is the ranged value plus 1. It is needed because JUCE reserves
    // ID 0 for "nothing selected", so value 0 could not be shown otherwise.
    mode->comboIdOffset = true;
    processor.state.addAudioParameter (mode);
    std::vector<float> chosen;
    processor.state.bindToFunction (
        "mode", [&chosen] (float v) { chosen.push_back (v); }, false);

    juce::ComboBox box;
    box.addItemList ({ "A", "B", "C", "D" }, 1);
    panel.addAndMakeVisible (box);
    processor.state.bind ("mode", &box);
    EXPECT_EQ (box.getName(), "Mode");
    // The default 2 is shown as ID 2 + 1 = 3.
    EXPECT_EQ (box.getSelectedId(), 3);
    // The selection made while binding comes back as the same value: nothing changes.
    pumpMessages (50);
    EXPECT_TRUE (chosen.empty());

    // The user chooses item 1: value 0, inside one gesture.
    host.events.clear();
    // Without a notification argument JUCE reports the change asynchronously, so the parameter
    // still holds the old value when this call returns and the next line has to wait.
    box.setSelectedId (1);
    EXPECT_TRUE (runMessageLoopUntil ([mode] { return mode->getValue() == 0.0f; }));
    pumpMessages (50);
    EXPECT_EQ (host.events, (std::vector<std::string>{ "begin", valueEvent (0.0f), "end" }));
    EXPECT_EQ (chosen, (std::vector<float>{ 0.0f }));
    EXPECT_EQ (mode->getDisplayText(), "Mode: A");

    // Value 0 from code shows item 1; the box's late notification stores the
    // same value again in a gesture of its own, which runs no callback.
    mode->setValue (1.0f);
    EXPECT_TRUE (runMessageLoopUntil ([&box] { return box.getSelectedId() == 4; }));
    // Delivers the box's late notification for item 4 before the log is cleared; otherwise its
    // gesture would be counted with the one for item 1.
    pumpMessages (50);
    host.events.clear();
    mode->setValue (0.0f);
    EXPECT_TRUE (runMessageLoopUntil ([&box] { return box.getSelectedId() == 1; }));
    pumpMessages (50);
    EXPECT_EQ (host.events, (std::vector<std::string>{ "begin", valueEvent (0.0f), "end" }));
    // The 3 comes from setValue (1.0f), the top of the range 0..3. Each change shows up once,
    // although the box sent a notification of its own after both values from code.
    EXPECT_EQ (chosen, (std::vector<float>{ 0.0f, 3.0f, 0.0f }));
    mode->unbindComponents();
}

TEST_F (ParameterControlsTest, AComboBoxOverATypedParameterCountsPositionsOfTheRange)
{
    // A tempo-synced note length chosen from a list: position 5 of 0..20.
    auto* speed = new ZelAudioParameter ("speed", "Speed", 5.0f, 0.0f, 20.0f, 1.0f, 1.0f);
    processor.state.addAudioParameter (speed);
    auto* type = new tessan::BeatFractionParameterType (0, processor.state.tempo, -1.0f, false);
    // Gives the type positions 0..20, the same as the parameter's own range, so that both agree on
    // what a normalised value stands for.
    type->range = juce::NormalisableRange<float> (0.0f, 20.0f, 0.0f, 1.0f);
    speed->setParameterType (type);
    speed->comboIdOffset = true;
    // Position 5 of 20, that is 0.25. It is kept to show below that binding does not write a
    // changed value back.
    const float position = speed->getValue();
    // The type's own value is a rate, no position.
    ASSERT_NE (juce::roundToInt (speed->getRangedValue()), 5);

    juce::ComboBox box;
    for (int item = 1; item <= 21; ++item)
        box.addItem (juce::String (item), item);
    processor.state.bind ("speed", &box);
    // ID 6 is position 5 plus the offset 1. Had the binding used the type's ranged value, another
    // item would be selected.
    EXPECT_EQ (box.getSelectedId(), 6);
    pumpMessages (50);
    // Showing the value does not change it.
    EXPECT_EQ (speed->getValue(), position);

    // Moves the box behind the parameter's back, without a notification, so that only
    // updateComponent() can bring ID 6 back. It does so directly, with no message loop in between.
    box.setSelectedId (1, juce::dontSendNotification);
    speed->updateComponent();
    EXPECT_EQ (box.getSelectedId(), 6);
    // The normalised value for position 9 is 9 / 20 = 0.45, shown as ID 10.
    speed->setValue (speed->getRange().convertTo0to1 (9.0f));
    EXPECT_TRUE (runMessageLoopUntil ([&box] { return box.getSelectedId() == 10; }));
    pumpMessages (50);
    EXPECT_FLOAT_EQ (speed->getValue(), 9.0f / 20.0f);
    speed->unbindComponents();
}

TEST_F (ParameterControlsTest, ADoubleClickResetsASliderOnly)
{
    bindSlider();
    gain->bindLinked (&linkedSlider);
    gain->setValue (normalised (12.0f));
    EXPECT_TRUE (runMessageLoopUntil ([this] { return linkedSlider.getValue() == 12.0; }));
    // Forgets the 12 dB set by code, so that the only entry expected later is the 0 of the reset.
    engine.clear();

    // Two presses where the knob stands: the first moves nothing, the second
    // returns the slider to the default through its normal path.
    mouse.click (slider);
    pumpMessages();
    EXPECT_FLOAT_EQ (gain->getRangedValue(), 12.0f);
    mouse.click (slider, juce::ModifierKeys::leftButtonModifier, 2);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return gain->getRangedValue() == 0.0f; }));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
    EXPECT_DOUBLE_EQ (linkedSlider.getValue(), 0.0);
    EXPECT_EQ (engine, (std::vector<float>{ 0.0f }));
    // 0 dB is (0 + 24) / 48 = 0.5. As the last entry it also shows that the reset is announced
    // after any gesture of the press has closed.
    EXPECT_EQ (host.events.back(), valueEvent (0.5f));

    // A double click on the linked slider resets it the same way.
    gain->setValue (normalised (-8.0f));
    EXPECT_TRUE (runMessageLoopUntil ([this] { return linkedSlider.getValue() == -8.0; }));
    mouse.click (linkedSlider);
    pumpMessages();
    mouse.click (linkedSlider, juce::ModifierKeys::leftButtonModifier, 2);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return gain->getRangedValue() == 0.0f; }));

    // Buttons and combo boxes are not reset.
    auto* on = new tessan::OnOffParameter ("on", "Switch", 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    auto* mode = new ZelAudioParameter ("mode", "Mode", 0.0f, 0.0f, 3.0f, 1.0f, 1.0f);
    processor.state.addAudioParameter (on);
    processor.state.addAudioParameter (mode);
    juce::ToggleButton button;
    juce::ComboBox box;
    box.addItemList ({ "A", "B", "C", "D" }, 1);
    processor.state.bind ("on", &button);
    processor.state.bind ("mode", &box);
    on->setValue (1.0f);
    // Here comboIdOffset is not set, so the ranged value 3 is item ID 3, not 4 as in the test with
    // the offset. Both parameters now differ from their default 0, so a reset would be visible.
    mode->setValue (1.0f);
    pumpMessages (50);
    host.events.clear();

    // Only the parameter hears these presses. A full press would make the box open its menu, and a
    // full click would toggle the button, which would hide whether the parameter itself reacts.
    Mouse (*on).downToListenerOnly (button, juce::ModifierKeys::leftButtonModifier, 2);
    Mouse (*mode).downToListenerOnly (box, juce::ModifierKeys::leftButtonModifier, 2);
    pumpMessages (50);
    EXPECT_EQ (on->getValue(), 1.0f);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (mode->getValue(), 1.0f);
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_TRUE (host.events.empty());
    on->unbindComponents();
    mode->unbindComponents();
}

TEST_F (ParameterControlsTest, RightAndControlClicksDoNothing)
{
    bindSlider();
    gain->setValue (normalised (12.0f));
    // The clicks aim at the slider's current position, so it must show 12 dB first.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return slider.getValue() == 12.0; }));
    engine.clear();
    host.events.clear();

    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
    };
    for (const auto& c :
         { Case{ "right", juce::ModifierKeys::rightButtonModifier },
           Case{ "control", juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                                juce::ModifierKeys::ctrlModifier) },
           Case{ "right with control", juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier |
                                                           juce::ModifierKeys::ctrlModifier) } })
    {
        // Each combination is tried as a single and as a double press, since a double press with
        // the plain left button resets the slider.
        for (int clicks = 1; clicks <= 2; ++clicks)
        {
            mouse.click (slider, c.mods, clicks);
            pumpMessages (30);
            EXPECT_FLOAT_EQ (gain->getRangedValue(), 12.0f) << c.what << " " << clicks;
            EXPECT_DOUBLE_EQ (slider.getValue(), 12.0) << c.what << " " << clicks;
        }
    }
    EXPECT_TRUE (engine.empty());
    // A press may open and close a gesture even if nothing moves, so begin and end are accepted
    // and any value entry fails.
    for (const auto& e : host.events)
        EXPECT_TRUE (e == "begin" || e == "end") << e;
}

TEST_F (ParameterControlsTest, TheBubbleInAPlugInSitsInTheContentAndFollowsTheDrag)
{
    bindSlider();
    gain->setValue (normalised (-3.0f));
    EXPECT_TRUE (runMessageLoopUntil ([this] { return slider.getValue() == -3.0; }));
    // The choice between a child component and a desktop window depends on this answer, so a
    // stand-alone setting left over from elsewhere stops the test here.
    ASSERT_FALSE (juce::JUCEApplicationBase::isStandaloneApp());

    mouse.enter (slider);
    // A plain pointer, kept to check later that the drag updates this bubble and does not make a
    // new one. It must not be used once the exit below has destroyed the bubble.
    auto* bubble = gain->valuePopup.get();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (&bubble->getSlider(), &slider);
    // The first child of the top-level component, not the slider's own parent.
    EXPECT_EQ (bubble->getParentComponent(), &content);
    // JUCE draws the last child on top, so the bubble covers the panel.
    EXPECT_EQ (content.getIndexOfChildComponent (bubble), content.getNumChildComponents() - 1);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_FALSE (bubble->isOnDesktop());
    EXPECT_EQ (bubble->text, "Gain: -3.00 dB");
    EXPECT_FALSE (bubble->getBounds().isEmpty());
    // getLocalArea() brings the slider's bounds into the content's coordinates, the ones the
    // bubble's bounds use. The bubble must not cover the slider it describes.
    EXPECT_FALSE (bubble->getBounds().intersects (content.getLocalArea (&slider, slider.getLocalBounds())));

    mouse.down (slider, Mouse::positionOf (slider, -3.0));
    // Includes both ends of the range, where the knob stands at the edge of its track.
    for (const double dB : { 5.0, 24.0, -24.0 })
    {
        mouse.drag (slider, Mouse::positionOf (slider, dB));
        ASSERT_EQ (gain->valuePopup.get(), bubble);
        EXPECT_EQ (bubble->text, "Gain: " + gain->getText (0.0f, 0));
        pumpMessages (5);
    }
    EXPECT_EQ (bubble->text, "Gain: -24.00 dB");
    mouse.up (slider, Mouse::positionOf (slider, -24.0));

    mouse.exit (slider);
    EXPECT_EQ (gain->valuePopup, nullptr);
    // Only the panel is left: the bubble was taken out of the tree, not just hidden.
    EXPECT_EQ (content.getNumChildComponents(), 1);

    // No bubble without showValuePopup, nor over widgets that are not sliders.
    gain->showValuePopup = false;
    mouse.enter (slider);
    EXPECT_EQ (gain->valuePopup, nullptr);
    gain->showValuePopup = true;
    mouse.enter (panel);
    EXPECT_EQ (gain->valuePopup, nullptr);
}

TEST_F (ParameterControlsTest, TheBubbleInTheStandaloneAppIsATemporaryDesktopWindow)
{
    // On Linux a desktop window needs an X display, so without this variable the test is skipped
    // rather than failed.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "the bubble's desktop window needs a display";

    bindSlider();
    gain->bindLinked (&linkedSlider);
    const StandaloneAppScope standalone;
    auto& desktop = juce::Desktop::getInstance();
    // Counted before the bubble appears and compared as a difference, so other windows on the
    // desktop do not matter.
    const int windowsBefore = desktop.getNumComponents();

    mouse.enter (linkedSlider);
    auto* bubble = gain->valuePopup.get();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (&bubble->getSlider(), &linkedSlider);
    EXPECT_EQ (bubble->getParentComponent(), nullptr);
    ASSERT_TRUE (bubble->isOnDesktop());
    ASSERT_NE (bubble->getPeer(), nullptr);
    EXPECT_NE (bubble->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary, 0);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore + 1);
    EXPECT_EQ (bubble->text, "Gain: +0.00 dB");

    // Has press data of its own but the same parameter as listener, just like mouse.
    Mouse linkedMouse (*gain);
    linkedMouse.down (linkedSlider, Mouse::positionOf (linkedSlider, 0.0));
    linkedMouse.drag (linkedSlider, Mouse::positionOf (linkedSlider, 7.0));
    EXPECT_EQ (gain->valuePopup.get(), bubble);
    EXPECT_EQ (bubble->text, "Gain: +7.00 dB");
    linkedMouse.up (linkedSlider, Mouse::positionOf (linkedSlider, 7.0));

    // Entering the primary slider replaces the bubble.
    mouse.enter (slider);
    ASSERT_NE (gain->valuePopup, nullptr);
    EXPECT_EQ (&gain->valuePopup->getSlider(), &slider);
    // Still one window more than at the start: the linked slider's bubble was gone once the new
    // one stood, although that slider never got an exit.
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore + 1);

    mouse.exit (slider);
    EXPECT_EQ (gain->valuePopup, nullptr);
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
}

TEST_F (ParameterControlsTest, UnboundWidgetsNoLongerDriveTheParameter)
{
    bindSlider();
    mouse.enter (slider);
    ASSERT_NE (gain->valuePopup, nullptr);
    gain->unbindComponents();
    EXPECT_EQ (gain->slider, nullptr);
    // The bubble points at a widget the parameter no longer knows: it goes too.
    EXPECT_EQ (gain->valuePopup, nullptr);

    // Sent synchronously, so a listener that was still attached would react at once and show up in
    // the checks below.
    slider.setValue (9.0, juce::sendNotificationSync);
    // The slider alone hears the mouse now.
    juce::MouseListener nobody;
    // The default handlers of juce::MouseListener do nothing, so the events reach only the slider.
    Mouse unbound (nobody);
    unbound.down (slider, Mouse::positionOf (slider, 15.0));
    unbound.up (slider, Mouse::positionOf (slider, 15.0));
    pumpMessages();
    EXPECT_FLOAT_EQ (gain->getRangedValue(), 0.0f);
    EXPECT_TRUE (engine.empty());
    EXPECT_TRUE (host.events.empty());
}

TEST_F (ParameterControlsTest, TheDesktopsMouseReachesTheBoundSlider)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "a window on the desktop needs a display";

    bindSlider();
    gain->setValue (normalised (12.0f));
    EXPECT_TRUE (runMessageLoopUntil ([this] { return slider.getValue() == 12.0; }));
    engine.clear();
    host.events.clear();

    // The window lies away from the pointer, so only the events below reach it.
    const auto pointer = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    // The window is 800 by 400. With the pointer at x = 1000 it goes to 0 and ends at 800; at x =
    // 300 it starts at 400. The same is done for y, so the pointer is outside either way.
    top.setTopLeftPosition (pointer.x > 900 ? 0 : pointer.x + 100, pointer.y > 500 ? 0 : pointer.y + 100);
    top.addToDesktop (0);
    top.setVisible (true);
    auto* peer = top.getPeer();
    ASSERT_NE (peer, nullptr);

    auto time = juce::Time::currentTimeMillis();
    // Tells the peer only where the pointer is and which buttons are held; JUCE works out enter,
    // press, drag and release from the difference to the previous call. The time moves on by 60 ms
    // per event, so the two presses of the double click lie 120 ms apart, well within JUCE's
    // limit.
    const auto send = [&] (juce::Point<float> inSlider, juce::ModifierKeys mods)
    {
        time += 60;
        peer->handleMouseEvent (
            juce::MouseInputSource::InputSourceType::mouse, top.getLocalPoint (&slider, inSlider), mods,
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    };
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const auto at12 = Mouse::positionOf (slider, 12.0);

    // Entering shows the bubble, which the parameter hears as the slider's mouse listener.
    send (at12, {});
    ASSERT_NE (gain->valuePopup, nullptr);
    EXPECT_EQ (gain->valuePopup->getParentComponent(), &content);

    // A drag: one gesture, the bubble following.
    send (at12, left);
    send (Mouse::positionOf (slider, 20.0), left);
    EXPECT_EQ (gain->valuePopup->text, "Gain: +20.00 dB");
    send (Mouse::positionOf (slider, 20.0), {});
    // The counters were not reset above, yet start from 0 here, because the value set by code and
    // its refresh open no gesture.
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_FLOAT_EQ (gain->getRangedValue(), 20.0f);
    pumpMessages();

    // Two quick presses where the knob stands are a double click: back to the default.
    const auto at20 = Mouse::positionOf (slider, 20.0);
    // The drag's press was at 12 dB, too far from this point for JUCE to count it as the first
    // click of a series.
    send (at20, left);
    send (at20, {});
    send (at20, left);
    send (at20, {});
    EXPECT_TRUE (runMessageLoopUntil ([this] { return gain->getRangedValue() == 0.0f; }));
    EXPECT_EQ (engine.back(), 0.0f);

    // Leaving the slider takes the bubble away.
    send ({ -40.0f, -10.0f }, {});
    EXPECT_EQ (gain->valuePopup, nullptr);
    top.removeFromDesktop();
}
