/*
 * Ties the main window's controls to the plugin state. Sequencer, voice and effect controls are
 * attached to parameters, knobs get pointers to their live modulation values, and component IDs
 * name the parameter behind a knob. After a preset load, refreshAfterPresetLoad brings selected
 * displays and controls up to date; unbindAll detaches components from the parameters. The class
 * keeps only references to the window and the state, so both must outlive it, and the window's
 * controls must exist before the methods that use them are called.
 */
#include "window/ControlBindings.h"

#include "Identifiers.h"
#include "PluginProcessor.h"
#include "window/MainUI.h"

ControlBindings::ControlBindings (MainUI& w, tessan::PluginState& s)
    : window (w)
    , state (s)
{
}

// Needs the window's sequencer page and processor to be set; neither is checked for null.
void ControlBindings::connectSequencerPage()
{
    auto& page = *window.sequencerPage;
    auto* processor = window.processor;
    page.state = &state;
    page.processor = processor;
    // Copies the processor's lock into the button silently, so that showing the state does not
    // count as a click.
    page.lockButton.setToggleState (processor->sequencerLocked, juce::dontSendNotification);
    // The page and its display point at the same steps inside the state, so an edit through one is
    // seen by the other. These are plain pointers and last only as long as the state.
    page.steps = &state.sequencerSteps;
    page.display.state = &state;
    page.display.steps = &state.sequencerSteps;
    page.display.stepsSlider = &page.stepsKnob;
    // Keeps the page registered once when this method runs again.
    if (!page.display.listeners.contains (&page))
        page.display.addListener (&page);
    // Removing first has the same purpose here: after a repeated call the page still hears each
    // change once.
    state.sequencerSteps.removeListener (&page);
    state.sequencerSteps.addListener (&page);
    state.bind (SEQ_ON, &page.sequencerOnButton);
    state.bind (SEQ_SPEED, &page.speedKnob);
    state.bind (SEQ_STEPS, &page.stepsKnob);
    state.bind (SEQ_ARP_MODE, &page.arpModeBox);
    state.bind (SEQ_RETRIG, &page.retrigButton);
    state.bind (SEQ_HUMANIZE, &page.humanizeButton);
    page.createSequencerPresetFileList();
    // A default-constructed File means no data folder is set; the page then keeps the folder it
    // already has.
    if (state.dataFolder != juce::File())
        page.sequenceFolder = state.dataFolder.getChildFile ("Sequencer");
    // refreshAfterPresetLoad compares against this same name to keep the caption current.
    page.presetButton.setButtonText (state.sequencerSteps.name);
}

