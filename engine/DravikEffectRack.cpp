/*
 * Builds a fixed set of effects, ties plugin parameters to their setters and points their
 * modulation inputs at the matrix's buffers. The constructor creates the effects and keeps typed
 * pointers to them, which the other methods use. bindParameters registers the callbacks and, for
 * the rack named EFFECT_RACK alone, goes on to wireModulation, so the matrix must be set before
 * it. Setters that rebuild what a block reads run under the processor's callback lock; the others
 * run without it. clearRunningState silences selected effects without touching their settings.
 */
#include "DravikEffectRack.h"

#include "AR1Reverb.h"
#include "ConvolutionReverb.h"
#include "Identifiers.h"

#include "dsp/DattorroPlateReverb.h"
#include "dsp/RoomReverb.h"
#include "state/SuspensionHolder.h"
#include "state/ZelAudioProcessor.h"

#include <cmath>

namespace
{
// The nearest integer to an item number less one; far-off values stay far off.
int nearestItemIndex (float value)
{
    // Item 3 gives index 2, and 2.4 gives 1. The clamp comes before the cast because converting a
    // float beyond the int range is undefined. NaN and infinity give 0.
    return std::isfinite (value) ? (int) std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, value) - 1.0f) : 0;
}

// Gives another parameter a normalised value, which calls its own callbacks.
void copyNormalisedValue (tessan::PluginState& state, const juce::String& from,
                          std::initializer_list<const juce::String*> to)
{
    // An unknown source or target id is skipped silently.
    auto* source = state.getParameter (from);
    if (source == nullptr)
        return;
    // This is the value on the 0 to 1 scale, so source and targets need the same range to land on
    // the same setting.
    const float value = source->getValue();
    for (auto* id : to)
        if (auto* target = state.getParameter (*id))
            target->setValue (value);
}
} // namespace

DravikEffectRack::DravikEffectRack()
{
    // The selector's algorithms in the order of the reverb-type choices. Each
    // builds itself at 44.1 kHz, and the convolution loads the built-in
    // response as it is built.
    reverb = new tessan::MultiReverb();
    // setAlgorithm selects by number, so a new algorithm inserted in the middle would shift the
    // stored choices after it.
    reverb->addAlgorithm (new tessan::DattorroPlateReverb());
    reverb->addAlgorithm (new tessan::RoomReverb());
    reverb->addAlgorithm (new AR1Reverb());
    reverb->addAlgorithm (new ConvolutionReverb());
    // The selection until the reverb-type parameter's callback sets another.
    reverb->setAlgorithm (tessan::MultiReverb::plate);
    addEffect ("Reverb", reverb);

    // Each effect is stored in its typed member while it is handed to the rack, so that
    // bindParameters can reach setters the common base does not have.
    addEffect ("Compressor", compressor = new tessan::ZelCompressor());
    addEffect ("Phaser", phaser = new tessan::Phaser());
    addEffect ("Chorus", chorus = new tessan::MegaChorus());
    addEffect ("Delay", delay = new tessan::Delay());
    addEffect ("Panner", panner = new LFOPanner());
    addEffect ("Trance Gate", tranceGate = new TranceGate());
    addEffect ("EQ", eq = new MultiEQ());
    addEffect ("Distortion", distortion = new MultiDistortion());
    addEffect ("Vibrato", vibrato = new Vibrato());
    addEffect ("Tremolo", tremolo = new Tremolo());
    addEffect ("Reverse", reverse = new ReverseEffect());
    // Checked in debug builds only: numEffects has to change along with the list above.
    jassert (getNumEffects() == numEffects);
}

