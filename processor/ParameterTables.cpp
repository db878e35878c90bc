/*
 * Registers the synth's parameters with the shared plugin state: audio parameters, strings,
 * envelopes, float arrays, wavetables and the effect order. The constructor fills the name lists
 * first, because the registering methods hand them to list parameters. addVoiceParameters() then
 * registers the voice and modulation set and calls addParametersForEffectRack() part-way through,
 * while addGlobalParameters() registers the master and sequencer set. The destination table
 * numbers the modulation targets, and linkToDestination() writes such a number into a parameter
 * that is already registered. The two list methods read the same table, so names, control IDs and
 * numbers agree only while its order holds.
 */
#include "ParameterTables.h"

#include "Identifiers.h"
#include "dsp/BandlimitedWavetable.h"
#include "state/BeatFractionParameterType.h"
#include "state/DecibelsParameter.h"
#include "state/FrequencyParameter.h"
#include "state/FrequencyParameterType.h"
#include "state/MilliSecondsParameter.h"
#include "state/MixParameter.h"
#include "state/OnOffParameter.h"
#include "state/PercentParameter.h"
#include "state/RangeParameterType.h"
#include "state/SecondsParameter.h"
#include "state/StringListParameter.h"

#include <cmath>

namespace
{
// The modulation destinations in index order: the component ID that the
// window's control of each carries, by which a modulation drop finds it (none
// for "---"), and the name the matrix shows.
struct Destination
{
    // The address of the ID rather than a copy: an address is known before any static string has
    // been constructed, so the table never depends on initialisation order. The string behind it
    // is read only when destinationControlIds() runs, which must therefore happen after static
    // initialisation.
    const juce::String* controlId;
    // Separate from the name the parameter is registered under: index 1 shows "Envelope Attack"
    // here, while its parameter is called "Master Attack". Changing one leaves the other as it
    // was.
    const char* name;
};

// An entry's place is its destination index, and linkToDestination() is given that index as a
// plain number: counting from 0 at "---", FILTER_CUTOFF is 7 and TREMOLO_DEPTH is 62. An entry
// inserted in the middle moves all those after it, and each of their link calls would then name
// the wrong target without any compile error. A new entry at the end leaves the existing numbers
// alone.
const Destination destinations[] = {
    { nullptr, "---" },
    { &ENV_ATTACK, "Envelope Attack" },
    { &ENV_DECAY, "Envelope Decay" },
    { &ENV_SUSTAIN, "Envelope Sustain" },
    { &ENV_RELEASE, "Envelope Release" },
    { &SAMPLE_LEVEL, "Sample Level" },
    { &FILTER_DRIVE, "Filter Drive" },
    { &FILTER_CUTOFF, "Filter Cutoff" },
    { &FILTER_RES, "Filter Res" },
    { &FILTER_ENV_AMOUNT, "Filter Env" },
    { &FILTER_INPUT, "Filter Input" },
    { &FILTER_ATTACK, "Filter Attack" },
    { &FILTER_DECAY, "Filter Decay" },
    { &FILTER_SUSTAIN, "Filter Sustain" },
    { &FILTER_RELEASE, "Filter Release" },
    { &LFO1_GAIN, "LFO 1 Level" },
    { &LFO2_GAIN, "LFO 2 Level" },
    { &LFO1_OCTAVE, "LFO 1 Speed" },
    { &LFO2_OCTAVE, "LFO 2 Speed" },
    { &MASTER_DRIVE, "Master Drive" },
    { &MASTER_PITCH, "Master Pitch" },
    { &MASTER_LEVEL, "Master Volume" },
    { &PAN, "Master Pan" },
    { &REVERB_PRE_DELAY, "Reverb PreDelay" },
    { &REVERB_SIZE, "Reverb Size" },
    { &REVERB_WIDTH, "Reverb Width" },
    { &REVERB_MIX, "Reverb Mix" },
    { &REVERB_HIGHCUT, "Reverb Lowpass" },
    { &REVERB_DAMPING, "Reverb Damping" },
    { &REVERB_MODULATION, "Reverb Modulation" },
    { &COMPRESSOR_INPUT_GAIN, "Comp Input Gain" },
    { &COMPRESSOR_THRESHOLD, "Comp Threshold" },
    { &COMPRESSOR_RATIO, "Comp Ratio" },
    { &COMPRESSOR_ATTACK, "Comp Attack" },
    { &COMPRESSOR_RELEASE, "Comp Release" },
    { &COMPRESSOR_SATURATION, "Comp Saturation" },
    { &COMPRESSOR_MAKEUP_GAIN, "Comp Makeup Gain" },
    { &PHASER_SPEED, "Phaser Rate" },
    { &PHASER_DEPTH, "Phaser Depth" },
    { &PHASER_FEEDBACK, "Phaser Feedback" },
    { &CHORUS_PREDELAY, "Chorus PreDelay" },
    { &CHORUS_RATE, "Chorus Rate" },
    { &CHORUS_DEPTH, "Chorus Depth" },
    { &CHORUS_MIX, "Chorus Mix" },
    { &CHORUS_FEEDBACK, "Chorus Feedback" },
    { &CHORUS_LOWPASS, "Chorus Lowpass" },
    { &DELAY_SPEED, "Delay Speed" },
    { &DELAY_FEED, "Delay Feedback" },
    { &DELAY_DAMPING, "Delay Damping" },
    { &DELAY_MIX, "Delay Mix" },
    { &DELAY_LOWCUT, "Delay Highpass" },
    { &DELAY_MODULATION, "Delay Modulation" },
    { &PANNER_SPEED, "Panner Rate" },
    { &PANNER_DEPTH, "Panner Depth" },
    { &TRANCE_GATE_SMOOTH, "Trance Gate Smooth" },
    { &TRANCE_GATE_STEPS, "Trance Gate Steps" },
    { &TRANCE_GATE_SPEED, "Trance Gate Speed" },
    { &DISTORTION_AMOUNT, "Distortion Amount" },
    { &DISTORTION_DRY_WET, "Distortion Mix" },
    { &VIBRATO_SPEED, "Vibrato Rate" },
    { &VIBRATO_DEPTH, "Vibrato Depth" },
    { &TREMOLO_SPEED, "Tremolo Rate" },
    { &TREMOLO_DEPTH, "Tremolo Depth" },
};
} // namespace