// The argument is unnamed and unused: whichever layer is passed, the same parameters are bound to
// the same controls.
void ControlBindings::bindVoiceControlsToLayer (juce::String)
{
    auto& w = window;
    auto& f = *w.filterPanel;
    state.bind (FILTER_CUTOFF, &f.cutoffKnob);
    state.bind (FILTER_RES, &f.resonanceKnob);
    state.bind (FILTER_TYPE, &f.typeKnob);
    state.bind (FILTER_SLOPE, &f.slopeBox);
    // Read after the bind, so it matches what the box shows once it is attached to its parameter.
    f.slopeText = f.slopeBox.getText();
    state.bind (FILTER_ATTACK, &f.attackKnob);
    state.bind (FILTER_DECAY, &f.decayKnob);
    state.bind (FILTER_SUSTAIN, &f.sustainKnob);
    state.bind (FILTER_RELEASE, &f.releaseKnob);
    state.bind (FILTER_ENV_AMOUNT, &f.envAmountKnob);
    // The filter display draws from these parameters and so listens to them directly, besides the
    // knobs. unbindAll removes the same three, so the two lists must change together.
    for (auto* id : { &FILTER_CUTOFF, &FILTER_RES, &FILTER_TYPE })
        state.addParameterListener (*id, &f.display);

    state.bind (ENV_ATTACK, w.masterAttackKnob.get());
    state.bind (ENV_DECAY, w.masterDecayKnob.get());
    state.bind (ENV_SUSTAIN, w.masterSustainKnob.get());
    state.bind (ENV_RELEASE, w.masterReleaseKnob.get());
    state.bind (MASTER_DRIVE, w.driveKnob.get());
    state.bind (PAN, w.panKnob.get());
    state.bind (MAKEUP_GAIN, w.outputGainKnob.get());
    state.bind (MOD_WHEEL, w.modWheelKnob.get());
    state.bind (PITCH_WHEEL, w.pitchWheelKnob.get());
    state.bind (PORTAMENTO, w.glideTimeKnob.get());
    state.bind (NUMBER_OF_VOICES, w.polyphonySlider.get());
    state.bind (PITCH_WHEEL_RANGE, w.pitchRangeSlider.get());
    state.bind (GLIDE_ALWAYS, w.alwaysGlideButton.get());
    state.bind (MONO_POLY, w.monoButton.get());
    state.bind (LEGATO, w.legatoButton.get());
    state.bind (VELOCITY, w.velocityButton.get());
    state.bind (VEL_CURVE, w.velocityCurveSlider.get());

    // The voice count can be set only while the mono parameter is exactly 0; at 1 the slider is
    // disabled. refreshAfterPresetLoad applies the same rule, so a change belongs in both places.
    if (auto* mono = state.getParameter (MONO_POLY))
        w.polyphonySlider->setEnabled (mono->getValue() == 0.0f);

    // The effect controls are attached with bindLinked on the parameter itself, where the voice
    // controls above go through state.bind. In these three helpers an id without a parameter is
    // skipped, leaving its control unattached.
    const auto linkSlider = [this] (const juce::String& id, juce::Slider* s)
    {
        if (auto* p = state.getParameter (id))
            p->bindLinked (s);
    };
    const auto linkButton = [this] (const juce::String& id, juce::Button* b)
    {
        if (auto* p = state.getParameter (id))
            p->bindLinked (b);
    };
    const auto linkBox = [this] (const juce::String& id, juce::ComboBox* c)
    {
        if (auto* p = state.getParameter (id))
            p->bindLinked (c);
    };

    linkButton (REVERB_ONOFF, w.reverbOnButton.get());
    linkBox (REVERB_ALGORITHM, w.reverbAlgorithmBox.get());
    linkSlider (REVERB_PRE_DELAY, w.reverbPreDelayKnob.get());
    linkSlider (REVERB_WIDTH, w.reverbWidthKnob.get());
    linkSlider (REVERB_SIZE, w.reverbSizeKnob.get());
    linkSlider (REVERB_HIGHCUT, w.reverbLowpassKnob.get());
    linkSlider (REVERB_DAMPING, w.reverbDampingKnob.get());
    linkSlider (REVERB_MIX, w.reverbMixKnob.get());
    // The impulse response is a string parameter with no control to bind, so its name is passed on
    // by hand; without the parameter an empty name is shown.
    const auto* irName = state.getStringParameter (REVERB_IR_NAME);
    w.impulseResponses.showName (irName != nullptr ? irName->value : juce::String());
    linkButton (DELAY_ONOFF, w.delayOnButton.get());
    linkSlider (DELAY_SPEED, w.delaySpeedKnob.get());
    linkSlider (DELAY_FEED, w.delayFeedbackKnob.get());
    linkSlider (DELAY_MIX, w.delayMixKnob.get());
    linkSlider (DELAY_DAMPING, w.delayDampingKnob.get());
    linkSlider (DELAY_MODULATION, w.delayModulationKnob.get());
    // A highpass removes the lows, so this knob takes the LOWCUT id, just as the reverb's lowpass
    // knob takes HIGHCUT.
    linkSlider (DELAY_LOWCUT, w.delayHighpassKnob.get());
    linkBox (DELAY_LEFT_SPEED, w.delayLeftSpeedBox.get());
    linkBox (DELAY_RIGHT_SPEED, w.delayRightSpeedBox.get());
    linkButton (CHORUS_ONOFF, w.chorusOnButton.get());
    linkSlider (CHORUS_PREDELAY, w.chorusPredelayKnob.get());
    linkSlider (CHORUS_MIX, w.chorusMixKnob.get());
    linkSlider (CHORUS_DEPTH, w.chorusDepthKnob.get());
    linkSlider (CHORUS_RATE, w.chorusRateKnob.get());
    linkSlider (CHORUS_FEEDBACK, w.chorusFeedbackKnob.get());
    linkSlider (CHORUS_LOWPASS, w.chorusLowpassKnob.get());
}