void DravikEffectRack::bindParameters (tessan::PluginState& state, juce::String rackName)
{
    pluginState = &state;
    // The gate receives a pointer into the plugin state, so the state has to outlive the gate's
    // use of it.
    tranceGate->stepOutput = &state.tranceGateStep;

    tessan::ZelAudioProcessor& processor = state.getProcessor();
    const juce::CriticalSection& callbackLock = processor.getCallbackLock();
    tessan::PluginState* s = &state;

    // The helpers live only during this call and may hold each other by reference. The callbacks
    // they register live on, so those must capture effect pointers by value or refer to objects
    // that outlast them.
    const auto bind = [&state] (const juce::String& id, std::function<void (float)> callback)
    { state.bindToFunction (id, callback, true); };
    // Any value other than 0 switches the effect on. The flag is atomic, so no lock is needed.
    const auto switchOf = [&bind] (const juce::String& id, tessan::AudioComponent& effect)
    { bind (id, [&effect] (float v) { effect.isOn.exchange (v != 0.0f); }); };
    // Settings whose setters rebuild what a block reads wait for the block to end.
    const auto locked = [&bind, &callbackLock] (const juce::String& id, std::function<void (float)> set)
    {
        // The setter is copied into the callback, and the lock is taken when the callback runs,
        // for the length of that one setter.
        bind (id,
              [&callbackLock, set] (float v)
              {
                  const juce::ScopedLock sl (callbackLock);
                  set (v);
              });
    };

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

    // A local copy of the member lets each lambda hold just the effect's pointer instead of the
    // whole rack. The effects below follow the same pattern.
    auto* r = reverb;
    locked (REVERB_PRE_DELAY, [r] (float v) { r->setPreDelay (v); });
    locked (REVERB_SIZE, [r] (float v) { r->setDecayTime (v); });
    // Scaled so that a full parameter value of 1 reaches the reverb as 0.95.
    locked (REVERB_DAMPING, [r] (float v) { r->setDamping (0.95f * v); });
    locked (REVERB_HIGHCUT, [r] (float v) { r->setHighCut (v); });
    locked (REVERB_MODULATION, [r] (float v) { r->setModulationDepth ((double) v); });
    // The width law sets the wet gains the modulated laws use; run after every
    // mix, it keeps the wet level the same whichever setting arrived last.
    locked (REVERB_MIX,
            [r] (float v)
            {
                r->setMix (v);
                r->setWidth (r->width);
            });
    // Processing stops while the algorithm changes; each starts again from silence.
    auto* suspension = &processor.getSuspension();
    locked (REVERB_ALGORITHM,
            [r, suspension] (float v)
            {
                // Held until the new algorithm has been reset, so that no block runs between the
                // switch and the clearing.
                tessan::SuspensionHolder switching (*suspension);
                switching.hold();
                // The choices count from 1 and the algorithms from 0: choice 4 gives index 3, the
                // convolution added last.
                r->setAlgorithm (nearestItemIndex (v));
                r->reset();
                switching.release();
            });
    locked (REVERB_WIDTH, [r] (float v) { r->setWidth (v); });

    auto* c = compressor;
    // Analog and soft only for 0: stored presets rely on it.
    bind (COMPRESSOR_ANALOG_DIGITAL, [c] (float v) { c->setAnalogMode (v == 0.0f); });
    bind (COMPRESSOR_KNEE, [c] (float v) { c->setSoftKnee (v == 0.0f); });
    // Bound without the lock, so a block may be running while one of these setters is called. A
    // setter that starts to rebuild buffers or filters belongs with the locked ones.
    bind (COMPRESSOR_INPUT_GAIN, [c] (float v) { c->setInputGain (v); });
    bind (COMPRESSOR_MAKEUP_GAIN, [c] (float v) { c->setMakeupGain (v); });
    bind (COMPRESSOR_THRESHOLD, [c] (float v) { c->setThreshold (v); });
    bind (COMPRESSOR_RATIO, [c] (float v) { c->setRatio (v); });
    bind (COMPRESSOR_ATTACK, [c] (float v) { c->setAttack (v); });
    bind (COMPRESSOR_RELEASE, [c] (float v) { c->setRelease (v); });
    bind (COMPRESSOR_SATURATION, [c] (float v) { c->setSaturation (v); });
    bind (COMPRESSOR_LOOK_AHEAD, [c] (float v) { c->setLookAhead (v); });

    auto* ph = phaser;
    bind (PHASER_SPEED, [ph] (float v) { ph->setRate (v); });
    bind (PHASER_FEEDBACK, [ph] (float v) { ph->setFeedback (v); });
    bind (PHASER_DEPTH, [ph] (float v) { ph->setDepth (v); });

    auto* ch = chorus;
    bind (CHORUS_RATE, [ch] (float v) { ch->setRate (v); });
    bind (CHORUS_PREDELAY, [ch] (float v) { ch->setPredelay (v); });
    bind (CHORUS_DEPTH, [ch] (float v) { ch->setDepth (v); });
    bind (CHORUS_MIX, [ch] (float v) { ch->setMix (v); });
    bind (CHORUS_VOICES, [ch] (float v) { ch->setVoices (v); });
    bind (CHORUS_WIDTH, [ch] (float v) { ch->setWidth (v); });
    bind (CHORUS_DETUNE, [ch] (float v) { ch->setDetune (v); });
    bind (CHORUS_FEEDBACK, [ch] (float v) { ch->setFeedback (v); });
    bind (CHORUS_LOWPASS, [ch] (float v) { ch->setLowPass (v); });

    auto* d = delay;
    bind (DELAY_DAMPING, [d] (float v) { d->setDamping (v); });
    // The shared speed and feedback move both side parameters, whose own
    // callbacks reach the delay and whose controls follow. Bound before its
    // sides, the speed's first copy arrives with their own bindings below.
    bind (DELAY_SPEED,
          [s] (float) {
              // The callback ignores the value it is given, because the copy reads the normalised
              // one from the state. It goes one way: moving a side does not move the shared speed.
              copyNormalisedValue (*s, DELAY_SPEED, { &DELAY_LEFT_SPEED, &DELAY_RIGHT_SPEED });
          });
    bind (DELAY_LEFT_SPEED, [d] (float v) { d->setSpeedLeft (v); });
    bind (DELAY_RIGHT_SPEED, [d] (float v) { d->setSpeedRight (v); });
    bind (DELAY_LEFT_FEED, [d] (float v) { d->setFeedbackLeft (v); });
    bind (DELAY_RIGHT_FEED, [d] (float v) { d->setFeedbackRight (v); });
    // Bound after both sides, so a copy made from here finds their callbacks in place.
    bind (DELAY_FEED,
          [s] (float) {
              copyNormalisedValue (*s, DELAY_FEED, { &DELAY_LEFT_FEED, &DELAY_RIGHT_FEED });
          });
    bind (DELAY_MIX, [d] (float v) { d->setMix (v); });
    bind (DELAY_MODULATION, [d] (float v) { d->setModulationDepth (v); });
    bind (DELAY_LOWCUT, [d] (float v) { d->setLowCut (v); });

    auto* pan = panner;
    bind (PANNER_SPEED, [pan] (float v) { pan->setRate (v); });
    bind (PANNER_DEPTH, [pan] (float v) { pan->setDepth (v); });

    auto* gate = tranceGate;
    // The step levels come from an array in the plugin state rather than from single parameters.
    gate->setLevelSource (state.getFloatArray (TRANCE_GATE_ARRAY));
    bind (TRANCE_GATE_SPEED, [gate] (float v) { gate->setSpeed (v); });
    bind (TRANCE_GATE_SMOOTH, [gate] (float v) { gate->setSmooth (v); });
    bind (TRANCE_GATE_STEPS, [gate] (float v) { gate->setSteps (v); });

    // One row per band, with the columns in the order the loop below uses: frequency, bandwidth,
    // gain, type. If numBands grew without new rows, the missing entries would be null pointers
    // and the loop would dereference them.
    const juce::String* const bandIds[MultiEQ::numBands][4] = {
        { &EQ_BAND1_FREQ, &EQ_BAND1_BANDWIDTH, &EQ_BAND1_GAIN, &EQ_BAND1_TYPE },
        { &EQ_BAND2_FREQ, &EQ_BAND2_BANDWIDTH, &EQ_BAND2_GAIN, &EQ_BAND2_TYPE },
        { &EQ_BAND3_FREQ, &EQ_BAND3_BANDWIDTH, &EQ_BAND3_GAIN, &EQ_BAND3_TYPE },
        { &EQ_BAND4_FREQ, &EQ_BAND4_BANDWIDTH, &EQ_BAND4_GAIN, &EQ_BAND4_TYPE },
    };
    auto* e = eq;
    for (int b = 0; b < MultiEQ::numBands; ++b)
    {
        // The band number is captured by value, as each callback needs its own after the loop has
        // ended.
        locked (*bandIds[b][0], [e, b] (float v) { e->setFrequency (b, v); });
        locked (*bandIds[b][1], [e, b] (float v) { e->setBandwidth (b, v); });
        locked (*bandIds[b][2], [e, b] (float v) { e->setGain (b, v); });
        locked (*bandIds[b][3], [e, b] (float v) { e->setType (b, v); });
    }

    auto* dist = distortion;
    bind (DISTORTION_TYPE, [dist] (float v) { dist->setType (v); });
    bind (DISTORTION_AMOUNT, [dist] (float v) { dist->setAmount (v); });
    bind (DISTORTION_DRY_WET, [dist] (float v) { dist->setDryWet (v); });

    auto* vib = vibrato;
    bind (VIBRATO_SPEED, [vib] (float v) { vib->setRate (v); });
    bind (VIBRATO_DEPTH, [vib] (float v) { vib->setDepth (v); });
    auto* trem = tremolo;
    bind (TREMOLO_SPEED, [trem] (float v) { trem->setRate (v); });
    bind (TREMOLO_DEPTH, [trem] (float v) { trem->setDepth (v); });

    auto* rev = reverse;
    bind (REVERSE_SPEED, [rev] (float v) { rev->setSpeed (v); });
    bind (REVERSE_FADE, [rev] (float v) { rev->setFade (v); });

    // A rack under another name gets all of its parameters but no modulation from here.
    if (rackName == EFFECT_RACK)
        wireModulation();
}

