/*
 * Builds the distortion panel with a type box and two knobs, each with a caption below. Controls
 * are created without bounds and get their places in resized, which keeps the group centred at any
 * panel size. Binding stores the state before linking, because linking without one does nothing.
 */
#include "pages/effects/MultiDistortionComponent.h"

#include "Identifiers.h"

namespace
{
// These captions keep their text as written and set no colours.
void addPlainCaption (juce::Component& parent, juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (25.0f));
    label.setJustificationType (juce::Justification::centred);
    parent.addAndMakeVisible (label);
}
} // namespace

MultiDistortionComponent::MultiDistortionComponent()
{
    typeBox.setTooltip ("Select the type of distortion to use.");
    addAndMakeVisible (typeBox);
    addPlainCaption (*this, typeLabel, "Type");
    addKnob (amountKnob, {}, "Set the amount of distortion to apply to the signal.");
    addPlainCaption (*this, amountLabel, "Amount");
    addKnob (mixKnob, {},
             "Sets the mix amount. 0% will be a clean signal with no distortion applied while 100% is a "
             "completely distorted signal.");
    addPlainCaption (*this, mixLabel, "Mix");
}

void MultiDistortionComponent::bindToState (tessan::PluginState& s, juce::String rackName)
{
    state = &s;
    s.bind (DISTORTION_TYPE, &typeBox);
    s.bind (DISTORTION_AMOUNT, &amountKnob);
    s.bind (DISTORTION_DRY_WET, &mixKnob);
    setComponentIDs ({ { &amountKnob, DISTORTION_AMOUNT }, { &mixKnob, DISTORTION_DRY_WET } });
    linkKnobsToDestinations (rackName);
}

void MultiDistortionComponent::linkKnobsToDestinations (juce::String rackName)
{
    // 57 and 58 are positions in the matrix's destinationValues and must follow its order.
    linkDestinations (state, rackName, { { &amountKnob, 57 }, { &mixKnob, 58 } });
}

void MultiDistortionComponent::resized()
{
    // Each caption shares its control's centre line: at width 600 the amount knob spans 200 to 280
    // and its caption 180 to 300, both centred on 240.
    const int a = getWidth() / 2;
    const int b = getHeight() / 2;
    typeBox.setBounds (a - 60, b - 100, 120, 40);
    typeLabel.setBounds (a - 60, b - 52, 120, 40);
    amountKnob.setBounds (a - 100, b, 80, 80);
    amountLabel.setBounds (a - 120, b + 80, 120, 40);
    mixKnob.setBounds (a + 30, b, 80, 80);
    mixLabel.setBounds (a + 10, b + 80, 120, 40);
}