void ControlBindings::linkDestinationsToKnobs()
{
    // Without a matrix the knobs and the filter display keep whatever modulation pointers they
    // had.
    auto* matrix = state.matrixState.get();
    if (matrix == nullptr)
        return;
    auto& w = window;
    auto& f = *w.filterPanel;
    // The numbers index destinationValues and follow the grouping of the destinations menu: 1 to 4
    // envelope, 6 to 14 filter, 19 to 22 global, from 23 the effect rack. Renumbering the
    // destinations means changing this table too, or a knob would show another one's modulation.
    const std::pair<tessan::Knob*, int> links[] = {
        { w.panKnob.get(), 22 },
        { w.masterVolumeKnob.get(), 21 },
        { w.driveKnob.get(), 19 },
        { w.masterAttackKnob.get(), 1 },
        { w.masterDecayKnob.get(), 2 },
        { w.masterSustainKnob.get(), 3 },
        { w.masterReleaseKnob.get(), 4 },
        { &f.cutoffKnob, 7 },
        { &f.resonanceKnob, 8 },
        { &f.envAmountKnob, 9 },
        { &f.attackKnob, 11 },
        { &f.decayKnob, 12 },
        { &f.sustainKnob, 13 },
        { &f.releaseKnob, 14 },
        { w.reverbPreDelayKnob.get(), 23 },
        { w.reverbSizeKnob.get(), 24 },
        { w.reverbWidthKnob.get(), 25 },
        { w.reverbMixKnob.get(), 26 },
        { w.reverbLowpassKnob.get(), 27 },
        { w.reverbDampingKnob.get(), 28 },
        { w.chorusPredelayKnob.get(), 40 },
        { w.chorusRateKnob.get(), 41 },
        { w.chorusDepthKnob.get(), 42 },
        { w.chorusMixKnob.get(), 43 },
        { w.chorusFeedbackKnob.get(), 44 },
        { w.chorusLowpassKnob.get(), 45 },
        { w.delaySpeedKnob.get(), 46 },
        { w.delayFeedbackKnob.get(), 47 },
        { w.delayDampingKnob.get(), 48 },
        { w.delayMixKnob.get(), 49 },
        { w.delayHighpassKnob.get(), 50 },
        { w.delayModulationKnob.get(), 51 },
    };
    for (const auto& [knob, destination] : links)
    {
        // The knob gets the address, not a copy, so it reads the current value whenever it looks.
        // If the matrix object is ever replaced, this method has to run again before the knobs
        // read it.
        knob->modulationValue = &matrix->destinationValues[destination];
        knob->modulationIsProportion = true;
    }
    auto& display = f.display;
    // The same two entries as the cutoff and resonance knobs above, so display and knobs show the
    // same modulation.
    display.cutoffModulation = &matrix->destinationValues[7];
    display.resonanceModulation = &matrix->destinationValues[8];
    // Stored without a check: a missing parameter leaves null here.
    display.cutoffParameter = state.getParameter (FILTER_CUTOFF);
    display.resonanceParameter = state.getParameter (FILTER_RES);
}

