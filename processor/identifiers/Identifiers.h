/*
 * Supplies the texts by which code asks the plug-in state for its parts: StartupFolders hands
 * NUMBER_OF_VOICES to getParameter and LFO1_WAVETABLE to getWavetable. The groups follow the kind
 * of thing a key stands for, such as texts, wavetables, float arrays, audio parameters and
 * modulation sources. The key texts follow no single scheme, so a key cannot be worked out from
 * its constant's name. Use the constant rather than a literal: a misspelled constant stops the
 * build, while a misspelled literal is just another key.
 */
#pragma once

#include <juce_core/juce_core.h>

// The instrument's identifiers. The values are the keys of the preset and state
// XML: changing one character silently loses what users have saved under it.
// Each constant is file-local, so every source that includes this holds its own
// copy, built before main() runs.

// Layer and page keys.
static const juce::String LAYERALL ("all");
// This key is not an entry of LAYER_ARRAY, so a search there does not find it.
static const juce::String LAYERPAGE ("upage");
// The index equals the layer number: entry 0 is "all" and entry 3 is "3". Inserting or reordering
// entries breaks that match. "all" is written out again here, so it has to change together with
// LAYERALL.
static const juce::StringArray LAYER_ARRAY{ "all", "1", "2", "3", "4", "5", "6", "7", "8" };

// String parameters: attributes of the state XML holding text.
static const juce::String EXPANSION ("crex");
static const juce::String SAMPLE_LOCATION ("sampLoc");
// The release keys below are not these with a prefix: "samNa" becomes "relSamNa", but "sampLoc"
// becomes "relSaLoc".
static const juce::String SAMPLE_NAME ("samNa");
static const juce::String RELEASE_SAMPLE_NAME ("relSamNa");
static const juce::String RELEASE_SAMPLE_LOCATION ("relSaLoc");
// Each expression has three keys that are easy to mix up: "exp1S" for its source text, "ex1Sh" for
// its shape and "e1" for the modulation source itself.
static const juce::String EXPRESSION1_SOURCE ("exp1S");
static const juce::String EXPRESSION2_SOURCE ("exp2S");
static const juce::String EXPRESSION3_SOURCE ("exp3S");
static const juce::String EXPRESSION4_SOURCE ("exp4S");
// One letter separates this text attribute, "l1WEdit", from the float array "l1Edit" further down.
// They belong to different groups and are not interchangeable.
static const juce::String LFO1_WAS_EDITED ("l1WEdit");
static const juce::String LFO2_WAS_EDITED ("l2WEdit");
static const juce::String LFO3_WAS_EDITED ("l3WEdit");
static const juce::String LFO4_WAS_EDITED ("l4WEdit");
// The OSC pair is spelled "o1Ed", not on the pattern of "l1WEdit", so a key built from the LFO
// pattern would miss it.
static const juce::String OSC1_WAS_EDITED ("o1Ed");
static const juce::String OSC2_WAS_EDITED ("o2Ed");
static const juce::String INSTRUMENT_NAME ("intr");
// Name and location are two separate attributes, as they are for the samples above.
static const juce::String REVERB_IR_NAME ("vIRNa");
static const juce::String REVERB_IR_LOCATION ("vIRLo");

// Wavetables.
static const juce::String LFO1_WAVETABLE ("l1Wa");
// The default shape that StartupFolders loads goes into the first two LFO tables only; the third
// and fourth are not touched by it.
static const juce::String LFO2_WAVETABLE ("l2Wa");
static const juce::String LFO3_WAVETABLE ("l3Wa");
static const juce::String LFO4_WAVETABLE ("l4Wa");
static const juce::String OSC1_WAVETABLE ("o1Tab");
static const juce::String OSC2_WAVETABLE ("o2Tab");

// Float arrays.
static const juce::String LFO1_EDIT_WAVEFORM ("l1Edit");
static const juce::String LFO2_EDIT_WAVEFORM ("l2Edit");
static const juce::String LFO3_EDIT_WAVEFORM ("l3Edit");
static const juce::String LFO4_EDIT_WAVEFORM ("l4Edit");
// Holds only the array. The gate's switch, speed, smoothing and step count are audio parameters
// listed with the effects: "gono", "gspe", "gsmo" and "gste".
static const juce::String TRANCE_GATE_ARRAY ("trGarr");