// The registration order below is a contract: it fixes every parameter's host
// index and the order of the state XML that presets and host sessions hold.

ParameterTables::ParameterTables (tessan::PluginState& s, tessan::StringParameter::Listener* listener)
    : state (s)
    , editedListener (listener)
{
    // Counts from 1 so that the IDs run from "r1Am" to "r16Am". The array itself starts at 0, so
    // row k is found at k - 1.
    for (int k = 1; k <= 16; ++k)
        rowAmountIds.add ("r" + juce::String (k) + "Am");
    // This list and those after it are taken by the StringListParameter registrations, so they
    // have to be filled before any add method runs. Their order carries meaning: a stored value
    // picks an entry by its place, so reordering the names changes what existing presets select.
    filterSlopeNames = { "12", "24" };
    arpModeNames = { "Played", "Up", "Down", "Up - Down", "Down - Up" };
    reverbTypeNames = { "Plate", "Room", "AR1", "Convolver" };
    compressorModeNames = { "Analog", "Digital" };
    compressorKneeNames = { "Soft", "Hard" };
    eqTypeNames = { "Lowpass", "Highpass", "Peak" };
    distortionTypeNames = { "Bit Crusher", "Hard Clip", "Overdrive" };
}

// Gives the matrix its names in index order, so that a position in the list can serve directly as
// a destination index.
juce::StringArray* ParameterTables::createListOfDestinations()
{
    // Allocated for the caller, who has to delete it: nothing here keeps the pointer.
    auto* names = new juce::StringArray();
    // Walks the whole table with "---" included. Leaving that entry out would shift each name one
    // below its destination index.
    for (const auto& d : destinations)
        names->add (d.name);
    // The first name is "---", so index 0 stands for no destination.
    return names;
}

// The control IDs in the same order as createListOfDestinations(), so one index fits both lists.
// Unlike that method it returns the array by value, and the caller has nothing to delete.
juce::StringArray ParameterTables::destinationControlIds()
{
    // Filled from the strings the table points to, so the result holds IDs of its own and does not
    // refer back to the table.
    juce::StringArray ids;
    // The entry without a control still adds an empty string. Skipping it would put ENV_ATTACK at
    // 0 instead of 1, and a drop on a control would resolve to the destination before the right
    // one.
    for (const auto& d : destinations)
        ids.add (d.controlId != nullptr ? *d.controlId : juce::String());
    // The result has as many entries as the destination table, one for each index.
    return ids;
}

// Shortens the registration of a level in decibels and fixes the order of its numbers: default,
// minimum, maximum, interval, skew, floor. VOLUME, for example, starts at -3 dB within -24 to 6 dB
// and passes a floor of -95 dB, well below its minimum.
void ParameterTables::addDecibels (const juce::String& id, const juce::String& name, float defaultValue,
                                   float minimum, float maximum, float interval, float skew, float floorDb)
{
    // The object goes straight to the state and no pointer is kept; later access goes through
    // state.getParameter() and the ID. The second argument is fixed at false, so a level that
    // needs true has to be registered directly.
    state.addAudioParameter (
        new tessan::DecibelsParameter (id, name, defaultValue, minimum, maximum, interval, skew, floorDb),
        false);
}

// Makes a registered parameter a modulation target by giving it the matrix state and its place in
// the destination table. It adds nothing to the state, so calls to it can be moved without
// changing any host index, as long as each stays behind its own registration.
void ParameterTables::linkToDestination (const juce::String& id, int destinationIndex)
{
    // Found by ID, so the parameter has to be registered already. An unknown ID is caught by the
    // assertion in debug builds only; a release build would go on to write through a null pointer.
    auto* p = state.getParameter (id);
    jassert (p != nullptr);
    // A plain pointer taken from the owner held by the state. The matrix state must exist before
    // the first link is made, and replacing it later would leave the linked parameters pointing at
    // the old one.
    p->modulationState = state.matrixState.get();
    // Not checked against the table or against other parameters: a wrong or repeated number is
    // accepted and quietly links the wrong target.
    p->destinationIndex = destinationIndex;
}

