/*
 * Builds the filter controls and gives them a default layout with a heading, captions and the
 * slope text. The constructor adds the children and then sets the size, which runs resized, while
 * paint derives its text positions from the bounds the controls have at that moment. Moving a
 * control from outside therefore moves its caption too, once the panel repaints.
 */
#include "FilterComponent.h"

FilterComponent::FilterComponent()
{
    filterTypeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    filterTypeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    filterTypeSlider.setTooltip (juce::translate ("Filter type"));
    cutoffKnob.setTooltip (juce::translate ("Cutoff frequency of the filter."));
    resonanceKnob.setTooltip (juce::translate ("Resonance of the filter at the cutoff frequency."));
    envelopeAmountKnob.setTooltip (juce::translate ("How far the filter envelope moves the cutoff."));
    attackKnob.setTooltip (juce::translate ("Attack time of the filter envelope."));
    decayKnob.setTooltip (juce::translate ("Decay time of the filter envelope."));
    sustainKnob.setTooltip (juce::translate ("Sustain level of the filter envelope."));
    releaseKnob.setTooltip (juce::translate ("Release time of the filter envelope."));
    slopeBox.setTooltip (juce::translate ("Slope of the filter in decibels per octave."));

    addAndMakeVisible (filterDisplay);
    addAndMakeVisible (filterTypeSlider);
    addAndMakeVisible (slopeBox);
    for (auto* k : { &cutoffKnob, &resonanceKnob, &envelopeAmountKnob, &attackKnob, &decayKnob, &sustainKnob,
                     &releaseKnob })
        addAndMakeVisible (k);
    setSize (400, 800);
}

FilterComponent::~FilterComponent() = default;

void FilterComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.setFont (18.0f);
    g.drawText (juce::translate ("Filter"), getLocalBounds().removeFromTop (30),
                juce::Justification::centred);
    // The text starts 6 pixels right of the box and is as wide as the box itself.
    g.drawText (slopeText, slopeBox.getBounds().translated (slopeBox.getWidth() + 6, 0),
                juce::Justification::centredLeft);
    g.setFont (13.0f);
    // Captions start 4 pixels above the knob's bottom edge and end 14 below it. In the default
    // layout the next knob starts 18 below, so they do not touch it.
    for (auto* k : { &cutoffKnob, &resonanceKnob, &envelopeAmountKnob, &attackKnob, &decayKnob, &sustainKnob,
                     &releaseKnob })
        g.drawText (k->getName(), k->getBounds().withY (k->getBottom() - 4).withHeight (18),
                    juce::Justification::centred, true);
}

void FilterComponent::resized()
{
    auto area = getLocalBounds().reduced (10);
    area.removeFromTop (30);
    filterDisplay.setBounds (area.removeFromTop (area.getHeight() / 4));
    area.removeFromTop (10);
    auto row = area.removeFromTop (40);
    // The box takes the first 60 pixels of the row's right third, and the rest of that third is
    // left for the slope text. In a row of 380 the third is 126 wide and the slider gets 254.
    slopeBox.setBounds (row.removeFromRight (row.getWidth() / 3).withWidth (60));
    filterTypeSlider.setBounds (row);
    // Two columns and four rows have to fit. At 400 by 800 the remaining area is 380 by 513, so
    // the cell is the smaller of 190 and 128, and each knob is 110 wide after its margins.
    const int knob = juce::jmin (area.getWidth() / 2, area.getHeight() / 4);
    juce::Component* knobs[] = { &cutoffKnob, &resonanceKnob, &envelopeAmountKnob, &attackKnob,
                                 &decayKnob,  &sustainKnob,   &releaseKnob };
    // Fills the grid row by row: index 3 goes to column 1 of row 1, and index 6, the release knob,
    // stands alone in the last row.
    for (int i = 0; i < 7; ++i)
        knobs[i]->setBounds (area.getX() + (i % 2) * knob + 9, area.getY() + (i / 2) * knob, knob - 18,
                             knob - 18);
}
