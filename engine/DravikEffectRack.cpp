#include "DravikEffectRack.h"

#include "AR1Reverb.h"
#include "ConvolutionReverb.h"
#include "Identifiers.h"

#include "dsp/DattorroPlateReverb.h"
#include "dsp/RoomReverb.h"
#include "state/ZelAudioProcessor.h"

#include <algorithm>
#include <iterator>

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
} // namespace

DravikEffectRack::DravikEffectRack()
{
    // The selector's algorithms in the order of the reverb-type choices, each
    // already at 44.1 kHz; the convolution holds the built-in response.
    reverb = new tessan::MultiReverb();
    reverb->addAlgorithm (new tessan::DattorroPlateReverb());
    reverb->addAlgorithm (new tessan::RoomReverb());
    reverb->currentAlgorithm = tessan::MultiReverb::plate;
    addEffect ("Reverb", reverb);
    reverb->addAlgorithm (new AR1Reverb());
    reverb->addAlgorithm (new ConvolutionReverb());
    for (auto* algorithm : reverb->algorithms)
        std::copy (std::begin (tessan::ReverbBase::defaultDestinations),
                   std::end (tessan::ReverbBase::defaultDestinations), algorithm->modulationDestinations);
    addEffect (compressor = new tessan::ZelCompressor());
    addEffect (phaser = new tessan::Phaser());
    addEffect (chorus = new tessan::MegaChorus());
    addEffect (delay = new tessan::Delay());
    addEffect (panner = new LFOPanner());
    addEffect (tranceGate = new TranceGate());
    addEffect (eq = new MultiEQ());
    addEffect (distortion = new MultiDistortion());
    addEffect (vibrato = new Vibrato());
    addEffect (tremolo = new Tremolo());
    addEffect (reverse = new ReverseEffect());
    jassert (getNumEffects() == numEffects);
}

