/*
 * Renders the global modulation sources and hands them to the voices. Parameter callbacks store
 * values in atomics; the audio thread picks these up at the start of a sub-block, or at a note
 * start for LFO phases. A sub-block then clears the matrix destinations, fills the source buffers,
 * sums the matrix rows into the destinations, mixes in the release sample and last renders the
 * voices, which read those buffers at the same sample positions. bindState has to run before
 * bindVoiceParameters, because the latter ends by working out from the bound matrix which sources
 * are in use.
 */
#include "DravikMPESynthesiser.h"

#include "LfoRowSum.h"

#include "Identifiers.h"
#include "audio/PolledFloat.h"

#include <algorithm>
#include <cmath>

namespace
{
// Gives the rate as a pitch number on a scale of 12 per octave: 440 Hz comes out at about 69 and 1
// Hz at about -36.4.
float lfoPitchForHz (float hz)
{
    // A rate of 0 Hz would give an infinite pitch; the slowest rate the table
    // oscillator can step is far above this floor.
    return 12.0f * std::log2 (juce::jmax (hz, 1.0e-6f) * 0.0022727f) + 69.0f;
}

// Maps 0..1 onto an exponential curve falling from 1 to 0: x = 0 gives about 1, x = 0.5 about
// 0.0099 and x = 1 exactly 0. The subtracted constant is what brings the end of the curve down to
// 0.
float smoothingCoefficient (float x)
{
    return 1.0001e-4f * std::exp2 (13.287712f * (1.0f - x)) - 1.0001e-4f;
}
} // namespace

DravikMPESynthesiser::DravikMPESynthesiser()
{
    // The index is the matrix's source number. Entry 0 stays null, so sourceBuffer returns null
    // for it and rows with that source are left out of the sums.
    sources[1] = envelope1Buffer;
    sources[2] = envelope2Buffer;
    sources[3] = lfo1Buffer;
    sources[4] = lfo2Buffer;
    for (int k = 0; k < numExpressionSlots; ++k)
        sources[5 + k] = expressionBuffers[k];

    // The two modulation envelopes stay off until an enabled matrix row uses them;
    // matrixStateChanged and sourceEnabled set the flags later.
    envelope1.used = false;
    envelope2.used = false;
    releaseEnvelope.used = true;
    releasePlayer.followPitch = false;
    applyEnvelopeSettings();
}

DravikMPESynthesiser::~DravikMPESynthesiser()
{
    // This reads through the state pointer, so the bound state must still exist when the
    // synthesiser is destroyed.
    if (listening && state != nullptr && state->matrixState != nullptr)
        state->matrixState->removeListener (this);
    // The matrix was built on a raw pointer to the state's matrix, so it too has to go while that
    // state is alive.
    modulationMatrix.reset();
}

//==============================================================================
void DravikMPESynthesiser::setReleaseWave (Wave* wave)
{
    // The Wave is not owned. The second copy lets a sample-rate change hand the same Wave back to
    // the player, and null makes isReleasePlayerPlaying return false.
    releaseWave = wave;
    releasePlayer.wave = wave;
}

void DravikMPESynthesiser::setCurrentPlaybackSampleRate (double newRate)
{
    // A rate of zero or below leaves the local sources at their previous rate, but is still passed
    // to the base class at the end.
    if (newRate > 0.0)
    {
        currentRate = newRate;
        releasePlayer.wave = releaseWave;
        releasePlayer.followPitch = false;
        releasePlayer.setHostSampleRate (newRate);
        // The level ramp lasts 50 ms, so 2205 samples at 44100 Hz. Setting the level to its own
        // target ends a ramp that was counted at the old rate.
        releaseLevel.rampLength = (juce::int32) std::floor (0.05 * newRate);
        releaseLevel.setCurrentAndTarget (releaseLevel.target);

        for (auto* envelope : { &envelope1, &envelope2, &releaseEnvelope })
            envelope->setSampleRate (newRate);
        lfoOscillator.setSampleRate ((float) newRate);
        for (auto& slot : expressionSlots)
            slot.setSampleRate (newRate);

        // Envelope times are kept in seconds, so a new rate keeps them.
        applyEnvelopeSettings();
    }

    tessan::ZelMPESynthesiser::setCurrentPlaybackSampleRate (newRate);
}