// Registers everything that shapes a voice, with the effect rack in between. The rack's parameters
// sit after the sixteen row amounts and before INSTRUMENT_START_NOTE, so a parameter added to the
// rack also shifts the instrument, reverse and spare entries at the end of this method.
void ParameterTables::addVoiceParameters (juce::String)
{
    // These strings take their place in the registration order like the numeric parameters do. The
    // sample names start as "---", the same text the destination table uses for no choice.
    state.addStringParameter (EXPANSION, "ALL");
    state.addStringParameter (SAMPLE_LOCATION, juce::String());
    state.addStringParameter (SAMPLE_NAME, "---");
    state.addStringParameter (RELEASE_SAMPLE_NAME, "---");
    // Saved so that a preset brings its release sample back.
    state.addStringParameter (RELEASE_SAMPLE_LOCATION, juce::String());
    // Four expression sources and, below them, four envelope shapes. Source and shape belong
    // together by number only, so a fifth expression would need an entry in both groups.
    state.addStringParameter (EXPRESSION1_SOURCE, "---");
    state.addStringParameter (EXPRESSION2_SOURCE, "---");
    state.addStringParameter (EXPRESSION3_SOURCE, "---");
    state.addStringParameter (EXPRESSION4_SOURCE, "---");
    state.addEnvelope (new tessan::EnvelopeStages (EXPRESSION1_SHAPE));
    state.addEnvelope (new tessan::EnvelopeStages (EXPRESSION2_SHAPE));
    state.addEnvelope (new tessan::EnvelopeStages (EXPRESSION3_SHAPE));
    state.addEnvelope (new tessan::EnvelopeStages (EXPRESSION4_SHAPE));
    // Room for a drawn waveform of 2048 points for each LFO. The two LFOs get the same size and
    // the same starting value.
    state.addFloatArray (new tessan::FloatArrayParameter (LFO1_EDIT_WAVEFORM, 2048, 0.0f, true));
    state.addFloatArray (new tessan::FloatArrayParameter (LFO2_EDIT_WAVEFORM, 2048, 0.0f, true));
    // A flag kept as text, "0" at the start, because string parameters are the kind that listeners
    // are attached to here.
    state.addStringParameter (LFO1_WAS_EDITED, "0");
    state.addStringParameter (LFO2_WAS_EDITED, "0");
    // Attached after the flags are registered, so the listener can be tied to existing parameters
    // and is not told about their starting values. Both LFOs share one listener, which has to tell
    // them apart by the parameter it is called for.
    state.addStringParameterListener (LFO1_WAS_EDITED, editedListener);
    state.addStringParameterListener (LFO2_WAS_EDITED, editedListener);

    // The numbers are default, minimum, maximum, interval and skew, as in addDecibels(). A skew of
    // 0.5 gives short times more of the control's travel: with juce::NormalisableRange the middle
    // lies at 0.5 squared, a quarter of the range, so 2.5 s out of 10 s. A skew of 1, as for the
    // sustain below, is linear.
    state.addAudioParameter (
        new tessan::SecondsParameter (ENV_ATTACK, "Master Attack", 0.01f, 0.0f, 10.0f, 0.0f, 0.5f), false);
    // The number is the place in the destination table, where ENV_ATTACK follows "---". Linking
    // comes straight after registering because the parameter is looked up by its ID.
    linkToDestination (ENV_ATTACK, 1);
    state.addAudioParameter (
        new tessan::SecondsParameter (ENV_DECAY, "Master Decay", 0.2f, 0.0f, 10.0f, 0.0f, 0.5f), false);
    linkToDestination (ENV_DECAY, 2);
    state.addAudioParameter (
        new tessan::PercentParameter (ENV_SUSTAIN, "Master Sustain", 1.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    linkToDestination (ENV_SUSTAIN, 3);
    state.addAudioParameter (
        new tessan::SecondsParameter (ENV_RELEASE, "Master Release", 1.0f, 0.0f, 10.0f, 0.0f, 0.5f), false);
    linkToDestination (ENV_RELEASE, 4);
    state.addAudioParameter (
        new tessan::PercentParameter (FILTER_DRIVE, "Overdrive", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    linkToDestination (FILTER_DRIVE, 6);
    // A FrequencyParameter is given just its default, minimum and maximum; no interval or skew is
    // passed. The default equals the maximum, so the cutoff starts fully open.
    state.addAudioParameter (
        new tessan::FrequencyParameter (FILTER_CUTOFF, "Cutoff", 19000.0f, 50.0f, 19000.0f), false);
    linkToDestination (FILTER_CUTOFF, 7);
    // The minimum is 0.01, so the resonance never reaches zero. The skew of 0.75 is milder than
    // that of the times: the middle of the control gives about 0.40, where a linear one would give
    // about 0.5.
    state.addAudioParameter (
        new tessan::PercentParameter (FILTER_RES, "Resonance", 0.01f, 0.01f, 1.0f, 0.0f, 0.75f), false);
    linkToDestination (FILTER_RES, 8);
    // The interval of 1 over 0 to 4 leaves five whole values, one for each of the five names set
    // below. The two have to be changed together.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (FILTER_TYPE, "Type", 4.0f, 0.0f, 4.0f, 1.0f, 1.0f), false);
    {
        // The constructor used above takes no names, so they are set on the registered parameter.
        // The value is the place in the list counted from 0, which makes the default 4 "Off".
        // Adding a type before the end would change what stored values mean.
        auto* filterType = state.getParameter (FILTER_TYPE);
        filterType->valueStrings = { "Notch", "Bandpass", "Highpass", "Lowpass", "Off" };
        filterType->hasValueStrings = true;
    }
    // The slope uses a list from the constructor instead of names set afterwards, so
    // filterSlopeNames must already hold its two entries.
    state.addAudioParameter (
        new tessan::StringListParameter (FILTER_SLOPE, "Slope", 1.0f, filterSlopeNames, 8), false);
    state.addAudioParameter (
        new tessan::SecondsParameter (FILTER_ATTACK, "FilterAttack", 0.01f, 0.0f, 10.0f, 0.0f, 0.5f), false);
    linkToDestination (FILTER_ATTACK, 11);
    state.addAudioParameter (
        new tessan::SecondsParameter (FILTER_DECAY, "FilterDecay", 0.1f, 0.0f, 10.0f, 0.0f, 0.5f), false);
    linkToDestination (FILTER_DECAY, 12);
    state.addAudioParameter (
        new tessan::PercentParameter (FILTER_SUSTAIN, "FilterSustain", 0.9f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    linkToDestination (FILTER_SUSTAIN, 13);
    state.addAudioParameter (
        new tessan::SecondsParameter (FILTER_RELEASE, "FilterRelease", 0.1f, 0.0f, 10.0f, 0.0f, 0.5f), false);
    linkToDestination (FILTER_RELEASE, 14);
    // Runs from -1 to 1 with 0 in the middle, so the filter envelope can push the cutoff either
    // way and does nothing by default.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (FILTER_ENV_AMOUNT, "FilterEnv Amount", 0.0f, -1.0f, 1.0f, 0.0f, 1.0f),
        false);
    // Index 9 comes after 14 because the links follow the registration order while the numbers
    // follow the table. The order of the link calls does not matter.
    linkToDestination (FILTER_ENV_AMOUNT, 9);
    // The times and the sustain of both these envelopes stop at 0.0001 and cannot be set to zero,
    // unlike those of the master and filter envelopes above, whose minimum is 0. Envelope 2
    // repeats the ranges and defaults of envelope 1.
    state.addAudioParameter (
        new tessan::SecondsParameter (ENV1_ATTACK, "Env1Attack", 0.05f, 0.0001f, 10.0f, 0.0f, 0.5f), false);
    state.addAudioParameter (
        new tessan::SecondsParameter (ENV1_DECAY, "Env1Decay", 0.2f, 0.0001f, 10.0f, 0.0f, 0.5f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (ENV1_SUSTAIN, "Env1Sustain", 0.9f, 0.0001f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::SecondsParameter (ENV1_RELEASE, "Env1Release", 0.2f, 0.0001f, 10.0f, 0.0f, 0.5f), false);
    state.addAudioParameter (
        new tessan::SecondsParameter (ENV2_ATTACK, "Env2Attack", 0.05f, 0.0001f, 10.0f, 0.0f, 0.5f), false);
    state.addAudioParameter (
        new tessan::SecondsParameter (ENV2_DECAY, "Env2Decay", 0.2f, 0.0001f, 10.0f, 0.0f, 0.5f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (ENV2_SUSTAIN, "Env2Sustain", 0.9f, 0.0001f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::SecondsParameter (ENV2_RELEASE, "Env2Release", 0.2f, 0.0001f, 10.0f, 0.0f, 0.5f), false);
    // Registered ahead of the LFO controls that follow. Like every entry here they hold a place in
    // the saved order, so they cannot be grouped with the drawn waveforms above without changing
    // it.
    state.addWavetable (new tessan::BandlimitedWavetable (LFO1_WAVETABLE, 0));
    state.addWavetable (new tessan::BandlimitedWavetable (LFO2_WAVETABLE, 0));
    // Range and default come from the type object, so the call itself shows no limits. The two
    // ends are given as base 10 logarithms: 0.04 becomes about -1.40 and 120 about 2.08. Passing
    // plain frequencies there would give a wildly different range.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (
            LFO1_SPEED, "LFO1Speed",
            new tessan::FrequencyParameterType (std::log10 (0.04f), std::log10 (120.0f), 0.488614f)),
        false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (LFO1_GAIN, "LFO1Gain", 1.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (new tessan::OnOffParameter (LFO1_SYNC, "LFO1Sync", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (
        new tessan::OnOffParameter (LFO1_BIPOLAR, "LFO1Bipolar", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (LFO1_PHASE, "LFO1Phase", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::OnOffParameter (LFO1_RETRIG, "LFO1Retrigger", 1.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::OnOffParameter (LFO1_OSC, "LFO1 Osc Mode", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    // Whole steps from 0 to 5, starting at 3. This is the control that the table lists as "LFO 1
    // Speed", not LFO1_SPEED above.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (LFO1_OCTAVE, "LFO1Octave", 3.0f, 0.0f, 5.0f, 1.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (LFO1_SMOOTH, "LFO1Smooth", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    // The second LFO repeats the block of the first line by line, with the same ranges, defaults
    // and order. A change to one normally has to be made to both, or the two stop behaving alike.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (
            LFO2_SPEED, "LFO2Speed",
            new tessan::FrequencyParameterType (std::log10 (0.04f), std::log10 (120.0f), 0.488614f)),
        false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (LFO2_GAIN, "LFO2Gain", 1.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (new tessan::OnOffParameter (LFO2_SYNC, "LFO2Sync", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (
        new tessan::OnOffParameter (LFO2_BIPOLAR, "LFO2Bipolar", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (LFO2_PHASE, "LFO2Phase", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::OnOffParameter (LFO2_RETRIG, "LFO2Retrigger", 1.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::OnOffParameter (LFO2_OSC, "LFO2 Osc Mode", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (LFO2_OCTAVE, "LFO2Octave", 3.0f, 0.0f, 5.0f, 1.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (LFO2_SMOOTH, "LFO2Smooth", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (new tessan::OnOffParameter (SAMPLE_ON, "Sample", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (
        new tessan::OnOffParameter (SAMPLE_KEYTRACK, "Keyboard Tracking", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
        false);
    state.addAudioParameter (
        new tessan::OnOffParameter (SAMPLE_LOOP, "Loop Mode", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    // The interval of 1 keeps the pitch on whole steps from -24 to 24, so finer tuning cannot be
    // stored in this parameter.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (SAMPLE_PITCH, "Pitch", 0.0f, -24.0f, 24.0f, 1.0f, 1.0f), false);
    // The floor equals the minimum of -46 dB here, so the bottom of the control lies exactly on
    // it. The release sample's level below differs: its minimum is -24 dB and its floor -95 dB.
    addDecibels (SAMPLE_LEVEL, "Atmos Gain", 0.0f, -46.0f, 3.0f, 0.0f, 1.0f, -46.0f);
    linkToDestination (SAMPLE_LEVEL, 5);
    // Display names such as "Attack" and "Decay" come back for the release sample, and "Attack"
    // again for the compressor. Only the ID identifies a parameter, so a search by name would find
    // several.
    state.addAudioParameter (
        new tessan::SecondsParameter (SAMPLE_ATTACK, "Attack", 0.25f, 0.0001f, 10.0f, 0.0f, 0.5f), false);
    state.addAudioParameter (
        new tessan::SecondsParameter (SAMPLE_DECAY, "Decay", 0.01f, 0.0001f, 10.0f, 0.0f, 0.5f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (SAMPLE_SUSTAIN, "Sustain", 1.0f, 0.0001f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::SecondsParameter (SAMPLE_RELEASE, "Release", 2.0f, 0.0001f, 10.0f, 0.0f, 0.5f), false);
    state.addAudioParameter (
        new tessan::OnOffParameter (SAMPLE_BYPASS_FILTER, "Bypass Filter", 1.0f, 0.0f, 1.0f, 0.0f, 1.0f),
        false);
    state.addAudioParameter (
        new tessan::OnOffParameter (RELEASE_SAMPLE_ON, "Release Sample", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
        false);
    state.addAudioParameter (
        new tessan::OnOffParameter (RELEASE_SAMPLE_ALWAYS, "AlwaysPlay", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
        false);
    // Not linked to a destination: index 5 belongs to the main sample's level alone.
    addDecibels (RELEASE_SAMPLE_LEVEL, "Release Gain", 0.0f, -24.0f, 3.0f, 0.0f, 1.0f, -95.0f);
    state.addAudioParameter (
        new tessan::SecondsParameter (RELEASE_SAMPLE_ATTACK, "Attack", 0.001f, 0.0001f, 10.0f, 0.0f, 0.5f),
        false);
    state.addAudioParameter (
        new tessan::SecondsParameter (RELEASE_SAMPLE_DECAY, "Decay", 0.01f, 0.0001f, 10.0f, 0.0f, 0.5f),
        false);
    state.addAudioParameter (
        new tessan::PercentParameter (RELEASE_SAMPLE_SUSTAIN, "Sustain", 1.0f, 0.0001f, 1.0f, 0.0f, 1.0f),
        false);
    state.addAudioParameter (
        new tessan::SecondsParameter (RELEASE_SAMPLE_RELEASE, "Release", 2.0f, 0.0001f, 10.0f, 0.0f, 0.5f),
        false);
    // One amount for each of the sixteen matrix rows, from -1 to 1, so a row can invert its
    // source. The default is 1, which means a new row acts at full strength. They are written out
    // because each row has its own ID constant, and their number has to match the loop in the
    // constructor.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW1_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW2_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW3_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW4_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW5_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW6_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW7_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW8_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW9_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW10_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW11_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW12_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW13_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW14_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW15_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (ROW16_AMOUNT, "Amount", 1.0f, -1.0f, 1.0f, 0.0f, 1.0f), false);

    // The call stands here because of the registration order, not because anything below needs the
    // rack. Moving it would renumber the rack and all that follows.
    addParametersForEffectRack (EFFECT_RACK);

    // Start and range are both stored as fractions from 0 to 1 rather than as note numbers, so
    // code that reads them has to scale them first.
    state.addAudioParameter (new tessan::ZelAudioParameter (INSTRUMENT_START_NOTE, "InstrumentStartNote",
                                                            0.4f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (new tessan::ZelAudioParameter (INSTRUMENT_RANGE, "InstrumentNoteRange", 0.25f,
                                                            0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addStringParameter (INSTRUMENT_NAME, juce::String());
    state.addAudioParameter (new tessan::OnOffParameter (MPE_MODE, "MPE Mode", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    // The spare entries hold their places in the registration order. Taking one out would move the
    // host index of each parameter after it, including the reverse controls that stand between
    // them. Their defaults differ too: 0 for this one and the next two, 1 for the later ones.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (SPARE_2, "Not Used", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (SPARE_3, "Not used", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (SPARE_4, "Not used", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (new tessan::OnOffParameter (REVERSE_ON, "Reverse", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (new tessan::OnOffParameter (SPARE_6, "Not Used", 1.0f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    // The type object supplies range and default and is given the state's tempo, so the tempo has
    // to be set up before registration starts.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (REVERSE_SPEED, "Reverse Rate",
                                       new tessan::BeatFractionParameterType (0, state.tempo, 0.2f, true)),
        false);
    // The minimum of 0.01 keeps the fade from being switched off altogether.
    state.addAudioParameter (
        new tessan::PercentParameter (REVERSE_FADE, "Reverse Fade", 0.5f, 0.01f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (SPARE_9, "Not used", 1.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (SPARE_10, "Not used", 1.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
}

// Registers the effect order, the on/off switches, the settings of each effect and finally the
// modulation links. The name is used for the effect order alone, while the parameter IDs are
// fixed, so a second call under another name would register the same IDs again.
void ParameterTables::addParametersForEffectRack (juce::String rackName)
{
    state.addEffectRackOrder (new tessan::EffectRackOrder (rackName, 12));

    // The eleven switches come first and as a group, all off by default, and the settings follow
    // effect by effect. A new effect's switch placed in this group would shift all the settings
    // below it.
    state.addAudioParameter (
        new tessan::OnOffParameter (REVERB_ONOFF, "Reverb", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::OnOffParameter (COMPRESSOR_ONOFF, "Compressor", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::OnOffParameter (PHASER_ONOFF, "Phaser", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::OnOffParameter (CHORUS_ONOFF, "Chorus", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (new tessan::OnOffParameter (DELAY_ONOFF, "Delay", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (
        new tessan::OnOffParameter (PANNER_ONOFF, "Panner", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::OnOffParameter (TRANCE_GATE_ONOFF, "Trance Gate", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (new tessan::OnOffParameter (MULTIEQ_ONOFF, "EQ", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (
        new tessan::OnOffParameter (MULTI_DISTORTION_ONOFF, "Distortion", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
        false);
    state.addAudioParameter (
        new tessan::OnOffParameter (VIBRATO_ONOFF, "Vibrato", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::OnOffParameter (TREMOLO_ONOFF, "Tremolo", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    // Whole milliseconds up to 500, skewed by 0.5: the middle of the control gives 125 ms, which
    // leaves finer control over short delays.
    state.addAudioParameter (
        new tessan::MilliSecondsParameter (REVERB_PRE_DELAY, "PreDelay", 0.0f, 0.0f, 500.0f, 1.0f, 0.5f),
        false);
    state.addAudioParameter (new tessan::PercentParameter (REVERB_SIZE, "Size", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (
        new tessan::PercentParameter (REVERB_WIDTH, "Stereo Width", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (new tessan::MixParameter (REVERB_MIX, "Dry/Wet", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (
        new tessan::PercentParameter (REVERB_DAMPING, "Damping", 0.7f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::FrequencyParameter (REVERB_HIGHCUT, "Lowpass", 20000.0f, 1000.0f, 18000.0f), false);
    state.addAudioParameter (
        new tessan::StringListParameter (REVERB_ALGORITHM, "Reverb Type", 1.0f, reverbTypeNames, 10), false);
    state.addAudioParameter (
        new tessan::PercentParameter (REVERB_MODULATION, "Modulation", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    // The impulse response's name and its location are two separate strings, so code that loads
    // another response has to update both.
    state.addStringParameter (REVERB_IR_NAME, "Cathedral");
    state.addStringParameter (REVERB_IR_LOCATION, juce::String());
    // The default of 1 is the second name here, Digital, and likewise Hard for the knee below,
    // because both count their values from 0 once the offset is set.
    state.addAudioParameter (
        new tessan::StringListParameter (COMPRESSOR_ANALOG_DIGITAL, "Mode", 1.0f, compressorModeNames, -1),
        false);
    state.addAudioParameter (
        new tessan::StringListParameter (COMPRESSOR_KNEE, "Knee", 1.0f, compressorKneeNames, -1), false);
    // Stored presets run analog and soft at 0, digital and hard at 1: item
    // IDs one above the value put each box's items on those values.
    state.getParameter (COMPRESSOR_ANALOG_DIGITAL)->comboIdOffset = true;
    // The flag is set on the registered parameter, so it has to follow the registration. It
    // belongs on both boxes: without it one of them would show its items a step away from the
    // stored value.
    state.getParameter (COMPRESSOR_KNEE)->comboIdOffset = true;
    addDecibels (COMPRESSOR_INPUT_GAIN, "Input Gain", 1.0f, -24.0f, 24.0f, 0.0f, 1.0f, -95.0f);
    // The minimum is 0 dB, so this gain can raise the level but never lower it. The input gain
    // above works both ways, from -24 to 24 dB.
    addDecibels (COMPRESSOR_MAKEUP_GAIN, "Makeup Gain", 0.0f, 0.0f, 24.0f, 0.0f, 1.0f, -95.0f);
    addDecibels (COMPRESSOR_THRESHOLD, "Threshold", -1.0f, -46.0f, 0.0f, 0.0f, 1.0f, -46.0f);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (COMPRESSOR_RATIO, "Ratio", 30.0f, 1.0f, 40.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::MilliSecondsParameter (COMPRESSOR_ATTACK, "Attack", 8.0f, 0.2f, 300.0f, 0.1f, 0.5f),
        false);
    state.addAudioParameter (
        new tessan::MilliSecondsParameter (COMPRESSOR_RELEASE, "Release", 100.0f, 10.0f, 1000.0f, 0.1f, 0.5f),
        false);
    state.addAudioParameter (new tessan::MilliSecondsParameter (COMPRESSOR_LOOK_AHEAD, "Look Ahead", 1.0f,
                                                                0.0f, 10.0f, 0.1f, 0.5f),
                             false);
    state.addAudioParameter (
        new tessan::PercentParameter (COMPRESSOR_SATURATION, "Saturation", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
        false);
    state.addAudioParameter (new tessan::FrequencyParameter (CHORUS_RATE, "Rate", 0.14f, 0.01f, 4.0f), false);
    state.addAudioParameter (
        new tessan::MilliSecondsParameter (CHORUS_DEPTH, "Depth", 5.0f, 0.0001f, 20.0f, 0.1f, 0.5f), false);
    state.addAudioParameter (
        new tessan::MilliSecondsParameter (CHORUS_PREDELAY, "PreDelay", 0.0f, 0.0f, 30.0f, 1.0f, 0.5f),
        false);
    state.addAudioParameter (
        new tessan::PercentParameter (CHORUS_DETUNE, "Detune", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    // The interval of 1 keeps the number of voices whole, from 1 to 16, so it can be used as a
    // count.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (CHORUS_VOICES, "Voices", 6.0f, 1.0f, 16.0f, 1.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (CHORUS_WIDTH, "Width", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (new tessan::MixParameter (CHORUS_MIX, "Dry/Wet", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (
        new tessan::PercentParameter (CHORUS_FEEDBACK, "Feedback", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::FrequencyParameter (CHORUS_LOWPASS, "Lowpass", 20.0f, 20.0f, 5000.0f), false);
    state.addAudioParameter (new tessan::FrequencyParameter (PHASER_SPEED, "Rate", 0.2f, 0.1f, 2.0f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (PHASER_DEPTH, "Depth", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (PHASER_FEEDBACK, "Feedback", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    // The last argument is true for this parameter and the next, and in the global set for
    // NUMBER_OF_VOICES and MONO_POLY; the other registrations pass false. Take care to keep it
    // when copying or reordering these lines.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (DELAY_SPEED, "Speed",
                                       new tessan::BeatFractionParameterType (0, state.tempo, 0.3f, false)),
        true);
    state.addAudioParameter (
        new tessan::PercentParameter (DELAY_FEED, "Feedback", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f), true);
    state.addAudioParameter (new tessan::MixParameter (DELAY_MIX, "Dry/Wet", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (
        new tessan::PercentParameter (DELAY_DAMPING, "Damping", 0.8f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (DELAY_MODULATION, "Modulation", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::FrequencyParameter (DELAY_LOWCUT, "Highpass", 50.0f, 50.0f, 15000.0f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (DELAY_LEFT_FEED, "Left Feedback", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (DELAY_RIGHT_FEED, "Right Feedback", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f),
        false);
    // Registered with a plain range first; the block below then replaces the type with one that
    // works in beat fractions. The default of 5 is given here because the value is a place in a
    // list of fractions.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (DELAY_LEFT_SPEED, "Left Speed", 5.0f, 0.0f, 20.0f, 1.0f, 1.0f), false);
    {
        // The range is overwritten before the type is handed to the parameter, so the parameter
        // never sees the type's own range. It is set to 0 to 20, matching the registration above.
        auto* type = new tessan::BeatFractionParameterType (0, state.tempo, -1.0f, true);
        type->range = juce::NormalisableRange<float> (0.0f, 20.0f, 0.0f, 1.0f);
        state.getParameter (DELAY_LEFT_SPEED)->setParameterType (type);
        // The values start at 0, and a JUCE combo box reserves the ID 0 for nothing selected. With
        // IDs one above the value, value 0 becomes item 1 and value 20 becomes item 21.
        state.getParameter (DELAY_LEFT_SPEED)->comboIdOffset = true;
    }
    state.addAudioParameter (
        new tessan::ZelAudioParameter (DELAY_RIGHT_SPEED, "Right Speed", 5.0f, 0.0f, 20.0f, 1.0f, 1.0f),
        false);
    {
        // A type object of its own for the right side: each parameter is handed a separate one, so
        // nothing set on one side's type reaches the other.
        auto* type = new tessan::BeatFractionParameterType (0, state.tempo, -1.0f, true);
        type->range = juce::NormalisableRange<float> (0.0f, 20.0f, 1.0f, 1.0f);
        state.getParameter (DELAY_RIGHT_SPEED)->setParameterType (type);
        state.getParameter (DELAY_RIGHT_SPEED)->comboIdOffset = true;
    }
    state.addAudioParameter (
        new tessan::ZelAudioParameter (PANNER_SPEED, "Rate",
                                       new tessan::BeatFractionParameterType (1, state.tempo, 0.4f, true)),
        false);
    state.addAudioParameter (
        new tessan::PercentParameter (PANNER_DEPTH, "Depth", 1.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (TRANCE_GATE_SPEED, "Speed",
                                       new tessan::BeatFractionParameterType (0, state.tempo, 0.45f, true)),
        false);
    state.addAudioParameter (
        new tessan::PercentParameter (TRANCE_GATE_SMOOTH, "Smooth", 0.25f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    // Two to sixteen whole steps. The maximum matches the sixteen entries of TRANCE_GATE_ARRAY
    // below, so raising it requires a longer array as well.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (TRANCE_GATE_STEPS, "Steps", 16.0f, 2.0f, 16.0f, 1.0f, 1.0f), false);
    // One level for each step, all starting at 1, so the gate is open throughout until steps are
    // edited.
    state.addFloatArray (new tessan::FloatArrayParameter (TRANCE_GATE_ARRAY, 16, 1.0f, false));
    // Four bands with the same settings and ranges, apart from their starting frequencies of 50,
    // 300, 2000 and 10000 Hz. The gain starts at 0 dB, the middle of its -12 to 12 dB range.
    addDecibels (EQ_BAND1_GAIN, "Gain", 0.0f, -12.0f, 12.0f, 0.0f, 1.0f, -95.0f);
    // Limited to 0.3 to 0.995, so it reaches neither 0 nor 1. With the skew of 0.5 the middle of
    // the control gives about 0.47.
    state.addAudioParameter (
        new tessan::PercentParameter (EQ_BAND1_BANDWIDTH, "BandWidth", 0.3f, 0.3f, 0.995f, 0.0f, 0.5f),
        false);
    state.addAudioParameter (new tessan::FrequencyParameter (EQ_BAND1_FREQ, "Freq", 50.0f, 30.0f, 21000.0f),
                             false);
    // The list has three names and the default is 3, so the values count from 1 and the band
    // starts as a Peak. This differs from the compressor's lists, which are offset to count from
    // 0.
    state.addAudioParameter (new tessan::StringListParameter (EQ_BAND1_TYPE, "Type", 3.0f, eqTypeNames, 24),
                             false);
    addDecibels (EQ_BAND2_GAIN, "Gain", 0.0f, -12.0f, 12.0f, 0.0f, 1.0f, -95.0f);
    state.addAudioParameter (
        new tessan::PercentParameter (EQ_BAND2_BANDWIDTH, "BandWidth", 0.3f, 0.3f, 0.995f, 0.0f, 0.5f),
        false);
    state.addAudioParameter (new tessan::FrequencyParameter (EQ_BAND2_FREQ, "Freq", 300.0f, 30.0f, 21000.0f),
                             false);
    state.addAudioParameter (new tessan::StringListParameter (EQ_BAND2_TYPE, "Type", 3.0f, eqTypeNames, 24),
                             false);
    addDecibels (EQ_BAND3_GAIN, "Gain", 0.0f, -12.0f, 12.0f, 0.0f, 1.0f, -95.0f);
    state.addAudioParameter (
        new tessan::PercentParameter (EQ_BAND3_BANDWIDTH, "BandWidth", 0.3f, 0.3f, 0.995f, 0.0f, 0.5f),
        false);
    state.addAudioParameter (new tessan::FrequencyParameter (EQ_BAND3_FREQ, "Freq", 2000.0f, 30.0f, 21000.0f),
                             false);
    state.addAudioParameter (new tessan::StringListParameter (EQ_BAND3_TYPE, "Type", 3.0f, eqTypeNames, 24),
                             false);
    addDecibels (EQ_BAND4_GAIN, "Gain", 0.0f, -12.0f, 12.0f, 0.0f, 1.0f, -95.0f);
    state.addAudioParameter (
        new tessan::PercentParameter (EQ_BAND4_BANDWIDTH, "BandWidth", 0.3f, 0.3f, 0.995f, 0.0f, 0.5f),
        false);
    state.addAudioParameter (
        new tessan::FrequencyParameter (EQ_BAND4_FREQ, "Freq", 10000.0f, 30.0f, 21000.0f), false);
    state.addAudioParameter (new tessan::StringListParameter (EQ_BAND4_TYPE, "Type", 3.0f, eqTypeNames, 24),
                             false);
    state.addAudioParameter (
        new tessan::StringListParameter (DISTORTION_TYPE, "Type", 2.0f, distortionTypeNames, 12), false);
    state.addAudioParameter (
        new tessan::PercentParameter (DISTORTION_AMOUNT, "Amount", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    // Starts at 1, fully wet, where the other dry/wet controls of the rack start at 0.5.
    state.addAudioParameter (
        new tessan::MixParameter (DISTORTION_DRY_WET, "Dry/Wet", 1.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (VIBRATO_SPEED, "Rate",
                                       new tessan::BeatFractionParameterType (0, state.tempo, 0.6f, true)),
        false);
    // The depth starts at 1 ms rather than 0, so the vibrato is removed by its switch, not by this
    // control.
    state.addAudioParameter (
        new tessan::MilliSecondsParameter (VIBRATO_DEPTH, "Depth", 2.0f, 1.0f, 10.0f, 0.1f, 0.5f), false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (TREMOLO_SPEED, "Rate",
                                       new tessan::BeatFractionParameterType (0, state.tempo, 0.6f, true)),
        false);
    state.addAudioParameter (
        new tessan::PercentParameter (TREMOLO_DEPTH, "Depth", 0.75f, 0.0f, 1.0f, 0.0f, 1.0f), false);

    // All the rack's links are made here, after the registrations, since each looks its parameter
    // up. Their order is free, but each number has to match the table: REVERB_WIDTH is 25 there
    // and REVERB_DAMPING 28, although their lines stand the other way round.
    linkToDestination (REVERB_PRE_DELAY, 23);
    linkToDestination (REVERB_SIZE, 24);
    linkToDestination (REVERB_DAMPING, 28);
    linkToDestination (REVERB_MODULATION, 29);
    linkToDestination (REVERB_WIDTH, 25);
    linkToDestination (REVERB_MIX, 26);
    linkToDestination (REVERB_HIGHCUT, 27);
    linkToDestination (COMPRESSOR_INPUT_GAIN, 30);
    linkToDestination (COMPRESSOR_THRESHOLD, 31);
    linkToDestination (COMPRESSOR_RATIO, 32);
    linkToDestination (COMPRESSOR_ATTACK, 33);
    linkToDestination (COMPRESSOR_RELEASE, 34);
    // The table puts saturation at 35 and makeup gain at 36, so these two numbers are not swapped
    // by mistake.
    linkToDestination (COMPRESSOR_MAKEUP_GAIN, 36);
    linkToDestination (COMPRESSOR_SATURATION, 35);
    linkToDestination (CHORUS_RATE, 41);
    linkToDestination (CHORUS_DEPTH, 42);
    linkToDestination (CHORUS_PREDELAY, 40);
    linkToDestination (CHORUS_MIX, 43);
    linkToDestination (PHASER_SPEED, 37);
    linkToDestination (PHASER_DEPTH, 38);
    linkToDestination (PHASER_FEEDBACK, 39);
    // The numbers follow the table, not the lines: speed 46, feedback 47, damping 48, mix 49.
    linkToDestination (DELAY_SPEED, 46);
    linkToDestination (DELAY_FEED, 47);
    linkToDestination (DELAY_MIX, 49);
    linkToDestination (DELAY_DAMPING, 48);
    linkToDestination (PANNER_SPEED, 52);
    linkToDestination (PANNER_DEPTH, 53);
    // The gate's speed is 56, behind smooth at 54 and steps at 55.
    linkToDestination (TRANCE_GATE_SPEED, 56);
    linkToDestination (TRANCE_GATE_SMOOTH, 54);
    linkToDestination (TRANCE_GATE_STEPS, 55);
    linkToDestination (DISTORTION_AMOUNT, 57);
    linkToDestination (DISTORTION_DRY_WET, 58);
    linkToDestination (VIBRATO_SPEED, 59);
    linkToDestination (VIBRATO_DEPTH, 60);
    linkToDestination (TREMOLO_SPEED, 61);
    // The last entry of the table. An index above 62 would have neither a name nor a control ID.
    linkToDestination (TREMOLO_DEPTH, 62);
}

// Registers the master, playing and sequencer parameters. Whether they come before or after the
// voice set depends on the order of the calls, and since that fixes the host indices too, the
// caller must keep it the same every time.
void ParameterTables::addGlobalParameters()
{
    addDecibels (VOLUME, "Volume", -3.0f, -24.0f, 6.0f, 0.0f, 1.0f, -95.0f);
    // Parameter and table entry use different constants: entry 21 carries MASTER_LEVEL, the ID of
    // the window's control, while the parameter is VOLUME. Only the number ties them together.
    linkToDestination (VOLUME, 21);
    // Starts at its maximum of 48 and cannot go below 1, so at least one voice remains available.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (NUMBER_OF_VOICES, "Polyphony", 48.0f, 1.0f, 48.0f, 1.0f, 1.0f), true);
    state.addAudioParameter (
        new tessan::PercentParameter (MASTER_DRIVE, "Overdrive", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    // MASTER_DRIVE shares the display name "Overdrive" with FILTER_DRIVE; the indices 19 and 6
    // keep the two apart in the matrix.
    linkToDestination (MASTER_DRIVE, 19);
    state.addAudioParameter (
        new tessan::SecondsParameter (PORTAMENTO, "Portamento Time", 0.0f, 0.0f, 4.0f, 0.0f, 0.5f), false);
    state.addAudioParameter (
        new tessan::PercentParameter (MOD_WHEEL, "Mod Wheel", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (new tessan::ZelAudioParameter (PITCH_WHEEL_RANGE, "Pitch Range in Semitones",
                                                            12.0f, 1.0f, 48.0f, 1.0f, 1.0f),
                             false);
    state.addAudioParameter (new tessan::OnOffParameter (MONO_POLY, "Mono", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
                             true);
    // The range comes from the type object, -12 to 12, which is why no limits or default stand in
    // the call itself.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (PITCH_WHEEL, "Pitch Wheel",
                                       new tessan::RangeParameterType (-12.0f, 12.0f, 0.01f, 1.0f)),
        false);
    state.addAudioParameter (new tessan::OnOffParameter (VELOCITY, "Velocity", 1.0f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (
        new tessan::PercentParameter (VEL_CURVE, "Velocity Curve", 0.3f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (
        new tessan::OnOffParameter (GLIDE_ALWAYS, "Always Glide", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (new tessan::OnOffParameter (LEGATO, "Legato mode", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    // Half of 0 to 1 is the centre, so 0.5 means no shift to either side.
    state.addAudioParameter (new tessan::MixParameter (PAN, "Pan", 0.5f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (new tessan::OnOffParameter (SEQ_ON, "Sequencer", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (
        new tessan::ZelAudioParameter (SEQ_SPEED, "Speed",
                                       new tessan::BeatFractionParameterType (0, state.tempo, 0.42f, true)),
        false);
    // Up to 32 whole steps and at least one, so the sequence is never empty.
    state.addAudioParameter (
        new tessan::ZelAudioParameter (SEQ_STEPS, "Steps", 16.0f, 1.0f, 32.0f, 1.0f, 1.0f), false);
    // Takes arpModeNames from the constructor. The default of 1 counts from 1, as with the
    // equaliser types, and selects "Played".
    state.addAudioParameter (
        new tessan::StringListParameter (SEQ_ARP_MODE, "Arp Mode", 1.0f, arpModeNames, 12), false);
    state.addAudioParameter (
        new tessan::OnOffParameter (SEQ_RETRIG, "Sequencer Retrig", 1.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    state.addAudioParameter (new tessan::PercentParameter (SEQ_SWING, "Swing", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f),
                             false);
    state.addAudioParameter (
        new tessan::OnOffParameter (SEQ_HUMANIZE, "Humanize", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f), false);
    // Like the compressor's makeup gain it can only raise the level, but it starts at 2 dB instead
    // of 0. Being registered last, it can be followed by new global parameters without moving any
    // others in this method.
    addDecibels (MAKEUP_GAIN, "Gain", 2.0f, 0.0f, 24.0f, 0.0f, 1.0f, -95.0f);
}
