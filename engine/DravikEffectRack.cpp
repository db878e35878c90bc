#include "DravikEffectRack.h"

#include "Identifiers.h"

#include <cmath>

namespace
{
// Choice value 1 is the first choice; anything outside the list picks the nearest end.
int choiceIndex (float value, int numChoices)
{
    if (!std::isfinite (value))
        return 0;
    return juce::jlimit (0, numChoices - 1, (int) std::nearbyint (value) - 1);
}

int nearestInteger (float value)
{
    return std::isfinite (value) ? (int) std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, value)) : 0;
}

float decibelsToGain (float db)
{
    return (float) std::pow (10.0, 0.05 * (double) db);
}
} // namespace

DravikEffectRack::DravikEffectRack()
{
    addEffect (reverb = new tessan::MultiReverb());
    addEffect (compressor = new tessan::ZelCompressor());
    addEffect (phaser = new Phaser());
    addEffect (chorus = new Chorus());
    addEffect (delay = new Delay());
    addEffect (panner = new LFOPanner());
    addEffect (tranceGate = new TranceGate());
    addEffect (eq = new MultiEQ());
    addEffect (distortion = new MultiDistortion());
    addEffect (vibrato = new Vibrato());
    addEffect (tremolo = new Tremolo());
    addEffect (reverse = new ReverseEffect());
    jassert (getNumEffects() == numEffects);
}