// Gives each knob its parameter's identifier, so code holding only the component can tell which
// parameter it stands for. The knobs are the same set that linkDestinationsToKnobs covers; a new
// modulated knob needs an entry in both.
void ControlBindings::setComponentIds()
{
    auto& w = window;
    auto& f = *w.filterPanel;
    w.masterVolumeKnob->setComponentID (MASTER_LEVEL);
    w.driveKnob->setComponentID (MASTER_DRIVE);
    w.panKnob->setComponentID (PAN);
    w.masterAttackKnob->setComponentID (ENV_ATTACK);
    w.masterDecayKnob->setComponentID (ENV_DECAY);
    w.masterSustainKnob->setComponentID (ENV_SUSTAIN);
    w.masterReleaseKnob->setComponentID (ENV_RELEASE);
    f.cutoffKnob.setComponentID (FILTER_CUTOFF);
    f.resonanceKnob.setComponentID (FILTER_RES);
    f.envAmountKnob.setComponentID (FILTER_ENV_AMOUNT);
    f.attackKnob.setComponentID (FILTER_ATTACK);
    f.decayKnob.setComponentID (FILTER_DECAY);
    f.sustainKnob.setComponentID (FILTER_SUSTAIN);
    f.releaseKnob.setComponentID (FILTER_RELEASE);
    w.reverbPreDelayKnob->setComponentID (REVERB_PRE_DELAY);
    w.reverbSizeKnob->setComponentID (REVERB_SIZE);
    w.reverbWidthKnob->setComponentID (REVERB_WIDTH);
    w.reverbDampingKnob->setComponentID (REVERB_DAMPING);
    w.reverbLowpassKnob->setComponentID (REVERB_HIGHCUT);
    w.reverbMixKnob->setComponentID (REVERB_MIX);
    w.chorusDepthKnob->setComponentID (CHORUS_DEPTH);
    w.chorusMixKnob->setComponentID (CHORUS_MIX);
    w.chorusFeedbackKnob->setComponentID (CHORUS_FEEDBACK);
    w.chorusPredelayKnob->setComponentID (CHORUS_PREDELAY);
    w.chorusRateKnob->setComponentID (CHORUS_RATE);
    w.chorusLowpassKnob->setComponentID (CHORUS_LOWPASS);
    w.delaySpeedKnob->setComponentID (DELAY_SPEED);
    w.delayDampingKnob->setComponentID (DELAY_DAMPING);
    w.delayModulationKnob->setComponentID (DELAY_MODULATION);
    w.delayFeedbackKnob->setComponentID (DELAY_FEED);
    w.delayMixKnob->setComponentID (DELAY_MIX);
    w.delayHighpassKnob->setComponentID (DELAY_LOWCUT);
}

void ControlBindings::refreshAfterPresetLoad()
{
    auto& sequenceButton = window.sequencerPage->presetButton;
    // Compared first, so an unchanged name costs no repaint.
    if (sequenceButton.getButtonText() != state.sequencerSteps.name)
    {
        sequenceButton.setButtonText (state.sequencerSteps.name);
        sequenceButton.repaint();
    }

    auto& display = window.filterPanel->display;
    if (auto* cutoff = state.getParameter (FILTER_CUTOFF))
    {
        // The display keeps the cutoff twice, as a frequency and as the drawing position derived
        // from it; both are set from one reading so that they agree.
        const auto hz = cutoff->getRangedValue();
        display.cutoffPosition = VAStateFilterDisplay::cutoffPositionFor (hz);
        display.cutoff = hz;
        display.repaint();
    }
    if (auto* resonance = state.getParameter (FILTER_RES))
    {
        display.resonance = resonance->getRangedValue();
        display.repaint();
    }

    // The loaded preset may have switched between mono and poly, so the slider's enabled state is
    // worked out again.
    if (auto* mono = state.getParameter (MONO_POLY))
        window.polyphonySlider->setEnabled (mono->getValue() == 0.0f);

    // Asks each band parameter to update its own component; ids without a parameter are skipped.
    for (const auto* id : { &EQ_BAND1_FREQ, &EQ_BAND2_FREQ, &EQ_BAND3_FREQ, &EQ_BAND4_FREQ, &EQ_BAND1_GAIN,
                            &EQ_BAND2_GAIN, &EQ_BAND3_GAIN, &EQ_BAND4_GAIN, &EQ_BAND1_BANDWIDTH,
                            &EQ_BAND2_BANDWIDTH, &EQ_BAND3_BANDWIDTH, &EQ_BAND4_BANDWIDTH })
        if (auto* parameter = state.getParameter (*id))
            parameter->updateComponent();

    // Set silently, so showing the loaded value is not taken for an edit and written back.
    if (auto* feedback = state.getParameter (DELAY_FEED))
        window.delayFeedbackKnob->setValue (feedback->getRangedValue(), juce::dontSendNotification);

    window.updateReverbAlgorithmControls();
}

// Goes through all the state's parameters, not only those attached by this class. To use the
// controls again, the binding methods have to be called anew.
void ControlBindings::unbindAll()
{
    for (auto* parameter : state.parameters)
        parameter->unbindComponents();
    // Empties each order's whole listener list, whoever registered there.
    for (auto* order : state.effectRackOrders)
        order->listeners.clear();
    // The page must not go on using an order it no longer hears from.
    window.effectPage->rackOrder = nullptr;

    // Counterpart of the registration in bindVoiceControlsToLayer; it ends the display's updates
    // from these parameters.
    for (auto* id : { &FILTER_CUTOFF, &FILTER_RES, &FILTER_TYPE })
        state.removeParameterListener (*id, &window.filterPanel->display);
}
