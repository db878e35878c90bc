/*
 * Places the compressor's two choice boxes and eight knobs at fixed positions and ties them to
 * their parameters. The constructor builds the layout, with setUpBox giving both boxes the same
 * behaviour and registering the panel as their listener, which the destructor undoes. bindToState
 * then connects the controls to the state and ends by linking seven of the knobs to numbered
 * destinations. That last step uses the stored state, so it cannot come first.
 */
#include "pages/effects/CompressorComponent.h"

#include "Identifiers.h"

CompressorComponent::CompressorComponent()
{
    addCaption (modeLabel, "Mode", { 152, 120, 120, 24 });
    // The knobs form two rows of four, 112 apart: x is 88, 200, 312 and 424, and y is 160 or 304.
    // Captions sit 88 below the top of their knob, at 248 and 392. A new knob has to keep to this
    // grid or move its neighbours.
    addKnob (inputGainKnob, { 88, 160, 80, 80 },
             "Increase the level of the signal in decibels before it enters the compressor.");
    addCaption (inputGainLabel, "inputGain", { 64, 248, 120, 24 });
    addKnob (thresholdKnob, { 200, 160, 80, 80 },
             "Set the level at which the compressor starts taking effect.");
    addCaption (thresholdLabel, "Threshold", { 184, 248, 112, 24 });
    addKnob (
        ratioKnob, { 312, 160, 80, 80 },
        "The amount of attenuation to be applied from the threshold. Higher ratios will make the compressor "
        "pull the signal levels down closer to the threshold.");
    addCaption (ratioLabel, "Ratio", { 304, 248, 96, 24 });
    addKnob (
        lookAheadKnob, { 424, 160, 80, 80 },
        "Delays the input signal so the compressor knows about peaks ahead of time. This way the compressor "
        "is likely to perform better for fast peaks.");
    addCaption (lookAheadLabel, "Look Ahead", { 408, 248, 112, 24 });
    addKnob (
        releaseKnob, { 200, 304, 80, 80 },
        "Release is the time it takes the signal to go from compressed back to the non compressed signal.");
    addCaption (releaseLabel, "Release", { 192, 392, 96, 24 });
    addKnob (attackKnob, { 88, 304, 80, 80 },
             "Attack controls the amount of time it takes the signal to become fully compressed.");
    addCaption (attackLabel, "Attack", { 72, 392, 104, 24 });
    addKnob (saturationKnob, { 312, 304, 80, 80 },
             "Extra saturation added to the signal after the compression.");
    addCaption (saturationLabel, "Saturation", { 296, 392, 112, 24 });
    // The boxes are 136 wide with a gap of 16, the mode box from 144 to 280 and this one from 296
    // to 432. Their captions lie below them at y 120, which is 88 + 24 + 8.
    setUpBox (
        kneeBox, { 296, 88, 136, 24 },
        "Soft/Hard knee. A soft knee begins to compress the signal gradually around the threshold. While a "
        "hard knee will compress the signal as soon as it reaches the threshold.");
    addCaption (kneeLabel, "Knee", { 296, 120, 136, 24 });
    addKnob (makeupKnob, { 424, 304, 80, 80 },
             "Increase the signal level after the compression has taken place.");
    addCaption (makeupLabel, "Makeup", { 416, 392, 96, 24 });
    setUpBox (
        modeBox, { 144, 88, 136, 24 },
        "Analog/Digital mode. Analog mode changes the response of the attack/release and soft knee to mimic "
        "a tube compressor. Analog also adds extra coloration to the signal depending who high the input "
        "gain is. Digital mode has faster envelope response and less coloration.");
    setSize (600, 600);
}

// Undoes the addListener calls of setUpBox while the boxes still exist, since members are
// destroyed only after this body has run. A box added through setUpBox needs its own line here.
CompressorComponent::~CompressorComponent()
{
    kneeBox.removeListener (this);
    modeBox.removeListener (this);
}

// Adds no items: the box shows blank while nothing is selected, and "(no choices)" when its list
// is opened empty. Text cannot be typed in, so the value is one of the listed choices.
void CompressorComponent::setUpBox (tessan::ZelComboBox& box, juce::Rectangle<int> bounds,
                                    const juce::String& tooltip)
{
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centredLeft);
    box.setTextWhenNothingSelected ({});
    box.setTextWhenNoChoicesAvailable (juce::translate ("(no choices)"));
    box.addListener (this);
    box.setBounds (bounds);
    box.setTooltip (tooltip);
    addAndMakeVisible (box);
}

void CompressorComponent::bindToState (tessan::PluginState& s, juce::String rackName)
{
    // Must be set before the linking call at the end, which reads the member and not the
    // parameter.
    state = &s;
    s.bind (COMPRESSOR_ANALOG_DIGITAL, &modeBox);
    s.bind (COMPRESSOR_KNEE, &kneeBox);
    s.bind (COMPRESSOR_INPUT_GAIN, &inputGainKnob);
    s.bind (COMPRESSOR_MAKEUP_GAIN, &makeupKnob);
    s.bind (COMPRESSOR_ATTACK, &attackKnob);
    s.bind (COMPRESSOR_RELEASE, &releaseKnob);
    s.bind (COMPRESSOR_THRESHOLD, &thresholdKnob);
    s.bind (COMPRESSOR_RATIO, &ratioKnob);
    s.bind (COMPRESSOR_SATURATION, &saturationKnob);
    s.bind (COMPRESSOR_LOOK_AHEAD, &lookAheadKnob);
    // These are the same seven knobs that linkKnobsToDestinations links. The look-ahead knob and
    // the two boxes are bound above but get no component ID here, so code that finds controls by
    // ID will not find them through this call.
    setComponentIDs ({ { &inputGainKnob, COMPRESSOR_INPUT_GAIN },
                       { &makeupKnob, COMPRESSOR_MAKEUP_GAIN },
                       { &attackKnob, COMPRESSOR_ATTACK },
                       { &releaseKnob, COMPRESSOR_RELEASE },
                       { &thresholdKnob, COMPRESSOR_THRESHOLD },
                       { &ratioKnob, COMPRESSOR_RATIO },
                       { &saturationKnob, COMPRESSOR_SATURATION } });
    linkKnobsToDestinations (rackName);
}

// Can be repeated with another rack name without binding again, once bindToState has set the
// state.
void CompressorComponent::linkKnobsToDestinations (juce::String rackName)
{
    linkDestinations (state, rackName,
                      { { &inputGainKnob, 30 },
                        { &thresholdKnob, 31 },
                        { &ratioKnob, 32 },
                        { &attackKnob, 33 },
                        { &releaseKnob, 34 },
                        { &saturationKnob, 35 },
                        { &makeupKnob, 36 } });
}