//==============================================================================
void DravikMPESynthesiser::handleController (int, int controllerNumber, int value)
{
    const juce::ScopedLock sl (controllerLock);

    // Controller 1 is handled only outside MPE mode, and other controllers are ignored. The
    // position scales 0..127 to 0..1, so a value of 64 is shown as about 0.504.
    if (controllerNumber == 1 && !mpeMode.load (std::memory_order_relaxed))
    {
        modWheelMoved = true;
        modWheelPosition = (float) value / 127.0f;
        modWheel (value, 0);
    }
}

void DravikMPESynthesiser::pitchWheelUpdated (int value)
{
    // The position is kept just for the main window, so without one there is nothing to record.
    if (mainWindowOpen == nullptr || !mainWindowOpen->load (std::memory_order_relaxed))
        return;

    const juce::ScopedLock sl (controllerLock);
    if (pitchWheelParameter != nullptr)
    {
        pitchWheelMoved = true;
        // Scales the 14-bit wheel value to 0..1: 16383 gives about 1 and the centre, 8192, about
        // 0.5.
        pitchWheelPosition = (float) value * 6.103888e-5f;
    }
}

void DravikMPESynthesiser::noteStarted (int)
{
    // renderNextSubBlock adds the rendered length to this counter, so it measures the time since
    // the latest note start.
    instrument.samplesSinceNoteStart = 0;

    // A start phase changed since the last sub-block has to be taken over first, or the retrigger
    // below would restart the LFO from the old one.
    applyLfoPhases();
    for (int k = 0; k < numLfos; ++k)
        if (lfoRetrigger[k].load (std::memory_order_relaxed))
            lfoOscillator.phase[lfoLanes[k]] = lfoOscillator.startPhase[lfoLanes[k]];

    // Both envelopes restart from zero at each note start, even while other notes are held,
    // because the held-note count is not looked at here.
    for (auto* envelope : { &envelope1, &envelope2 })
    {
        envelope->previousStage = tessan::ADSR::idle;
        envelope->output = 0.0f;
        envelope->stage = tessan::ADSR::attack;
    }
}

bool DravikMPESynthesiser::isReleasePlayerPlaying() const
{
    // The null test must come first, as the scoped read dereferences the Wave.
    if (releasePlayer.wave == nullptr)
        return false;

    const Wave::ScopedRead read (*releasePlayer.wave);
    if (!read.canRead() || releasePlayer.wave->buffer == nullptr)
        return false;
    // Playback counts as finished once the position reaches the last sample: a buffer of 1000
    // samples is playing while the position is below 999.
    return releasePlayer.position < (double) (releasePlayer.wave->buffer->getNumSamples() - 1);
}

void DravikMPESynthesiser::noteEnded (int numHeldNotes)
{
    // The order of the tests matters for repeatable seeds: with randomRelease off no random number
    // is drawn. A release sample that is still sounding is left to finish rather than restarted.
    if (randomRelease.load (std::memory_order_relaxed) && random.nextBool() && !isReleasePlayerPlaying())
    {
        const float r = juce::jmin (random.nextFloat(), std::nextafter (1.0f, 0.0f));
        // Picks a level from -48 dB up to just under -3 dB. For example, r = 0.5 gives -25.5 dB, a
        // gain of about 0.053. The gain holds until the next release sample starts.
        releaseRandomGain = std::pow (10.0f, (45.0f * r - 48.0f) / 20.0f);
        releasePlayer.restart();
    }

    // The envelopes are shared by the voices, so they are released only when the last held note
    // ends.
    if (numHeldNotes == 0)
    {
        envelope1.gateOff();
        envelope2.gateOff();
        releaseEnvelope.stage = tessan::ADSR::release;
        releaseEnvelope.output = 0.0f;
    }
}

//==============================================================================
void DravikMPESynthesiser::addVoice (DravikVoice* voice)
{
    tessan::ZelMPESynthesiser::addVoice (voice);

    // The voice keeps pointers into this object, so later changes to the settings and buffers
    // reach it without another call, and it must not render once the synthesiser is gone.
    voice->portamentoTime = &portamentoTime;
    voice->glideAlways = &glideAlways;
    voice->legato = &legato;
    voice->synthLfo1Buffer = lfo1Buffer;
    voice->synthLfo2Buffer = lfo2Buffer;
    voice->synthEnvelope1Buffer = envelope1Buffer;
    voice->synthEnvelope2Buffer = envelope2Buffer;
    for (int k = 0; k < numExpressionSlots; ++k)
        voice->synthExpressionSlots[k] = &expressionSlots[k];
}

