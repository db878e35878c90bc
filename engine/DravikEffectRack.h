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
// are added, which is the numbering the saved rack order uses. Effects not
// built yet pass audio through unchanged.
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
    // so the effects start from the parameters' values. Needs every effect
    // parameter registered, and the modulation matrix set first: its
    // destination buffers are handed to every effect here. The rack name is
    // only the order's; the parameter IDs are fixed.
    void bindParameters (tessan::PluginState& state, juce::String rackName);

    // Clears what holds audio history: every reverb algorithm, the delay
    // lines, the EQ filters, the phaser and the compressor buffers. Call with
    // the processor's callback lock held, never from a block.
    void clearRunningState();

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
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravikEffectRack)
};