void DravikEffectRack::bindParameters (tessan::PluginState& state, juce::String)
{
    float* const* buffers = modulationMatrix != nullptr ? modulationMatrix->destinationBuffers : nullptr;
    reverb->modulationBuffers = buffers;
    for (auto* algorithm : reverb->algorithms)
        algorithm->modulationBuffers = buffers;
    compressor->modulationBuffers = buffers;
    phaser->modulationBuffers = buffers;
    chorus->modulationBuffers = buffers;
    delay->modulationBuffers = buffers;
    panner->modulationBuffers = buffers;
    tranceGate->modulationBuffers = buffers;
    tranceGate->stepOutput = &state.tranceGateStep;
    distortion->modulationBuffers = buffers;
    vibrato->modulationBuffers = buffers;
    tremolo->modulationBuffers = buffers;
    reverse->modulationBuffers = buffers;
    panner->rateDestination = LFOPanner::rateModulationDestination;
    panner->depthDestination = LFOPanner::depthModulationDestination;
    vibrato->rateDestination = Vibrato::rateModulationDestination;
    vibrato->depthDestination = Vibrato::depthModulationDestination;
    tremolo->rateDestination = Tremolo::rateModulationDestination;
    tremolo->depthDestination = Tremolo::depthModulationDestination;

    const auto bind = [&state] (const juce::String& id, std::function<void (float)> callback)
    { state.bindToFunction (id, callback, true); };
    const auto store = [&bind] (const juce::String& id, std::atomic<float>& field)
    { bind (id, [&field] (float v) { field.store (v); }); };
    const auto storeInt = [&bind] (const juce::String& id, std::atomic<int>& field)
    { bind (id, [&field] (float v) { field.store (nearestInteger (v)); }); };
    const auto storeChoice = [&bind] (const juce::String& id, std::atomic<int>& field, int numChoices)
    { bind (id, [&field, numChoices] (float v) { field.store (choiceIndex (v, numChoices)); }); };
    const auto storeGain = [&bind] (const juce::String& id, std::atomic<float>& field)
    { bind (id, [&field] (float v) { field.store (decibelsToGain (v)); }); };
    const auto switchOf = [&bind] (const juce::String& id, tessan::AudioComponent& effect)
    { bind (id, [&effect] (float v) { effect.isOn.store (v != 0.0f); }); };

    switchOf (REVERB_ONOFF, *reverb);
    switchOf (COMPRESSOR_ONOFF, *compressor);
    switchOf (PHASER_ONOFF, *phaser);
    switchOf (CHORUS_ONOFF, *chorus);
    switchOf (DELAY_ONOFF, *delay);
    switchOf (PANNER_ONOFF, *panner);
    switchOf (TRANCE_GATE_ONOFF, *tranceGate);
    switchOf (MULTIEQ_ONOFF, *eq);
    switchOf (MULTI_DISTORTION_ONOFF, *distortion);
    switchOf (VIBRATO_ONOFF, *vibrato);
    switchOf (TREMOLO_ONOFF, *tremolo);
    // The reverse effect's switch and settings sit among the voice parameters.
    switchOf (REVERSE_ON, *reverse);
    store (REVERSE_SPEED, reverse->rate);
    store (REVERSE_FADE, reverse->fade);

    auto* r = reverb;
    bind (REVERB_PRE_DELAY, [r] (float v) { r->setPreDelay (v); });
    bind (REVERB_SIZE, [r] (float v) { r->setDecayTime (v); });
    bind (REVERB_WIDTH, [r] (float v) { r->setWidth (v); });
    bind (REVERB_MIX, [r] (float v) { r->setMix (v); });
    bind (REVERB_DAMPING, [r] (float v) { r->setDamping (v); });
    bind (REVERB_HIGHCUT, [r] (float v) { r->setHighCut (v); });
    bind (REVERB_ALGORITHM,
          [r] (float v) { r->setAlgorithm (choiceIndex (v, tessan::MultiReverb::numAlgorithms)); });
    bind (REVERB_MODULATION, [r] (float v) { r->setModulationDepth (v); });

    storeChoice (COMPRESSOR_ANALOG_DIGITAL, compressor->mode, 2);
    storeChoice (COMPRESSOR_KNEE, compressor->knee, 2);
    storeGain (COMPRESSOR_INPUT_GAIN, compressor->inputGain);
    storeGain (COMPRESSOR_MAKEUP_GAIN, compressor->makeupGain);
    store (COMPRESSOR_THRESHOLD, compressor->thresholdDb);
    store (COMPRESSOR_RATIO, compressor->ratio);
    store (COMPRESSOR_ATTACK, compressor->attackMs);
    store (COMPRESSOR_RELEASE, compressor->releaseMs);
    store (COMPRESSOR_LOOK_AHEAD, compressor->lookAheadMs);
    store (COMPRESSOR_SATURATION, compressor->saturation);

    store (CHORUS_RATE, chorus->rate);
    store (CHORUS_DEPTH, chorus->depthMs);
    store (CHORUS_PREDELAY, chorus->preDelayMs);
    store (CHORUS_DETUNE, chorus->detune);
    storeInt (CHORUS_VOICES, chorus->voices);
    store (CHORUS_WIDTH, chorus->width);
    store (CHORUS_MIX, chorus->mix);
    store (CHORUS_FEEDBACK, chorus->feedback);
    store (CHORUS_LOWPASS, chorus->lowpass);

    store (PHASER_SPEED, phaser->rate);
    store (PHASER_DEPTH, phaser->depth);
    store (PHASER_FEEDBACK, phaser->feedback);

    store (DELAY_SPEED, delay->rate);
    store (DELAY_FEED, delay->feedback);
    store (DELAY_MIX, delay->mix);
    store (DELAY_DAMPING, delay->damping);
    store (DELAY_MODULATION, delay->modulation);
    store (DELAY_LOWCUT, delay->lowCut);
    store (DELAY_LEFT_FEED, delay->leftFeedback);
    store (DELAY_RIGHT_FEED, delay->rightFeedback);
    store (DELAY_LEFT_SPEED, delay->leftRate);
    store (DELAY_RIGHT_SPEED, delay->rightRate);

    store (PANNER_SPEED, panner->rate);
    store (PANNER_DEPTH, panner->depth);

    store (TRANCE_GATE_SPEED, tranceGate->rate);
    store (TRANCE_GATE_SMOOTH, tranceGate->smooth);
    storeInt (TRANCE_GATE_STEPS, tranceGate->steps);

    const juce::String* const bandIds[MultiEQ::numBands][4] = {
        { &EQ_BAND1_GAIN, &EQ_BAND1_BANDWIDTH, &EQ_BAND1_FREQ, &EQ_BAND1_TYPE },
        { &EQ_BAND2_GAIN, &EQ_BAND2_BANDWIDTH, &EQ_BAND2_FREQ, &EQ_BAND2_TYPE },
        { &EQ_BAND3_GAIN, &EQ_BAND3_BANDWIDTH, &EQ_BAND3_FREQ, &EQ_BAND3_TYPE },
        { &EQ_BAND4_GAIN, &EQ_BAND4_BANDWIDTH, &EQ_BAND4_FREQ, &EQ_BAND4_TYPE },
    };
    for (int b = 0; b < MultiEQ::numBands; ++b)
    {
        auto& band = eq->bands[b];
        store (*bandIds[b][0], band.gainDb);
        store (*bandIds[b][1], band.bandwidth);
        store (*bandIds[b][2], band.frequency);
        storeChoice (*bandIds[b][3], band.type, MultiEQ::numTypes);
    }

    storeChoice (DISTORTION_TYPE, distortion->type, MultiDistortion::numTypes);
    store (DISTORTION_AMOUNT, distortion->amount);
    store (DISTORTION_DRY_WET, distortion->dryWet);

    store (VIBRATO_SPEED, vibrato->rate);
    store (VIBRATO_DEPTH, vibrato->depthMs);
    store (TREMOLO_SPEED, tremolo->rate);
    store (TREMOLO_DEPTH, tremolo->depth);
}

void DravikEffectRack::clearRunningState()
{
    reverb->reset();
    delay->clearRunningState();
    eq->clearRunningState();
    phaser->clearRunningState();
    compressor->clearRunningState();
}