// Audio parameters: performance and output.
static const juce::String PAN ("mpan");
// Differs from FILTER_DRIVE, "fDr", by its first letter only.
static const juce::String MASTER_DRIVE ("mDr");
static const juce::String PORTAMENTO ("glid");
static const juce::String MOD_WHEEL ("mWheel");
static const juce::String PITCH_WHEEL ("pWheel");
static const juce::String PITCH_WHEEL_RANGE ("pMax");
static const juce::String GLIDE_ALWAYS ("gAlw");
static const juce::String MONO_POLY ("pmon");
static const juce::String LEGATO ("leg");
static const juce::String VELOCITY ("vel");
static const juce::String VEL_CURVE ("velC");
// Not the settings attribute "MPEMode" that StartupFolders reads: String comparison is
// case-sensitive, so the two texts are different keys.
static const juce::String MPE_MODE ("mpeMode");
// The settings file stores the voice count as "Voices", and applySavedSettings carries it over
// into the range of this parameter.
static const juce::String NUMBER_OF_VOICES ("nuVo");
// "vol" is an audio parameter, while MASTER_LEVEL, "mvol", is a modulation destination without
// one.
static const juce::String VOLUME ("vol");
static const juce::String MAKEUP_GAIN ("mGain");

// Amplitude envelope and filter.
static const juce::String ENV_ATTACK ("matt");
// The unnumbered envelope uses the prefix "m", the filter envelope "f", and the two modulation
// envelopes "e1" and "e2".
static const juce::String ENV_DECAY ("mdec");
static const juce::String ENV_SUSTAIN ("msus");
static const juce::String ENV_RELEASE ("mrel");
static const juce::String FILTER_CUTOFF ("fcut");
static const juce::String FILTER_DRIVE ("fDr");
static const juce::String FILTER_RES ("fres");
static const juce::String FILTER_TYPE ("fType");
static const juce::String FILTER_SLOPE ("fSl");
static const juce::String FILTER_ATTACK ("fatt");
static const juce::String FILTER_DECAY ("fdec");
static const juce::String FILTER_SUSTAIN ("fsus");
static const juce::String FILTER_RELEASE ("frel");
static const juce::String FILTER_ENV_AMOUNT ("fEAm");

// Modulation envelopes.
static const juce::String ENV1_ATTACK ("e1At");
// These prefixes overlap with the expressions: "e1At" starts with "e1", the key of EXPRESSION1.
// Compare whole keys, since a prefix test would take an envelope stage for an expression.
static const juce::String ENV2_ATTACK ("e2At");
static const juce::String ENV1_DECAY ("e1De");
static const juce::String ENV2_DECAY ("e2De");
static const juce::String ENV1_SUSTAIN ("e1Su");
static const juce::String ENV2_SUSTAIN ("e2Su");
static const juce::String ENV1_RELEASE ("e1Re");
static const juce::String ENV2_RELEASE ("e2Re");

// LFOs.
static const juce::String LFO1_SPEED ("l1Sp");
// The parameters in this block exist for LFO 1 and 2. LFO 3 and 4 have only an edited mark, a
// wavetable and an edit waveform in this list.
static const juce::String LFO2_SPEED ("l2Sp");
static const juce::String LFO1_GAIN ("l1Ga");
static const juce::String LFO2_GAIN ("l2Ga");
static const juce::String LFO1_SYNC ("l1Fr");
static const juce::String LFO2_SYNC ("l2Fr");
// An ending has no fixed meaning across groups: "l1Re" is a retrigger, but "e1Re" is an envelope
// release.
static const juce::String LFO1_RETRIG ("l1Re");
static const juce::String LFO2_RETRIG ("l2Re");
static const juce::String LFO1_BIPOLAR ("l1Bi");
static const juce::String LFO2_BIPOLAR ("l2Bi");
static const juce::String LFO1_PHASE ("l1Ph");
static const juce::String LFO2_PHASE ("l2Ph");
static const juce::String LFO1_SMOOTH ("l1Sm");
static const juce::String LFO2_SMOOTH ("l2Sm");
static const juce::String LFO1_OSC ("l1Os");
static const juce::String LFO2_OSC ("l2Os");
// Only the last letter separates "l1Oc" from LFO1_OSC, "l1Os".
static const juce::String LFO1_OCTAVE ("l1Oc");
static const juce::String LFO2_OCTAVE ("l2Oc");

