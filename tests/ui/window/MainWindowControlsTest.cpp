/*
 * Compares the window's controls with a table that states what each one should be: its class,
 * component ID, parameter, properties and the start of its tooltip. The fixture opens a fresh
 * window for each test, and one loop then walks the table, fetching each control through the
 * function stored in its row. Small helpers turn the Kind and Binding columns into type checks and
 * pointer comparisons. The second test covers what the table cannot hold, such as list items,
 * ranges, modulation names and tab bar sizes. A control added to the window is checked here only
 * once it has a row.
 */
#include "ui/EditorFixture.h"

#include "Identifiers.h"
#include "support/MessageLoop.h"

using namespace tavori::test;

namespace
{
// The expected class of a control, which isKind turns into casts. A new value needs its own case
// there, or its rows will fail.
enum class Kind
{
    tavoriKnob,
    knob,
    toggle,
    box,
    numberSlider,
    curveSlider,
    irButton
};

// Says which of the parameter's pointers must lead to the control: bound means its own slider,
// button or comboBox, linked means the linked counterparts. Rows with none have a null parameter,
// so their binding is not tested.
enum class Binding
{
    none,
    bound,
    linked
};

// One expected control. The rows are filled by position, so the order of the fields must match the
// order of the columns in the table.
struct ControlRow
{
    // The member's name as text, used to say in a failure message which row it came from.
    const char* member;
    // A plain function pointer that takes the window as an argument, because the table is built
    // before any window exists and serves a new window in each test.
    juce::Component* (*get) (MainUI&);
    Kind kind;
    // The ID can differ from the parameter: masterVolumeKnob carries MASTER_LEVEL as its ID but is
    // bound to VOLUME. Storing pointers means the table copies no strings while static objects are
    // still being set up.
    const juce::String* componentId; // null: none
    const juce::String* parameter;   // null: not bound
    Binding binding;
    // Expected value of the "Colour2" property; a control without the property counts as false.
    bool colour2;
    // Expected value of the "uni" property, which is true for panKnob alone.
    bool uni;
    // Only the beginning is compared, so the wording after it may change freely. An empty string
    // is stricter: the control must then have no tooltip text at all.
    const char* tooltipStart; // empty: no tooltip
};

// Fills the first two fields of a row at once. MEMBER (panKnob) gives the text "panKnob" and a
// lambda returning w.panKnob.get(); the lambda captures nothing, which is what lets it convert to
// a function pointer.
#define MEMBER(name)                                                                                         \
#name, [](MainUI & w) -> juce::Component* { return w.name.get(); }

// The window's own controls, as their table gives them.
const ControlRow controlRows[] = {
    { MEMBER (masterAttackKnob), Kind::tavoriKnob, &ENV_ATTACK, &ENV_ATTACK, Binding::bound, false, false,
      "Attack time for the level of each note played." },
    { MEMBER (masterDecayKnob), Kind::tavoriKnob, &ENV_DECAY, &ENV_DECAY, Binding::bound, false, false,
      "Decay time for the level of each note played." },
    { MEMBER (masterSustainKnob), Kind::tavoriKnob, &ENV_SUSTAIN, &ENV_SUSTAIN, Binding::bound, false, false,
      "Sustain level for each note played." },
    { MEMBER (masterReleaseKnob), Kind::tavoriKnob, &ENV_RELEASE, &ENV_RELEASE, Binding::bound, false, false,
      "Release time for the level of each note played." },
    { MEMBER (masterVolumeKnob), Kind::tavoriKnob, &MASTER_LEVEL, &VOLUME, Binding::bound, false, false,
      "Set the overall volume of the synth." },
    { MEMBER (outputGainKnob), Kind::knob, nullptr, &MAKEUP_GAIN, Binding::bound, false, false, "" },
    { MEMBER (presetBox), Kind::box, nullptr, nullptr, Binding::none, true, false,
      "A list of presets from the currently selected category." },
    { MEMBER (driveKnob), Kind::knob, &MASTER_DRIVE, &MASTER_DRIVE, Binding::bound, false, false,
      "Overdrive the entire output of the synth." },
    { MEMBER (glideTimeKnob), Kind::knob, nullptr, &PORTAMENTO, Binding::bound, false, false,
      "Portamento glide time between overlapping notes" },
    { MEMBER (pitchWheelKnob), Kind::knob, nullptr, &PITCH_WHEEL, Binding::bound, false, false, "" },
    { MEMBER (modWheelKnob), Kind::knob, nullptr, &MOD_WHEEL, Binding::bound, false, false, "" },
    { MEMBER (monoButton), Kind::toggle, nullptr, &MONO_POLY, Binding::bound, false, false,
      "When Mono is ON Tavori will use one voice only" },
    { MEMBER (legatoButton), Kind::toggle, nullptr, &LEGATO, Binding::bound, false, false, "" },
    { MEMBER (expansionButton), Kind::toggle, nullptr, nullptr, Binding::none, true, false,
      "Click to select another Expansion or access your Favorites." },
    { MEMBER (previousPresetButton), Kind::toggle, nullptr, nullptr, Binding::none, false, false,
      "Load the previous preset in the list." },
    { MEMBER (nextPresetButton), Kind::toggle, nullptr, nullptr, Binding::none, false, false,
      "Load the next preset in the list." },
    { MEMBER (savePresetButton), Kind::toggle, nullptr, nullptr, Binding::none, false, false,
      "Save your current settings as a preset in the Custom expansion" },
    { MEMBER (leftMeter), Kind::knob, nullptr, nullptr, Binding::none, false, false, "" },
    { MEMBER (rightMeter), Kind::knob, nullptr, nullptr, Binding::none, false, false, "" },
    { MEMBER (polyphonySlider), Kind::numberSlider, nullptr, &NUMBER_OF_VOICES, Binding::bound, true, false,
      "Set the number of polyphonic voices for Tavori." },
    { MEMBER (pitchRangeSlider), Kind::numberSlider, nullptr, &PITCH_WHEEL_RANGE, Binding::bound, true, false,
      "Range of the pitch wheel in semitones." },
    { MEMBER (alwaysGlideButton), Kind::toggle, nullptr, &GLIDE_ALWAYS, Binding::bound, false, false,
      "When OFF portamento pitch glide will only happen on overlapping notes." },
    { MEMBER (velocityButton), Kind::toggle, nullptr, &VELOCITY, Binding::bound, false, false,
      "When On the output level of Tavori will respond to the velocity of your keyboard." },
    { MEMBER (velocityCurveSlider), Kind::curveSlider, nullptr, &VEL_CURVE, Binding::bound, true, false,
      "Velocity Curve." },
    { MEMBER (panKnob), Kind::tavoriKnob, &PAN, &PAN, Binding::bound, false, true,
      "Pan the output to the left or right" },
    { MEMBER (reverbOnButton), Kind::toggle, nullptr, &REVERB_ONOFF, Binding::linked, false, false, "" },
    { MEMBER (reverbAlgorithmBox), Kind::box, nullptr, &REVERB_ALGORITHM, Binding::linked, true, false,
      "Change the algorithm of the reverb." },
    { MEMBER (reverbPreDelayKnob), Kind::tavoriKnob, &REVERB_PRE_DELAY, &REVERB_PRE_DELAY, Binding::linked,
      false, false, "Reverb preDelay." },
    { MEMBER (reverbSizeKnob), Kind::tavoriKnob, &REVERB_SIZE, &REVERB_SIZE, Binding::linked, false, false,
      "Set the size of the reverb space." },
    { MEMBER (reverbWidthKnob), Kind::tavoriKnob, &REVERB_WIDTH, &REVERB_WIDTH, Binding::linked, false, false,
      "Makes the reverb tail either mono" },
    { MEMBER (reverbDampingKnob), Kind::tavoriKnob, &REVERB_DAMPING, &REVERB_DAMPING, Binding::linked, false,
      false, "Sets the level that high frequencies will fade" },
    { MEMBER (reverbLowpassKnob), Kind::tavoriKnob, &REVERB_HIGHCUT, &REVERB_HIGHCUT, Binding::linked, false,
      false, "Cuts high frequency content" },
    { MEMBER (reverbMixKnob), Kind::tavoriKnob, &REVERB_MIX, &REVERB_MIX, Binding::linked, false, false,
      "Mix the original signal with the reverb tail." },
    { MEMBER (impulseResponseButton), Kind::irButton, nullptr, nullptr, Binding::none, true, false,
      "Select a different Impulse response." },
    { MEMBER (delayOnButton), Kind::toggle, nullptr, &DELAY_ONOFF, Binding::linked, false, false, "" },
    { MEMBER (delaySpeedKnob), Kind::tavoriKnob, &DELAY_SPEED, &DELAY_SPEED, Binding::linked, false, false,
      "Speed of the delay in beats per Bar." },
    { MEMBER (delayDampingKnob), Kind::tavoriKnob, &DELAY_DAMPING, &DELAY_DAMPING, Binding::linked, false,
      false, "Controls the rate at which high frequencies are dampened" },
    { MEMBER (delayModulationKnob), Kind::tavoriKnob, &DELAY_MODULATION, &DELAY_MODULATION, Binding::linked,
      false, false, "Adds a chorus effect to the delays." },
    { MEMBER (delayFeedbackKnob), Kind::tavoriKnob, &DELAY_FEED, &DELAY_FEED, Binding::linked, false, false,
      "Feeds the output of the delay back into the input." },
    { MEMBER (delayMixKnob), Kind::tavoriKnob, &DELAY_MIX, &DELAY_MIX, Binding::linked, false, false,
      "Mix the original none delayed signal" },
    { MEMBER (delayHighpassKnob), Kind::tavoriKnob, &DELAY_LOWCUT, &DELAY_LOWCUT, Binding::linked, false,
      false, "Cut the lower frequencies from the delays" },
    { MEMBER (delayLeftSpeedBox), Kind::box, nullptr, &DELAY_LEFT_SPEED, Binding::linked, true, false,
      "Set the speed in beats per bar for only the left channel." },
    { MEMBER (delayRightSpeedBox), Kind::box, nullptr, &DELAY_RIGHT_SPEED, Binding::linked, true, false,
      "Set the speed in beats per bar for only the right channel." },
    { MEMBER (chorusOnButton), Kind::toggle, nullptr, &CHORUS_ONOFF, Binding::linked, false, false, "" },
    { MEMBER (chorusDepthKnob), Kind::tavoriKnob, &CHORUS_DEPTH, &CHORUS_DEPTH, Binding::linked, false, false,
      "Depth of the chorus effect." },
    { MEMBER (chorusMixKnob), Kind::tavoriKnob, &CHORUS_MIX, &CHORUS_MIX, Binding::linked, false, false,
      "Mix the dry and wet signal." },
    { MEMBER (chorusFeedbackKnob), Kind::tavoriKnob, &CHORUS_FEEDBACK, &CHORUS_FEEDBACK, Binding::linked,
      false, false, "Feedback the output back to the input." },
    { MEMBER (chorusPredelayKnob), Kind::tavoriKnob, &CHORUS_PREDELAY, &CHORUS_PREDELAY, Binding::linked,
      false, false, "Time it takes for the chorus to fully take effect." },
    { MEMBER (chorusRateKnob), Kind::tavoriKnob, &CHORUS_RATE, &CHORUS_RATE, Binding::linked, false, false,
      "Speed of the Chorus effect." },
    { MEMBER (chorusLowpassKnob), Kind::tavoriKnob, &CHORUS_LOWPASS, &CHORUS_LOWPASS, Binding::linked, false,
      false, "Allow the frequencies below to pass untouched by the Chorus." },
};

#undef MEMBER

// A null component fails for each kind, because dynamic_cast of null gives null.
bool isKind (juce::Component* c, Kind kind)
{
    switch (kind)
    {
        case Kind::tavoriKnob:
            return dynamic_cast<TavoriKnob*> (c) != nullptr;
        // A TavoriKnob is also a tessan::Knob, so the plain kind has to rule it out. Without the
        // second cast, panKnob would pass as either kind and the table could not tell them apart.
        case Kind::knob:
            return dynamic_cast<tessan::Knob*> (c) != nullptr && dynamic_cast<TavoriKnob*> (c) == nullptr;
        case Kind::toggle:
            return dynamic_cast<tessan::ImageToggleButton*> (c) != nullptr;
        case Kind::box:
        {
            // The class alone is not enough for a box; its arrows must be off as well. The braces
            // around this case keep the local variable out of the cases that follow.
            auto* box = dynamic_cast<tessan::ZelComboBox*> (c);
            return box != nullptr && !box->withArrows;
        }
        case Kind::numberSlider:
            return dynamic_cast<NumberDragSlider*> (c) != nullptr;
        case Kind::curveSlider:
            return dynamic_cast<CurveSlider*> (c) != nullptr;
        case Kind::irButton:
            return dynamic_cast<IRDropButton*> (c) != nullptr;
    }
    // Reached only for a value outside the enumeration, since each named kind returns from the
    // switch.
    return false;
}

// Compares addresses, so the parameter must point at this very control and not at a similar one. A
// match in any of the three slots is enough; whether the control is a slider, button or box is
// left to isKind.
bool isBoundTo (const tessan::ZelAudioParameter& p, juce::Component* c, Binding binding)
{
    if (binding == Binding::bound)
        return p.slider == c || p.button == c || p.comboBox == c;
    // Binding::none would also end up here, so callers have to skip controls without a parameter,
    // as the table test does.
    return p.linkedSlider == c || p.linkedButton == c || p.linkedComboBox == c;
}

// A component that cannot hold a tooltip gives an empty string, the same result as one whose
// tooltip was never set.
juce::String tooltipOf (juce::Component* c)
{
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (c))
        return client->getTooltip();
    return {};
}

