/*
 * Checks the single effect panels, each built on its own and bound to the fixture's state. A table
 * lists for ten panels where each control and caption belongs and which modulation destination it
 * has; one test walks that table, finding each widget through the parameter it is bound to rather
 * than through the panel's members. The other tests cover what the table leaves out: values
 * travelling between knobs, parameters and presets, the distortion and empty panels, combo box
 * texts and hidden controls. Bindings are released before the panels are destroyed, since the
 * parameters hold pointers to the widgets.
 */
#include "Identifiers.h"
#include "pages/effects/ChorusComponent.h"
#include "pages/effects/CompressorComponent.h"
#include "pages/effects/DelayComponent.h"
#include "pages/effects/EmptyEffectComponent.h"
#include "pages/effects/MultiDistortionComponent.h"
#include "pages/effects/PannerComponent.h"
#include "pages/effects/PhaserComponent.h"
#include "pages/effects/ReverseComponent.h"
#include "pages/effects/TremoloComponent.h"
#include "pages/effects/VibratoComponent.h"

#include "support/MessageLoop.h"
#include "ui/EffectPageFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tavori::test;

namespace
{
// One expected row of a panel. The parameter ID leads to the widget; the caption's text and box
// together lead to its label, because a text alone can occur twice, as "Left" and "Right" do on
// the delay panel.
struct Control
{
    juce::String id;
    juce::Rectangle<int> bounds;
    juce::String caption;
    juce::Rectangle<int> captionBounds;
    int destination; // -1: none
    // Applies to the widget and its caption alike.
    bool shown = true;
    // Counts just for a hidden control without a destination. With a destination the ID is
    // expected whatever this says, and a shown control without one is expected to have an empty
    // ID.
    bool hasID = true; // a component ID although no destination
};

// A panel type with its expected rows. The factory is called twice per case, once for the effect
// rack and once for a rack of another name, so it has to return a new panel each time.
struct PanelCase
{
    const char* name;
    // Returns a raw pointer that the caller owns; the test puts it straight into a unique_ptr.
    std::function<EffectComponent*()> make;
    juce::Rectangle<int> size; // empty: the panel sets none
    std::vector<Control> controls;
};

// Boxes are in the panel's own coordinates. Hidden rows may overlap shown ones: on the chorus
// panel Width has exactly the box of Feedback, and Detune lies over Lowpass, so a change that
// shows one of them has to find it another place.
std::vector<PanelCase> panelCases()
{
    return {
        { "Reverse",
          [] { return new ReverseComponent(); },
          {},
          { { REVERSE_SPEED, { 200, 216, 80, 80 }, "Rate", { 192, 304, 96, 24 }, -1, true, false },
            { REVERSE_FADE, { 320, 216, 80, 80 }, "Fade", { 304, 304, 112, 24 }, -1, true, false } } },
        { "Tremolo",
          [] { return new TremoloComponent(); },
          { 0, 0, 600, 400 },
          { { TREMOLO_SPEED, { 200, 216, 80, 80 }, "Rate", { 192, 304, 96, 24 }, 61 },
            { TREMOLO_DEPTH, { 320, 216, 80, 80 }, "Depth", { 304, 304, 112, 24 }, 62 } } },
        { "Vibrato",
          [] { return new VibratoComponent(); },
          { 0, 0, 600, 400 },
          { { VIBRATO_SPEED, { 200, 216, 80, 80 }, "Rate", { 192, 304, 96, 24 }, 59 },
            { VIBRATO_DEPTH, { 320, 216, 80, 80 }, "Depth", { 304, 304, 112, 24 }, 60 } } },
        { "Panner",
          [] { return new PannerComponent(); },
          { 0, 0, 600, 600 },
          { { PANNER_SPEED, { 200, 216, 80, 80 }, "Rate", { 192, 304, 96, 24 }, 52 },
            { PANNER_DEPTH, { 320, 216, 80, 80 }, "Depth", { 304, 304, 112, 24 }, 53 } } },
        { "Phaser",
          [] { return new PhaserComponent(); },
          { 0, 0, 600, 600 },
          { { PHASER_DEPTH, { 248, 208, 80, 80 }, "Depth", { 248, 296, 80, 24 }, 38 },
            { PHASER_SPEED, { 136, 208, 80, 80 }, "Rate", { 120, 296, 104, 24 }, 37 },
            { PHASER_FEEDBACK, { 360, 208, 80, 80 }, "Feedback", { 344, 296, 112, 24 }, 39 } } },
        { "Chorus",
          [] { return new ChorusComponent(); },
          { 0, 0, 600, 600 },
          { { CHORUS_PREDELAY, { 128, 144, 80, 80 }, "preDelay", { 112, 232, 112, 24 }, 40 },
            { CHORUS_RATE, { 264, 144, 80, 80 }, "Rate", { 256, 232, 96, 24 }, 41 },
            { CHORUS_LOWPASS, { 386, 144, 80, 80 }, "Lowpass", { 386, 232, 80, 24 }, 45 },
            { CHORUS_DEPTH, { 128, 272, 80, 80 }, "Depth", { 120, 360, 96, 24 }, 42 },
            { CHORUS_FEEDBACK, { 264, 272, 80, 80 }, "Feedback", { 264, 360, 80, 24 }, 44 },
            { CHORUS_MIX, { 392, 272, 80, 80 }, "Mix", { 392, 360, 80, 24 }, 43 },
            { CHORUS_DETUNE, { 394, 143, 80, 80 }, "Detune", { 386, 231, 96, 24 }, -1, false },
            { CHORUS_WIDTH, { 264, 272, 80, 80 }, "Width", { 264, 360, 80, 24 }, -1, false },
            { CHORUS_VOICES, { 272, 64, 64, 32 }, "Voices", { 256, 104, 96, 24 }, -1, false } } },
        { "Compressor",
          [] { return new CompressorComponent(); },
          { 0, 0, 600, 600 },
          { { COMPRESSOR_ANALOG_DIGITAL,
              { 144, 88, 136, 24 },
              "Mode",
              { 152, 120, 120, 24 },
              -1,
              true,
              false },
            { COMPRESSOR_KNEE, { 296, 88, 136, 24 }, "Knee", { 296, 120, 136, 24 }, -1, true, false },
            { COMPRESSOR_INPUT_GAIN, { 88, 160, 80, 80 }, "inputGain", { 64, 248, 120, 24 }, 30 },
            { COMPRESSOR_THRESHOLD, { 200, 160, 80, 80 }, "Threshold", { 184, 248, 112, 24 }, 31 },
            { COMPRESSOR_RATIO, { 312, 160, 80, 80 }, "Ratio", { 304, 248, 96, 24 }, 32 },
            { COMPRESSOR_LOOK_AHEAD,
              { 424, 160, 80, 80 },
              "Look Ahead",
              { 408, 248, 112, 24 },
              -1,
              true,
              false },
            { COMPRESSOR_ATTACK, { 88, 304, 80, 80 }, "Attack", { 72, 392, 104, 24 }, 33 },
            { COMPRESSOR_RELEASE, { 200, 304, 80, 80 }, "Release", { 192, 392, 96, 24 }, 34 },
            { COMPRESSOR_SATURATION, { 312, 304, 80, 80 }, "Saturation", { 296, 392, 112, 24 }, 35 },
            { COMPRESSOR_MAKEUP_GAIN, { 424, 304, 80, 80 }, "Makeup", { 416, 392, 96, 24 }, 36 } } },
        { "Delay",
          [] { return new DelayComponent(); },
          { 0, 0, 600, 600 },
          { { DELAY_LEFT_SPEED, { 56, 176, 72, 24 }, "Left", { 64, 144, 56, 24 }, -1, true, false },
            { DELAY_RIGHT_SPEED, { 152, 176, 72, 24 }, "Right", { 160, 144, 56, 24 }, -1, true, false },
            { DELAY_LEFT_FEED, { 296, 168, 48, 48 }, "Left", { 288, 144, 56, 24 }, -1, true, false },
            { DELAY_RIGHT_FEED, { 376, 168, 48, 48 }, "Right", { 368, 144, 56, 24 }, -1, true, false },
            { DELAY_SPEED, { 96, 224, 80, 80 }, "Speed", { 80, 312, 112, 24 }, 46 },
            { DELAY_DAMPING, { 208, 224, 80, 80 }, "Damping", { 200, 312, 96, 24 }, 48 },
            { DELAY_FEED, { 320, 224, 80, 80 }, "Feedback", { 312, 312, 96, 24 }, 47 },
            { DELAY_MIX, { 432, 224, 80, 80 }, "Mix", { 424, 312, 96, 24 }, 49 },
            { DELAY_MODULATION, { 207, 351, 80, 80 }, "Modulation", { 199, 439, 96, 24 }, 51 },
            { DELAY_LOWCUT, { 319, 351, 80, 80 }, "Highpass", { 311, 439, 96, 24 }, 50 } } },
    };
}

// The caption of the text in the table's box, or in the box widened about its
// centre just enough for the text when the table's is too narrow for it.
juce::Label* captionAt (juce::Component& panel, const juce::String& text, juce::Rectangle<int> bounds)
{
    // Text and box must both match. Of the delay's two "Left" captions, the one at x 64 belongs to
    // the speed box and the one at x 288 to the feedback knob. No match gives a null pointer,
    // which the caller asserts on.
    for (auto* child : panel.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            if (label->getText() == text)
            {
                // The width depends on the font of the machine, so it is measured, not tabulated.
                // For a text 50.3 pixels wide and side borders of 10 in all, needed is 51 + 10 + 2
                // = 63: a box 56 wide is then expected at 63 about the same centre, while one 96
                // wide stays as it is.
                const int needed = (int) std::ceil (label->getFont().getStringWidthFloat (text)) +
                                   label->getBorderSize().getLeftAndRight() + 2;
                const auto expected = bounds.getWidth() < needed
                                          ? bounds.withSizeKeepingCentre (needed, bounds.getHeight())
                                          : bounds;
                if (label->getBounds() == expected)
                    return label;
            }
    return nullptr;
}

// Gives the widget a parameter is currently bound to. A slider wins over a combo box, and the
// result is null when the parameter has neither, so callers check it before use.
juce::Component* widgetOf (tessan::ZelAudioParameter& p)
{
    if (p.slider != nullptr)
        return p.slider;
    return p.comboBox;
}

class EffectPanelsTest : public EffectPageFixture
{
};
} // namespace

TEST_F (EffectPanelsTest, EveryPanelPlacesCaptionsBindsAndLinksAsItsTableSays)
{
    for (const auto& c : panelCases())
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<EffectComponent> panel (c.make());
        if (!c.size.isEmpty())
        {
            // Read before setSize below replaces the size the constructor chose.
            EXPECT_EQ (panel->getLocalBounds(), c.size);
        }
        // The table's boxes are compared at this one size, also for panels that set none or start
        // at 600 by 400.
        panel->setSize (600, 600);
        panel->bindToState (state(), EFFECT_RACK);

        for (const auto& control : c.controls)
        {
            SCOPED_TRACE (control.id.toStdString());
            auto* widget = widgetOf (parameter (control.id));
            // Asserted, not expected, because the lines below dereference the widget.
            ASSERT_NE (widget, nullptr) << "not bound";
            EXPECT_EQ (widget->getParentComponent(), panel.get());
            EXPECT_EQ (widget->getBounds(), control.bounds);
            EXPECT_EQ (widget->isVisible(), control.shown);
            // Three outcomes: Tremolo's Rate has destination 61 and so carries its ID; Chorus's
            // Detune has none but is hidden and keeps hasID, so it carries one too; Reverse's Rate
            // is shown without a destination and must have an empty ID.
            const bool wantsID = control.destination >= 0 || (control.hasID && !control.shown);
            EXPECT_EQ (widget->getComponentID(), wantsID ? control.id : juce::String());
            if (control.destination >= 0)
            {
                // The lookup by ID has to end at the very widget the parameter is bound to, not at
                // another one of the same name.
                EXPECT_EQ (panel->findKnob (control.id), widget);
            }

            // Combo boxes have no modulation value, so the cast skips them.
            if (auto* knob = dynamic_cast<tessan::Knob*> (widget))
            {
                // Compared by address: the knob must point at the fixture's own destination of
                // that index, and a knob without a destination must point at nothing.
                EXPECT_EQ (knob->modulationValue,
                           control.destination >= 0 ? destination (control.destination) : nullptr);
                if (control.destination >= 0)
                {
                    EXPECT_TRUE (knob->modulationIsProportion);
                }
            }

            auto* caption = captionAt (*panel, control.caption, control.captionBounds);
            ASSERT_NE (caption, nullptr) << control.caption;
            // A caption is hidden and shown together with its control, or its text would lie over
            // that of the control sharing its place.
            EXPECT_EQ (caption->isVisible(), control.shown);
            EXPECT_FLOAT_EQ (caption->getFont().getHeight(), 25.0f);
            EXPECT_EQ (caption->getFont().getTypefaceStyle(), "Regular");
            EXPECT_EQ (caption->getJustificationType(), juce::Justification::centred);
            EXPECT_FALSE (caption->isEditableOnSingleClick() || caption->isEditableOnDoubleClick());
            // These two colours belong to the text editor a label can open; they are checked
            // although the label is not editable by click.
            EXPECT_EQ (caption->findColour (juce::TextEditor::textColourId), juce::Colours::black);
            EXPECT_EQ (caption->findColour (juce::TextEditor::backgroundColourId).getAlpha(), 0);
            // Two chorus captions are expected without a component name; the others in the table
            // are all named "new label".
            const bool unnamed = juce::String (c.name) == "Chorus" &&
                                 (control.caption == "Feedback" || control.caption == "Lowpass");
            EXPECT_EQ (caption->getName(), unnamed ? juce::String() : juce::String ("new label"));
        }

        // Another rack keeps the bindings and IDs but shows no ring.
        unbindAll();
        // The first panel still exists here, but its bindings have just been released, so widgetOf
        // below is to return the widgets of this second panel.
        std::unique_ptr<EffectComponent> other (c.make());
        other->bindToState (state(), "otherRack");
        for (auto* child : other->getChildren())
            if (auto* knob = dynamic_cast<tessan::Knob*> (child))
            {
                EXPECT_EQ (knob->modulationValue, nullptr);
            }
        for (const auto& control : c.controls)
            if (control.destination >= 0)
            {
                // The component ID comes with the binding and does not depend on the rack's name,
                // unlike the modulation value checked above.
                EXPECT_EQ (widgetOf (parameter (control.id))->getComponentID(), control.id);
            }
        // Both panels are destroyed at the end of this round, so the parameters have to drop their
        // widgets first.
        unbindAll();
    }
}