// Sample layer, release sample and instrument.
static const juce::String SAMPLE_ON ("noOn");
// The switch and the level use the prefix "no", while the rest of the sample layer uses "sm".
static const juce::String SAMPLE_LEVEL ("noLe");
static const juce::String SAMPLE_LOOP ("smLp");
static const juce::String SAMPLE_KEYTRACK ("smKey");
static const juce::String SAMPLE_PITCH ("smPt");
static const juce::String SAMPLE_ATTACK ("smAtt");
static const juce::String SAMPLE_DECAY ("smDec");
static const juce::String SAMPLE_SUSTAIN ("smSus");
static const juce::String SAMPLE_RELEASE ("smRel");
static const juce::String SAMPLE_BYPASS_FILTER ("smBFil");
static const juce::String RELEASE_SAMPLE_ON ("relSOn");
// Easily confused with the text attribute "relSaLoc", which holds the location.
static const juce::String RELEASE_SAMPLE_LEVEL ("relSaLvl");
static const juce::String RELEASE_SAMPLE_ALWAYS ("reSaAl");
static const juce::String RELEASE_SAMPLE_ATTACK ("relsmAtt");
static const juce::String RELEASE_SAMPLE_DECAY ("relsmDec");
static const juce::String RELEASE_SAMPLE_SUSTAIN ("relsmSus");
static const juce::String RELEASE_SAMPLE_RELEASE ("relsmRel");
static const juce::String INSTRUMENT_RANGE ("sran");
static const juce::String INSTRUMENT_START_NOTE ("stno");

// Spare slots; the reverse effect uses three of them.
static const juce::String SPARE_2 ("spa2");
static const juce::String SPARE_3 ("spa3");
static const juce::String SPARE_4 ("spa4");
// The reverse effect takes slots 5, 7 and 8, which is why there are no SPARE constants with those
// numbers. The key keeps its slot text whatever the constant is called.
static const juce::String REVERSE_ON ("spa5");
static const juce::String SPARE_6 ("spa6");
static const juce::String REVERSE_SPEED ("spa7");
static const juce::String REVERSE_FADE ("spa8");
static const juce::String SPARE_9 ("spa9");
static const juce::String SPARE_10 ("spa10");

// Step sequencer.
static const juce::String SEQ_ON ("sono");
static const juce::String SEQ_SPEED ("sspe");
static const juce::String SEQ_STEPS ("sste");
// From here the prefix is "sq"; the three keys above start with a plain "s".
static const juce::String SEQ_ARP_MODE ("sqArp");
static const juce::String SEQ_SWING ("sqSw");
static const juce::String SEQ_RETRIG ("sqRetr");
static const juce::String SEQ_HUMANIZE ("sqHu");