// Unlike the composition tests, these start with the window already open, so a test here cannot
// prepare state that has to be in place before the window is built.
class MainWindowControlsTest : public EditorFixture
{
protected:
    // Runs before each test. The order matters, because the editor needs the processor that
    // build() provides.
    void SetUp() override
    {
        build();
        openEditor();
    }
};

TEST_F (MainWindowControlsTest, EachControlHasItsKindIdBindingPropertiesAndTooltip)
{
    auto& window = mainUI();
    for (const auto& row : controlRows)
    {
        SCOPED_TRACE (row.member);
        auto* c = row.get (window);
        // Stops the whole test, not just this row, since the lines below dereference the control.
        ASSERT_NE (c, nullptr);
        EXPECT_TRUE (isKind (c, row.kind));
        // The control must be a direct child of the window; one nested inside a panel or page
        // would fail.
        EXPECT_EQ (c->getParentComponent(), &window);
        // A null ID in the row demands an empty component ID, so an ID set by mistake is caught
        // too.
        EXPECT_EQ (c->getComponentID(), row.componentId != nullptr ? *row.componentId : juce::String());
        if (row.parameter != nullptr)
            EXPECT_TRUE (isBoundTo (parameter (*row.parameter), c, row.binding));
        // A property that was never set reads as an empty var, which converts to false. Rows with
        // false therefore accept both a missing property and one set to false.
        EXPECT_EQ ((bool) c->getProperties()["Colour2"], row.colour2);
        EXPECT_EQ ((bool) c->getProperties()["uni"], row.uni);
        const auto tooltip = tooltipOf (c);
        if (juce::String (row.tooltipStart).isEmpty())
            EXPECT_TRUE (tooltip.isEmpty()) << tooltip;
        else
            EXPECT_TRUE (tooltip.startsWith (row.tooltipStart)) << tooltip;
        EXPECT_FALSE (tooltip.containsIgnoreCase ("Dravik"));
    }

    // The filter panel's knobs carry their destinations' IDs too.
    auto& filter = *window.filterPanel;
    // These knobs are members of the panel and not children of the window, so they cannot have
    // rows in the table above.
    const std::pair<juce::Component*, const juce::String*> filterIds[] = {
        { &filter.cutoffKnob, &FILTER_CUTOFF },        { &filter.resonanceKnob, &FILTER_RES },
        { &filter.envAmountKnob, &FILTER_ENV_AMOUNT }, { &filter.attackKnob, &FILTER_ATTACK },
        { &filter.decayKnob, &FILTER_DECAY },          { &filter.sustainKnob, &FILTER_SUSTAIN },
        { &filter.releaseKnob, &FILTER_RELEASE },
    };
    for (const auto& [knob, id] : filterIds)
    {
        EXPECT_EQ (knob->getComponentID(), *id);
        // The panel's knob must hold the parameter's own slider slot, not the linked one.
        EXPECT_EQ (parameter (*id).slider, knob);
    }
}