TEST_F (EffectPanelsTest, KnobsMoveTheirParametersAndFollowPresetLoads)
{
    PhaserComponent panel;
    panel.bindToState (state(), EFFECT_RACK);
    // The synchronous notification reaches the parameter within this call, so the next line can
    // check it without pumping. The knob's maximum corresponds to the normalised value 1.
    panel.rateKnob.setValue (panel.rateKnob.getMaximum(), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameter (PHASER_SPEED).getValue(), 1.0f);

    setNormalised (PHASER_DEPTH, 0.25f);
    const auto preset = savePresetAs ("Phaser Quarter");
    // Moves the depth away from the saved 0.25, so that the load has something to change.
    setNormalised (PHASER_DEPTH, 0.75f);
    // Lets the notices of the two settings above arrive first; the 0.25 awaited below then has to
    // come from the preset.
    pumpMessages (30);
    ASSERT_TRUE (state().loadPreset (preset));
    EXPECT_TRUE (runMessageLoopUntil (
        [&] {
            // The knob's value is in the parameter's own units, so it is turned back into a
            // proportion from 0 to 1 before it is compared with the normalised 0.25.
            return std::abs (panel.depthKnob.valueToProportionOfLength (panel.depthKnob.getValue()) - 0.25) <
                   1e-3;
        }));
    // The panel is a local variable and dies at the end of the test, so it is unbound while it
    // still exists.
    unbindAll();
}