//==============================================================================
bool DravikMPESynthesiser::hasEnabledRow (int source, int dest) const
{
    // A negative source or destination matches any, so (1, -1) asks whether source 1 is used
    // anywhere and (-1, d) whether anything drives destination d. With no matrix bound the answer
    // is false.
    if (state == nullptr || state->matrixState == nullptr)
        return false;

    const auto& matrixState = *state->matrixState;
    for (int i = 0; i < matrixState.getNumRows(); ++i)
    {
        const auto* row = matrixState.getRow (i);
        if (row != nullptr && row->enabled && (source < 0 || row->source == source) &&
            (dest < 0 || row->dest == dest))
            return true;
    }
    return false;
}

// renderGlobalSources hands an LFO its level buffer only when its flag is set. Without an enabled
// row that buffer holds zeros, not a neutral level, so the flags must follow each change of the
// rows.
void DravikMPESynthesiser::updateLevelFlags()
{
    lfo1LevelModulated = hasEnabledRow (-1, lfoLevelDestination (0));
    lfo2LevelModulated = hasEnabledRow (-1, lfoLevelDestination (1));
}

void DravikMPESynthesiser::sourceEnabled (int source, bool used, bool)
{
    // The LFOs share one flag because one oscillator runs both. The matrix is therefore asked
    // about sources 3 and 4 together, so that switching one LFO's row off does not stop the other.
    // The expression slots have no flag here and are rendered regardless.
    if (source == 1)
        envelope1.used = used;
    else if (source == 2)
        envelope2.used = used;
    else if ((source == 3 || source == 4) && modulationMatrix != nullptr)
        lfoUsed = modulationMatrix->isAnySourceBeingUsed (3, 4, 3, 4);
}

void DravikMPESynthesiser::matrixStateChanged (bool rebuild)
{
    if (!rebuild)
        return;

    // The flags are worked out from the state's rows. The connections are rebuilt as well, since
    // the render walks those and not the rows.
    envelope1.used = hasEnabledRow (1, -1);
    envelope2.used = hasEnabledRow (2, -1);
    lfoUsed = hasEnabledRow (3, -1) || hasEnabledRow (4, -1);
    if (modulationMatrix != nullptr)
        modulationMatrix->createConnections();
    updateLevelFlags();
}

void DravikMPESynthesiser::rowEnabled (tessan::MatrixRow*)
{
    updateLevelFlags();
}

// The four LFO destinations sit just below the first global one, levels before speeds. With the
// fallback of 19, the levels are 15 and 16 and the speeds 17 and 18.
int DravikMPESynthesiser::lfoLevelDestination (int lfo) const
{
    const int first =
        state != nullptr && state->matrixState != nullptr ? state->matrixState->firstGlobalDestination : 19;
    return first - 2 * numLfos + lfo;
}

int DravikMPESynthesiser::lfoSpeedDestination (int lfo) const
{
    return lfoLevelDestination (lfo) + numLfos;
}

float* DravikMPESynthesiser::sourceBuffer (int source) const
{
    // Numbers outside 0..8 give null, which callers treat as a row to skip.
    return juce::isPositiveAndBelow (source, 9) ? sources[source] : nullptr;
}