void DravikEffectRack::wireModulation()
{
    // Without a matrix the effects keep the modulation pointers they had.
    if (modulationMatrix == nullptr)
        return;
    // The effects keep this pointer to the table and pick their buffers by destination number, so
    // the table has to stay in place while they run.
    float* const* table = modulationMatrix->destinationBuffers;

    // The selector passes its block to one algorithm, which reads its own inputs.
    for (auto* algorithm : reverb->algorithms)
    {
        // Every algorithm is wired, not just the selected one, so a later switch needs no
        // rewiring.
        algorithm->modulationBuffers = table;
        // The position is the reverb input's index and the value its destination number. They do
        // not run in sequence: input 2 reads destination 29. If numModulationInputs grew, entries
        // left out here would become 0 and read destination 0.
        const int destinations[tessan::ReverbBase::numModulationInputs] = { 23, 24, 29, 25, 26, 28, 27 };
        std::copy (std::begin (destinations), std::end (destinations), algorithm->modulationDestinations);
    }

    compressor->modulationBuffers = table;
    // The numbers from here on index the same table and must match the matrix's own numbering, or
    // a modulation would move the wrong setting.
    compressor->inputGainDestination = 30;
    compressor->thresholdDestination = 31;
    compressor->ratioDestination = 32;
    compressor->attackDestination = 33;
    compressor->releaseDestination = 34;
    compressor->saturationDestination = 35;
    compressor->makeupDestination = 36;

    phaser->modulationBuffers = table;
    phaser->rateDestination = 37;
    phaser->depthDestination = 38;
    phaser->feedbackDestination = 39;

    chorus->modulationBuffers = table;
    chorus->predelayDestination = 40;
    chorus->rateDestination = 41;
    chorus->depthDestination = 42;
    chorus->mixDestination = 43;
    chorus->feedbackDestination = 44;
    chorus->lowPassDestination = 45;

    delay->modulationBuffers = table;
    // One destination serves the speed and one the feedback, though each side has its own
    // parameter for both.
    delay->speedDestination = 46;
    delay->feedbackDestination = 47;
    delay->dampingDestination = 48;
    delay->mixDestination = 49;
    delay->lowCutDestination = 50;
    delay->modulationDestination = 51;

    panner->modulationBuffers = table;
    panner->rateDestination = 52;
    panner->depthDestination = 53;

    tranceGate->modulationBuffers = table;
    // These three count down, from speed at 56 to smooth at 54, unlike the groups around them.
    tranceGate->speedDestination = 56;
    tranceGate->stepsDestination = 55;
    tranceGate->smoothDestination = 54;

    // The equaliser and the reverse effect are given no table in this method.
    distortion->modulationBuffers = table;
    distortion->amountDestination = 57;
    distortion->dryWetDestination = 58;

    vibrato->modulationBuffers = table;
    vibrato->rateDestination = 59;
    vibrato->depthDestination = 60;

    tremolo->modulationBuffers = table;
    tremolo->rateDestination = 61;
    tremolo->depthDestination = 62;
}

// The reverb algorithms that are not selected are left alone, since the algorithm callback resets
// the reverb when it switches to one of them.
void DravikEffectRack::clearRunningState()
{
    // Only what a preset's new settings would otherwise hear ringing on.
    if (auto* selected = reverb->getAlgorithm (reverb->getSelectedAlgorithm()))
        selected->reset();
    // The effects not named here keep their running state.
    compressor->clearRunningState();
    phaser->clearRunningState();
    delay->clearRunningState();
    eq->clearRunningState();
}