TEST_F (EffectPanelsTest, DistortionLaysOutAroundItsCentre)
{
    MultiDistortionComponent panel;
    // The centre is at (285, 190). The type box reaches 60 pixels to either side of it, and both
    // knobs have their top at the centre's height. Each knob's caption is 120 wide, starts at the
    // knob's lower edge, 270, and shares its middle: 225 for the amount, 355 for the mix.
    panel.setSize (570, 380);
    EXPECT_EQ (panel.typeBox.getBounds(), juce::Rectangle<int> (225, 90, 120, 40));
    EXPECT_EQ (panel.amountKnob.getBounds(), juce::Rectangle<int> (185, 190, 80, 80));
    EXPECT_EQ (panel.mixKnob.getBounds(), juce::Rectangle<int> (315, 190, 80, 80));
    EXPECT_EQ (panel.typeLabel.getBounds(), juce::Rectangle<int> (225, 138, 120, 40));
    EXPECT_EQ (panel.amountLabel.getBounds(), juce::Rectangle<int> (165, 270, 120, 40));
    EXPECT_EQ (panel.mixLabel.getBounds(), juce::Rectangle<int> (295, 270, 120, 40));

    panel.bindToState (state(), EFFECT_RACK);
    // The items are counted after binding, which is when the test relies on them being there.
    EXPECT_EQ (panel.typeBox.getNumItems(), 3);
    EXPECT_EQ (panel.typeBox.getItemText (0), "Bit Crusher");
    EXPECT_TRUE (panel.typeBox.getComponentID().isEmpty());
    EXPECT_EQ (panel.amountKnob.modulationValue, destination (57));
    EXPECT_EQ (panel.mixKnob.modulationValue, destination (58));
    // Its captions keep their text as written, unnamed.
    EXPECT_TRUE (panel.mixLabel.getName().isEmpty());
    EXPECT_FLOAT_EQ (panel.mixLabel.getFont().getHeight(), 25.0f);
    unbindAll();
}