//==============================================================================
void DravikMPESynthesiser::bindState (tessan::PluginState& s)
{
    state = &s;

    // An earlier matrix is dropped first, so that binding a state without one leaves no matrix
    // pointing at the old state.
    modulationMatrix.reset();
    if (s.matrixState != nullptr)
    {
        modulationMatrix = std::make_unique<tessan::ModulationMatrix> (s.matrixState.get());
        modulationMatrix->sourceBuffers = sources;
        modulationMatrix->lfoCount = numLfos;
        modulationMatrix->pitchDestination = 20;
        modulationMatrix->volumeDestination = 21;
    }

    const juce::String shapes[numExpressionSlots] = { EXPRESSION1_SHAPE, EXPRESSION2_SHAPE, EXPRESSION3_SHAPE,
                                                      EXPRESSION4_SHAPE };
    for (int k = 0; k < numExpressionSlots; ++k)
        expressionSlots[k].attach (s.getEnvelope (shapes[k]));

    // The flag keeps a repeated bind from registering the listener twice, and tells the destructor
    // whether there is one to remove.
    if (!listening && s.matrixState != nullptr)
    {
        s.matrixState->addListener (this);
        listening = true;
    }

    modWheelParameter = s.getParameter (MOD_WHEEL);
    pitchWheelParameter = s.getParameter (PITCH_WHEEL);

    lfoOscillator.setOsc1Wavetable (s.getWavetable (LFO1_WAVETABLE));
    lfoOscillator.setOsc2Wavetable (s.getWavetable (LFO2_WAVETABLE));
    lfoOscillator.setOsc3Wavetable (s.getWavetable (LFO1_WAVETABLE));
    lfoOscillator.setOsc4Wavetable (s.getWavetable (LFO2_WAVETABLE));

    s.bindToFunction (
        MPE_MODE, [this] (float x) { mpeMode = x != 0.0f; }, true);
    bindEnvelope (s, releaseEnvelopeSettings, RELEASE_SAMPLE_ATTACK, RELEASE_SAMPLE_DECAY,
                  RELEASE_SAMPLE_SUSTAIN, RELEASE_SAMPLE_RELEASE);
}

void DravikMPESynthesiser::bindEnvelope (tessan::PluginState& s, EnvelopeSettings& settings,
                                         const juce::String& attackId, const juce::String& decayId,
                                         const juce::String& sustainId, const juce::String& releaseId)
{
    // The callback holds a reference to the atomic member itself, so it must not run after the
    // synthesiser is destroyed. Storing the value before raising the counter with release order
    // means that a reader who sees the new count also sees the new value.
    const auto store = [this] (std::atomic<float>& field)
    {
        return [this, &field] (float x)
        {
            field.store (x, std::memory_order_relaxed);
            envelopeVersion.fetch_add (1, std::memory_order_release);
        };
    };
    s.bindToFunction (attackId, store (settings.attack), true);
    s.bindToFunction (decayId, store (settings.decay), true);
    s.bindToFunction (sustainId, store (settings.sustain), true);
    s.bindToFunction (releaseId, store (settings.release), true);
}

void DravikMPESynthesiser::bindLfo (tessan::PluginState& s, int k, const juce::String& speedId,
                                    const juce::String& gainId, const juce::String& retrigId,
                                    const juce::String& phaseId, const juce::String& bipolarId,
                                    const juce::String& octaveId, const juce::String& smoothId,
                                    const juce::String& oscId, bool bipolarBeforePhase)
{
    s.bindToFunction (
        speedId,
        [this, k] (float x)
        {
            // The rate is kept in two forms: Hz gives syncLfosToHost its period, while the pitch
            // drives the oscillator outside oscillator mode.
            lfoRateHz[k] = x;
            lfoRatePitch[k] = lfoPitchForHz (x);
        },
        true);
    s.bindToFunction (
        gainId, [this, k] (float x) { lfoGain[k] = x; }, true);
    s.bindToFunction (
        retrigId, [this, k] (float x) { lfoRetrigger[k] = x != 0.0f; }, true);

    const auto bindPhase = [&]
    {
        s.bindToFunction (
            phaseId,
            [this, k] (float x)
            {
                // The start phase goes through the change counter because it moves the running LFO
                // when applied. The copy in lfoPhaseOffset is read directly by the host sync.
                lfoStartPhase[k].store (x, std::memory_order_relaxed);
                lfoPhaseOffset[k] = x;
                lfoPhaseVersion[k].fetch_add (1, std::memory_order_release);
            },
            true);
    };
    const auto bindBipolar = [&]
    {
        s.bindToFunction (
            bipolarId, [this, k] (float x) { lfoBipolar[k] = x; }, true);
    };
    // Both parameters are bound either way; the flag changes only which callback is registered
    // first.
    if (bipolarBeforePhase)
    {
        bindBipolar();
        bindPhase();
    }
    else
    {
        bindPhase();
        bindBipolar();
    }

    // Each step of the parameter lowers the offset by an octave: 0 gives 36 semitones, 1 gives 24
    // and 3 gives 0.
    s.bindToFunction (
        octaveId, [this, k] (float x) { lfoOctaveOffset[k] = 36.0f - 12.0f * x; }, true);
    s.bindToFunction (
        smoothId, [this, k] (float x) { lfoSmoothing[k] = smoothingCoefficient (x); }, true);
    // Outside oscillator mode the lane's pitch comes from the rate again, which
    // the render writes every sample.
    s.bindToFunction (
        oscId, [this, k] (float x) { lfoOscillatorMode[k] = x != 0.0f; }, true);
}