void DravikEffectRack::bindParameters (tessan::PluginState& state, juce::String rackName)
{
    if (rackName == EFFECT_RACK)
    {
        tranceGate->smoothDestination = 54;
        tranceGate->stepsDestination = 55;
        tranceGate->speedDestination = 56;
        distortion->amountDestination = 57;
        distortion->dryWetDestination = 58;
    }
    tranceGate->stepOutput = &state.tranceGateStep;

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
    distortion->modulationBuffers = buffers;
    vibrato->modulationBuffers = buffers;
    tremolo->modulationBuffers = buffers;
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
    auto* rev = reverse;
    bind (REVERSE_SPEED, [rev] (float v) { rev->setSpeed (v); });
    bind (REVERSE_FADE, [rev] (float v) { rev->setFade (v); });

    // The reverb's setters write what its blocks read, so each runs under the
    // processor's callback lock, never during a block.
    auto* r = reverb;
    const juce::CriticalSection& callbackLock = state.getProcessor().getCallbackLock();
    const auto reverbRow = [&bind, &callbackLock, r] (const juce::String& id,
                                                      std::function<void (tessan::MultiReverb&, float)> set)
    {
        bind (id,
              [&callbackLock, r, set] (float v)
              {
                  const juce::ScopedLock sl (callbackLock);
                  set (*r, v);
              });
    };
    reverbRow (REVERB_PRE_DELAY, [] (auto& reverbs, float v) { reverbs.setPreDelay (v); });
    reverbRow (REVERB_SIZE, [] (auto& reverbs, float v) { reverbs.setDecayTime (v); });
    reverbRow (REVERB_WIDTH, [] (auto& reverbs, float v) { reverbs.setWidth (v); });
    reverbRow (REVERB_MIX, [] (auto& reverbs, float v) { reverbs.setMix (v); });
    reverbRow (REVERB_DAMPING, [] (auto& reverbs, float v) { reverbs.setDamping (v); });
    reverbRow (REVERB_HIGHCUT, [] (auto& reverbs, float v) { reverbs.setHighCut (v); });
    // A new algorithm starts from its reset state.
    reverbRow (REVERB_ALGORITHM,
               [] (auto& reverbs, float v)
               {
                   reverbs.setAlgorithm (choiceIndex (v, tessan::MultiReverb::numAlgorithms));
                   reverbs.reset();
               });
    reverbRow (REVERB_MODULATION, [] (auto& reverbs, float v) { reverbs.setModulationDepth ((double) v); });

    auto* c = compressor;
    c->inputGainDestination = tessan::ZelCompressor::inputGainModulationDestination;
    c->thresholdDestination = tessan::ZelCompressor::thresholdModulationDestination;
    c->ratioDestination = tessan::ZelCompressor::ratioModulationDestination;
    c->attackDestination = tessan::ZelCompressor::attackModulationDestination;
    c->releaseDestination = tessan::ZelCompressor::releaseModulationDestination;
    c->saturationDestination = tessan::ZelCompressor::saturationModulationDestination;
    c->makeupDestination = tessan::ZelCompressor::makeupModulationDestination;
    // Choice 1 of mode and knee is "Analog" and "Soft".
    bind (COMPRESSOR_ANALOG_DIGITAL, [c] (float v) { c->setAnalogMode (choiceIndex (v, 2) == 0); });
    bind (COMPRESSOR_KNEE, [c] (float v) { c->setSoftKnee (choiceIndex (v, 2) == 0); });
    bind (COMPRESSOR_INPUT_GAIN, [c] (float v) { c->setInputGain (v); });
    bind (COMPRESSOR_MAKEUP_GAIN, [c] (float v) { c->setMakeupGain (v); });
    bind (COMPRESSOR_THRESHOLD, [c] (float v) { c->setThreshold (v); });
    bind (COMPRESSOR_RATIO, [c] (float v) { c->setRatio (v); });
    bind (COMPRESSOR_ATTACK, [c] (float v) { c->setAttack (v); });
    bind (COMPRESSOR_RELEASE, [c] (float v) { c->setRelease (v); });
    bind (COMPRESSOR_LOOK_AHEAD, [c] (float v) { c->setLookAhead (v); });
    bind (COMPRESSOR_SATURATION, [c] (float v) { c->setSaturation (v); });

    auto* ch = chorus;
    ch->predelayDestination = tessan::MegaChorus::predelayModulationDestination;
    ch->rateDestination = tessan::MegaChorus::rateModulationDestination;
    ch->depthDestination = tessan::MegaChorus::depthModulationDestination;
    ch->mixDestination = tessan::MegaChorus::mixModulationDestination;
    ch->feedbackDestination = tessan::MegaChorus::feedbackModulationDestination;
    ch->lowPassDestination = tessan::MegaChorus::lowPassModulationDestination;
    bind (CHORUS_RATE, [ch] (float v) { ch->setRate (v); });
    bind (CHORUS_DEPTH, [ch] (float v) { ch->setDepth (v); });
    bind (CHORUS_PREDELAY, [ch] (float v) { ch->setPredelay (v); });
    bind (CHORUS_DETUNE, [ch] (float v) { ch->setDetune (v); });
    bind (CHORUS_VOICES, [ch] (float v) { ch->setVoices (v); });
    bind (CHORUS_WIDTH, [ch] (float v) { ch->setWidth (v); });
    bind (CHORUS_MIX, [ch] (float v) { ch->setMix (v); });
    bind (CHORUS_FEEDBACK, [ch] (float v) { ch->setFeedback (v); });
    bind (CHORUS_LOWPASS, [ch] (float v) { ch->setLowPass (v); });

    auto* ph = phaser;
    ph->rateDestination = tessan::Phaser::rateModulationDestination;
    ph->depthDestination = tessan::Phaser::depthModulationDestination;
    ph->feedbackDestination = tessan::Phaser::feedbackModulationDestination;
    bind (PHASER_SPEED, [ph] (float v) { ph->setRate (v); });
    bind (PHASER_DEPTH, [ph] (float v) { ph->setDepth (v); });
    bind (PHASER_FEEDBACK, [ph] (float v) { ph->setFeedback (v); });

    auto* d = delay;
    d->speedDestination = tessan::Delay::speedModulationDestination;
    d->feedbackDestination = tessan::Delay::feedbackModulationDestination;
    d->dampingDestination = tessan::Delay::dampingModulationDestination;
    d->mixDestination = tessan::Delay::mixModulationDestination;
    d->lowCutDestination = tessan::Delay::lowCutModulationDestination;
    d->modulationDestination = tessan::Delay::modulationModulationDestination;
    // The shared speed and feedback set both channels; the per-channel rows bound after them win.
    bind (DELAY_SPEED,
          [d] (float v)
          {
              d->setSpeedLeft (v);
              d->setSpeedRight (v);
          });
    bind (DELAY_FEED,
          [d] (float v)
          {
              d->setFeedbackLeft (v);
              d->setFeedbackRight (v);
          });
    bind (DELAY_MIX, [d] (float v) { d->setMix (v); });
    bind (DELAY_DAMPING, [d] (float v) { d->setDamping (v); });
    bind (DELAY_MODULATION, [d] (float v) { d->setModulationDepth (v); });
    bind (DELAY_LOWCUT, [d] (float v) { d->setLowCut (v); });
    bind (DELAY_LEFT_FEED, [d] (float v) { d->setFeedbackLeft (v); });
    bind (DELAY_RIGHT_FEED, [d] (float v) { d->setFeedbackRight (v); });
    bind (DELAY_LEFT_SPEED, [d] (float v) { d->setSpeedLeft (v); });
    bind (DELAY_RIGHT_SPEED, [d] (float v) { d->setSpeedRight (v); });

    store (PANNER_SPEED, panner->rate);
    store (PANNER_DEPTH, panner->depth);

    auto* gate = tranceGate;
    gate->setLevelSource (state.getFloatArray (TRANCE_GATE_ARRAY));
    bind (TRANCE_GATE_SPEED, [gate] (float v) { gate->setSpeed (v); });
    bind (TRANCE_GATE_SMOOTH, [gate] (float v) { gate->setSmooth (v); });
    bind (TRANCE_GATE_STEPS, [gate] (float v) { gate->setSteps (v); });

    const juce::String* const bandIds[MultiEQ::numBands][4] = {
        { &EQ_BAND1_GAIN, &EQ_BAND1_BANDWIDTH, &EQ_BAND1_FREQ, &EQ_BAND1_TYPE },
        { &EQ_BAND2_GAIN, &EQ_BAND2_BANDWIDTH, &EQ_BAND2_FREQ, &EQ_BAND2_TYPE },
        { &EQ_BAND3_GAIN, &EQ_BAND3_BANDWIDTH, &EQ_BAND3_FREQ, &EQ_BAND3_TYPE },
        { &EQ_BAND4_GAIN, &EQ_BAND4_BANDWIDTH, &EQ_BAND4_FREQ, &EQ_BAND4_TYPE },
    };
    auto* e = eq;
    for (int b = 0; b < MultiEQ::numBands; ++b)
    {
        bind (*bandIds[b][2], [e, b] (float v) { e->setFrequency (b, v); });
        bind (*bandIds[b][1], [e, b] (float v) { e->setBandwidth (b, v); });
        bind (*bandIds[b][0], [e, b] (float v) { e->setGain (b, v); });
        bind (*bandIds[b][3], [e, b] (float v) { e->setType (b, v); });
    }

    auto* dist = distortion;
    bind (DISTORTION_TYPE, [dist] (float v) { dist->setType (v); });
    bind (DISTORTION_AMOUNT, [dist] (float v) { dist->setAmount (v); });
    bind (DISTORTION_DRY_WET, [dist] (float v) { dist->setDryWet (v); });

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