TEST_F (EffectPanelsTest, EmptyPanelAcceptsAnyStateAndRack)
{
    EmptyEffectComponent panel;
    // The rack name matches nothing on purpose. Binding, linking and unbinding are called in the
    // order a page would need them, and the panel must come through all three without a child
    // component.
    panel.bindToState (state(), "anything");
    panel.linkKnobsToDestinations (EFFECT_RACK);
    panel.unbindFromState();
    EXPECT_EQ (panel.getNumChildComponents(), 0);
}

TEST_F (EffectPanelsTest, CompressorBoxesAndDelayNoteLengths)
{
    CompressorComponent compressor;
    EXPECT_EQ (compressor.modeBox.getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ (compressor.kneeBox.getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ (compressor.modeBox.getJustificationType(), juce::Justification::centredLeft);
    compressor.bindToState (state(), EFFECT_RACK);
    // Item indices count from 0 and selection IDs from 1, so index 1 here is ID 2 below, and
    // stands for the parameter value 1.
    EXPECT_EQ (compressor.modeBox.getItemText (1), "Digital");
    EXPECT_EQ (compressor.kneeBox.getItemText (0), "Soft");
    // The boxes show what runs: the default 1 is digital with a hard knee,
    // and their first items reach the value 0, analog and soft.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return compressor.modeBox.getText() == "Digital"; }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return compressor.kneeBox.getText() == "Hard"; }));
    // ID 1 is the first item and gives the value 0. Both boxes have just been seen at their second
    // item, so this is a real change and sends a notification.
    compressor.modeBox.setSelectedId (1, juce::sendNotificationSync);
    compressor.kneeBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (parameter (COMPRESSOR_ANALOG_DIGITAL).getValue(), 0.0f);
    EXPECT_EQ (parameter (COMPRESSOR_KNEE).getValue(), 0.0f);
    EXPECT_EQ (parameter (COMPRESSOR_KNEE).getText (0.0f, 0), "Soft");
    compressor.modeBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (parameter (COMPRESSOR_ANALOG_DIGITAL).getValue(), 1.0f);
    // getText is passed 0.0 here as well, yet "Digital" is expected: the text follows the
    // parameter's current value, 1, and not the argument.
    EXPECT_EQ (parameter (COMPRESSOR_ANALOG_DIGITAL).getText (0.0f, 0), "Digital");
    EXPECT_EQ (compressor.lookAheadKnob.modulationValue, nullptr);

    DelayComponent delay;
    // The checks below use the last index, 20, and the last ID, 21, so the count is asserted
    // first.
    ASSERT_EQ (delay.noteLengths.size(), 21);
    EXPECT_EQ (delay.leftSpeedBox.getNumItems(), 21);
    EXPECT_EQ (delay.leftSpeedBox.getItemText (0), "1/1D");
    EXPECT_EQ (delay.rightSpeedBox.getItemText (20), "1/64");
    EXPECT_EQ (delay.highpassLabel.getText(), "Highpass");
    delay.bindToState (state(), EFFECT_RACK);
    // The rack's binding set the sides from the shared speed, so the boxes'
    // first notification, posted by their binding, is the parameter's own
    // and is let through before a choice is made.
    bool delivered = false;
    // Posted after the binding's own messages and so run after them. The flag is a local captured
    // by reference, and the wait on the next line keeps it alive until the callback has run.
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    EXPECT_TRUE (runMessageLoopUntil ([&] { return delivered; }));

    // ID 9 is the item at index 8, and the parameter then holds 8 in its own range; the stored
    // value is normalised, so it is converted before the comparison.
    delay.leftSpeedBox.setSelectedId (9, juce::sendNotificationSync);
    EXPECT_EQ (delay.leftSpeedBox.getText(), "1/4");
    EXPECT_FLOAT_EQ (
        parameter (DELAY_LEFT_SPEED).getRange().convertFrom0to1 (parameter (DELAY_LEFT_SPEED).getValue()),
        8.0f);
    // The opposite direction: the value 20 has to select ID 21, the last item.
    setRanged (DELAY_RIGHT_SPEED, 20.0f);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return delay.rightSpeedBox.getSelectedId() == 21; }));
    EXPECT_EQ (delay.rightSpeedBox.getText(), "1/64");
    unbindAll();
}

TEST_F (EffectPanelsTest, HiddenChorusControlsStillFollowTheirParameters)
{
    ChorusComponent panel;
    panel.bindToState (state(), EFFECT_RACK);
    // Counts what the user can see. The table above has nine chorus rows, three of them hidden,
    // which leaves six.
    int shownKnobs = 0;
    for (auto* child : panel.getChildren())
        shownKnobs += dynamic_cast<tessan::Knob*> (child) != nullptr && child->isVisible() ? 1 : 0;
    EXPECT_EQ (shownKnobs, 6);

    // Opposite ends of the range for two hidden controls, so that one update cannot pass for the
    // other.
    setNormalised (CHORUS_WIDTH, 0.0f);
    setNormalised (CHORUS_VOICES, 1.0f);
    EXPECT_TRUE (runMessageLoopUntil (
        [&] { return panel.voicesSlider.getValue() == panel.voicesSlider.getMaximum(); }));
    // Read without a wait of its own: the width was set before the voices, and the wait above has
    // pumped the messages by then.
    EXPECT_EQ (panel.widthKnob.getValue(), panel.widthKnob.getMinimum());
    EXPECT_EQ (panel.voicesSlider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    unbindAll();
}