void DravikMPESynthesiser::bindVoiceParameters (tessan::PluginState* s)
{
    if (s == nullptr)
        return;

    s->bindToFunction (
        RELEASE_SAMPLE_ON, [this] (float x) { releaseSampleOn = x != 0.0f; }, true);
    // Converts decibels to a linear gain: 0 dB gives 1 and -6 dB about 0.5.
    s->bindToFunction (
        RELEASE_SAMPLE_LEVEL, [this] (float x) { releaseLevelGain = std::pow (10.0f, x / 20.0f); }, true);
    // The sense is inverted: random releases are on when the parameter is 0.
    s->bindToFunction (
        RELEASE_SAMPLE_ALWAYS, [this] (float x) { randomRelease = x == 0.0f; }, true);

    bindLfo (*s, 0, LFO1_SPEED, LFO1_GAIN, LFO1_RETRIG, LFO1_PHASE, LFO1_BIPOLAR, LFO1_OCTAVE, LFO1_SMOOTH,
             LFO1_OSC, false);
    bindLfo (*s, 1, LFO2_SPEED, LFO2_GAIN, LFO2_RETRIG, LFO2_PHASE, LFO2_BIPOLAR, LFO2_OCTAVE, LFO2_SMOOTH,
             LFO2_OSC, true);

    bindEnvelope (*s, envelope1Settings, ENV1_ATTACK, ENV1_DECAY, ENV1_SUSTAIN, ENV1_RELEASE);
    bindEnvelope (*s, envelope2Settings, ENV2_ATTACK, ENV2_DECAY, ENV2_SUSTAIN, ENV2_RELEASE);

    // Sets the usage flags and builds the connections from the matrix given to bindState. If none
    // has been bound, the envelopes and LFOs stay off.
    matrixStateChanged (true);
}

//==============================================================================
void DravikMPESynthesiser::applyEnvelopeSettings()
{
    // The counter is read before the values. If a parameter changes midway, the counter is then
    // already ahead of the saved one and the next sub-block applies the settings again.
    appliedEnvelopeVersion = envelopeVersion.load (std::memory_order_acquire);

    const auto apply = [this] (tessan::ADSR& envelope, const EnvelopeSettings& settings)
    {
        const auto rate = (float) currentRate;
        // Seconds become samples here, so an attack of 0.5 s at 44100 Hz is set as 22050.
        envelope.setAttackRate (settings.attack.load (std::memory_order_relaxed) * rate);
        envelope.setSustainLevel (settings.sustain.load (std::memory_order_relaxed));
        envelope.setDecayRate (settings.decay.load (std::memory_order_relaxed) * rate);
        envelope.setReleaseRate (settings.release.load (std::memory_order_relaxed) * rate);
    };
    apply (envelope1, envelope1Settings);
    apply (envelope2, envelope2Settings);
    apply (releaseEnvelope, releaseEnvelopeSettings);
}

void DravikMPESynthesiser::applyLfoPhases()
{
    for (int k = 0; k < numLfos; ++k)
    {
        const auto version = lfoPhaseVersion[k].load (std::memory_order_acquire);
        // Without this test the running phase would be thrown back to the start phase in every
        // sub-block. The saved counters begin at 0 and the live ones at 1, so the first call does
        // apply.
        if (version == appliedLfoPhaseVersion[k])
            continue;
        appliedLfoPhaseVersion[k] = version;
        const float phase = lfoStartPhase[k].load (std::memory_order_relaxed);
        lfoOscillator.phase[lfoLanes[k]] = phase;
        lfoOscillator.startPhase[lfoLanes[k]] = phase;
    }
}