TEST_F (MainWindowControlsTest, ListsRangesAndBarRatiosAreTheWindowsOwn)
{
    auto& window = mainUI();
    for (auto* box : { window.delayLeftSpeedBox.get(), window.delayRightSpeedBox.get() })
    {
        // Has to hold before the items are read by index. IDs run one ahead of positions: the
        // first item has ID 1 and the last, at position 20, has ID 21.
        ASSERT_EQ (box->getNumItems(), 21);
        EXPECT_EQ (box->getItemText (0), "1/1D");
        EXPECT_EQ (box->getItemId (0), 1);
        EXPECT_EQ (box->getItemText (8), "1/4");
        EXPECT_EQ (box->getItemText (20), "1/64");
        EXPECT_EQ (box->getItemId (20), 21);
        EXPECT_TRUE (box->drawOutline);
    }

    // The envelope knobs stop at 8 s (release from 1 ms) whatever the parameters allow.
    EXPECT_GT (parameter (ENV_ATTACK).getRange().end, 8.0f);
    for (auto* k : { window.masterAttackKnob.get(), window.masterDecayKnob.get() })
    {
        EXPECT_EQ (k->getMinimum(), 0.0);
        EXPECT_EQ (k->getMaximum(), 8.0);
    }
    EXPECT_EQ (window.masterReleaseKnob->getMinimum(), 0.001);
    EXPECT_EQ (window.masterReleaseKnob->getMaximum(), 8.0);
    // A skew of 0.5 gives small values more of the travel. On the attack knob, from 0 to 8 s, the
    // middle position is 2 s, because 0.5 squared is 0.25 and a quarter of 8 is 2.
    for (auto* k : { window.masterAttackKnob.get(), window.masterDecayKnob.get(),
                     window.masterSustainKnob.get(), window.masterReleaseKnob.get() })
        EXPECT_DOUBLE_EQ (k->getSkewFactor(), 0.5);
    // The meters are knobs with no parameter behind them, so there is no parameter range they
    // could have taken instead.
    for (auto* m : { window.leftMeter.get(), window.rightMeter.get() })
    {
        EXPECT_EQ (m->getMinimum(), -46.0);
        EXPECT_EQ (m->getMaximum(), 0.0);
    }
    EXPECT_TRUE (window.pitchWheelKnob->returnsToCentre);

    // The comparison covers order as well as content, including the empty entry at position 0.
    EXPECT_EQ (window.modulationDrag.sourceNames,
               juce::StringArray ({ "", "adEn1", "adEn2", "l1", "l2", "e1", "e2", "e3", "e4" }));
    // One empty entry and 62 destinations. The size is asserted first because the lines below read
    // up to position 62. The positions must not shift, as the same numbers index the modulation
    // values that the knobs point to.
    ASSERT_EQ (window.modulationDrag.destinationNames.size(), 63);
    EXPECT_EQ (window.modulationDrag.destinationNames[0], "");
    EXPECT_EQ (window.modulationDrag.destinationNames[1], ENV_ATTACK);
    EXPECT_EQ (window.modulationDrag.destinationNames[19], MASTER_DRIVE);
    EXPECT_EQ (window.modulationDrag.destinationNames[21], MASTER_LEVEL);
    EXPECT_EQ (window.modulationDrag.destinationNames[27], REVERB_HIGHCUT);
    EXPECT_EQ (window.modulationDrag.destinationNames[50], DELAY_LOWCUT);
    EXPECT_EQ (window.modulationDrag.destinationNames[62], TREMOLO_DEPTH);
    // Every entry but the first is a distinct identifier.
    juce::StringArray ids (window.modulationDrag.destinationNames);
    ids.remove (0);
    // False makes the comparison case-sensitive, so names differing only in case stay separate.
    // One repeated name would leave 61 entries and fail the count.
    ids.removeDuplicates (false);
    EXPECT_EQ (ids.size(), 62);

    EXPECT_FLOAT_EQ (window.centerScreen->barRatio, 0.07f);
    EXPECT_FLOAT_EQ (window.effectRackScreen->barRatio, 0.06f);
    EXPECT_EQ (window.effectRackScreen->layout, TabbedScreen::barAtTop);
    EXPECT_FLOAT_EQ (window.bottomScreen->barRatio, 0.14f);
    EXPECT_EQ (window.bottomScreen->layout, TabbedScreen::barAtTop);
    EXPECT_FALSE (window.createPositionsButton->isVisible());
    EXPECT_EQ (window.quickSaveButton->getButtonText(), "Override");
}
} // namespace
