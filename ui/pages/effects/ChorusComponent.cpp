/*
 * Places the chorus controls at fixed positions, ties them to their parameters and links the
 * visible knobs to numbered destinations. The constructor does all the layout and needs no state.
 * bindToState must follow before the panel controls anything: it stores the state, binds the
 * controls, gives them their parameter IDs and then links the destinations. Linking reads the
 * stored state, so it depends on that order.
 */
#include "pages/effects/ChorusComponent.h"

#include "Identifiers.h"
#include "widgets/CaptionFit.h"

ChorusComponent::ChorusComponent()
{
    // Bounds are x, y, width and height within the 600 by 600 panel. A caption starts 88 below the
    // top of its knob: 272 + 80 + 8 gives 360 here.
    addKnob (depthKnob, { 128, 272, 80, 80 });
    addCaption (depthLabel, "Depth", { 120, 360, 96, 24 });
    addKnob (rateKnob, { 264, 144, 80, 80 });
    addCaption (rateLabel, "Rate", { 256, 232, 96, 24 });
    addKnob (mixKnob, { 392, 272, 80, 80 });
    addCaption (mixLabel, "Mix", { 392, 360, 80, 24 });
    addKnob (preDelayKnob, { 128, 144, 80, 80 });
    addCaption (preDelayLabel, "preDelay", { 112, 232, 112, 24 });
    addKnob (detuneKnob, { 394, 143, 80, 80 });
    addCaption (detuneLabel, "Detune", { 386, 231, 96, 24 });
    addKnob (widthKnob, { 264, 272, 80, 80 });
    addCaption (widthLabel, "Width", { 264, 360, 80, 24 });
    voicesSlider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    voicesSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    voicesSlider.setBounds (272, 64, 64, 32);
    addAndMakeVisible (voicesSlider);
    addCaption (voicesLabel, "Voices", { 256, 104, 96, 24 });

    rateKnob.setTooltip ("Speed of the Chorus effect.");
    depthKnob.setTooltip ("Depth of the chorus effect. Higher values will give a more intense effect.");
    preDelayKnob.setTooltip ("Time it takes for the chorus to fully take effect.");
    mixKnob.setTooltip ("Mix the dry and wet signal. 0% is the original signal without chorus. 100% means a "
                        "completely chorused signal.");

    // Takes exactly the bounds of widthKnob, and lowpassKnob below nearly those of detuneKnob, so
    // the earlier pair must be hidden for these to be seen and used alone.
    addKnob (feedbackKnob, { 264, 272, 80, 80 }, "Feedback the output back to the input.");
    addCaption (feedbackLabel, {}, { 264, 360, 80, 24 });
    feedbackLabel.setName ({});
    feedbackLabel.setText ("Feedback", juce::dontSendNotification);
    addKnob (lowpassKnob, { 386, 144, 80, 80 },
             "Allow the frequencies below to pass untouched by the Chorus. Useful to keep the fundamental "
             "intact.");
    addCaption (lowpassLabel, {}, { 386, 232, 80, 24 });
    lowpassLabel.setName ({});
    lowpassLabel.setText ("Lowpass", juce::dontSendNotification);
    // Comes after both setText calls, since the captions were added with empty text and have
    // nothing to be measured before.
    CaptionFit::widenToText ({ &feedbackLabel, &lowpassLabel });

    // Hides controls and captions together; a caption left out would be drawn over the one that
    // took its place. The element type is spelled out because the pointers have different types.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &widthKnob, &detuneKnob, &voicesSlider, &voicesLabel, &detuneLabel, &widthLabel })
        c->setVisible (false);
    setSize (600, 600);
}

void ChorusComponent::bindToState (tessan::PluginState& s, juce::String rackName)
{
    // Stored first because linkKnobsToDestinations, called at the end, passes this member on.
    state = &s;
    s.bind (CHORUS_RATE, &rateKnob);
    s.bind (CHORUS_PREDELAY, &preDelayKnob);
    s.bind (CHORUS_DEPTH, &depthKnob);
    s.bind (CHORUS_MIX, &mixKnob);
    // The hidden voices, width and detune controls are bound like the rest, so their parameters
    // keep a control although the user sees none.
    s.bind (CHORUS_VOICES, &voicesSlider);
    s.bind (CHORUS_WIDTH, &widthKnob);
    s.bind (CHORUS_DETUNE, &detuneKnob);
    s.bind (CHORUS_FEEDBACK, &feedbackKnob);
    s.bind (CHORUS_LOWPASS, &lowpassKnob);
    setComponentIDs ({ { &rateKnob, CHORUS_RATE },
                       { &preDelayKnob, CHORUS_PREDELAY },
                       { &depthKnob, CHORUS_DEPTH },
                       { &mixKnob, CHORUS_MIX },
                       { &voicesSlider, CHORUS_VOICES },
                       { &widthKnob, CHORUS_WIDTH },
                       { &detuneKnob, CHORUS_DETUNE },
                       { &feedbackKnob, CHORUS_FEEDBACK },
                       { &lowpassKnob, CHORUS_LOWPASS } });
    linkKnobsToDestinations (rackName);
}

// May be called again for another rack name, but only after bindToState, as state is null until
// then. The hidden controls get no destination.
void ChorusComponent::linkKnobsToDestinations (juce::String rackName)
{
    linkDestinations (state, rackName,
                      { { &preDelayKnob, 40 },
                        { &rateKnob, 41 },
                        { &depthKnob, 42 },
                        { &mixKnob, 43 },
                        { &feedbackKnob, 44 },
                        { &lowpassKnob, 45 } });
}