void DravikMPESynthesiser::applySettings()
{
    if (envelopeVersion.load (std::memory_order_acquire) != appliedEnvelopeVersion)
        applyEnvelopeSettings();

    applyLfoPhases();
    for (int k = 0; k < numLfos; ++k)
    {
        const int lane = lfoLanes[k];
        lfoOscillator.gain[lane] = lfoGain[k].load (std::memory_order_relaxed);
        lfoOscillator.bipolar[lane] = lfoBipolar[k].load (std::memory_order_relaxed);
        lfoOscillator.smoothing[lane] = lfoSmoothing[k].load (std::memory_order_relaxed);
    }

    // Level changes apply at once.
    const float level = releaseLevelGain.load (std::memory_order_relaxed);
    if (level != releaseLevel.target)
        releaseLevel.setCurrentAndTarget (level);
}

//==============================================================================
void DravikMPESynthesiser::syncLfosToHost()
{
    if (hostPosition == nullptr || !hostPosition->isPlaying)
        return;

    for (int k = 0; k < numLfos; ++k)
    {
        // A retriggered LFO takes its phase from note starts and one in oscillator mode follows
        // the note's pitch, so neither is locked to the song position.
        if (lfoRetrigger[k].load (std::memory_order_relaxed) ||
            lfoOscillatorMode[k].load (std::memory_order_relaxed))
            continue;

        const double rate = lfoRateHz[k].load (std::memory_order_relaxed);
        // Written this way round, the test also rejects NaN, and it keeps zero out of the division
        // below.
        if (!(rate > 0.0))
            continue;

        // The period is rounded to whole samples and is at least 1, so the remainder below is
        // defined. At 44100 Hz, 2 Hz gives 22050; song position 33075 then leaves 11025, a phase
        // of 0.5.
        const auto period = juce::jmax ((juce::int64) 1, (juce::int64) (getSampleRate() / rate + 0.49999));
        auto t = hostPosition->timeInSamples % period;
        // The remainder keeps the sign of a negative position: -100 with a period of 22050 becomes
        // 21950.
        if (t < 0)
            t += period; // pre-roll
        float phase =
            (float) ((double) t / (double) period) + lfoPhaseOffset[k].load (std::memory_order_relaxed);
        // The position part is below 1, so one subtraction is enough for an offset of up to 1: 0.5
        // plus 0.75 wraps to 0.25.
        if (phase > 1.0f)
            phase -= 1.0f;

        const int lane = lfoLanes[k];
        lfoOscillator.phase[lane] = phase;
        lfoOscillator.startPhase[lane] = phase;
    }
}