// Effects of the rack.
static const juce::String REVERB_ONOFF ("rono");
static const juce::String COMPRESSOR_ONOFF ("cpOn");
static const juce::String PHASER_ONOFF ("phon");
static const juce::String CHORUS_ONOFF ("cono");
static const juce::String DELAY_ONOFF ("dono");
// Several switches have keys ending in "Off" although the constants say ONOFF. The text does not
// tell which value means on.
static const juce::String PANNER_ONOFF ("panOff");
static const juce::String TRANCE_GATE_ONOFF ("gono");
static const juce::String MULTIEQ_ONOFF ("eqOff");
static const juce::String MULTI_DISTORTION_ONOFF ("mDisOff");
static const juce::String VIBRATO_ONOFF ("vibOff");
static const juce::String TREMOLO_ONOFF ("tremOff");
static const juce::String REVERB_PRE_DELAY ("verbPreDelay");
static const juce::String REVERB_SIZE ("rroo");
static const juce::String REVERB_WIDTH ("rwid");
static const juce::String REVERB_MIX ("rmix");
static const juce::String REVERB_DAMPING ("rdam");
static const juce::String REVERB_HIGHCUT ("verbHighcut");
static const juce::String REVERB_ALGORITHM ("verbAlgo");
static const juce::String REVERB_MODULATION ("verbMod");
static const juce::String COMPRESSOR_ANALOG_DIGITAL ("canadig");
static const juce::String COMPRESSOR_KNEE ("cknee");
static const juce::String COMPRESSOR_INPUT_GAIN ("cingain");
static const juce::String COMPRESSOR_MAKEUP_GAIN ("cmagain");
static const juce::String COMPRESSOR_THRESHOLD ("cthres");
// CHORUS_RATE, "crat", is the beginning of this key, so matching by prefix would mix up the two
// effects.
static const juce::String COMPRESSOR_RATIO ("cratio");
static const juce::String COMPRESSOR_ATTACK ("catta");
static const juce::String COMPRESSOR_RELEASE ("crele");
static const juce::String COMPRESSOR_LOOK_AHEAD ("clooah");
static const juce::String COMPRESSOR_SATURATION ("csatu");
static const juce::String CHORUS_RATE ("crat");
static const juce::String CHORUS_DEPTH ("cdep");
static const juce::String CHORUS_PREDELAY ("cpre");
static const juce::String CHORUS_VOICES ("cvoi");
static const juce::String CHORUS_DETUNE ("cDet");
static const juce::String CHORUS_WIDTH ("cWid");
static const juce::String CHORUS_MIX ("cmix");
static const juce::String CHORUS_FEEDBACK ("cFback");
static const juce::String CHORUS_LOWPASS ("chlow");
static const juce::String PHASER_SPEED ("phsp");
static const juce::String PHASER_DEPTH ("phdp");
static const juce::String PHASER_FEEDBACK ("phfb");
static const juce::String DELAY_SPEED ("dspe");
static const juce::String DELAY_FEED ("dfee");
static const juce::String DELAY_RIGHT_FEED ("drfee");
// The side letter is small in the feed keys, "dlfee" and "drfee", but a capital in the speed keys,
// "dLSpe" and "dRSpe".
static const juce::String DELAY_LEFT_FEED ("dlfee");
static const juce::String DELAY_MIX ("dmix");
static const juce::String DELAY_DAMPING ("dDamp");
static const juce::String DELAY_MODULATION ("dMod");
static const juce::String DELAY_LOWCUT ("dLcut");
static const juce::String DELAY_LEFT_SPEED ("dLSpe");
static const juce::String DELAY_RIGHT_SPEED ("dRSpe");
static const juce::String PANNER_SPEED ("pansp");
static const juce::String PANNER_DEPTH ("panDp");
static const juce::String TRANCE_GATE_SPEED ("gspe");
static const juce::String TRANCE_GATE_SMOOTH ("gsmo");
static const juce::String TRANCE_GATE_STEPS ("gste");
// The equaliser keys are regular: "eqB", the band number, then "G", "F", "BW" or "Ty". Band 3's
// bandwidth is "eqB3BW".
static const juce::String EQ_BAND1_GAIN ("eqB1G");
static const juce::String EQ_BAND1_FREQ ("eqB1F");
static const juce::String EQ_BAND1_BANDWIDTH ("eqB1BW");
static const juce::String EQ_BAND1_TYPE ("eqB1Ty");
static const juce::String EQ_BAND2_GAIN ("eqB2G");
static const juce::String EQ_BAND2_FREQ ("eqB2F");
static const juce::String EQ_BAND2_BANDWIDTH ("eqB2BW");
static const juce::String EQ_BAND2_TYPE ("eqB2Ty");
static const juce::String EQ_BAND3_GAIN ("eqB3G");
static const juce::String EQ_BAND3_FREQ ("eqB3F");
static const juce::String EQ_BAND3_BANDWIDTH ("eqB3BW");
static const juce::String EQ_BAND3_TYPE ("eqB3Ty");
static const juce::String EQ_BAND4_GAIN ("eqB4G");
static const juce::String EQ_BAND4_FREQ ("eqB4F");
static const juce::String EQ_BAND4_BANDWIDTH ("eqB4BW");
static const juce::String EQ_BAND4_TYPE ("eqB4Ty");
static const juce::String DISTORTION_TYPE ("disTy");
static const juce::String DISTORTION_AMOUNT ("disAmt");
static const juce::String DISTORTION_DRY_WET ("disDW");
static const juce::String VIBRATO_SPEED ("viSpe");
static const juce::String VIBRATO_DEPTH ("viDept");
static const juce::String TREMOLO_SPEED ("trsp");
static const juce::String TREMOLO_DEPTH ("trde");

