/*
 * Places the delay's controls once at fixed pixel positions and ties them to the plugin state when
 * bindToState is called. That call keeps the state pointer, binds ten controls to their
 * parameters, gives six knobs a component ID and links those same six to modulation destinations.
 * Linking can be repeated alone, since it needs just the stored pointer and the rack name, but it
 * does nothing before bindToState has run.
 */
#include "pages/effects/DelayComponent.h"

#include "Identifiers.h"
#include "widgets/CaptionFit.h"

// The note lengths run from longest to shortest: dotted (D) is one and a half times the plain
// length and triplet (T) two thirds, so 1/1D is 1.5 whole notes, 2/1T 1.33 and 1/1 exactly 1.
// Position gives the speed value, so a length inserted in the middle would shift the value of
// those after it.
DelayComponent::DelayComponent()
    : noteLengths ({ "1/1D", "2/1T",  "1/1",   "1/2D", "1/1T",  "1/2",   "1/4D",
                     "1/2T", "1/4",   "1/8D",  "1/4T", "1/8",   "1/16D", "1/8T",
                     "1/16", "1/32D", "1/16T", "1/32", "1/64D", "1/32T", "1/64" })
{
    addKnob (mixKnob, { 432, 224, 80, 80 }, "Mix the original none delayed signal with the delayed signal.");
    addKnob (
        feedbackKnob, { 320, 224, 80, 80 },
        "Feeds the output of the delay back into the input. Set the same feedback amount for both left and "
        "right channels.");
    addKnob (
        speedKnob, { 96, 224, 80, 80 },
        "Speed of the delay in beats per Bar. Sets the speed the same for the left and right channels. Use "
        "the Left and Right controls above to set the speed individualy for each channels.");
    addKnob (dampingKnob, { 208, 224, 80, 80 },
             "Controls the rate at which high frequencies are dampened in the delay. Makes it sound more "
             "natural.");
    addCaption (speedLabel, "Speed", { 80, 312, 112, 24 });
    addCaption (feedbackLabel, "Feedback", { 312, 312, 96, 24 });
    addCaption (dampingLabel, "Damping", { 200, 312, 96, 24 });
    addCaption (mixLabel, "Mix", { 424, 312, 96, 24 });

    for (auto* box : { &leftSpeedBox, &rightSpeedBox })
    {
        // Ids start at 1 because a JUCE ComboBox keeps id 0 for "nothing selected"; "1/4" at index
        // 8 gets id 9.
        box->addItemList (noteLengths, 1);
        addAndMakeVisible (*box);
    }
    leftSpeedBox.setBounds (56, 176, 72, 24);
    leftSpeedBox.setTooltip ("Set the speed in beats per bar for only the left channel.");
    rightSpeedBox.setBounds (152, 176, 72, 24);
    rightSpeedBox.setTooltip ("Set the speed in beats per bar for only the right channel.");

    addKnob (highpassKnob, { 319, 351, 80, 80 }, "Cut the lower frequencies from the delays");
    addKnob (modulationKnob, { 207, 351, 80, 80 });
    addCaption (modulationLabel, "Modulation", { 199, 439, 96, 24 });
    addCaption (highpassLabel, "Low Cut", { 311, 439, 96, 24 });
    addCaption (leftSpeedLabel, "Left", { 64, 144, 56, 24 });
    addCaption (rightSpeedLabel, "Right", { 160, 144, 56, 24 });
    addKnob (leftFeedbackKnob, { 296, 168, 48, 48 }, "Set the feedback amount for only the left channel.");
    addKnob (rightFeedbackKnob, { 376, 168, 48, 48 }, "Set the feedback amount for only the right channel.");
    addCaption (leftFeedbackLabel, "Left", { 288, 144, 56, 24 });
    addCaption (rightFeedbackLabel, "Right", { 368, 144, 56, 24 });

    // addCaption has already fitted the label to its first text, so the replacement text needs a
    // fit of its own.
    highpassLabel.setText ("Highpass", juce::dontSendNotification);
    CaptionFit::widenToText (highpassLabel);
    setSize (600, 600);
}

void DelayComponent::bindToState (tessan::PluginState& s, juce::String rackName)
{
    // Must be set before the link call at the end, which returns at once on a null state.
    state = &s;
    s.bind (DELAY_SPEED, &speedKnob);
    s.bind (DELAY_DAMPING, &dampingKnob);
    s.bind (DELAY_FEED, &feedbackKnob);
    s.bind (DELAY_MIX, &mixKnob);
    s.bind (DELAY_LEFT_FEED, &leftFeedbackKnob);
    s.bind (DELAY_RIGHT_FEED, &rightFeedbackKnob);
    s.bind (DELAY_MODULATION, &modulationKnob);
    s.bind (DELAY_LOWCUT, &highpassKnob);
    s.bind (DELAY_LEFT_SPEED, &leftSpeedBox);
    s.bind (DELAY_RIGHT_SPEED, &rightSpeedBox);
    setComponentIDs ({ { &speedKnob, DELAY_SPEED },
                       { &dampingKnob, DELAY_DAMPING },
                       { &feedbackKnob, DELAY_FEED },
                       { &mixKnob, DELAY_MIX },
                       { &highpassKnob, DELAY_LOWCUT },
                       { &modulationKnob, DELAY_MODULATION } });
    linkKnobsToDestinations (rackName);
}

void DelayComponent::linkKnobsToDestinations (juce::String rackName)
{
    // The numbers index the matrix's destinationValues, so they must follow its order:
    // feedbackKnob shows element 47.
    linkDestinations (state, rackName,
                      { { &speedKnob, 46 },
                        { &feedbackKnob, 47 },
                        { &dampingKnob, 48 },
                        { &mixKnob, 49 },
                        { &highpassKnob, 50 },
                        { &modulationKnob, 51 } });
}