// Fills the source buffers for [first, end). It relies on renderNextSubBlock having cleared the
// LFO destinations and gathered lfoRows beforehand.
void DravikMPESynthesiser::renderGlobalSources (int first, int end)
{
    auto* matrix = modulationMatrix.get();
    auto* values =
        state != nullptr && state->matrixState != nullptr ? state->matrixState->destinationValues : nullptr;
    const int numSamples = end - first;

    // A source that is not in use must read as zero, not as what an earlier block left at these
    // positions.
    juce::FloatVectorOperations::clear (envelope1Buffer + first, numSamples);
    juce::FloatVectorOperations::clear (envelope2Buffer + first, numSamples);
    juce::FloatVectorOperations::clear (lfo1Buffer + first, numSamples);
    juce::FloatVectorOperations::clear (lfo2Buffer + first, numSamples);

    float* speedBuffers[numLfos] = {};
    float* levelBuffers[numLfos] = {};
    if (matrix != nullptr)
    {
        for (int k = 0; k < numLfos; ++k)
        {
            speedBuffers[k] = matrix->getDestinationBuffer (lfoSpeedDestination (k));
            levelBuffers[k] = matrix->getDestinationBuffer (lfoLevelDestination (k));
        }
    }

    const float noteNumber = (float) instrument.lastNoteNumber;
    const bool lfosRun = lfoUsed;
    const bool env1 = envelope1.used, env2 = envelope2.used;

    // Each source fills its buffer for the sub-block in turn: none reads another.
    std::fill (noteNumberBuffer + first, noteNumberBuffer + end, noteNumber);
    for (int k = 0; k < numExpressionSlots; ++k)
        expressionSlots[k].renderOutput (expressionBuffers[k] + first, numSamples);
    if (env1)
        for (int j = first; j < end; ++j)
            envelope1Buffer[j] = envelope1.process();
    if (env2)
        for (int j = first; j < end; ++j)
            envelope2Buffer[j] = envelope2.process();

    if (!lfosRun)
        return;

    // The phases and gains set in this class and the row sum's render must address the same lanes
    // of the oscillator.
    static_assert (lfoLanes[0] == LfoRowSum::lanes[0] && lfoLanes[1] == LfoRowSum::lanes[1]);
    LfoRowSum::Lfo lfos[numLfos];
    float* outputs[numLfos] = { lfo1Buffer, lfo2Buffer };
    const bool levelModulated[numLfos] = { lfo1LevelModulated, lfo2LevelModulated };
    for (int k = 0; k < numLfos; ++k)
    {
        lfos[k].output = outputs[k];
        lfos[k].speed = speedBuffers[k];
        // Null means the level is not modulated, as opposed to a buffer of zeros.
        lfos[k].levelScale = levelModulated[k] ? levelBuffers[k] : nullptr;
        lfos[k].oscillatorMode = lfoOscillatorMode[k].load (std::memory_order_relaxed);
        lfos[k].octave = lfoOctaveOffset[k].load (std::memory_order_relaxed);
        lfos[k].ratePitch = lfoRatePitch[k].load (std::memory_order_relaxed);
    }

    // The rows summed per sample, resolved once for the sub-block, in row order.
    LfoRowSum rowSum;
    // These rows can have an LFO as their source, whose buffer is filled only as this render
    // proceeds, so they cannot be summed in advance like the global ones. The pointers need no
    // test: rows without a destination or source buffer were not gathered, and without a matrix
    // the count is 0.
    for (int r = 0; r < numLfoRows; ++r)
    {
        const auto* row = lfoRows[(size_t) r];
        rowSum.addRow (matrix->getDestinationBuffer (row->dest), sources[row->source], row->modAmt,
                       row->dest);
    }
    rowSum.render (lfoOscillator, lfos, noteNumberBuffer, first, end, values);
}

void DravikMPESynthesiser::sumGlobalDestinations (int first, int, int numSamples)
{
    auto* matrix = modulationMatrix.get();
    if (matrix == nullptr)
        return;
    auto* values =
        state != nullptr && state->matrixState != nullptr ? state->matrixState->destinationValues : nullptr;

    // The sums add to what the destination holds, so the clearing in renderNextSubBlock has to
    // come first. Two rows of 0.5 and -0.2 on the same destination, both with a source at 1, give
    // 0.3.
    for (auto* row : matrix->connections)
    {
        if (!row->enabled || !matrix->isGlobalDestination (row->dest))
            continue;
        float* dest = matrix->getDestinationBuffer (row->dest);
        const float* source = sourceBuffer (row->source);
        if (dest == nullptr || source == nullptr)
            continue;
        juce::FloatVectorOperations::addWithMultiply (dest + first, source + first, row->modAmt, numSamples);
        // Rewritten after each row, so once the last row of a destination is added it shows the
        // full sum at the sub-block's first sample.
        if (values != nullptr)
            tessan::PolledFloat::write (&values[row->dest], dest[first]);
    }
}

void DravikMPESynthesiser::renderReleaseSample (juce::AudioBuffer<float>& output, int first, int end)
{
    // While any of these tests fails the player is not advanced, so its position stays where it
    // is.
    if (!releaseSampleOn.load (std::memory_order_relaxed) ||
        !randomRelease.load (std::memory_order_relaxed) || !isReleasePlayerPlaying() ||
        output.getNumChannels() < 1)
        return;

    float* left = output.getWritePointer (0);
    float* right = output.getNumChannels() > 1 ? output.getWritePointer (1) : nullptr;

    // One read of the release Wave for the sub-block.
    const Wave::ScopedRead read (*releasePlayer.wave);
    // The read inside isReleasePlayerPlaying has already ended, so readability is checked again
    // under this one. If it fails, silence is added but the level ramp still moves on.
    const bool readable = read.canRead();
    const bool direct = readable && releasePlayer.beginDirectBlock();
    for (int j = first; j < end; ++j)
    {
        float l = 0.0f, r = 0.0f;
        if (direct)
            releasePlayer.processDirect (l, r);
        else if (readable)
            releasePlayer.processWhileReading (l, r);
        const float gain = releaseLevel.getNextValue() * releaseRandomGain;
        // The sample is added to what the output already holds. With a single output channel only
        // the left side is heard.
        left[j] += l * gain;
        if (right != nullptr)
            right[j] += r * gain;
    }
}

