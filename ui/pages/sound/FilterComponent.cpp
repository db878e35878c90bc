/*
 * Builds a filter panel by adding its controls as children, giving them texts and tooltips, and
 * then sizing itself. The sizing step triggers the layout, so the controls have their default
 * bounds by the time construction ends. No filter value passes through this code: it registers a
 * listener on the slope box and removes it again, and connecting the controls to their values is
 * left to the owner of the panel.
 */
#include "pages/sound/FilterComponent.h"

FilterComponent::FilterComponent()
{
    // The list type is spelled out because the controls are of different classes, and braces alone
    // would give no common pointer type. The children are members, so JUCE's child list only
    // refers to them and does not own them.
    for (auto* c : std::initializer_list<juce::Component*>{
             &display, &typeKnob, &cutoffKnob, &resonanceKnob, &keytrackKnob, &slopeBox, &attackKnob,
             &decayKnob, &sustainKnob, &releaseKnob, &envAmountKnob, &holdKnob })
        addAndMakeVisible (c);
    // The type knob's film strip shows the filter type over the display's area instead.
    for (auto* hidden :
         std::initializer_list<juce::Component*>{ &display, &keytrackKnob, &slopeBox, &holdKnob })
        hidden->setVisible (false);

    slopeBox.setEditableText (false);
    slopeBox.setJustificationType (juce::Justification::centredLeft);
    // No items are added here, so until the box is filled and a choice is made it shows this text.
    slopeBox.setTextWhenNothingSelected (TRANS ("12dB"));
    slopeBox.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    slopeBox.addListener (this);
    slopeBox.drawOutline = false;

    typeKnob.setTooltip (
        "Select filter type. Lowpass Allows all frequencies below the cutoff frequency to pass. Highpass "
        "allows "
        "all frequencies above the cutoff frequency to pass. Bandpass cuts all frequencies from above and "
        "below "
        "the cutoff frequency depending on the resonance level. Notch cuts the frequencies around the cutoff "
        "frequency depending on resonance level. ");
    cutoffKnob.setTooltip ("Filter Cutoff. Set the frequency at which the filter starts to attenuate the "
                           "frequencies of the signal.");
    resonanceKnob.setTooltip (
        "Filter Resonance. Increase or decrease the narrow band of frequencies around the cutoff level.");
    keytrackKnob.setTooltip (
        "Filter Keytrack. Uses the frequency of the current note played to determine at what frequency the "
        "cutoff will start taking effect. Makes the filter sound more dynamic while playing as each note "
        "will "
        "have a cutoff frequency that relates directly to that note. Setting to 0% will make the filter "
        "behave "
        "more like a static EQ and will attenuate the signal at the exact same cutoff frequency for every "
        "note "
        "played.");
    slopeBox.setTooltip (
        "Set filter slope in decibels per octave. 24dB gives a steeper filter curve and so will "
        "attenuate the frequencies at the cutoff more strongly.");
    attackKnob.setTooltip (
        "Set the attack time for the filter cutoff. **Has no effect unless the Env amount is set**");
    decayKnob.setTooltip (
        "Set the Decay time for the filter cutoff. **Has no effect unless the Env amount is set**");
    sustainKnob.setTooltip (
        "Set the Sustain amount for the filter cutoff. **Has no effect unless the Env amount is set**");
    releaseKnob.setTooltip (
        "Set the Release time for the filter cutoff. **Has no effect unless the Env amount is set**");
    envAmountKnob.setTooltip ("Envelope Amount. The Envelope (ADSR) below is directly routed to the filter "
                              "cutoff. Use this knob to "
                              "control the amount that the envelope effects the filter cutoff. Increase in "
                              "the + positive direction "
                              "to control the amount. Decrease in the - minus direction to invert the "
                              "envelope so it pulls down the "
                              "cutoff as opposed to pushing it upwards.");
    holdKnob.setTooltip (
        "Set the Hold time for the filter cutoff. **Has no effect unless the Env amount is set**");

    // The size changes from 0 x 0 here, which makes JUCE call resized() at once, so this one call
    // also places the controls.
    setSize (panelWidth, panelHeight);
}

FilterComponent::~FilterComponent()
{
    // The box is a member and is destroyed after this body, so the listener is taken out while
    // both objects still exist.
    slopeBox.removeListener (this);
}

void FilterComponent::resized()
{
    // The bounds are fixed pixels in the 400 x 800 panel and do not follow a change of size. The
    // cutoff knob, for example, spans x 272 to 392 and so ends 8 pixels from the right edge.
    display.setBounds (20, 30, 352, 96);
    typeKnob.setBounds (128, 96, 140, 40);
    cutoffKnob.setBounds (272, 80, 120, 120);
    resonanceKnob.setBounds (128, 232, 120, 120);
    keytrackKnob.setBounds (339, 159, 62, 62);
    slopeBox.setBounds (390, 88, 54, 44);
    attackKnob.setBounds (128, 380, 120, 120);
    decayKnob.setBounds (272, 378, 120, 120);
    sustainKnob.setBounds (128, 532, 120, 120);
    releaseKnob.setBounds (272, 532, 120, 120);
    envAmountKnob.setBounds (272, 232, 120, 120);
    // This area overlaps the resonance knob's from x 128 to 181, which does not matter while the
    // hold knob is hidden.
    holdKnob.setBounds (119, 244, 62, 62);
}
