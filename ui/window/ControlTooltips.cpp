/*
 * Gives the window's controls their hover help in one pass: each text is looked up through
 * juce::translate and the result is stored in the widget by setTooltip. Nothing is kept here, so a
 * second call simply replaces the texts, and the order of the statements does not matter. The
 * controls are reached through the window's pointers without null checks, so the call belongs
 * after the window has made them.
 */
#include "window/ControlTooltips.h"

#include "window/MainUI.h"

// Each English text is its own translation key. Adjacent literals are joined before
// juce::translate sees them, so a text may be split across lines freely, but changing one
// character of the joined text makes a new key, and an existing translation stops matching until
// its entry is changed too. Without a match the English text is shown. The lookup happens during
// this call, not on hover, so a language chosen later shows only after this runs again.
void ControlTooltips::setTooltips (MainUI& w)
{
    // This text and the next describe one behaviour from two sides: the button chooses between
    // overlapping notes and every note, the knob sets the time. A change to the glide rule has to
    // reach both. The asterisks are shown as plain characters.
    w.alwaysGlideButton->setTooltip (
        juce::translate ("When OFF portamento pitch glide will only happen on overlapping notes. When ON the "
                         "pitch will always glide "
                         "from the previously played note. **Requires portamento time to be set**"));
    w.glideTimeKnob->setTooltip (
        juce::translate ("Portamento glide time between overlapping notes, or all notes when Always is ON."));
    // The voices control named here is polyphonySlider. Nothing in this function disables it, so
    // the text must follow if that behaviour changes elsewhere.
    w.monoButton->setTooltip (juce::translate ("When Mono is ON Tavori will use one voice only, the voices "
                                               "control is disabled while in mono mode."));
    w.pitchRangeSlider->setTooltip (juce::translate ("Range of the pitch wheel in semitones."));
    w.polyphonySlider->setTooltip (juce::translate (
        "Set the number of polyphonic voices for Tavori. Keep this as low as possible to save CPU. "
        "High voices and long Envelope release times can make the CPU rise fast."));
    w.expansionButton->setTooltip (
        juce::translate ("Click to select another Expansion or access your Favorites."));
    w.presetBox->setTooltip (juce::translate (
        "A list of presets from the currently selected category. Use the Browser in the screen to "
        "select different categories. Or browse easily with the previous and next buttons."));
    w.previousPresetButton->setTooltip (juce::translate ("Load the previous preset in the list."));
    w.nextPresetButton->setTooltip (juce::translate ("Load the next preset in the list."));
    w.driveKnob->setTooltip (juce::translate ("Overdrive the entire output of the synth."));
    w.masterVolumeKnob->setTooltip (
        juce::translate ("Set the overall volume of the synth. Range is in decibels."));
    w.masterAttackKnob->setTooltip (juce::translate ("Attack time for the level of each note played."));
    w.masterDecayKnob->setTooltip (juce::translate ("Decay time for the level of each note played."));
    w.masterSustainKnob->setTooltip (juce::translate ("Sustain level for each note played."));
    w.masterReleaseKnob->setTooltip (juce::translate ("Release time for the level of each note played."));
    w.savePresetButton->setTooltip (
        juce::translate ("Save your current settings as a preset in the Custom expansion"));
    // The pieces are joined with no separator, so each carries its own space at the seam: "Tavori
    // ", "will " and "play" read as "Tavori will play". Dropping one of those spaces runs two
    // words together.
    w.velocityButton->setTooltip (juce::translate (
        "When On the output level of Tavori will respond to the velocity of your keyboard. When Off, Tavori "
        "will "
        "play at full velocity all the time. Can be useful for sounds where you want the level to remain "
        "constant "
        "while playing. When Off velocity can still be routed to destinations within the Expression tab."));
    w.velocityCurveSlider->setTooltip (juce::translate (
        "Velocity Curve. Set a curve for the velocity response. Can make the velocity respond more naturally "
        "and "
        "may sound better than a linear response. The curve only affects the velocity level of the master "
        "output."));
    w.panKnob->setTooltip (juce::translate ("Pan the output to the left or right"));
    w.reverbPreDelayKnob->setTooltip (juce::translate (
        "Reverb preDelay. Sets a delay before the full reflections of the reverb start. Predelays make the "
        "reverberation space seem larger because it takes longer for the main reflections to 'bounce' off "
        "the "
        "walls of the space."));
    // Describes the algorithms by name, so this text needs editing when the choices in the box
    // change.
    w.reverbAlgorithmBox->setTooltip (juce::translate (
        "Change the algorithm of the reverb. Plate recreates the sound of a real hardware plate reverb while "
        "Room "
        "simulates a large or small room. Convolution takes the impulse response of a real world space and "
        "applies it to the signal."));
    w.reverbSizeKnob->setTooltip (juce::translate ("Set the size of the reverb space."));
    // The percent signs are literal. Tooltips go through no number formatting, so they are not
    // doubled.
    w.reverbWidthKnob->setTooltip (
        juce::translate ("Makes the reverb tail either mono at 0% or fully stereo at 100%."));
    w.reverbMixKnob->setTooltip (juce::translate (
        "Mix the original signal with the reverb tail. 0% means the signal passes through with no "
        "reverberation. 100% means only the reverb will pass."));
    w.reverbDampingKnob->setTooltip (
        juce::translate ("Sets the level that high frequencies will fade from the reverb tail."));
    w.reverbLowpassKnob->setTooltip (juce::translate (
        "Cuts high frequency content from the signal before entering the reverb algorithm."));
    // The wav limit agrees with the "*.wav" search in
    // ImpulseResponseMenu::buildImpulseResponseMenu, which fills this button's menu. Widen both
    // together.
    w.impulseResponseButton->setTooltip (juce::translate (
        "Select a different Impulse response. Drag and drop your own impulse responses here to add "
        "your own, must be wav files."));
    w.delayLeftSpeedBox->setTooltip (
        juce::translate ("Set the speed in beats per bar for only the left channel."));
    w.delayRightSpeedBox->setTooltip (
        juce::translate ("Set the speed in beats per bar for only the right channel."));
    w.delayMixKnob->setTooltip (
        juce::translate ("Mix the original none delayed signal with the delayed signal."));
    w.delayFeedbackKnob->setTooltip (juce::translate (
        "Feeds the output of the delay back into the input. Sets the same feedback amount for both "
        "left and right channels."));
    w.delayDampingKnob->setTooltip (
        juce::translate ("Controls the rate at which high frequencies are dampened "
                         "in the delay. Makes it sound more natural."));
    // Points to delayLeftSpeedBox and delayRightSpeedBox by their place, "above", so the text
    // depends on the layout as well as on their captions.
    w.delaySpeedKnob->setTooltip (
        juce::translate ("Speed of the delay in beats per Bar. Sets the speed the same for the left and "
                         "right channels. Use the Left "
                         "and Right controls above to set the speed individualy for each channels."));
    w.delayHighpassKnob->setTooltip (juce::translate ("Cut the lower frequencies from the delays"));
    w.delayModulationKnob->setTooltip (juce::translate ("Adds a chorus effect to the delays."));
    w.chorusRateKnob->setTooltip (juce::translate ("Speed of the Chorus effect."));
    w.chorusDepthKnob->setTooltip (
        juce::translate ("Depth of the chorus effect. Higher values will give a more intense effect."));
    w.chorusPredelayKnob->setTooltip (juce::translate ("Time it takes for the chorus to fully take effect."));
    w.chorusMixKnob->setTooltip (juce::translate ("Mix the dry and wet signal. 0% is the original signal "
                                                  "without chorus. 100% means a completely chorused "
                                                  "signal."));
    w.chorusFeedbackKnob->setTooltip (juce::translate ("Feedback the output back to the input."));
    // Unlike the text of reverbLowpassKnob, which speaks of highs cut before the effect, this one
    // describes the low band that the chorus leaves alone. The two are not interchangeable,
    // however alike the member names are.
    w.chorusLowpassKnob->setTooltip (juce::translate ("Allow the frequencies below to pass untouched by the "
                                                      "Chorus. Useful to keep the fundamental frequency "
                                                      "intact."));
}
