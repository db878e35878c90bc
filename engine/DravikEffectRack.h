#pragma once

#include "LFOPanner.h"
#include "MultiDistortion.h"
#include "MultiEQ.h"
#include "ReverseEffect.h"
#include "TranceGate.h"
#include "Tremolo.h"
#include "Vibrato.h"

#include "dsp/Delay.h"
#include "dsp/EffectRack.h"
#include "dsp/MegaChorus.h"
#include "dsp/MultiReverb.h"
#include "dsp/Phaser.h"
#include "dsp/ZelCompressor.h"
#include "state/PluginState.h"

// The instrument's one effect rack: twelve effects numbered in the order they
// are added, which is the numbering the saved rack order uses. Built with
// every effect off and unwired; bindParameters gives them their values.
class DravikEffectRack : public tessan::EffectRack
{
public:
    enum EffectNumber
    {
        reverbNumber = 0,
        compressorNumber,
        phaserNumber,
        chorusNumber,
        delayNumber,
        pannerNumber,
        tranceGateNumber,
        eqNumber,
        distortionNumber,
        vibratoNumber,
        tremoloNumber,
        reverseNumber,
        numEffects
    };

    DravikEffectRack();

    // Binds every effect parameter to the effects, each callback run at once
    // so the effects start from the parameters' values, and points the trance
    // gate at the state's step and step levels. Needs every effect parameter
    // and TRANCE_GATE_ARRAY registered and the modulation matrix set first.
    // Only the rack named EFFECT_RACK wires the effects' modulation inputs to
    // the matrix; the parameter IDs are the same for any name. Once, on the
    // message thread, before audio runs.
    void bindParameters (tessan::PluginState& state, juce::String rackName);

    // Clears what a preset's new settings would hear ringing on: the selected
    // reverb algorithm, the compressor's look-ahead, the phaser's stages, the
    // delay lines and the EQ filters. The other effects keep theirs. Call
    // with the processor's callback lock held, never from a block.
    void clearRunningState();

    // The state bound last, or null.
    tessan::PluginState* pluginState = nullptr;

    // Typed views of effects the rack owns.
    tessan::MultiReverb* reverb = nullptr;
    tessan::ZelCompressor* compressor = nullptr;
    tessan::Phaser* phaser = nullptr;
    tessan::MegaChorus* chorus = nullptr;
    tessan::Delay* delay = nullptr;
    LFOPanner* panner = nullptr;
    TranceGate* tranceGate = nullptr;
    MultiEQ* eq = nullptr;
    MultiDistortion* distortion = nullptr;
    Vibrato* vibrato = nullptr;
    Tremolo* tremolo = nullptr;
    ReverseEffect* reverse = nullptr;

private:
    void wireModulation();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravikEffectRack)
};