// Rack names. The second rack name is only compared by the effect page.
static const juce::String EFFECT_RACK ("efRa");
// EFFECT_RACK, "efRa", is the beginning of this text, so only a whole comparison tells the racks
// apart.
static const juce::String EFFECT_RACK2 ("efRa2");

// Expression shapes (envelope stages of the state).
static const juce::String EXPRESSION1_SHAPE ("ex1Sh");
static const juce::String EXPRESSION2_SHAPE ("ex2Sh");
static const juce::String EXPRESSION3_SHAPE ("ex3Sh");
static const juce::String EXPRESSION4_SHAPE ("ex4Sh");

// Modulation sources 1 to 8, in source order.
static const juce::String ADSR_ENV1 ("adEn1");
static const juce::String ADSR_ENV2 ("adEn2");
// Counting from 1, the envelopes are sources 1 and 2, the LFOs 3 and 4, and the expressions 5 to
// 8. This key is also the beginning of every LFO 1 key above, such as "l1Sp".
static const juce::String LFO1 ("l1");
static const juce::String LFO2 ("l2");
static const juce::String EXPRESSION1 ("e1");
static const juce::String EXPRESSION2 ("e2");
static const juce::String EXPRESSION3 ("e3");
static const juce::String EXPRESSION4 ("e4");

// Modulation destinations without a parameter.
static const juce::String MASTER_PITCH ("mPit");
static const juce::String MASTER_LEVEL ("mvol");
static const juce::String FILTER_INPUT ("fIn");

// Compared by the filter display; no parameter carries them.
static const juce::String FILTER2_CUTOFF ("cut2");
// Not simply the first filter's keys with a 2 added: "fres" becomes "fRes2" and "fType" becomes
// "fTyp2".
static const juce::String FILTER2_RES ("fRes2");
static const juce::String FILTER2_TYPE ("fTyp2");

// Modulation-matrix row amounts.
static const juce::String ROW1_AMOUNT ("r1Am");
// The row number is written without padding: row 7 is "r7Am" and row 12 is "r12Am". Code that
// builds a key from a number has to do the same.
static const juce::String ROW2_AMOUNT ("r2Am");
static const juce::String ROW3_AMOUNT ("r3Am");
static const juce::String ROW4_AMOUNT ("r4Am");
static const juce::String ROW5_AMOUNT ("r5Am");
static const juce::String ROW6_AMOUNT ("r6Am");
static const juce::String ROW7_AMOUNT ("r7Am");
static const juce::String ROW8_AMOUNT ("r8Am");
static const juce::String ROW9_AMOUNT ("r9Am");
static const juce::String ROW10_AMOUNT ("r10Am");
static const juce::String ROW11_AMOUNT ("r11Am");
static const juce::String ROW12_AMOUNT ("r12Am");
static const juce::String ROW13_AMOUNT ("r13Am");
static const juce::String ROW14_AMOUNT ("r14Am");
static const juce::String ROW15_AMOUNT ("r15Am");
static const juce::String ROW16_AMOUNT ("r16Am");