void DravikMPESynthesiser::renderNextSubBlock (juce::AudioBuffer<float>& output, int startSample,
                                               int numSamples)
{
    const juce::ScopedNoDenormals noDenormals;

    // Buffers are indexed by block position: nothing past them is rendered.
    const int first = juce::jlimit (0, bufferSize, startSample);
    // A sub-block at 4000 of 200 samples is cut to 4000..4096, so 96 samples are rendered.
    const int end = juce::jlimit (first, bufferSize, startSample + numSamples);
    const int count = end - first;

    applySettings();
    instrument.samplesSinceNoteStart += numSamples;

    auto* matrix = modulationMatrix.get();
    auto* values =
        state != nullptr && state->matrixState != nullptr ? state->matrixState->destinationValues : nullptr;
    numLfoRows = 0;

    if (matrix != nullptr)
    {
        // Destinations are cleared in a pass of their own because several rows may share one, and
        // clearing while summing would wipe earlier rows. Disabled rows are included, so that
        // switching a row off brings its destination back to zero.
        for (auto* row : matrix->connections)
        {
            if (!matrix->isGlobalDestination (row->dest))
                continue;
            if (auto* dest = matrix->getDestinationBuffer (row->dest))
            {
                juce::FloatVectorOperations::clear (dest + first, count);
                if (values != nullptr)
                    tessan::PolledFloat::write (&values[row->dest], 0.0f);
            }
        }
    }

    // The phases must be set before renderGlobalSources steps the oscillator from them.
    syncLfosToHost();

    if (matrix != nullptr)
    {
        for (auto* row : matrix->connections)
        {
            if (!matrix->isLfoDestination (row->dest))
                continue;
            auto* dest = matrix->getDestinationBuffer (row->dest);
            if (dest == nullptr)
                continue;
            juce::FloatVectorOperations::clear (dest + first, count);
            if (values != nullptr)
                tessan::PolledFloat::write (&values[row->dest], 0.0f);
            // Rows are gathered afresh for each sub-block, in connection order. Once the array's
            // 64 places are taken, further rows are left out.
            if (row->enabled && sourceBuffer (row->source) != nullptr && numLfoRows < (int) lfoRows.size())
                lfoRows[(size_t) numLfoRows++] = row;
        }
    }

    // The sources come before the sums that read them, and both come before the voices, which use
    // the results.
    if (count > 0)
    {
        renderGlobalSources (first, end);
        sumGlobalDestinations (first, end, count);
        renderReleaseSample (output, first, end);
    }

    // The voices in order, as the base class renders them, but in batches
    // whose filters run side by side.
    const juce::ScopedLock sl (voicesLock);
    DravikVoice* batch[DravikVoice::maxBatch];
    int batched = 0;
    // Renders the collected voices and empties the batch. It may run with nothing collected, in
    // which case renderVoices gets a count of 0.
    const auto flush = [&]
    {
        DravikVoice::renderVoices (batch, batched, output, first, count);
        batched = 0;
    };
    for (auto* voice : voices)
    {
        if (!voice->isActive())
            continue;
        if (auto* dravikVoice = dynamic_cast<DravikVoice*> (voice))
        {
            batch[batched++] = dravikVoice;
            // Flushing as soon as the batch is full keeps the next voice from being written past
            // the array.
            if (batched == DravikVoice::maxBatch)
                flush();
        }
        else
        {
            // The voices collected so far go first, so the order of the list is kept when another
            // kind of voice comes between them.
            flush();
            voice->renderNextBlock (output, first, count);
        }
    }
    // Renders the last, partly filled batch. With batches of four, for instance, ten active voices
    // would go as 4, 4 and 2.
    flush();
}
