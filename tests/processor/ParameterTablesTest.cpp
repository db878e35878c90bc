/*
 * Checks what ParameterTables puts into a plugin state: audio parameters, string parameters, float
 * arrays, envelopes, wavetables and the names of the modulation destinations. A constant table
 * holds the expected audio parameters, and kindOf() and typeOf() turn the classes found at run
 * time into the words used in that table. Registered builds a state with the registration calls in
 * a fixed order, and the fixture shares one such object among its tests. Many comparisons go by
 * position, so a registration that is added, removed or moved shows up here.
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
#include "state/ModulationMatrixState.h"
#include "state/OnOffParameter.h"
#include "state/PercentParameter.h"
#include "state/RangeParameterType.h"
#include "state/SecondsParameter.h"
#include "state/StringListParameter.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
// One row of parameterTable. Rows are filled by position, so the field order here and the order of
// the values in the rows have to change together. Swapping two neighbouring floats would still
// compile and only show as failed comparisons.
struct Expected
{
    // Index into the processor's flat parameter list, counted from 0. The rows run from 0 to 184,
    // which makes 185 parameters.
    int hostIndex;
    // A reference, not a copy: the row stands for the identifier itself, which has to live as long
    // as the table.
    const juce::String& id;
    // The display name, which is not unique: "Attack" belongs to the sample, the release sample
    // and the compressor. Failures are therefore traced by id.
    const char* name;
    // The word that kindOf() gives for the parameter's class. "Zel" stands for a parameter that is
    // none of the special classes.
    const char* kind;
    // The range in the parameter's own unit. An interval of 0 means no steps, while 1 allows whole
    // numbers only, as in the 0 to 4 of FILTER_TYPE. The skew is the exponent put on the share of
    // the range when a value is normalised, so 0.5 gives small values more of the travel.
    float start, end, interval, skew;
    // The default on the 0 to 1 scale, after the skew. For ENV_ATTACK, 0.01 in a range of 0 to 10
    // is a share of 0.001, and its square root is the 0.031623 in the row. To read a row
    // backwards, undo the skew first: ENV_DECAY has 0.141421, squared 0.02, which is 0.2 of 10.
    float normalisedDefault;
    // Compared with the parameter's flag of the same name. It is true for DELAY_SPEED, DELAY_FEED,
    // NUMBER_OF_VOICES and MONO_POLY, and false in the other rows.
    bool silentLoad;
    // The word that typeOf() gives for the attached type object, which is separate from the
    // parameter's own class. FILTER_CUTOFF is of kind "Frequency" with type "none", while
    // LFO1_SPEED is a plain "Zel" with type "frequency".
    const char* type;
    // Has a meaning for type "beat" only, where it is 0, or 1 for PANNER_SPEED. The other types
    // carry -1.
    int mode;
    // Index into the list from createListOfDestinations(), or 0 for a parameter that is not a
    // modulation destination. CHORUS_PREDELAY has 40, and name 40 in that list is "Chorus
    // PreDelay".
    int destination;
};

// Every audio parameter in host order, as presets and host sessions rely on it.
const Expected parameterTable[] = {
    { 0, ENV_ATTACK, "Master Attack", "Seconds", 0.0f, 10.0f, 0.0f, 0.5f, 0.031623f, false, "none", -1, 1 },
    { 1, ENV_DECAY, "Master Decay", "Seconds", 0.0f, 10.0f, 0.0f, 0.5f, 0.141421f, false, "none", -1, 2 },
    { 2, ENV_SUSTAIN, "Master Sustain", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 3 },
    { 3, ENV_RELEASE, "Master Release", "Seconds", 0.0f, 10.0f, 0.0f, 0.5f, 0.316228f, false, "none", -1, 4 },
    { 4, FILTER_DRIVE, "Overdrive", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 6 },
    { 5, FILTER_CUTOFF, "Cutoff", "Frequency", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 7 },
    { 6, FILTER_RES, "Resonance", "Percent", 0.01f, 1.0f, 0.0f, 0.75f, 0.000000f, false, "none", -1, 8 },
    { 7, FILTER_TYPE, "Type", "Zel", 0.0f, 4.0f, 1.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 8, FILTER_SLOPE, "Slope", "StringList", 0.0f, 8.0f, 1.0f, 1.0f, 0.125000f, false, "none", -1, 0 },
    { 9, FILTER_ATTACK, "FilterAttack", "Seconds", 0.0f, 10.0f, 0.0f, 0.5f, 0.031623f, false, "none", -1,
      11 },
    { 10, FILTER_DECAY, "FilterDecay", "Seconds", 0.0f, 10.0f, 0.0f, 0.5f, 0.100000f, false, "none", -1, 12 },
    { 11, FILTER_SUSTAIN, "FilterSustain", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.900000f, false, "none", -1,
      13 },
    { 12, FILTER_RELEASE, "FilterRelease", "Seconds", 0.0f, 10.0f, 0.0f, 0.5f, 0.100000f, false, "none", -1,
      14 },
    { 13, FILTER_ENV_AMOUNT, "FilterEnv Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1,
      9 },
    { 14, ENV1_ATTACK, "Env1Attack", "Seconds", 0.0001f, 10.0f, 0.0f, 0.5f, 0.070640f, false, "none", -1, 0 },
    { 15, ENV1_DECAY, "Env1Decay", "Seconds", 0.0001f, 10.0f, 0.0f, 0.5f, 0.141387f, false, "none", -1, 0 },
    { 16, ENV1_SUSTAIN, "Env1Sustain", "Percent", 0.0001f, 1.0f, 0.0f, 1.0f, 0.899990f, false, "none", -1,
      0 },
    { 17, ENV1_RELEASE, "Env1Release", "Seconds", 0.0001f, 10.0f, 0.0f, 0.5f, 0.141387f, false, "none", -1,
      0 },
    { 18, ENV2_ATTACK, "Env2Attack", "Seconds", 0.0001f, 10.0f, 0.0f, 0.5f, 0.070640f, false, "none", -1, 0 },
    { 19, ENV2_DECAY, "Env2Decay", "Seconds", 0.0001f, 10.0f, 0.0f, 0.5f, 0.141387f, false, "none", -1, 0 },
    { 20, ENV2_SUSTAIN, "Env2Sustain", "Percent", 0.0001f, 1.0f, 0.0f, 1.0f, 0.899990f, false, "none", -1,
      0 },
    { 21, ENV2_RELEASE, "Env2Release", "Seconds", 0.0001f, 10.0f, 0.0f, 0.5f, 0.141387f, false, "none", -1,
      0 },
    { 22, LFO1_SPEED, "LFO1Speed", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.488614f, false, "frequency", -1, 0 },
    { 23, LFO1_GAIN, "LFO1Gain", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 24, LFO1_SYNC, "LFO1Sync", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 25, LFO1_BIPOLAR, "LFO1Bipolar", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 26, LFO1_PHASE, "LFO1Phase", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 27, LFO1_RETRIG, "LFO1Retrigger", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 28, LFO1_OSC, "LFO1 Osc Mode", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 29, LFO1_OCTAVE, "LFO1Octave", "Zel", 0.0f, 5.0f, 1.0f, 1.0f, 0.600000f, false, "none", -1, 0 },
    { 30, LFO1_SMOOTH, "LFO1Smooth", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 31, LFO2_SPEED, "LFO2Speed", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.488614f, false, "frequency", -1, 0 },
    { 32, LFO2_GAIN, "LFO2Gain", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 33, LFO2_SYNC, "LFO2Sync", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 34, LFO2_BIPOLAR, "LFO2Bipolar", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 35, LFO2_PHASE, "LFO2Phase", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 36, LFO2_RETRIG, "LFO2Retrigger", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 37, LFO2_OSC, "LFO2 Osc Mode", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 38, LFO2_OCTAVE, "LFO2Octave", "Zel", 0.0f, 5.0f, 1.0f, 1.0f, 0.600000f, false, "none", -1, 0 },
    { 39, LFO2_SMOOTH, "LFO2Smooth", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 40, SAMPLE_ON, "Sample", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 41, SAMPLE_KEYTRACK, "Keyboard Tracking", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1,
      0 },
    { 42, SAMPLE_LOOP, "Loop Mode", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 43, SAMPLE_PITCH, "Pitch", "Zel", -24.0f, 24.0f, 1.0f, 1.0f, 0.500000f, false, "none", -1, 0 },
    { 44, SAMPLE_LEVEL, "Atmos Gain", "Decibels", -46.0f, 3.0f, 0.0f, 1.0f, 0.938776f, false, "none", -1, 5 },
    { 45, SAMPLE_ATTACK, "Attack", "Seconds", 0.0001f, 10.0f, 0.0f, 0.5f, 0.158083f, false, "none", -1, 0 },
    { 46, SAMPLE_DECAY, "Decay", "Seconds", 0.0001f, 10.0f, 0.0f, 0.5f, 0.031464f, false, "none", -1, 0 },
    { 47, SAMPLE_SUSTAIN, "Sustain", "Percent", 0.0001f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 48, SAMPLE_RELEASE, "Release", "Seconds", 0.0001f, 10.0f, 0.0f, 0.5f, 0.447205f, false, "none", -1, 0 },
    { 49, SAMPLE_BYPASS_FILTER, "Bypass Filter", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none",
      -1, 0 },
    { 50, RELEASE_SAMPLE_ON, "Release Sample", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1,
      0 },
    { 51, RELEASE_SAMPLE_ALWAYS, "AlwaysPlay", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1,
      0 },
    { 52, RELEASE_SAMPLE_LEVEL, "Release Gain", "Decibels", -24.0f, 3.0f, 0.0f, 1.0f, 0.888889f, false,
      "none", -1, 0 },
    { 53, RELEASE_SAMPLE_ATTACK, "Attack", "Seconds", 0.0001f, 10.0f, 0.0f, 0.5f, 0.009487f, false, "none",
      -1, 0 },
    { 54, RELEASE_SAMPLE_DECAY, "Decay", "Seconds", 0.0001f, 10.0f, 0.0f, 0.5f, 0.031464f, false, "none", -1,
      0 },
    { 55, RELEASE_SAMPLE_SUSTAIN, "Sustain", "Percent", 0.0001f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none",
      -1, 0 },
    { 56, RELEASE_SAMPLE_RELEASE, "Release", "Seconds", 0.0001f, 10.0f, 0.0f, 0.5f, 0.447205f, false, "none",
      -1, 0 },
    { 57, ROW1_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 58, ROW2_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 59, ROW3_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 60, ROW4_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 61, ROW5_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 62, ROW6_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 63, ROW7_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 64, ROW8_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 65, ROW9_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 66, ROW10_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 67, ROW11_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 68, ROW12_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 69, ROW13_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 70, ROW14_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 71, ROW15_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 72, ROW16_AMOUNT, "Amount", "Zel", -1.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 73, REVERB_ONOFF, "Reverb", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 74, COMPRESSOR_ONOFF, "Compressor", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 75, PHASER_ONOFF, "Phaser", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 76, CHORUS_ONOFF, "Chorus", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 77, DELAY_ONOFF, "Delay", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 78, PANNER_ONOFF, "Panner", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 79, TRANCE_GATE_ONOFF, "Trance Gate", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1,
      0 },
    { 80, MULTIEQ_ONOFF, "EQ", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 81, MULTI_DISTORTION_ONOFF, "Distortion", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1,
      0 },
    { 82, VIBRATO_ONOFF, "Vibrato", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 83, TREMOLO_ONOFF, "Tremolo", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 84, REVERB_PRE_DELAY, "PreDelay", "MilliSeconds", 0.0f, 500.0f, 1.0f, 0.5f, 0.000000f, false, "none",
      -1, 23 },
    { 85, REVERB_SIZE, "Size", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1, 24 },
    { 86, REVERB_WIDTH, "Stereo Width", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1, 25 },
    { 87, REVERB_MIX, "Dry/Wet", "Mix", 0.0f, 1.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1, 26 },
    { 88, REVERB_DAMPING, "Damping", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.700000f, false, "none", -1, 28 },
    { 89, REVERB_HIGHCUT, "Lowpass", "Frequency", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 27 },
    { 90, REVERB_ALGORITHM, "Reverb Type", "StringList", 0.0f, 10.0f, 1.0f, 1.0f, 0.100000f, false, "none",
      -1, 0 },
    { 91, REVERB_MODULATION, "Modulation", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1,
      29 },
    { 92, COMPRESSOR_ANALOG_DIGITAL, "Mode", "StringList", 0.0f, 1.0f, 1.0f, 1.0f, 1.000000f, false, "none",
      -1, 0 },
    { 93, COMPRESSOR_KNEE, "Knee", "StringList", 0.0f, 1.0f, 1.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 94, COMPRESSOR_INPUT_GAIN, "Input Gain", "Decibels", -24.0f, 24.0f, 0.0f, 1.0f, 0.520833f, false,
      "none", -1, 30 },
    { 95, COMPRESSOR_MAKEUP_GAIN, "Makeup Gain", "Decibels", 0.0f, 24.0f, 0.0f, 1.0f, 0.000000f, false,
      "none", -1, 36 },
    { 96, COMPRESSOR_THRESHOLD, "Threshold", "Decibels", -46.0f, 0.0f, 0.0f, 1.0f, 0.978261f, false, "none",
      -1, 31 },
    { 97, COMPRESSOR_RATIO, "Ratio", "Zel", 1.0f, 40.0f, 0.0f, 1.0f, 0.743590f, false, "none", -1, 32 },
    { 98, COMPRESSOR_ATTACK, "Attack", "MilliSeconds", 0.2f, 300.0f, 0.1f, 0.5f, 0.161299f, false, "none", -1,
      33 },
    { 99, COMPRESSOR_RELEASE, "Release", "MilliSeconds", 10.0f, 1000.0f, 0.1f, 0.5f, 0.301511f, false, "none",
      -1, 34 },
    { 100, COMPRESSOR_LOOK_AHEAD, "Look Ahead", "MilliSeconds", 0.0f, 10.0f, 0.1f, 0.5f, 0.316228f, false,
      "none", -1, 0 },
    { 101, COMPRESSOR_SATURATION, "Saturation", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none",
      -1, 35 },
    { 102, CHORUS_RATE, "Rate", "Frequency", 0.0f, 1.0f, 0.0f, 1.0f, 0.440469f, false, "none", -1, 41 },
    { 103, CHORUS_DEPTH, "Depth", "MilliSeconds", 0.0001f, 20.0f, 0.1f, 0.5f, 0.499996f, false, "none", -1,
      42 },
    { 104, CHORUS_PREDELAY, "PreDelay", "MilliSeconds", 0.0f, 30.0f, 1.0f, 0.5f, 0.000000f, false, "none", -1,
      40 },
    { 105, CHORUS_DETUNE, "Detune", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 106, CHORUS_VOICES, "Voices", "Zel", 1.0f, 16.0f, 1.0f, 1.0f, 0.333333f, false, "none", -1, 0 },
    { 107, CHORUS_WIDTH, "Width", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1, 0 },
    { 108, CHORUS_MIX, "Dry/Wet", "Mix", 0.0f, 1.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1, 43 },
    { 109, CHORUS_FEEDBACK, "Feedback", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 110, CHORUS_LOWPASS, "Lowpass", "Frequency", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 111, PHASER_SPEED, "Rate", "Frequency", 0.0f, 1.0f, 0.0f, 1.0f, 0.231378f, false, "none", -1, 37 },
    { 112, PHASER_DEPTH, "Depth", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1, 38 },
    { 113, PHASER_FEEDBACK, "Feedback", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1, 39 },
    { 114, DELAY_SPEED, "Speed", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.300000f, true, "beat", 0, 46 },
    { 115, DELAY_FEED, "Feedback", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.500000f, true, "none", -1, 47 },
    { 116, DELAY_MIX, "Dry/Wet", "Mix", 0.0f, 1.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1, 49 },
    { 117, DELAY_DAMPING, "Damping", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.800000f, false, "none", -1, 48 },
    { 118, DELAY_MODULATION, "Modulation", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1,
      0 },
    { 119, DELAY_LOWCUT, "Highpass", "Frequency", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 120, DELAY_LEFT_FEED, "Left Feedback", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1,
      0 },
    { 121, DELAY_RIGHT_FEED, "Right Feedback", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.500000f, false, "none",
      -1, 0 },
    { 122, DELAY_LEFT_SPEED, "Left Speed", "Zel", 0.0f, 20.0f, 0.0f, 1.0f, 0.250000f, false, "beat", 0, 0 },
    { 123, DELAY_RIGHT_SPEED, "Right Speed", "Zel", 0.0f, 20.0f, 1.0f, 1.0f, 0.250000f, false, "beat", 0, 0 },
    { 124, PANNER_SPEED, "Rate", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.400000f, false, "beat", 1, 52 },
    { 125, PANNER_DEPTH, "Depth", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 53 },
    { 126, TRANCE_GATE_SPEED, "Speed", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.450000f, false, "beat", 0, 56 },
    { 127, TRANCE_GATE_SMOOTH, "Smooth", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.250000f, false, "none", -1,
      54 },
    { 128, TRANCE_GATE_STEPS, "Steps", "Zel", 2.0f, 16.0f, 1.0f, 1.0f, 1.000000f, false, "none", -1, 55 },
    { 129, EQ_BAND1_GAIN, "Gain", "Decibels", -12.0f, 12.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1, 0 },
    { 130, EQ_BAND1_BANDWIDTH, "BandWidth", "Percent", 0.3f, 0.995f, 0.0f, 0.5f, 0.000000f, false, "none", -1,
      0 },
    { 131, EQ_BAND1_FREQ, "Freq", "Frequency", 0.0f, 1.0f, 0.0f, 1.0f, 0.077976f, false, "none", -1, 0 },
    { 132, EQ_BAND1_TYPE, "Type", "StringList", 0.0f, 24.0f, 1.0f, 1.0f, 0.125000f, false, "none", -1, 0 },
    { 133, EQ_BAND2_GAIN, "Gain", "Decibels", -12.0f, 12.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1, 0 },
    { 134, EQ_BAND2_BANDWIDTH, "BandWidth", "Percent", 0.3f, 0.995f, 0.0f, 0.5f, 0.000000f, false, "none", -1,
      0 },
    { 135, EQ_BAND2_FREQ, "Freq", "Frequency", 0.0f, 1.0f, 0.0f, 1.0f, 0.351482f, false, "none", -1, 0 },
    { 136, EQ_BAND2_TYPE, "Type", "StringList", 0.0f, 24.0f, 1.0f, 1.0f, 0.125000f, false, "none", -1, 0 },
    { 137, EQ_BAND3_GAIN, "Gain", "Decibels", -12.0f, 12.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1, 0 },
    { 138, EQ_BAND3_BANDWIDTH, "BandWidth", "Percent", 0.3f, 0.995f, 0.0f, 0.5f, 0.000000f, false, "none", -1,
      0 },
    { 139, EQ_BAND3_FREQ, "Freq", "Frequency", 0.0f, 1.0f, 0.0f, 1.0f, 0.641071f, false, "none", -1, 0 },
    { 140, EQ_BAND3_TYPE, "Type", "StringList", 0.0f, 24.0f, 1.0f, 1.0f, 0.125000f, false, "none", -1, 0 },
    { 141, EQ_BAND4_GAIN, "Gain", "Decibels", -12.0f, 12.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1, 0 },
    { 142, EQ_BAND4_BANDWIDTH, "BandWidth", "Percent", 0.3f, 0.995f, 0.0f, 0.5f, 0.000000f, false, "none", -1,
      0 },
    { 143, EQ_BAND4_FREQ, "Freq", "Frequency", 0.0f, 1.0f, 0.0f, 1.0f, 0.886746f, false, "none", -1, 0 },
    { 144, EQ_BAND4_TYPE, "Type", "StringList", 0.0f, 24.0f, 1.0f, 1.0f, 0.125000f, false, "none", -1, 0 },
    { 145, DISTORTION_TYPE, "Type", "StringList", 0.0f, 12.0f, 1.0f, 1.0f, 0.166667f, false, "none", -1, 0 },
    { 146, DISTORTION_AMOUNT, "Amount", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 57 },
    { 147, DISTORTION_DRY_WET, "Dry/Wet", "Mix", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 58 },
    { 148, VIBRATO_SPEED, "Rate", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.600000f, false, "beat", 0, 59 },
    { 149, VIBRATO_DEPTH, "Depth", "MilliSeconds", 1.0f, 10.0f, 0.1f, 0.5f, 0.333333f, false, "none", -1,
      60 },
    { 150, TREMOLO_SPEED, "Rate", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.600000f, false, "beat", 0, 61 },
    { 151, TREMOLO_DEPTH, "Depth", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.750000f, false, "none", -1, 62 },
    { 152, INSTRUMENT_START_NOTE, "InstrumentStartNote", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.400000f, false,
      "none", -1, 0 },
    { 153, INSTRUMENT_RANGE, "InstrumentNoteRange", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.250000f, false, "none",
      -1, 0 },
    { 154, MPE_MODE, "MPE Mode", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 155, SPARE_2, "Not Used", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 156, SPARE_3, "Not used", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 157, SPARE_4, "Not used", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 158, REVERSE_ON, "Reverse", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 159, SPARE_6, "Not Used", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 160, REVERSE_SPEED, "Reverse Rate", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.200000f, false, "beat", 0, 0 },
    { 161, REVERSE_FADE, "Reverse Fade", "Percent", 0.01f, 1.0f, 0.0f, 1.0f, 0.494949f, false, "none", -1,
      0 },
    { 162, SPARE_9, "Not used", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 163, SPARE_10, "Not used", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 164, VOLUME, "Volume", "Decibels", -24.0f, 6.0f, 0.0f, 1.0f, 0.700000f, false, "none", -1, 21 },
    { 165, NUMBER_OF_VOICES, "Polyphony", "Zel", 1.0f, 48.0f, 1.0f, 1.0f, 1.000000f, true, "none", -1, 0 },
    { 166, MASTER_DRIVE, "Overdrive", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 19 },
    { 167, PORTAMENTO, "Portamento Time", "Seconds", 0.0f, 4.0f, 0.0f, 0.5f, 0.000000f, false, "none", -1,
      0 },
    { 168, MOD_WHEEL, "Mod Wheel", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 169, PITCH_WHEEL_RANGE, "Pitch Range in Semitones", "Zel", 1.0f, 48.0f, 1.0f, 1.0f, 0.234043f, false,
      "none", -1, 0 },
    { 170, MONO_POLY, "Mono", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, true, "none", -1, 0 },
    { 171, PITCH_WHEEL, "Pitch Wheel", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "range", -1, 0 },
    { 172, VELOCITY, "Velocity", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 173, VEL_CURVE, "Velocity Curve", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.300000f, false, "none", -1, 0 },
    { 174, GLIDE_ALWAYS, "Always Glide", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 175, LEGATO, "Legato mode", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 176, PAN, "Pan", "Mix", 0.0f, 1.0f, 0.0f, 1.0f, 0.500000f, false, "none", -1, 0 },
    { 177, SEQ_ON, "Sequencer", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 178, SEQ_SPEED, "Speed", "Zel", 0.0f, 1.0f, 0.0f, 1.0f, 0.420000f, false, "beat", 0, 0 },
    { 179, SEQ_STEPS, "Steps", "Zel", 1.0f, 32.0f, 1.0f, 1.0f, 0.483871f, false, "none", -1, 0 },
    { 180, SEQ_ARP_MODE, "Arp Mode", "StringList", 0.0f, 12.0f, 1.0f, 1.0f, 0.083333f, false, "none", -1, 0 },
    { 181, SEQ_RETRIG, "Sequencer Retrig", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 1.000000f, false, "none", -1, 0 },
    { 182, SEQ_SWING, "Swing", "Percent", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 183, SEQ_HUMANIZE, "Humanize", "OnOff", 0.0f, 1.0f, 0.0f, 1.0f, 0.000000f, false, "none", -1, 0 },
    { 184, MAKEUP_GAIN, "Gain", "Decibels", 0.0f, 24.0f, 0.0f, 1.0f, 0.083333f, false, "none", -1, 0 },
};

// Tries the special classes one by one and returns the word for the first that fits. A
// dynamic_cast also succeeds for derived classes, so a class that derives from another one in this
// chain has to be tested before its base. A new parameter class needs a branch here, or its rows
// would read "Zel".
juce::String kindOf (tessan::ZelAudioParameter* p)
{
    if (dynamic_cast<tessan::SecondsParameter*> (p) != nullptr)
        return "Seconds";
    if (dynamic_cast<tessan::MilliSecondsParameter*> (p) != nullptr)
        return "MilliSeconds";
    if (dynamic_cast<tessan::PercentParameter*> (p) != nullptr)
        return "Percent";
    if (dynamic_cast<tessan::MixParameter*> (p) != nullptr)
        return "Mix";
    if (dynamic_cast<tessan::OnOffParameter*> (p) != nullptr)
        return "OnOff";
    if (dynamic_cast<tessan::DecibelsParameter*> (p) != nullptr)
        return "Decibels";
    if (dynamic_cast<tessan::FrequencyParameter*> (p) != nullptr)
        return "Frequency";
    if (dynamic_cast<tessan::StringListParameter*> (p) != nullptr)
        return "StringList";
    // Reached by a parameter of the base class, and by any class that has no branch above.
    return "Zel";
}

// Names the type object attached to a parameter and hands its mode back through the reference. The
// words must match the type column of the table exactly.
juce::String typeOf (tessan::ZelAudioParameter* p, int& mode)
{
    auto* type = p->getParameterType();
    // Set before the first return, so that the caller gets -1 for a missing type and for types
    // without a mode, whatever the variable held before.
    mode = -1;
    if (type == nullptr)
        return "none";
    // The only branch that replaces the -1, since the mode is read from the beat type itself.
    if (auto* beat = dynamic_cast<tessan::BeatFractionParameterType*> (type))
    {
        mode = beat->mode;
        return "beat";
    }
    if (dynamic_cast<tessan::FrequencyParameterType*> (type) != nullptr)
        return "frequency";
    if (dynamic_cast<tessan::RangeParameterType*> (type) != nullptr)
        return "range";
    // No row of the table uses this word, so an attached type that is not known here fails its row
    // instead of passing as "none".
    return "other";
}

// Does nothing when called. The tests need only its address, to see that the tables attached the
// listener they were given to the right string parameters.
struct EditedListener : tessan::StringParameter::Listener
{
    void StringChanged (juce::String, juce::String) override {}
};

// A bare state with the matrix state and every table registered, as the processor builds it.
struct Registered : tavori::test::TestProcessor
{
    // The layer goes to the voice parameters only. The base class has already built the state by
    // the time this body runs, and the members below are ready too, so the tables can be used at
    // once.
    explicit Registered (const juce::String& layer = LAYERALL)
    {
        // The caller owns the list that comes back; the unique_ptr frees it when this constructor
        // ends.
        std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());
        // Made before the tables add anything, because parameters with a destination are expected
        // to point to this very object.
        state.matrixState = std::make_unique<tessan::ModulationMatrixState> (*this, *names);
        // Voice parameters first, then the global ones. The tests look at parameters, strings,
        // arrays and envelopes by position, so the order of these two calls is part of what they
        // check.
        tables.addVoiceParameters (layer);
        tables.addGlobalParameters();
    }
    // Declared before the tables, which receive its address. Members are built in the order of
    // declaration and destroyed in reverse, so the listener is there first and goes last.
    EditedListener listener;
    ParameterTables tables{ state, &listener };
};

// Shares one processor among the tests of the suite instead of registering the parameters again
// for each. A test that changes a value must restore it, since the table test compares current
// values with the defaults and the tests may run in another order or singly.
class ParameterTablesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<Registered>(); }
    // Destroys the processor when the suite ends, rather than leaving it to static destruction at
    // the end of the program.
    static void TearDownTestSuite() { processor.reset(); }

    // Looks a parameter up by its id in the shared state. The id must be a registered one, since
    // callers use the result without checking it.
    static tessan::ZelAudioParameter* param (const juce::String& id)
    {
        return processor->state.getParameter (id);
    }

    static std::unique_ptr<Registered> processor;
};

// Empty until SetUpTestSuite() runs, so it must not be used while static objects are still being
// built.
std::unique_ptr<Registered> ParameterTablesTest::processor;
} // namespace

// Walks the table and holds each row against the parameter at that host index. Position and id are
// both compared: if two registrations trade places, both of their rows fail, although the total
// stays the same.
TEST_F (ParameterTablesTest, EveryAudioParameterInHostOrder)
{
    const auto& flat = processor->getParameters();
    // The equal count catches an added parameter that has no row, which the loop over the table
    // would never visit. It has to stop the test, because a wrong count would make the indices
    // below meaningless.
    ASSERT_EQ (flat.size(), (int) std::size (parameterTable));
    // The state keeps a list of its own; equal sizes show that neither list has an entry too many.
    ASSERT_EQ (processor->state.parameters.size(), flat.size());

    for (const auto& e : parameterTable)
    {
        // The processor's list holds JUCE's base class, so the cast is needed to reach the fields
        // checked below. A parameter of some foreign class gives null and ends the test here.
        auto* p = dynamic_cast<tessan::ZelAudioParameter*> (flat[e.hostIndex]);
        ASSERT_NE (p, nullptr);
        // Adds the id to the failure messages of this round, as the comparisons below do not name
        // the row.
        SCOPED_TRACE (e.id);
        EXPECT_EQ (p->getParameterIndex(), e.hostIndex);
        EXPECT_EQ (p->parameterID, e.id);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (kindOf (p), e.kind);
        EXPECT_FLOAT_EQ (p->getRange().start, e.start);
        EXPECT_FLOAT_EQ (p->getRange().end, e.end);
        EXPECT_FLOAT_EQ (p->getRange().interval, e.interval);
        EXPECT_FLOAT_EQ (p->getRange().skew, e.skew);
        // The table gives six decimals, so a row can be off by up to half a millionth through
        // rounding alone. The tolerance of 2e-6 leaves room for that and for float error.
        EXPECT_NEAR (p->getDefaultValue(), e.normalisedDefault, 2e-6);
        // The current value must equal the default too, which holds only while no test leaves a
        // changed value behind.
        EXPECT_NEAR (p->getValue(), e.normalisedDefault, 2e-6);
        EXPECT_EQ (p->silentLoad, e.silentLoad);
        // Starts at 0 and not at -1, so a row that expects -1 passes only if typeOf() really wrote
        // it.
        int mode = 0;
        EXPECT_EQ (typeOf (p, mode), e.type);
        EXPECT_EQ (mode, e.mode);
        EXPECT_EQ (p->destinationIndex, e.destination);
        // The link and the index go together: a parameter with a destination points to the shared
        // matrix state, and one with 0 points to nothing.
        EXPECT_EQ (p->modulationState, e.destination != 0 ? processor->state.matrixState.get() : nullptr);
    }
}

// Checks the defaults as a user would read them, which ties the normalised numbers of the table to
// texts and units. The value given to getText() plays no part in these texts; they come from the
// parameter's current value.
TEST_F (ParameterTablesTest, ValueTextsAndRangedDefaults)
{
    // The default of 1.0 on a range of 0 to 4 is choice 4, shown as "Off".
    EXPECT_EQ (param (FILTER_TYPE)->getText (0.0f, 0), "Off");
    EXPECT_FLOAT_EQ (param (LFO1_SPEED)->getRangedValue(), 2.0f);
    EXPECT_NEAR (param (LFO2_SPEED)->getRangedValue(), 2.0f, 1e-4);
    // The parameter's own range is 0 to 1, so the 18000 comes from the mapping of the frequency
    // class, here at its upper end.
    EXPECT_FLOAT_EQ (param (REVERB_HIGHCUT)->getRangedValue(), 18000.0f);
    // A quarter of the range 0 to 20 is 5, and that choice reads "1/2". The right side has the
    // same default and must give the same text.
    EXPECT_EQ (param (DELAY_LEFT_SPEED)->getText (0.0f, 0), "1/2");
    EXPECT_EQ (param (DELAY_RIGHT_SPEED)->getText (0.0f, 0), "1/2");
    EXPECT_TRUE (param (DELAY_LEFT_SPEED)->comboIdOffset);
    // The wheel's own range ends at 1, so the 12 comes from its range type. It is the same number
    // as the default of PITCH_WHEEL_RANGE: 1 + 0.234043 * 47 = 12.
    EXPECT_FLOAT_EQ (param (PITCH_WHEEL)->getRangedValue(), 12.0f);
    // -24 + 0.7 * 30 = -3, shown with two decimals.
    EXPECT_EQ (param (VOLUME)->getText (0.0f, 0), "-3.00 dB");
    // 0.083333 * 24 = 2; a positive level is shown with its sign.
    EXPECT_EQ (param (MAKEUP_GAIN)->getText (0.0f, 0), "+2.00 dB");
    EXPECT_FLOAT_EQ (param (NUMBER_OF_VOICES)->getRangedValue(), 48.0f);
    EXPECT_EQ (param (SEQ_SPEED)->getText (0.0f, 0), "1/4");
    // 0.083333 * 12 = 1, so the default is the second choice, counted from 0.
    EXPECT_EQ (param (SEQ_ARP_MODE)->getText (0.0f, 0), "Played");
    // 0.1 * 10 = 1, the second choice again.
    EXPECT_EQ (param (REVERB_ALGORITHM)->getText (0.0f, 0), "Plate");
    // 0.166667 * 12 = 2, the third choice.
    EXPECT_EQ (param (DISTORTION_TYPE)->getText (0.0f, 0), "Hard Clip");

    // The argument of getText() is 0.0f here as it was above, yet the text goes from "Off" to
    // "Notch" once the parameter itself is set to 0. A test for another choice therefore has to
    // set the value first.
    auto* filterType = param (FILTER_TYPE);
    const auto saved = filterType->getValue();
    filterType->setValue (0.0f);
    EXPECT_EQ (filterType->getText (0.0f, 0), "Notch");
    // Put back for the other tests, which share this parameter.
    filterType->setValue (saved);
}

// Both levels are set to the bottom of their ranges, which lie at -46 and -24 dB. Only the sample
// level shows its floor as silence; the release level shows the plain number.
TEST_F (ParameterTablesTest, SampleLevelFloors)
{
    auto* sampleLevel = param (SAMPLE_LEVEL);
    auto* releaseLevel = param (RELEASE_SAMPLE_LEVEL);
    // Kept to undo the change below. Both defaults stand for 0 dB: 0.938776 * 49 = 46 above -46,
    // and 0.888889 * 27 = 24 above -24.
    const auto a = sampleLevel->getValue(), b = releaseLevel->getValue();
    sampleLevel->setValue (0.0f);
    releaseLevel->setValue (0.0f);
    EXPECT_EQ (sampleLevel->getText (0.0f, 0), "-INF dB");
    EXPECT_EQ (releaseLevel->getText (0.0f, 0), "-24.00 dB");
    sampleLevel->setValue (a);
    releaseLevel->setValue (b);
}

// Asks the tempo object which beat types are registered with it. The table has nine rows of type
// "beat": DELAY_SPEED, which must not be listening, and the eight in the loop, which must.
TEST_F (ParameterTablesTest, OnlyDelaySpeedIgnoresTheTempo)
{
    auto& tempo = processor->state.tempo;
    auto* delay = dynamic_cast<tessan::BeatFractionParameterType*> (param (DELAY_SPEED)->getParameterType());
    // Needed before the next check: a null pointer would not be listening either, and the test
    // would pass without having looked at the delay.
    ASSERT_NE (delay, nullptr);
    EXPECT_FALSE (tempo.isListening (delay));
    // A new parameter with a beat type has to be added to this list by hand, as the loop does not
    // take its ids from the table.
    for (auto id : { PANNER_SPEED, TRANCE_GATE_SPEED, VIBRATO_SPEED, TREMOLO_SPEED, REVERSE_SPEED, SEQ_SPEED,
                     DELAY_LEFT_SPEED, DELAY_RIGHT_SPEED })
    {
        auto* type = dynamic_cast<tessan::BeatFractionParameterType*> (param (id)->getParameterType());
        ASSERT_NE (type, nullptr) << id;
        EXPECT_TRUE (tempo.isListening (type)) << id;
    }
}

// Compares the string parameters one by one in the order in which they were registered, each with
// its name, its starting value and its default.
TEST_F (ParameterTablesTest, StringParametersInRegistrationOrder)
{
    // The release-sample location is registered too, so presets restore it.
    const juce::StringArray expectedNames{ EXPANSION,           SAMPLE_LOCATION,         SAMPLE_NAME,
                                           RELEASE_SAMPLE_NAME, RELEASE_SAMPLE_LOCATION, EXPRESSION1_SOURCE,
                                           EXPRESSION2_SOURCE,  EXPRESSION3_SOURCE,      EXPRESSION4_SOURCE,
                                           LFO1_WAS_EDITED,     LFO2_WAS_EDITED,         REVERB_IR_NAME,
                                           REVERB_IR_LOCATION,  INSTRUMENT_NAME };
    // Runs parallel to expectedNames, so entry 11, "Cathedral", belongs to REVERB_IR_NAME. The
    // size check below covers the names only, so both lists have to be extended together.
    const juce::StringArray expectedDefaults{ "ALL", "",    "---", "---", "",          "---", "---",
                                              "---", "---", "0",   "0",   "Cathedral", "",    "" };
    const auto& strings = processor->state.stringParameters;
    // Stops the test on a wrong count, so that the loop and the fixed indices 9 and 10 further
    // down stay inside the list.
    ASSERT_EQ (strings.size(), expectedNames.size());
    for (int i = 0; i < strings.size(); ++i)
    {
        EXPECT_EQ (strings[i]->name, expectedNames[i]);
        EXPECT_EQ (strings[i]->value, expectedDefaults[i]);
        EXPECT_EQ (strings[i]->defaultValue, expectedDefaults[i]);
    }
    // Entries 9 and 10 are LFO1_WAS_EDITED and LFO2_WAS_EDITED. If a string is registered ahead of
    // them, these two numbers have to move with it.
    EXPECT_TRUE (strings[9]->listeners.contains (&processor->listener));
    EXPECT_TRUE (strings[10]->listeners.contains (&processor->listener));
}

// Covers the two editable LFO waveforms, the steps of the trance gate and the starting order of
// the effects, as they stand right after registration.
TEST_F (ParameterTablesTest, FloatArraysAndTheRackOrder)
{
    const auto& arrays = processor->state.floatArrays;
    ASSERT_EQ (arrays.size(), 3);
    EXPECT_EQ (arrays[0]->name, LFO1_EDIT_WAVEFORM);
    EXPECT_EQ (arrays[1]->name, LFO2_EDIT_WAVEFORM);
    EXPECT_EQ (arrays[2]->name, TRANCE_GATE_ARRAY);
    for (int i = 0; i < 2; ++i)
    {
        // The last valid index is 2047; reading that element shows that the starting value reaches
        // the end of the array.
        EXPECT_EQ (arrays[i]->getSize(), 2048);
        EXPECT_TRUE (arrays[i]->fullPrecision);
        EXPECT_FLOAT_EQ (arrays[i]->getValue (2047), 0.0f);
    }
    // Sixteen steps, the same number as the upper end of TRANCE_GATE_STEPS. They start at 1.0,
    // unlike the waveforms, which end in 0.0.
    EXPECT_EQ (arrays[2]->getSize(), 16);
    EXPECT_FALSE (arrays[2]->fullPrecision);
    EXPECT_FLOAT_EQ (arrays[2]->getValue (15), 1.0f);

    ASSERT_EQ (processor->state.effectRackOrders.size(), 1);
    auto* order = processor->state.getEffectRackOrder (EFFECT_RACK);
    ASSERT_NE (order, nullptr);
    // An untouched rack holds its own positions, 0 to 11 in rising order.
    juce::Array<int> identity;
    for (int i = 0; i < 12; ++i)
        identity.add (i);
    EXPECT_EQ (order->getOrder(), identity);
}

// Builds a second set with another layer name and compares the ids with those of the shared one,
// position by position. Ids that contained the layer would differ here.
TEST_F (ParameterTablesTest, TheLayerNameChangesNothing)
{
    Registered other ("7");
    // Equal sizes are required first, since the loop uses the same index on both lists.
    ASSERT_EQ (other.state.parameters.size(), processor->state.parameters.size());
    for (int i = 0; i < other.state.parameters.size(); ++i)
        EXPECT_EQ (other.state.parameters[i]->parameterID, processor->state.parameters[i]->parameterID);
}

// A plain TEST, because the list comes from a static function and needs no processor. The position
// of a name is what destinationIndex stores, so inserting a name in the middle would shift the
// links of all later ones.
TEST (ModulationDestinations, NamesInIndexOrder)
{
    std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());
    // 62 destinations and the placeholder at 0, which fits the use of destination 0 for "none" in
    // the table. The highest index is 62, used by TREMOLO_DEPTH.
    ASSERT_EQ (names->size(), 63);
    EXPECT_EQ ((*names)[0], "---");
    EXPECT_EQ ((*names)[1], "Envelope Attack");
    EXPECT_EQ ((*names)[19], "Master Drive");
    // This destination exists by name only: the PAN row has destination 0, and 22 is among the
    // unlinked numbers in the test below.
    EXPECT_EQ ((*names)[22], "Master Pan");
    EXPECT_EQ ((*names)[27], "Reverb Lowpass");
    EXPECT_EQ ((*names)[37], "Phaser Rate");
    EXPECT_EQ ((*names)[40], "Chorus PreDelay");
    EXPECT_EQ ((*names)[56], "Trance Gate Speed");
    EXPECT_EQ ((*names)[62], "Tremolo Depth");
}

// Collects the destination numbers in use and checks the gaps. Of the 63 names 51 are linked,
// which leaves twelve: the placeholder at 0 and the eleven numbers listed at the end.
TEST_F (ParameterTablesTest, TwelveDestinationsHaveNoParameter)
{
    std::set<int> linked;
    for (auto* p : processor->state.parameters)
    {
        if (p->destinationIndex != 0)
        {
            // insert() reports false for a number that is already in the set, so two parameters
            // that claim the same destination fail here, with the id of the second.
            EXPECT_TRUE (linked.insert (p->destinationIndex).second) << p->parameterID;
        }
    }
    EXPECT_EQ (linked.size(), 51u);
    // The count alone would not notice one destination gained and another lost, so the gaps are
    // checked by number as well. Linking a parameter to one of them means changing this list, the
    // count and the table row.
    for (int unlinked : { 10, 15, 16, 17, 18, 20, 22, 44, 45, 50, 51 })
        EXPECT_EQ (linked.count (unlinked), 0u) << unlinked;
}

// Checks the order and the links of the envelopes and wavetables, and then how the same state
// looks when it is written as XML.
TEST_F (ParameterTablesTest, EnvelopesAndWavetablesInRegistrationOrder)
{
    const auto& envelopes = processor->state.envelopes;
    ASSERT_EQ (envelopes.size(), 4);
    const juce::String shapes[] = { EXPRESSION1_SHAPE, EXPRESSION2_SHAPE, EXPRESSION3_SHAPE,
                                    EXPRESSION4_SHAPE };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (envelopes[i]->name, shapes[i]);
        // The envelopes must point to the tempo object of this state and not to one of their own,
        // so the address is compared.
        EXPECT_EQ (envelopes[i]->tempo, &processor->state.tempo);
    }

    const auto& tables = processor->state.wavetables;
    ASSERT_EQ (tables.size(), 2);
    EXPECT_EQ (tables[0]->name, LFO1_WAVETABLE);
    EXPECT_EQ (tables[1]->name, LFO2_WAVETABLE);
    for (auto* t : tables)
    {
        // The list holds pointers to a more general type, so the cast shows which class was really
        // created.
        EXPECT_NE (dynamic_cast<tessan::BandlimitedWavetable*> (t), nullptr);
        EXPECT_EQ (t->owner, processor.get());
    }

    const auto xml = processor->state.convertStateToXml();
    // The sixteen gate steps of 1.0 are written as 100 each, as one list separated by commas.
    EXPECT_EQ (xml->getStringAttribute (TRANCE_GATE_ARRAY),
               "100,100,100,100,100,100,100,100,100,100,100,100,100,100,100,100");
    EXPECT_EQ (xml->getStringAttribute (EFFECT_RACK), "0,1,2,3,4,5,6,7,8,9,10,11");
    // The attributes start with the version and then every parameter in host order.
    EXPECT_EQ (xml->getAttributeName (0), "preset");
    // Three attributes come before the parameters, so the parameter with host index i is attribute
    // 3 + i.
    EXPECT_EQ (xml->getAttributeName (3), ENV_ATTACK);
    // The last parameter, 184, is attribute 187. Together with the check on the first one, this
    // shows that no attribute slips in between and that none is left out.
    EXPECT_EQ (xml->getAttributeName (3 + 184), MAKEUP_GAIN);
}
