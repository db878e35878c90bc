/*
 * Renders one synthesiser voice and adds it to the output: a multi-sample instrument and a sample
 * layer, shaped by a filter, envelopes, LFOs and a modulation matrix. renderVoices takes a batch
 * through fixed stages: renderUpToLfos, the LFOs in groups, renderUpToFilter, the filters in
 * groups, then renderAfterFilter. Between stages a voice keeps its range and flags in stage, its
 * pitch in pitchBuffer and its audio in mixLeft and mixRight, all indexed by absolute sample
 * position. Parameter callbacks store values in atomics, some with a version counter, and
 * applySettings takes them over at note start and at each block. clearVoice ends a note and sets
 * freshStart, which tells the next noteStarted to begin from reset envelopes and sample positions.
 */
#include "DravikVoice.h"

#include "LfoRowSum.h"
#include "WaveChannels.h"

#include "Identifiers.h"
#include "audio/PolledFloat.h"
#include "state/Rounding.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <optional>

namespace
{
// LFO k (0 or 1) sits in lane lfoLanes[k] of lfoOscillator, so its per-lane arrays have to be
// indexed through this table and not with k itself.
constexpr auto& lfoLanes = LfoRowSum::lanes;
// The largest 14-bit value, 2^14 - 1: dividing an as14BitInt result by it gives 0 to 1 with both
// ends exact.
constexpr float mpeFullScale = 16383.0f;

// Modulation destinations the voice computes itself.
constexpr int destAmpAttack = 1;
// Numbers 2 to 4 are taken as well: modulateEnvelopeTimes reads the decay, sustain and release of
// the amplitude envelope at destAmpAttack + 1 to + 3.
constexpr int destSampleLevel = 5;
constexpr int destCutoff = 7;
constexpr int destResonance = 8;
constexpr int destFilterEnvAmount = 9;
constexpr int destFilterInput = 10;
constexpr int destFilterAttack = 11;
// 12 to 14 belong to the filter envelope in the same way, reached as destFilterAttack + 1 to + 3.
constexpr int destLfo1Level = 15;
constexpr int destLfo2Level = 16;
constexpr int destLfo1Speed = 17;
constexpr int destLfo2Speed = 18;

// A note without a child gives nullptr, which callers hand on to WaveChannels::of and detect by a
// null left channel. The child belongs to the wave, so callers hold a ScopedRead on it while they
// use the pointer.
const Wave* childFor (const Wave& w, int note)
{
    const int index = w.getChildIndexForNote (note);
    return index < 0 ? nullptr : w.children[index];
}

// Relaxed order is enough for a single value that stands alone. Where a value must be seen
// together with the news that it changed, the code loads a version counter with acquire first.
float relaxed (const std::atomic<float>& a)
{
    return a.load (std::memory_order_relaxed);
}

bool relaxed (const std::atomic<bool>& a)
{
    return a.load (std::memory_order_relaxed);
}

// A null pointer reads as false, so a shared flag that was not attached counts as off. The
// compile-time branch lets one function serve plain and atomic flags.
template <typename T>
bool flag (const T* p)
{
    if constexpr (std::is_same_v<T, std::atomic<bool>>)
        return p != nullptr && p->load (std::memory_order_relaxed);
    else
        return p != nullptr && *p;
}

// jlimit (lo, hi, v) lane by lane, with its compares (a NaN passes).
__m128 limited (__m128 v, __m128 lo, __m128 hi) noexcept
{
    // Each compare yields a mask of all ones or all zeros per lane, which picks limit or value
    // without a branch. With v = 1.5 and limits 0 and 1, above is set and below is clear, so the
    // result is 1. A NaN fails both compares and is picked unchanged.
    const __m128 above = _mm_cmplt_ps (hi, v);
    const __m128 below = _mm_cmplt_ps (v, lo);
    const __m128 upper = _mm_or_ps (_mm_and_ps (above, hi), _mm_andnot_ps (above, v));
    return _mm_or_ps (_mm_and_ps (below, lo), _mm_andnot_ps (below, upper));
}

// out[k] += in[k] * a * b, in that order, four at a time.
void addScaled (float* out, const float* in, float a, float b, int n) noexcept
{
    int k = 0;
    const __m128 va = _mm_set1_ps (a);
    const __m128 vb = _mm_set1_ps (b);
    // Loads and stores are unaligned because the pointers start at a block's first sample, which
    // can be any index. With n = 10, two passes cover eight samples and the scalar loop does the
    // last two. Both multiply by a first and then b: float products depend on the order, so a
    // sample's result does not depend on which loop computed it.
    for (; k + 4 <= n; k += 4)
        _mm_storeu_ps (out + k, _mm_add_ps (_mm_loadu_ps (out + k),
                                            _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (in + k), va), vb)));
    for (; k < n; ++k)
        out[k] += in[k] * a * b;
}

// out[k] += in[k] * a[k] * b[k], in that order, four at a time.
void addProduct (float* out, const float* in, const float* a, const float* b, int n) noexcept
{
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const __m128 p =
            _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (in + k), _mm_loadu_ps (a + k)), _mm_loadu_ps (b + k));
        _mm_storeu_ps (out + k, _mm_add_ps (_mm_loadu_ps (out + k), p));
    }
    for (; k < n; ++k)
        out[k] += in[k] * a[k] * b[k];
}

// addProduct of both channels with a level of jlimit (0, 1, level +
// levelMod[k]) (or level alone) and one envelope value: the same
// operations in one pass.
void addLevelled (float* left, float* right, const float* inLeft, const float* inRight, float level,
                  const float* levelMod, float envelope, int n) noexcept
{
    int k = 0;
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 e = _mm_set1_ps (envelope);
    for (; k + 4 <= n; k += 4)
    {
        __m128 a = _mm_set1_ps (level);
        // The limit to 0..1 belongs to the modulated case alone. An unmodulated level is used as
        // it is, so a level above 1 (a positive decibel setting) passes through whole.
        if (levelMod != nullptr)
            a = limited (_mm_add_ps (a, _mm_loadu_ps (levelMod + k)), _mm_setzero_ps(), one);
        _mm_storeu_ps (left + k, _mm_add_ps (_mm_loadu_ps (left + k),
                                             _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (inLeft + k), a), e)));
        _mm_storeu_ps (right + k, _mm_add_ps (_mm_loadu_ps (right + k),
                                              _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (inRight + k), a), e)));
    }
    for (; k < n; ++k)
    {
        const float a = levelMod != nullptr ? juce::jlimit (0.0f, 1.0f, level + levelMod[k]) : level;
        left[k] += inLeft[k] * a * envelope;
        right[k] += inRight[k] * a * envelope;
    }
}

// out[k] = scale x (double) x[k] + offset, two at a time.
void toDoubleScaledAndOffset (double* out, const float* x, double scale, double offset, int n) noexcept
{
    int k = 0;
    const __m128d s = _mm_set1_pd (scale);
    const __m128d o = _mm_set1_pd (offset);
    for (; k + 2 <= n; k += 2)
    {
        // Loads exactly 8 bytes, that is two floats, as if they were one double and then widens
        // both. A four-float load could read past the end of x on the last pair.
        const __m128d v =
            _mm_cvtps_pd (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (x + k))));
        _mm_storeu_pd (out + k, _mm_add_pd (_mm_mul_pd (s, v), o));
    }
    for (; k < n; ++k)
        out[k] = scale * (double) x[k] + offset;
}

// x[k] = jlimit (low, high, x[k]), four at a time, with jlimit's compares.
void limitTo (float* x, float low, float high, int n) noexcept
{
    int k = 0;
    const __m128 lo = _mm_set1_ps (low);
    const __m128 hi = _mm_set1_ps (high);
    for (; k + 4 <= n; k += 4)
        _mm_storeu_ps (x + k, limited (_mm_loadu_ps (x + k), lo, hi));
    for (; k < n; ++k)
        x[k] = juce::jlimit (low, high, x[k]);
}

// The first k from `from` whose x[k] != value (compared as the scalar
// compare does: a NaN differs), or n.
int firstDifferent (const float* x, float value, int from, int n) noexcept
{
    int k = from;
    const __m128 v = _mm_set1_ps (value);
    // Finds the group of four that holds a difference and leaves the exact index to the scalar
    // loop. From 1 with n = 9 and the first difference at 6, group 1-4 is equal, group 5-8 stops
    // the loop, and the scalar loop tests 5 and returns 6.
    for (; k + 4 <= n; k += 4)
        if (_mm_movemask_ps (_mm_cmpneq_ps (_mm_loadu_ps (x + k), v)) != 0)
            break;
    for (; k < n; ++k)
        if (x[k] != value)
            return k;
    return n;
}

// out[k] = 1 / jmax ((double) jlimit (0.001f, 1.0f, r[k]) * scale, 1.0),
// two at a time (the limits with jlimit's compares; maxpd keeps a NaN as
// jmax does).
void dampingForResonance (double* out, const float* r, double scale, int n) noexcept
{
    int k = 0;
    const __m128d s = _mm_set1_pd (scale);
    const __m128d one = _mm_set1_pd (1.0);
    const __m128 lo = _mm_set1_ps (0.001f);
    const __m128 hi = _mm_set1_ps (1.0f);
    for (; k + 2 <= n; k += 2)
    {
        // Fills the lower two lanes with r[k] and r[k + 1]. The upper two stay zero and are
        // dropped by the conversion to double.
        const __m128 x = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (r + k));
        const __m128d v = _mm_cvtps_pd (limited (x, lo, hi));
        // The operand order matters: maxpd returns its second operand when one of them is NaN, so
        // the product has to come second. With scale 11, r = 0.5 gives 1 / 5.5, about 0.18, while
        // r = 0.05 gives 0.55, which is raised to 1 and so a damping of 1.
        _mm_storeu_pd (out + k, _mm_div_pd (one, _mm_max_pd (one, _mm_mul_pd (v, s))));
    }
    for (; k < n; ++k)
        out[k] = 1.0 / juce::jmax ((double) juce::jlimit (0.001f, 1.0f, r[k]) * scale, 1.0);
}

// The filter's cutoff pitches while its envelope rests, in one pass:
// out[k] = 127 x a + basePitch, where a is the amount (amountMod[k] x amount,
// or amount), times the envelope unless zero, plus cutoffMod[k] (each
// modulation may be missing). The operations of the sample-by-sample path.
void restingFilterPitches (double* out, const float* amountMod, float amount, float envelope,
                           const float* cutoffMod, double basePitch, int n) noexcept
{
    int k = 0;
    const __m128 am = _mm_set1_ps (amount);
    const __m128 e = _mm_set1_ps (envelope);
    const __m128d s = _mm_set1_pd (127.0);
    const __m128d o = _mm_set1_pd (basePitch);
    for (; k + 4 <= n; k += 4)
    {
        __m128 a = amountMod != nullptr ? _mm_mul_ps (_mm_loadu_ps (amountMod + k), am) : am;
        // The mask is the scalar loop's test for a non-zero amount: a zero amount gives plain zero
        // whatever the envelope holds, and a NaN amount counts as non-zero in both.
        a = _mm_and_ps (_mm_cmpneq_ps (a, _mm_setzero_ps()), _mm_mul_ps (a, e));
        if (cutoffMod != nullptr)
            a = _mm_add_ps (a, _mm_loadu_ps (cutoffMod + k));
        // The conversion widens the lower two floats only, so movehl brings the upper two down for
        // the second store. An amount of 0.5, an envelope at 0.4, no modulation and a basePitch of
        // 60 give 127 x 0.2 + 60 = 85.4.
        _mm_storeu_pd (out + k, _mm_add_pd (_mm_mul_pd (s, _mm_cvtps_pd (a)), o));
        _mm_storeu_pd (out + k + 2, _mm_add_pd (_mm_mul_pd (s, _mm_cvtps_pd (_mm_movehl_ps (a, a))), o));
    }
    for (; k < n; ++k)
    {
        float a = amountMod != nullptr ? amountMod[k] * amount : amount;
        a = a != 0.0f ? a * envelope : 0.0f;
        if (cutoffMod != nullptr)
            a += cutoffMod[k];
        out[k] = 127.0 * (double) a + basePitch;
    }
}

// An envelope resting in sustain or idle: a step changes nothing and returns its output.
bool atRest (const tessan::ADSR& envelope)
{
    // The stage alone does not decide. While stageChanged is set, the per-sample paths still have
    // modulated times and levels to apply through modulateEnvelopeTimes, and filling in a constant
    // would skip that.
    const bool resting = envelope.stage == tessan::ADSR::sustain || envelope.stage == tessan::ADSR::idle;
    return resting && envelope.previousStage == envelope.stage && !envelope.stageChanged;
}

// Maps a 14-bit bend to -1..1 with an exact zero. Callers multiply by 48 to get semitones.
double signedBend (juce::MPEValue bend)
{
    // The centre is 8192, so there are 8192 steps below it but only 8191 above. Dividing each side
    // by its own count makes 0 give -1, 8192 give 0 and 16383 give exactly 1.
    const int v = bend.as14BitInt();
    return v < 8192 ? (v - 8192) / 8192.0 : (v - 8192) / 8191.0;
}
} // namespace

//==============================================================================
void DravikVoice::Filter::setResonance (float r) noexcept
{
    // The unscaled value is kept so that applySettings can rescale it when only the slope changes.
    resonance = r;
    // Slope 1 uses the smaller factor: a resonance of 0.99 gives q = 5.94 there and 10.89
    // otherwise. The floor of 1 keeps damping at 1 or below and the division away from zero.
    // dampingPlusG and h still hold the old damping until setCutoff runs, so that call has to
    // follow.
    q = juce::jmax ((double) r * (slope == 1 ? 6.0 : 11.0), 1.0);
    damping = 1.0 / q;
}

// Turns a pitch into a cutoff in Hz, using an approximate power of two and then the filter's
// limits. A non-finite pitch becomes -1000 and so ends at the lower limit of 50 Hz.
double DravikVoice::Filter::cutoffForPitch (double x, double rate) noexcept
{
    // Outside this range the limits below decide anyway; it keeps the bit trick defined.
    x = std::isfinite (x) ? juce::jlimit (-1000.0, 1000.0, x) : -1000.0;

    // Fast exponential: the pitch goes straight into the upper word of a double.
    const auto upper = (juce::uint64) (juce::uint32) (juce::int32) (x * 92448.0833333333 + 1066253529.25);
    // With x held to -1000..1000 the word lies between about 974 and 1159 million, which fits the
    // int32 and stays positive. Pitch 81 gives 1073741824, the upper word of 2.0, hence 880 Hz.
    // Pitch 69 gives about 0.971 and 427 Hz: the mantissa grows in a straight line between powers
    // of two, so the curve is only close to exponential.
    const juce::uint64 bits = upper << 32;
    double d;
    std::memcpy (&d, &bits, sizeof (d));
    double f = 440.0 * d;

    // The tangent approximation has its pole at half the rate: stay well below it.
    f = juce::jmin (f, juce::jmin (19000.0, 0.45 * rate));
    // The lower limit is applied last and therefore wins at very low rates. At 44100 Hz the upper
    // limit is 19000, since 0.45 x 44100 is 19845; below about 42222 Hz the rate term takes over.
    return (double) juce::jmax ((float) f, 50.0f);
}

// Derives the filter coefficients from the cutoff and the current damping, so setResonance has to
// come first. hz is expected to have passed through cutoffForPitch, which keeps it away from the
// pole of the approximation.
void DravikVoice::Filter::setCutoff (double hz) noexcept
{
    const double w = 2.0 * hz / sampleRate;
    const double u = w * w;
    // w is the cutoff as a fraction of half the sample rate. g approximates the tangent as a ratio
    // of polynomials in w squared times w, which spares a call to tan, and h is 1 / (g x g +
    // damping x g + 1).
    g = ((c3 * u + c2) * u + c1) * w / ((u + c5) * u + c4);
    dampingPlusG = damping + g;
    h = 1.0 / (dampingPlusG * g + 1.0);
    normalisedFrequency = w;
}

// Clears the signal memory only. Type, slope, resonance and coefficients stay as they are.
void DravikVoice::Filter::reset() noexcept
{
    std::fill (std::begin (integrators), std::end (integrators), 0.0);
}

//==============================================================================
DravikVoice::DravikVoice (tessan::PluginState& s, Wave& sampleLayer, Wave& instrument, Wave& release)
    : sampleLayerWave (sampleLayer)
    , instrumentWave (instrument)
    , releaseWave (release)
    , state (&s)
{
    // matrixState is dereferenced from here on, in the renderer and in the destructor too, so the
    // plugin state has to outlive the voice.
    jassert (s.matrixState != nullptr);
    currentSampleRate = 44100.0;
    // Ramp lengths are counted in samples: at 44100 Hz velocity takes 441 samples and the wheel
    // 882. setCurrentSampleRate computes them again for the real rate.
    velocity.rampLength = (juce::int32) std::floor (0.01 * currentSampleRate);
    wheelBend.rampLength = (juce::int32) std::floor (0.02 * currentSampleRate);

    modulationMatrix = std::make_unique<tessan::ModulationMatrix> (s.matrixState.get());
    // These two destinations are treated as the voice's own even if their numbers lie at or above
    // firstGlobalDestination; see isVoiceBlockDestination in the render stages.
    modulationMatrix->pitchDestination = 20;
    modulationMatrix->volumeDestination = 21;
    modulationMatrix->lfoCount = 2;
    sequencerSteps = &s.sequencerSteps;
    s.matrixState->addListener (this);

    bindParametersForLayers (s);

    // The index is the source number of a matrix row: 0 for no source, 1 and 2 the modulation
    // envelopes, 3 and 4 the LFOs, and the expression slots from 5. sourceEnabled and the row
    // loops depend on this numbering, so a change has to be made in all of them.
    sources[0] = nullptr;
    sources[1] = envelope1Buffer;
    sources[2] = envelope2Buffer;
    sources[3] = lfo1Buffer;
    sources[4] = lfo2Buffer;
    for (int k = 0; k < numExpressionSlots; ++k)
        sources[5 + k] = expressionBuffers[k];
    modulationMatrix->sourceBuffers = sources;

    // The listener hears later changes only, so the connections and the used flags for the rows
    // that already exist are built by hand. This has to follow the filling of sources.
    matrixStateChanged (true);

    // Each player ends its own crossfade: a shared request cleared by the
    // first one done would cut the others' short.
    sampleLayerPlayer.retriggerFlag = &sampleLayerRestart;
    instrumentPlayer.retriggerFlag = &instrumentRestart;
    releasePlayer.retriggerFlag = &releaseRestart;
    // renderInstrument and the player read the voice's own pitch buffer. The sample layer gets no
    // buffer here, because renderSampleLayer works out its pitch factor and adds the layer's pitch
    // offset. Pointers like these lead into this object, so a voice must stay at one address.
    instrumentPlayer.pitchBuffer = pitchBuffer;
    releasePlayer.followPitch = false;

    applySettings();
}

// Takes the voice out of the shared matrix state and sets the published destination values back to
// zero, so that no reader keeps the last values of a voice that is gone.
DravikVoice::~DravikVoice()
{
    // Goes first because the listener callbacks use modulationMatrix, which is destroyed a few
    // lines below.
    state->matrixState->removeListener (this);
    for (int dest = 0; dest < tessan::ModulationMatrix::numDestinations; ++dest)
        tessan::PolledFloat::write (&state->matrixState->destinationValues[dest], 0.0f);
    // Destroyed explicitly while the source buffers and the matrix state it was given still exist.
    modulationMatrix.reset();
}

// Can return nullptr, and callers test for it. The buffer is indexed by absolute sample position
// like the voice's own buffers, hence the "+ s" and "+ from" at the call sites.
float* DravikVoice::destination (int dest) const
{
    return modulationMatrix->getDestinationBuffer (dest);
}

//==============================================================================
void DravikVoice::applyEnvelopeSettings()
{
    // Converts the stored seconds into samples at each envelope's own rate: 0.5 s at 48000 Hz
    // becomes 24000. Times that modulateEnvelopeTimes had set are overwritten and come back when
    // the next stage begins.
    const auto apply = [] (tessan::ADSR& envelope, const EnvelopeSettings& settings)
    {
        const auto rate = (float) envelope.sampleRate;
        envelope.setAttackRate (relaxed (settings.attack) * rate);
        envelope.setSustainLevel (relaxed (settings.sustain));
        envelope.setDecayRate (relaxed (settings.decay) * rate);
        envelope.setReleaseRate (relaxed (settings.release) * rate);
    };
    apply (sampleEnvelope, sampleEnvelopeSettings);
    apply (ampEnvelope, ampEnvelopeSettings);
    apply (filterEnvelope, filterEnvelopeSettings);
    apply (modEnvelope1, modEnvelope1Settings);
    apply (modEnvelope2, modEnvelope2Settings);
}

// Moves what the parameter callbacks stored into the objects that rendering uses. Running it at
// block and note boundaries keeps those objects from changing in the middle of a block.
void DravikVoice::applySettings()
{
    // Take the version first: a change stored after this is picked up next time.
    const auto envelopeVersion = envelopeSettingsVersion.load (std::memory_order_acquire);
    // Several changes between two blocks cost a single conversion. The acquire load above pairs
    // with the release increment in bindEnvelope, so a new version number guarantees that the
    // value stored before it is visible.
    if (envelopeVersion != appliedEnvelopeVersion)
    {
        appliedEnvelopeVersion = envelopeVersion;
        applyEnvelopeSettings();
    }

    filter.filterType = filterTypeSetting.load (std::memory_order_relaxed);
    // A new resonance replaces a modulated one; a new slope rescales whichever is current.
    const auto resonanceNow = resonanceVersion.load (std::memory_order_acquire);
    const auto slopeNow = slopeVersion.load (std::memory_order_acquire);
    if (resonanceNow != appliedResonanceVersion || slopeNow != appliedSlopeVersion)
    {
        // filter.resonance may hold the last modulated value from prepareFilterChunk. A change of
        // slope alone passes that value through setResonance again: 0.5 gives q = 5.5 with factor
        // 11 and q = 3 once the slope is 1.
        filter.slope = filterSlopeSetting.load (std::memory_order_relaxed);
        filter.setResonance (resonanceNow != appliedResonanceVersion ? relaxed (filterResonanceSetting)
                                                                     : filter.resonance);
        appliedResonanceVersion = resonanceNow;
        appliedSlopeVersion = slopeNow;
    }

    for (int k = 0; k < 2; ++k)
    {
        const int lane = lfoLanes[k];
        lfoOscillator.gain[lane] = relaxed (lfoGain[k]);
        lfoOscillator.bipolar[lane] = relaxed (lfoBipolar[k]);
        lfoOscillator.smoothing[lane] = relaxed (lfoSmoothing[k]);
        const auto phaseVersion = lfoPhaseVersion[k].load (std::memory_order_acquire);
        // The phase is written only when its parameter has moved. Without the version test each
        // block would throw the running LFO back to its start phase.
        if (phaseVersion != appliedLfoPhaseVersion[k])
        {
            appliedLfoPhaseVersion[k] = phaseVersion;
            lfoOscillator.phase[lane] = lfoOscillator.startPhase[lane] = relaxed (lfoPhase[k]);
        }
    }

    // Level and wheel are set as targets and not as current values, so their ramps smooth the step
    // between two settings.
    sampleLevel.setTarget (relaxed (sampleLevelTarget));
    sampleLayerPlayer.followPitch = relaxed (sampleKeyTrack);
    sampleLayerPlayer.loop = relaxed (sampleLoop);
    wheelBend.setTarget (relaxed (pitchWheel));
}

//==============================================================================
void DravikVoice::restartPlayers()
{
    // The release player is left out, as noteStopped restarts it at its own moment. A pending
    // restart request is dropped because both heads have just gone to their start anyway.
    sampleLayerPlayer.restart();
    instrumentPlayer.restart();
    retriggerFlag = false;
}

// Splits the one request into a flag per player. The flags stay set until each player has finished
// its own crossfade, which can take longer than a block.
void DravikVoice::takeRestartRequest()
{
    // The voice choice asks once; each player then crossfades on its own.
    if (!retriggerFlag)
        return;
    retriggerFlag = false;
    sampleLayerRestart = true;
    instrumentRestart = true;
}

// Ends the note at once and leaves the voice ready for a new one. It runs when a note stops
// without a tail, when the sample rate changes, and when the release has died away.
void DravikVoice::clearVoice()
{
    // Makes the next noteStarted reset the envelopes and sample positions, and lets velocity jump
    // to its value outside a held mono note.
    freshStart = true;
    mpeBend.setCurrentAndTarget (0.0f);
    releaseTriggered = false;
    // The filter ran to the end of the sub-block in which the note ended;
    // the next note must not start from what the old one left in it.
    filter.reset();
    // From here isActive() is false and the synthesiser can hand the voice to another note.
    clearCurrentNote();
    for (int dest = 0; dest < tessan::ModulationMatrix::numDestinations; ++dest)
        tessan::PolledFloat::write (&state->matrixState->destinationValues[dest], 0.0f);
    restartPlayers();
}

// Drops the sounding note and redoes what is counted in samples: ramp lengths, envelope times, and
// the rates of the players, expression slots, filter and LFOs.
void DravikVoice::setCurrentSampleRate (double newRate)
{
    // Written as a negation so that a NaN is turned away together with zero and negative rates.
    if (!(newRate > 0.0))
        return;

    currentSampleRate = newRate;
    velocity.rampLength = (juce::int32) std::floor (0.01 * newRate);
    // Countdowns are in samples of the old rate, so ramps that are under way are abandoned along
    // with the old ramp lengths.
    velocity.countdown = 0;
    wheelBend.rampLength = (juce::int32) std::floor (0.02 * newRate);
    wheelBend.countdown = 0;
    glide.countdown = 0;
    glide.rampLength = 0;

    clearVoice();

    sampleLayerPlayer.setHostSampleRate (newRate);
    sampleLayerPlayer.wave = &sampleLayerWave;
    instrumentPlayer.setHostSampleRate (newRate);
    instrumentPlayer.wave = &instrumentWave;
    releasePlayer.setHostSampleRate (newRate);
    releasePlayer.wave = &releaseWave;
    // clearVoice has already restarted the players, but that was before they had the new rate and
    // their waves, so they are restarted once more.
    restartPlayers();
    releasePlayer.followPitch = false;

    for (auto& slot : expressionSlots)
        slot.setSampleRate (newRate);

    // The envelopes need the new rate before applyEnvelopeSettings below, which multiplies by
    // envelope.sampleRate.
    for (auto* envelope : { &sampleEnvelope, &ampEnvelope, &filterEnvelope, &modEnvelope1, &modEnvelope2 })
        envelope->setSampleRate (newRate);
    filter.sampleRate = newRate;
    lfoOscillator.setSampleRate ((float) newRate);
    // Envelope times are kept in seconds: convert them again for the new rate.
    applyEnvelopeSettings();

    // 0.05 s is 2205 samples at 44100 Hz. The MPE bend also jumps to its target, so no
    // half-finished ramp carries over from the old rate.
    sampleLevel.rampLength = (juce::int32) std::floor (0.05 * newRate);
    sampleLevel.countdown = 0;
    mpeBend.rampLength = (juce::int32) std::floor (0.05 * newRate);
    mpeBend.setCurrentAndTarget (mpeBend.target);
}

//==============================================================================
void DravikVoice::setExpressionSlots (int kind1, int kind2, double raw, double fullScale, bool ownSmoothing,
                                      bool synthSmoothing)
{
    // Sends one controller value to the slots that listen to it. Callers pass -1 as kind2 when
    // there is no second kind.
    for (int k = 0; k < numExpressionSlots; ++k)
    {
        const int source = expressionSlots[k].getSource();
        // The test for none comes first, so an unassigned slot is skipped whatever number a caller
        // passes for an unused kind.
        if (source == ExpressionSlot::none || (source != kind1 && source != kind2))
            continue;
        // The voice's slot and the synthesiser's slot of the same index get the same input, but
        // each with its own choice of smoothing.
        expressionSlots[k].setInput (raw, fullScale, ownSmoothing);
        if (auto* synthSlot = synthExpressionSlots[k])
            synthSlot->setInput (raw, fullScale, synthSmoothing);
    }
}

// Sets the note, the direction and the base ratio of a player; it does not move the playing
// position. If the wave is unreadable, still loading or without a sample for this note, it returns
// early and the old ratio stays.
void DravikVoice::startPlayer (WavePlayer& player, Wave& wave, bool isInstrument, bool keepNote,
                               bool reverseStep, int reverseStepStart)
{
    const Wave::ScopedRead read (wave);
    if (!read.canRead() || wave.isLoading.load (std::memory_order_acquire))
        return;

    if (wave.buffer != nullptr)
    {
        // Half of the playing speed. Rendering multiplies it by noteToHz (pitch) / (0.5 x host
        // rate), which gives (sample rate / host rate) x (pitch Hz / root Hz). A 24000 Hz sample
        // on a 48000 Hz host, played at twice its root frequency, moves 1 frame per sample.
        player.baseRatio = wave.sampleRate / (2.0 * WavePlayer::noteToHz (wave.rootNote));
        return;
    }

    if (!wave.isMultiSample.load (std::memory_order_acquire))
        return;

    // previousNote lets renderInstrument find the sample that the old head is still reading during
    // the crossfade. With keepNote both notes stay, so the sounding sample goes on and is merely
    // repitched. noteNumber has to be set before this call.
    if (!keepNote)
    {
        player.previousNote = player.note;
        player.note = juce::roundToInt (noteNumber);
    }

    const Wave* child = childFor (wave, player.note);
    const auto channels = WaveChannels::of (child);
    if (channels.left == nullptr)
        return;

    // Both branches write both fields, because a player keeps its direction from the note before.
    // Reverse playback is for the instrument alone.
    if (isInstrument)
    {
        player.reverse = reverseStep;
        player.reverseStart = reverseStepStart == -1 ? channels.length - 1 : reverseStepStart;
    }
    else
    {
        player.reverse = false;
        player.reverseStart = 0;
    }
    player.baseRatio = child->sampleRate / (2.0 * WavePlayer::noteToHz (child->rootNote));
}

// Prepares the voice for a new note, fresh or taken over while it still sounds. The steps depend
// on their order: noteNumber is needed by startPlayer, freshStart is read twice before it is
// cleared, and the gates open after the resets.
void DravikVoice::noteStarted()
{
    applySettings();

    const auto note = getCurrentlyPlayingNote();
    const int n = note.initialNote;
    const double v = note.noteOnVelocity.as14BitInt() / (double) mpeFullScale;
    // In MPE mode the note's own bend spans 48 semitones each way. Otherwise the total bend in
    // semitones is taken from the note as it stands. Either way the bend jumps, so a note does not
    // slide in from the last one's bend.
    const bool mpe = relaxed (mpeMode);
    const bool isMono = flag (mono);
    const bool isNoteHeld = flag (noteHeld);
    const double rate = currentSampleRate;

    // 1. Bend
    mpeBend.setCurrentAndTarget (
        (float) (mpe ? signedBend (note.pitchbend) * 48.0 : note.totalPitchbendInSemitones));

    // 2. Velocity through the curve: y(0.5) = k.
    const double k = relaxed (velocityCurve);
    // Goes through 0 at v = 0 and 1 at v = 1. With k = 0.25, v = 0.5 gives 0.5 / (1.5 + 0.5) =
    // 0.25 and v = 0.8 gives 0.8 / 1.4, about 0.57. k is held to at most 0.999 where it is stored:
    // at k = 1 a velocity of zero would divide zero by zero.
    const double y = v / ((v - 1.0) * (1.0 - 1.0 / k) + v);
    // A voice that starts from silence takes the new velocity at once. One that still sounds, or a
    // held mono note, ramps to it, since a jump in gain would be heard as a click.
    if (freshStart && !(isMono && isNoteHeld))
    {
        velocity.rampLength = (juce::int32) std::floor (0.04 * rate);
        velocity.setCurrentAndTarget ((float) y);
    }
    else
        velocity.setTarget ((float) y);

    // 3. Glide
    if (isNoteHeld || flag (glideAlways))
    {
        // Without an attached time the glide lasts zero seconds, which amounts to a jump.
        const float seconds =
            portamentoTime != nullptr ? portamentoTime->load (std::memory_order_relaxed) : 0.0f;
        // A mono voice glides from currentPitch, the pitch it last rendered. Other voices start
        // from the shared last note, or from the new note itself if none is attached, and then
        // nothing moves.
        const float start =
            isMono ? currentPitch : (glideFromNote != nullptr ? (float) *glideFromNote : (float) n);
        // The start is set with a ramp length of zero, and the real length goes in before
        // setTarget so that it counts for the move to n. 0.1 s at 48000 Hz makes a ramp of 4800
        // samples.
        glide.rampLength = 0;
        glide.setCurrentAndTarget (start);
        glide.rampLength = juce::jmax (0, (int) std::floor (seconds * rate));
        glide.setTarget ((float) n);
    }
    else
    {
        glide.rampLength = 0;
        glide.setCurrentAndTarget ((float) n);
    }

    // 4. Wheel
    wheelBend.rampLength = (juce::int32) std::floor (0.02 * rate);
    wheelBend.setCurrentAndTarget (relaxed (pitchWheel));

    // 5.
    noteNumber = (float) n;
    keyTrack = (float) n / 127.0f;

    // 6. A sequencer step playing this note may ask for reverse playback from its end.
    bool reverseStep = false;
    int reverseStepStart = -1;
    if (relaxed (sequencerOn) && sequencerSteps != nullptr)
    {
        const int currentStep = state->currentSequencerStep.load (std::memory_order_relaxed);
        // The loop does not stop at a match, so if several playing steps fit the note and the
        // current step, the last one decides.
        for (const auto& step : sequencerSteps->getPlayingSteps())
        {
            if (step.note == n && step.step == currentStep)
            {
                reverseStep = step.reverse;
                reverseStepStart = step.offTime;
            }
        }
    }

    // 7. Expression slots
    for (int s = 0; s < numExpressionSlots; ++s)
    {
        const int source = expressionSlots[s].getSource();
        // raw and full go together: 14-bit values over 16383, the wheel over 1, the key number
        // over 127.
        double raw = 0.0, full = mpeFullScale;
        bool synthSmoothing = true;
        switch (source)
        {
            case ExpressionSlot::velocity:
            case ExpressionSlot::mpeStrike:
                raw = note.noteOnVelocity.as14BitInt();
                break;
            case ExpressionSlot::pressure:
            case ExpressionSlot::mpePress:
                raw = note.pressure.as14BitInt();
                break;
            case ExpressionSlot::modulationWheel:
                raw = relaxed (modWheel);
                full = 1.0;
                break;
            case ExpressionSlot::keyboardTracking:
                raw = n;
                full = 127.0;
                break;
            case ExpressionSlot::mpeSlide:
                raw = mpe ? note.timbre.as14BitInt() : 0;
                synthSmoothing = mpe;
                break;
            case ExpressionSlot::mpeGlide:
                raw = mpe ? note.pitchbend.as14BitInt() : 0;
                break;
            default:
                // Leaves the slot untouched. A slot on mpeLift also comes this way, as its value
                // is known only when noteStopped delivers the note-off velocity.
                continue;
        }
        // No smoothing in the voice's own slot at note start, unlike in the change callbacks, so
        // the note begins at its own value and does not drift there from the last note's.
        expressionSlots[s].setInput (raw, full, false);
        if (auto* synthSlot = synthExpressionSlots[s])
            synthSlot->setInput (raw, full, synthSmoothing);
    }

    // 8. Players: a mono legato note bends the sounding sample instead of switching.
    const bool keep = isMono && !freshStart && isNoteHeld;
    // With keep set, player.note stays the same, so the lookup finds the sounding child again. The
    // new pitch comes from pitchBuffer alone.
    startPlayer (sampleLayerPlayer, sampleLayerWave, false, keep, false, -1);
    startPlayer (instrumentPlayer, instrumentWave, true, keep, reverseStep, reverseStepStart);

    // 9.
    if (freshStart)
    {
        // Cleared only now, because the velocity step and keep above still had to know how the
        // voice started.
        freshStart = false;
        restartPlayers();
        modEnvelope1.reset();
        modEnvelope2.reset();
        filterEnvelope.reset();
        sampleEnvelope.reset();
        // An LFO with retrigger on starts again at its start phase. The other one runs on, and
        // endLfoPass may replace its output with the synthesiser's shared LFO.
        for (int l = 0; l < 2; ++l)
            if (relaxed (lfoRetrigger[l]))
                lfoOscillator.phase[lfoLanes[l]] = lfoOscillator.startPhase[lfoLanes[l]];
    }

    // 10.
    ampEnvelope.gateOn();
    // The gates follow the resets, so that a reset cannot undo the attack that has just begun.
    modEnvelope1.gateOn();
    modEnvelope2.gateOn();
    filterEnvelope.gateOn();
    sampleEnvelope.gateOn();
}

// With a tail the note stays current while the envelopes release, and renderAfterFilter calls
// clearVoice once it has faded. Without one the voice is free on return.
void DravikVoice::noteStopped (bool allowTailOff)
{
    if (!allowTailOff)
    {
        clearVoice();
        return;
    }

    // A note that arrives during the release counts as taking over a sounding voice, so envelopes
    // and positions are not reset.
    freshStart = false;
    releaseTriggered = true;
    // This has to happen while the note is still current, since the note-off velocity is read from
    // it.
    setExpressionSlots (ExpressionSlot::mpeLift, -1, getCurrentlyPlayingNote().noteOffVelocity.as14BitInt(),
                        mpeFullScale, false, true);
    ampEnvelope.gateOff();
    modEnvelope1.gateOff();
    modEnvelope2.gateOff();
    sampleEnvelope.gateOff();
    filterEnvelope.gateOff();
    releasePlayer.reverse = false;
    releasePlayer.restart();
}

void DravikVoice::notePressureChanged()
{
    setExpressionSlots (ExpressionSlot::pressure, ExpressionSlot::mpePress,
                        getCurrentlyPlayingNote().pressure.as14BitInt(), mpeFullScale, true, true);
}

// Outside MPE mode the slide slots get zero whatever timbre the note carries, the same rule
// noteStarted uses.
void DravikVoice::noteTimbreChanged()
{
    const int raw = relaxed (mpeMode) ? getCurrentlyPlayingNote().timbre.as14BitInt() : 0;
    setExpressionSlots (ExpressionSlot::mpeSlide, -1, raw, mpeFullScale, true, true);
}

// An MPE bend ramps over its ramp length, because it moves in controller steps while the note
// sounds. The total bend outside MPE is taken over at once.
void DravikVoice::notePitchbendChanged()
{
    const auto note = getCurrentlyPlayingNote();
    const bool mpe = relaxed (mpeMode);
    if (mpe)
        mpeBend.setTarget ((float) (signedBend (note.pitchbend) * 48.0));
    else
        mpeBend.setCurrentAndTarget ((float) note.totalPitchbendInSemitones);

    // The slot gets the raw 14-bit bend and not the signed one: a centred bend of 8192 arrives as
    // about 0.5 of full scale. Outside MPE mode it gets 0.
    setExpressionSlots (ExpressionSlot::mpeGlide, -1, mpe ? note.pitchbend.as14BitInt() : 0, mpeFullScale,
                        true, true);
}

void DravikVoice::modWheelChanged (float value)
{
    modWheel.store (value, std::memory_order_relaxed);
    // The flag is stored after the value and with release order, so whoever sees the flag also
    // sees the value.
    modWheelPending.store (true, std::memory_order_release);
}

// Taking the wheel over at the start of a block keeps the expression slots from being changed
// while they render. Several moves between blocks collapse into one with the latest value.
void DravikVoice::applyPendingModWheel()
{
    // exchange reads and clears in one step. A move that arrives between the two would be lost
    // with a separate load and store.
    if (modWheelPending.exchange (false, std::memory_order_acquire))
        setExpressionSlots (ExpressionSlot::modulationWheel, -1, relaxed (modWheel), 1.0, true, true);
}

//==============================================================================
void DravikVoice::updateLevelFlags()
{
    // Finds out whether an enabled row aims at either LFO level. renderUpToLfos passes a level
    // buffer on only if so, because a buffer that no row feeds holds plain zeros and says nothing
    // about the level. Disabled rows and empty entries are skipped.
    auto& matrix = *state->matrixState;
    bool level1 = false, level2 = false;
    const int count = juce::jmin (matrix.getNumRows(), matrix.rows.size());
    for (int r = 0; r < count; ++r)
    {
        const auto* row = matrix.rows[r];
        if (row == nullptr || !row->enabled)
            continue;
        level1 = level1 || row->dest == destLfo1Level;
        level2 = level2 || row->dest == destLfo2Level;
    }
    lfo1LevelModulated = level1;
    lfo2LevelModulated = level2;
}

void DravikVoice::sourceEnabled (int source, bool used, bool)
{
    // Numbers as in sources. Both LFOs share one oscillator, so cases 3 and 4 ask the matrix about
    // the pair: switching one off must not stop the other.
    switch (source)
    {
        case 1:
            modEnvelope1.used = used;
            break;
        case 2:
            modEnvelope2.used = used;
            break;
        case 3:
        case 4:
            lfoOscillator.running = modulationMatrix->isAnySourceBeingUsed (3, 4, 0, 0);
            break;
        default:
            break;
    }
}

// Brings the used flags, the connections and the level flags in line with the rows. A change
// without rebuild leaves the connections as they are.
void DravikVoice::matrixStateChanged (bool rebuild)
{
    if (!rebuild)
        return;
    modEnvelope1.used = modulationMatrix->isAnySourceBeingUsed (1, 0, 0, 0);
    modEnvelope2.used = modulationMatrix->isAnySourceBeingUsed (2, 0, 0, 0);
    lfoOscillator.running = modulationMatrix->isAnySourceBeingUsed (3, 4, 0, 0);
    modulationMatrix->createConnections();
    updateLevelFlags();
}

// Which row changed does not matter: another enabled row may aim at the same level, so all rows
// are scanned again.
void DravikVoice::rowEnabled (tessan::MatrixRow*)
{
    updateLevelFlags();
}

//==============================================================================
void DravikVoice::modulateEnvelopeTimes (tessan::ADSR& envelope, const EnvelopeSettings& settings,
                                         int firstDest, int i)
{
    // The four destinations follow each other as attack, decay, sustain and release, starting at
    // firstDest. i is an absolute sample index into their buffers.
    const auto rate = (float) envelope.sampleRate;
    const float* attackMod = destination (firstDest);
    const float* decayMod = destination (firstDest + 1);
    const float* sustainMod = destination (firstDest + 2);
    const float* releaseMod = destination (firstDest + 3);

    // One unit of modulation adds 8 seconds, sampled as the stage begins.
    switch (envelope.stage)
    {
        // An attack of 0.1 s with a modulation of 0.25 becomes 2.1 s, or 100800 samples at 48000
        // Hz. A modulation of -0.5 would give a negative time and is held at the small minimum.
        // The sum starts from the stored setting each time, so modulation does not pile up over
        // several notes.
        case tessan::ADSR::attack:
            if (attackMod != nullptr)
                envelope.setAttackRate (
                    juce::jmax (8.0f * attackMod[i] + relaxed (settings.attack), 1.0e-6f) * rate);
            break;
        case tessan::ADSR::decay:
            if (decayMod != nullptr)
            {
                if (sustainMod != nullptr)
                    envelope.setSustainLevel (sustainMod[i] + relaxed (settings.sustain));
                envelope.setDecayRate (juce::jmax (8.0f * decayMod[i] + relaxed (settings.decay), 1.0e-5f) *
                                       rate);
            }
            break;
        case tessan::ADSR::sustain:
            if (sustainMod != nullptr)
                envelope.setSustainLevel (sustainMod[i] + relaxed (settings.sustain));
            break;
        case tessan::ADSR::release:
            if (releaseMod != nullptr)
                envelope.setReleaseRate (
                    juce::jmax (8.0f * releaseMod[i] + relaxed (settings.release), 1.0e-5f) * rate);
            break;
        default:
            break;
    }
}

// Times are taken at the first sample of a stage and stay for its length; modulation that moves
// later waits for the next stage. The call comes before process(), so the first step already uses
// them.
float DravikVoice::ampEnvelopeStep (int i)
{
    if (ampEnvelope.stageChanged)
        modulateEnvelopeTimes (ampEnvelope, ampEnvelopeSettings, destAmpAttack, i);
    return ampEnvelope.process();
}

// Plays the multi-sample into the mix. Without a restart it moves one head in runs of equal pitch;
// during a restart it works sample by sample and crossfades two heads. The crossfade assigns to
// the mix and does not add, so this has to run before the sample layer and the filter input.
void DravikVoice::renderInstrument (int start, int end)
{
    auto& p = instrumentPlayer;
    bool& restart = instrumentRestart;
    // Held until the function returns, because current and main point into the wave's sample data.
    const Wave::ScopedRead read (instrumentWave);
    if (!read.canRead() || instrumentWave.isLoading.load (std::memory_order_acquire) ||
        !instrumentWave.isMultiSample.load (std::memory_order_acquire))
        return;

    const auto current = WaveChannels::of (childFor (instrumentWave, p.note));
    if (current.left == nullptr)
        return;

    // While a restart is pending the old head reads the previous note's sample.
    auto main = current;
    if (restart)
        if (const auto previous = WaveChannels::of (childFor (instrumentWave, p.previousNote));
            previous.left != nullptr)
            main = previous;

    const double halfRate = 0.5 * p.hostSampleRate;
    // noteToHz only when the pitch moves.
    float knownPitch = 0.0f;
    double knownFactor = 0.0;
    bool known = false;

    if (!restart)
    {
        // No crossfade: one head, its state in registers for the block.
        double pos = p.position;
        // pos < length - 1 guarantees that the frame after pos exists: in a sample of 1000 frames,
        // 998.7 lies between frames 998 and 999.
        const double last = (double) (main.length - 1);
        const double baseRatio = p.baseRatio;
        const bool reverse = p.reverse;
        double step = 0.0;
        // A run of one pitch: its positions first (a serial sum), then its frames.
        double at[VoiceLanes::chunk];
        int i = start;
        while (i < end)
        {
            // The first test ends a forward head and, being negated, a NaN position too. The
            // second ends a reverse head that has passed the start.
            if (!(pos < last) || pos < 0.0)
                break;
            // known is needed as well as the compare, since a real pitch of 0 would otherwise look
            // like the initial value and leave step at 0.
            if (!known || pitchBuffer[i] != knownPitch)
            {
                knownPitch = pitchBuffer[i];
                knownFactor = WavePlayer::noteToHz (knownPitch) / halfRate;
                known = true;
                step = knownFactor * baseRatio;
            }
            const int to =
                firstDifferent (pitchBuffer, knownPitch, i + 1, juce::jmin (end, i + VoiceLanes::chunk));
            // A run ends at the first new pitch, at the end of the block or after one chunk, the
            // size of at. n is the number of positions the call reports, so i moves on by that
            // many and the loop head tests pos again.
            const int n = WaveChannels::positions (pos, step, reverse, last, at, to - i);
            main.readAtEach (at, mixLeft + i, mixRight + i, n);
            i += n;
        }
        // If the sample was already over, the player keeps its state from the last block that
        // sounded.
        if (i > start)
        {
            p.lastRetrigger = false;
            p.pitchFactor = knownFactor;
            p.left = main.left;
            p.right = main.right;
            p.position = pos;
        }
        return;
    }

    for (int i = start; i < end; ++i)
    {
        double pos = p.position;

        // Each head is tested against its own sample.
        if (!(pos < (double) (main.length - 1)))
        {
            // With no crossfade under way the sample is simply over, and the rest of the mix stays
            // at the zeros it was cleared to.
            if (!restart)
                return;
            // The old head ran out during a crossfade: the new head carries on.
            pos = p.lastRetrigger ? p.fadePosition : 0.0;
            // If the fade had begun, the new head goes on from fadePosition; if the request came
            // just as the old sample ran out, it starts at frame 0. The fade fields return to
            // their resting values so that the next restart finds them ready.
            restart = false;
            p.lastRetrigger = false;
            p.fadeOutGain = 1.0f;
            p.fadeInGain = 0.0f;
            p.fadePosition = 0.0;
            main = current;
            if (!main.canReadAt (pos))
                return;
        }
        else if (pos < 0.0)
            return;
        else if (restart && !p.lastRetrigger)
        {
            // lastRetrigger tells the first sample of a crossfade from the later ones. It lives in
            // the player, so a fade that spans several blocks is set up once.
            p.fadePosition = 0.0;
            p.fadeOutGain = 1.0f;
            p.fadeInGain = 0.0f;
        }
        p.lastRetrigger = restart;

        if (!known || pitchBuffer[i] != knownPitch)
        {
            knownPitch = pitchBuffer[i];
            knownFactor = WavePlayer::noteToHz (knownPitch) / halfRate;
            known = true;
        }
        p.pitchFactor = knownFactor;
        // Both heads advance by this one step, so old and new sample follow the same pitch
        // movement during the fade.
        const double step = p.pitchFactor * p.baseRatio;

        p.left = main.left;
        p.right = main.right;
        float l, r;
        main.readAt (pos, l, r);
        p.position = p.reverse ? pos - step : pos + step;

        if (restart)
        {
            // A new sample too short to be read at this position contributes silence, while the
            // old head goes on fading.
            float newLeft = 0.0f, newRight = 0.0f;
            if (current.canReadAt (p.fadePosition))
                current.readAt (p.fadePosition, newLeft, newRight);
            l = newLeft * p.fadeInGain + l * p.fadeOutGain;
            r = newRight * p.fadeInGain + r * p.fadeOutGain;
            p.fadePosition += step;
            // The gains are used before they move: with a fadeOutStep of 0.25 the old head sounds
            // at 1, 0.75, 0.5 and 0.25, and the fourth step brings it to 0 and ends the fade.
            p.fadeOutGain -= p.fadeOutStep;
            p.fadeInGain = juce::jmin (p.fadeInGain + p.fadeInStep, 1.0f);
            if (!(p.fadeOutGain > 0.0f))
            {
                restart = false;
                p.lastRetrigger = false;
                // The new head becomes the main one exactly where it stands, so its sound goes on
                // without a jump.
                p.position = p.fadePosition;
                p.fadePosition = 0.0;
                p.fadeOutGain = 1.0f;
                p.fadeInGain = 0.0f;
                main = current;
            }
        }

        mixLeft[i] = l;
        mixRight[i] = r;
    }
}

// Adds the layer to the filter's input when output is null, otherwise straight to the output, past
// the filter, volume, velocity and amplitude envelope. It steps the player, the level ramp and the
// sample envelope, so it must run at most once per block; the bypass flag in stage sees to that.
void DravikVoice::renderSampleLayer (juce::AudioBuffer<float>* output, int start, int end)
{
    auto& p = sampleLayerPlayer;
    const float* levelMod = destination (destSampleLevel);
    const float pitchOffset = relaxed (samplePitch);
    const double halfRate = 0.5 * p.hostSampleRate;
    float* left = output != nullptr ? output->getWritePointer (0) : mixLeft;
    float* right = output != nullptr ? output->getWritePointer (1) : mixRight;

    // One read of the layer's Wave for the block.
    std::optional<Wave::ScopedRead> read;
    if (p.wave != nullptr)
        read.emplace (*p.wave);
    const bool readable = read.has_value() && read->canRead();
    float knownPitch = 0.0f;
    double knownFactor = 0.0;
    bool known = false;
    // Turns note pitch plus the layer's offset into pitchFactor and calls noteToHz only when the
    // sum changes. It also runs when the wave cannot be read, so the factor is current once it
    // can.
    const auto followPitchAt = [&] (int i)
    {
        const float pitch = pitchOffset + pitchBuffer[i];
        if (!known || pitch != knownPitch)
        {
            knownPitch = pitch;
            knownFactor = WavePlayer::noteToHz (pitch) / halfRate;
            known = true;
        }
        p.pitchFactor = knownFactor;
    };
    // Read once for the block: the gates move in the note callbacks, not during rendering, so an
    // envelope at rest stays there to the end.
    const bool envelopeRests = atRest (sampleEnvelope);
    const bool direct = readable && p.beginDirectBlock();

    // The frames are read a chunk at a time, then levelled and mixed.
    float readLeft[VoiceLanes::chunk];
    float readRight[VoiceLanes::chunk];
    for (int from = start; from < end; from += VoiceLanes::chunk)
    {
        const int to = juce::jmin (end, from + VoiceLanes::chunk);
        // A player that runs out leaves the remaining frames unwritten, and a wave that cannot be
        // read writes none. Both then count as silence.
        juce::FloatVectorOperations::clear (readLeft, to - from);
        juce::FloatVectorOperations::clear (readRight, to - from);
        if (direct)
        {
            // Runs of one pitch take one step.
            for (int i = from; i < to;)
            {
                // Pitches 60, 60, 60, 61 make a run of three and a run of one. Without pitch
                // following the whole chunk is one run.
                int runEnd = to;
                if (p.followPitch)
                {
                    followPitchAt (i);
                    runEnd = i + 1;
                    // The compare repeats the very sum that followPitchAt formed, so rounding
                    // cannot split a run of equal pitches.
                    while (runEnd < to && pitchOffset + pitchBuffer[runEnd] == knownPitch)
                        ++runEnd;
                }
                p.processDirectRun (readLeft + (i - from), readRight + (i - from), runEnd - i,
                                    p.directStep());
                i = runEnd;
            }
        }
        else if (readable)
            for (int i = from; i < to; ++i)
            {
                if (p.followPitch)
                    followPitchAt (i);
                p.processWhileReading (readLeft[i - from], readRight[i - from]);
            }
        else if (p.followPitch)
            for (int i = from; i < to; ++i)
                followPitchAt (i);

        // Level and envelope each in a pass of their own; a value that does not
        // move is filled in.
        float level[VoiceLanes::chunk];
        float env[VoiceLanes::chunk];
        const int n = to - from;
        // With level and envelope both still, one pass does the work and the two buffers are not
        // filled.
        if (!sampleLevel.isRamping() && envelopeRests)
        {
            addLevelled (left + from, right + from, readLeft, readRight, sampleLevel.target,
                         levelMod != nullptr ? levelMod + from : nullptr, sampleEnvelope.output, n);
            continue;
        }
        if (sampleLevel.isRamping())
            for (int k = 0; k < n; ++k)
                level[k] = sampleLevel.getNextValue();
        else
            juce::FloatVectorOperations::fill (level, sampleLevel.target, n);
        if (levelMod != nullptr)
        {
            // Limited only when modulated, by the same rule as in addLevelled, so the sound does
            // not change when the block switches between the two ways.
            juce::FloatVectorOperations::add (level, levelMod + from, n);
            limitTo (level, 0.0f, 1.0f, n);
        }
        // The envelope moves one step per sample even where the frames are silent, so its timing
        // does not depend on the sample's length.
        if (envelopeRests)
            juce::FloatVectorOperations::fill (env, sampleEnvelope.output, n);
        else
            for (int k = 0; k < n; ++k)
                env[k] = sampleEnvelope.process();
        addProduct (left + from, readLeft, level, env, n);
        addProduct (right + from, readRight, level, env, n);
    }
}

void DravikVoice::beginFilterPass()
{
    // Looks up once per block what the chunks share. prepareFilterChunk relies on these values, so
    // this has to run before the first chunk.
    auto& p = filterPass;
    p.amountMod = destination (destFilterEnvAmount);
    p.cutoffMod = destination (destCutoff);
    p.resonanceMod = destination (destResonance);
    p.amount = relaxed (filterEnvelopeAmount);
    // The cutoff before envelope and modulation: a cutoffPitch of 60 with a key tracking of 0.5
    // and note 64 gives 60 + 32 = 92.
    p.basePitch = (double) relaxed (cutoffPitch) + (double) (filterKeyTrack * noteNumber);
    p.envelopeRests = atRest (filterEnvelope);
    p.lastPitch = 0.0;
}

// Works out pitch and damping for each sample of a chunk and points the lane at them. Both buffers
// belong to the voice and are written from index 0 each time, so the lane has to be rendered
// before the next chunk is prepared.
void DravikVoice::prepareFilterChunk (int from, int to, VoiceLanes::FilterLane& lane)
{
    auto& p = filterPass;
    auto& f = filter;
    const int n = to - from;

    const float* amountMod = p.amountMod != nullptr ? p.amountMod + from : nullptr;
    const float* cutoffMod = p.cutoffMod != nullptr ? p.cutoffMod + from : nullptr;
    if (p.envelopeRests && !filterEnvelope.stageChanged)
        restingFilterPitches (filterPitch, amountMod, p.amount, filterEnvelope.output, cutoffMod, p.basePitch,
                              n);
    else
    {
        // The envelope's amount, sample by sample as the envelope steps (it steps
        // only where the amount is not zero), then the cutoff modulation.
        float amount[VoiceLanes::chunk];
        if (amountMod != nullptr)
            juce::FloatVectorOperations::multiply (amount, amountMod, p.amount, n);
        else
            juce::FloatVectorOperations::fill (amount, p.amount, n);
        for (int k = 0; k < n; ++k)
        {
            // Applied per sample because a stage can change in the middle of a chunk. The index is
            // absolute, unlike k.
            if (filterEnvelope.stageChanged)
                modulateEnvelopeTimes (filterEnvelope, filterEnvelopeSettings, destFilterAttack, from + k);
            if (amount[k] != 0.0f)
                amount[k] *= p.envelopeRests ? filterEnvelope.output : filterEnvelope.process();
            else
                amount[k] = 0.0f;
        }
        if (cutoffMod != nullptr)
            juce::FloatVectorOperations::add (amount, cutoffMod, n);
        toDoubleScaledAndOffset (filterPitch, amount, 127.0, p.basePitch, n);
    }

    if (p.resonanceMod != nullptr)
    {
        // Filter::setResonance's damping for each sample; the filter keeps the last.
        const float* resonance = p.resonanceMod + from;
        dampingForResonance (filterDamping, resonance, f.slope == 1 ? 6.0 : 11.0, n);
        // Leaves the filter with the chunk's last resonance, which endFilterPass and a later
        // change of slope start from. n is at least 1, as the callers loop while from < to.
        f.setResonance (juce::jlimit (0.001f, 1.0f, resonance[n - 1]));
    }
    else
        std::fill (filterDamping, filterDamping + n, f.damping);
    // endFilterPass computes the final coefficients from the last chunk's value.
    p.lastPitch = filterPitch[to - 1 - from];

    lane.pitch = filterPitch;
    lane.damping = filterDamping;
    // These pointers are written through: the filtered audio replaces the mix in place, where
    // renderAfterFilter picks it up, and the integrators carry the filter's memory on to the next
    // chunk.
    lane.left = mixLeft + from;
    lane.right = mixRight + from;
    lane.state = f.integrators;
    lane.sampleRate = f.sampleRate;
    // The same upper limit as in cutoffForPitch, worked out once per chunk and not per sample.
    lane.cutoffLimit = juce::jmin (19000.0, 0.45 * f.sampleRate);
    lane.type = f.filterType;
}

void DravikVoice::endFilterPass()
{
    // One test on the sum covers all four integrators, since an infinity or NaN in any of them
    // makes the sum non-finite too. Without the reset such a value would feed back into each later
    // sample of the voice.
    auto& f = filter;
    // The coefficients are left as the last sample had them.
    f.setCutoff (Filter::cutoffForPitch (filterPass.lastPitch, f.sampleRate));
    // Whatever fed the filter, its state never carries a non-finite value on.
    if (!std::isfinite (f.integrators[0] + f.integrators[1] + f.integrators[2] + f.integrators[3]))
        f.reset();
}

// Filters several voices side by side. With a group size of 4, six voices go as four and then two.
void DravikVoice::renderFilters (DravikVoice* const* voices, int numVoices)
{
    if (numVoices <= 0)
        return;
    // renderVoices gives all voices of a batch the same block, so the first voice's range serves
    // for the others.
    const int s = voices[0]->stage.start;
    const int e = voices[0]->stage.end;
    const int group = VoiceLanes::groupSize (VoiceLanes::path());
    VoiceLanes::FilterLane lanes[VoiceLanes::maxGroup];
    for (int first = 0; first < numVoices; first += group)
    {
        const int count = juce::jmin (group, numVoices - first);
        for (int k = 0; k < count; ++k)
            voices[first + k]->beginFilterPass();
        // The loop over chunks lies outside the loop over voices: a voice's pitch and damping
        // buffers hold one chunk, and a group needs that chunk from all its voices before it can
        // run.
        for (int from = s; from < e; from += VoiceLanes::chunk)
        {
            const int to = juce::jmin (e, from + VoiceLanes::chunk);
            for (int k = 0; k < count; ++k)
                voices[first + k]->prepareFilterChunk (from, to, lanes[k]);
            VoiceLanes::renderFilters (lanes, count, to - from);
        }
        for (int k = 0; k < count; ++k)
            voices[first + k]->endFilterPass();
    }
}

// Renders a batch stage by stage and not voice by voice, so that LFOs and filters of different
// voices can be computed together. A stage is finished for the whole batch before the next begins.
void DravikVoice::renderVoices (DravikVoice* const* voices, int numVoices, juce::AudioBuffer<float>& output,
                                int startSample, int numSamples)
{
    jassert (numVoices <= maxBatch);
    // The local arrays hold maxBatch entries. Voices beyond that are not rendered, so a caller has
    // to split a larger set.
    numVoices = juce::jmin (numVoices, maxBatch);
    bool rendering[maxBatch];
    DravikVoice* withLfos[maxBatch];
    int numWithLfos = 0;
    for (int k = 0; k < numVoices; ++k)
    {
        // False means there is nothing to render, and the voice is left out of all later stages.
        rendering[k] = voices[k]->renderUpToLfos (output, startSample, numSamples);
        if (rendering[k] && voices[k]->stage.lfosRun)
            withLfos[numWithLfos++] = voices[k];
    }
    renderLfos (withLfos, numWithLfos);
    DravikVoice* filtered[maxBatch];
    int numFiltered = 0;
    for (int k = 0; k < numVoices; ++k)
    {
        if (!rendering[k])
            continue;
        voices[k]->renderUpToFilter();
        // A voice whose filter is off keeps its mix as it is. Its filter envelope is not stepped
        // either, since that happens in prepareFilterChunk.
        if (voices[k]->filter.filterType != Filter::off)
            filtered[numFiltered++] = voices[k];
    }
    renderFilters (filtered, numFiltered);
    for (int k = 0; k < numVoices; ++k)
        if (rendering[k])
            voices[k]->renderAfterFilter (output);
}

// A batch of one. Denormals are switched off here for the whole block; renderVoices has no such
// guard of its own.
void DravikVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    const juce::ScopedNoDenormals noDenormals;
    DravikVoice* self = this;
    renderVoices (&self, 1, output, startSample, numSamples);
}

// Clears the destinations, takes over outside changes, then fills pitch, expressions and
// modulation envelopes and sets up the LFO pass. When it returns false the published destination
// values have still been set to zero.
bool DravikVoice::renderUpToLfos (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    auto& matrixState = *state->matrixState;
    const int firstGlobal = matrixState.firstGlobalDestination;
    // Keeps the range inside the voice's own buffers as well as the output: with a bufferSize of
    // 512, a block of 128 samples at 448 is cut to the 64 that fit.
    const int s = juce::jmax (0, startSample);
    const int e = juce::jmin (startSample + numSamples, bufferSize, output.getNumSamples());
    const int n = e - s;

    // Destinations at or above firstGlobal, apart from pitch and volume, are not the voice's to
    // clear or to sum into.
    const auto isVoiceBlockDestination = [&] (int dest)
    {
        return dest < firstGlobal || dest == modulationMatrix->pitchDestination ||
               dest == modulationMatrix->volumeDestination;
    };

    // 1. Clear the voice's destinations.
    for (auto* row : modulationMatrix->connections)
    {
        // Rows that are disabled are cleared as well, so one that was just switched off leaves
        // nothing of the last block behind.
        const int dest = row->dest;
        if (auto* d = destination (dest); d != nullptr && isVoiceBlockDestination (dest))
        {
            if (n > 0)
                juce::FloatVectorOperations::clear (d + s, n);
            tessan::PolledFloat::write (&matrixState.destinationValues[dest], 0.0f);
        }
    }
    // Both output channels are written separately later on, so at least two are needed.
    if (n <= 0 || output.getNumChannels() < 2)
        return false;

    // Requests and settings from outside are taken in before the first ramp moves, so they apply
    // from the block's first sample.
    takeRestartRequest();
    applySettings();
    applyPendingModWheel();

    // 2. Pitch and expressions; while nothing ramps the pitch is one value.
    if (glide.isRamping() || wheelBend.isRamping() || mpeBend.isRamping())
    {
        for (int i = s; i < e; ++i)
        {
            const float g = glide.getNextValue();
            const float w = wheelBend.getNextValue();
            // Stored without the MPE bend. noteStarted uses it as the start of the next mono
            // glide.
            currentPitch = g + w;
            pitchBuffer[i] = mpeBend.getNextValueLandingOnTarget() + g + w;
        }
    }
    else
    {
        // The fill forms the same sum in the same order as the loop above, so the pitch does not
        // shift when the last ramp ends.
        const float g = glide.getNextValue();
        const float w = wheelBend.getNextValue();
        currentPitch = g + w;
        juce::FloatVectorOperations::fill (pitchBuffer + s, mpeBend.getNextValueLandingOnTarget() + g + w, n);
    }
    for (int k = 0; k < numExpressionSlots; ++k)
        expressionSlots[k].renderOutput (expressionBuffers[k] + s, n);

    // 3. Buffers that are not written in full below start at zero.
    const bool lfosRun = lfoOscillator.running.load (std::memory_order_relaxed);
    for (float* b : { mixLeft, mixRight })
        juce::FloatVectorOperations::clear (b + s, n);
    // Matrix rows read these buffers through sources. An envelope that is not in use is not
    // stepped, and without the clear its rows would see the values of an earlier block.
    if (!modEnvelope1.used)
        juce::FloatVectorOperations::clear (envelope1Buffer + s, n);
    if (!modEnvelope2.used)
        juce::FloatVectorOperations::clear (envelope2Buffer + s, n);
    if (!lfosRun)
    {
        juce::FloatVectorOperations::clear (lfo1Buffer + s, n);
        juce::FloatVectorOperations::clear (lfo2Buffer + s, n);
    }

    // 4. Modulation envelopes.
    for (auto [envelope, buffer] :
         { std::pair (&modEnvelope1, envelope1Buffer), { &modEnvelope2, envelope2Buffer } })
    {
        if (!envelope->used)
            continue;
        if (atRest (*envelope))
            juce::FloatVectorOperations::fill (buffer + s, envelope->output, n);
        else
            for (int i = s; i < e; ++i)
                buffer[i] = envelope->process();
    }

    // 5. LFOs, with their destinations summed per sample so one can modulate the other
    // (renderLfos steps them).
    stage = { s, e, false, false, lfosRun, { relaxed (lfoRetrigger[0]), relaxed (lfoRetrigger[1]) } };
    // running can be switched by a matrix change. It is read once and kept in stage, so the
    // clearing above, this setup and renderVoices agree for the whole block.
    if (lfosRun)
    {
        const float* speed1 = destination (destLfo1Speed);
        const float* speed2 = destination (destLfo2Speed);
        float* level1 = destination (destLfo1Level);
        float* level2 = destination (destLfo2Level);
        float* lfoBuffers[2] = { lfo1Buffer, lfo2Buffer };
        auto& lfos = lfoPassLfos;
        for (int k = 0; k < 2; ++k)
        {
            lfos[k].output = lfoBuffers[k];
            lfos[k].oscillatorMode = relaxed (lfoOscillatorMode[k]);
            lfos[k].octave = relaxed (lfoOctave[k]);
            lfos[k].ratePitch = relaxed (lfoPitch[k]);
        }
        lfos[0].speed = speed1;
        lfos[1].speed = speed2;
        // nullptr says that no enabled row modulates the level. An unfed buffer would be all
        // zeros, which is a value and not the same as no modulation.
        lfos[0].levelScale = lfo1LevelModulated ? level1 : nullptr;
        lfos[1].levelScale = lfo2LevelModulated ? level2 : nullptr;

        // The rows summed per sample, resolved once for the block, in row order.
        lfoRowSum.clearRows();
        for (auto* row : modulationMatrix->connections)
        {
            if (!row->enabled || !modulationMatrix->isLfoDestination (row->dest))
                continue;
            float* d = destination (row->dest);
            // Accepts sources 0 to 8. Source 0 has a null entry and drops out at the test below.
            const float* src = juce::isPositiveAndBelow (row->source, 9) ? sources[row->source] : nullptr;
            if (d == nullptr || src == nullptr)
                continue;
            // These rows are summed sample by sample inside the LFO pass. The remaining rows
            // follow in renderUpToFilter, a block at a time.
            lfoRowSum.addRow (d, src, row->modAmt, row->dest);
        }
    }
    return true;
}

void DravikVoice::beginLfoPass (VoiceLanes::LfoLane& lane)
{
    lfoRowSum.beginLanes (lfoOscillator, lfoPassLfos, pitchBuffer, stage.start, stage.end, lane);
}

void DravikVoice::endLfoPass (const VoiceLanes::LfoLane& lane)
{
    lfoRowSum.endLanes (lane, state->matrixState->destinationValues);

    // A free-running LFO is the synthesiser's shared one.
    const float* shared[2] = { synthLfo1Buffer, synthLfo2Buffer };
    float* lfoBuffers[2] = { lfo1Buffer, lfo2Buffer };
    // Copied after endLanes has finished with the voice's own LFOs, so the block-wise rows in
    // renderUpToFilter read the shared values. If no shared buffer is attached, the voice's own
    // output stays.
    const int s = stage.start;
    for (int k = 0; k < 2; ++k)
        if (!stage.retrigger[k] && shared[k] != nullptr)
            juce::FloatVectorOperations::copy (lfoBuffers[k] + s, shared[k] + s, stage.end - s);
}

// Runs the LFOs of a batch in groups. Unlike the filters, a group covers the whole range in one
// call, since its lanes need no per-chunk preparation.
void DravikVoice::renderLfos (DravikVoice* const* voices, int numVoices)
{
    if (numVoices <= 0)
        return;
    const int s = voices[0]->stage.start;
    const int e = voices[0]->stage.end;
    const int group = VoiceLanes::groupSize (VoiceLanes::path());
    VoiceLanes::LfoLane lanes[VoiceLanes::maxGroup];
    for (int first = 0; first < numVoices; first += group)
    {
        const int count = juce::jmin (group, numVoices - first);
        for (int k = 0; k < count; ++k)
            voices[first + k]->beginLfoPass (lanes[k]);
        VoiceLanes::renderLfos (lanes, count, s, e);
        for (int k = 0; k < count; ++k)
            voices[first + k]->endLfoPass (lanes[k]);
    }
}

// Sums the block-wise modulation, completes the pitch and fills the mix that the filter works on.
// It needs finished LFO buffers, so it comes after renderLfos.
void DravikVoice::renderUpToFilter()
{
    auto& matrixState = *state->matrixState;
    const int firstGlobal = matrixState.firstGlobalDestination;
    const int s = stage.start;
    const int e = stage.end;
    const int n = e - s;
    const auto isVoiceBlockDestination = [&] (int dest)
    {
        return dest < firstGlobal || dest == modulationMatrix->pitchDestination ||
               dest == modulationMatrix->volumeDestination;
    };

    // 6. Block-wise modulation.
    for (auto* row : modulationMatrix->connections)
    {
        const int dest = row->dest;
        // Rows for LFO destinations were summed in the LFO pass already, and adding them again
        // would double them.
        if (!row->enabled || modulationMatrix->isLfoDestination (dest) || !isVoiceBlockDestination (dest))
            continue;
        float* d = destination (dest);
        const float* src = juce::isPositiveAndBelow (row->source, 9) ? sources[row->source] : nullptr;
        if (d == nullptr || src == nullptr)
            continue;
        // Rows with the same destination add up: amounts 0.5 and 0.25 on sources at 0.8 and 0.4
        // give 0.4 + 0.1 = 0.5. That is why the buffers were cleared at the start of the block.
        juce::FloatVectorOperations::addWithMultiply (d + s, src + s, row->modAmt, n);
        // Publishes the block's first sample. Each row overwrites the value of the one before, so
        // the last row leaves the full sum.
        tessan::PolledFloat::write (&matrixState.destinationValues[dest], d[s]);
    }

    // 7. Master pitch.
    if (const float* pitchMod = destination (modulationMatrix->pitchDestination))
        juce::FloatVectorOperations::add (pitchBuffer + s, pitchMod + s, n);

    // 8. Instrument.
    renderInstrument (s, e);

    // 9. Sample layer through the filter.
    const bool layerOn = relaxed (sampleOn);
    const bool bypass = relaxed (sampleBypassFilter);
    // A layer that is off has nothing to crossfade; switched on later it must not restart.
    if (!layerOn)
        sampleLayerRestart = false;
    // On this route the layer joins the instrument and shares its filter, volume, velocity and
    // amplitude envelope.
    if (layerOn && !bypass)
        renderSampleLayer (nullptr, s, e);

    // 10. Filter input.
    if (const float* input = destination (destFilterInput))
    {
        // This modulation is added to the audio itself, equally on both sides, so the source is
        // heard through the filter.
        juce::FloatVectorOperations::add (mixLeft + s, input + s, n);
        juce::FloatVectorOperations::add (mixRight + s, input + s, n);
    }

    // renderAfterFilter uses these copies and does not read the parameters again. A bypass
    // switched in between would otherwise render the layer twice in one block, or not at all.
    stage.layerOn = layerOn;
    stage.bypass = bypass;
}

// Puts the mix into the output with gain and amplitude envelope, adds what bypasses the filter,
// and decides whether the voice has ended. The mix has to be filtered by now.
void DravikVoice::renderAfterFilter (juce::AudioBuffer<float>& output)
{
    const int s = stage.start;
    const int e = stage.end;
    const bool layerOn = stage.layerOn;
    const bool bypass = stage.bypass;

    // 11. The filter ran between the two stages (renderFilters).

    // 12. Volume, velocity and the amplitude envelope.
    {
        const float* volumeMod = destination (modulationMatrix->volumeDestination);
        const float volume = relaxed (volumeGain);
        const bool useVelocity = relaxed (velocityOn);
        float* outLeft = output.getWritePointer (0);
        float* outRight = output.getWritePointer (1);
        // A velocity ramp that is switched off does not count as movement, as it is not stepped
        // below either.
        if (volumeMod == nullptr && !(useVelocity && velocity.isRamping()) && atRest (ampEnvelope))
        {
            // Nothing moves: one gain and one envelope value for the block.
            const float gain = useVelocity ? volume * velocity.target : volume;
            const float env = ampEnvelope.output;
            addScaled (outLeft + s, mixLeft + s, gain, env, e - s);
            addScaled (outRight + s, mixRight + s, gain, env, e - s);
        }
        else
            for (int i = s; i < e; ++i)
            {
                // Volume starts anew for each sample. With modulation the sum is limited to 0..1
                // before velocity scales it; without, the volume passes as it is.
                float gain = volume;
                if (volumeMod != nullptr)
                    gain = juce::jlimit (0.0f, 1.0f, gain + volumeMod[i]);
                if (useVelocity)
                    gain *= velocity.isRamping() ? velocity.getNextValue() : velocity.target;
                const float env = ampEnvelopeStep (i);
                outLeft[i] += mixLeft[i] * gain * env;
                outRight[i] += mixRight[i] * gain * env;
            }
    }

    // 13. Sample layer beside the filter.
    if (layerOn && bypass)
        renderSampleLayer (&output, s, e);

    // 14. The voice's release sample.
    const bool releaseAlways = relaxed (releaseSampleOn) && relaxed (releaseSampleAlways) != 0.0f;
    if (releaseAlways && releaseTriggered)
    {
        // Stays true if the release sample cannot be read or is already over, so a missing sample
        // does not keep the voice alive.
        bool ended = true;
        {
            // The inner braces end this read before clearVoice can run.
            const Wave::ScopedRead read (releaseWave);
            const auto channels = read.canRead() && !releaseWave.isLoading.load (std::memory_order_acquire)
                                      ? WaveChannels::of (&releaseWave)
                                      : WaveChannels{};
            if (channels.left != nullptr && releasePlayer.position < (double) (channels.length - 1))
            {
                const auto note = getCurrentlyPlayingNote();
                // A note-off velocity of zero falls back to 35 percent of the note-on velocity: a
                // full strike of 16383 then gives 0.35, before the release gain.
                float g = (float) note.noteOffVelocity.as14BitInt() / mpeFullScale;
                if (g == 0.0f)
                    g = (float) note.noteOnVelocity.as14BitInt() * 0.35f / mpeFullScale;
                g *= relaxed (releaseSampleGain);
                float* outLeft = output.getWritePointer (0);
                float* outRight = output.getWritePointer (1);
                const bool direct = releasePlayer.beginDirectBlock();
                float readLeft[VoiceLanes::chunk];
                float readRight[VoiceLanes::chunk];
                for (int from = s; from < e; from += VoiceLanes::chunk)
                {
                    const int to = juce::jmin (e, from + VoiceLanes::chunk);
                    juce::FloatVectorOperations::clear (readLeft, to - from);
                    juce::FloatVectorOperations::clear (readRight, to - from);
                    // The release sample does not follow pitch, so a whole chunk is one run with
                    // one step.
                    if (direct)
                        releasePlayer.processDirectRun (readLeft, readRight, to - from,
                                                        releasePlayer.directStep());
                    else
                        for (int i = from; i < to; ++i)
                            releasePlayer.processWhileReading (readLeft[i - from], readRight[i - from]);
                    juce::FloatVectorOperations::addWithMultiply (outLeft + from, readLeft, g, to - from);
                    juce::FloatVectorOperations::addWithMultiply (outRight + from, readRight, g, to - from);
                }
                // Tested again after rendering, so the voice can end in the very block in which
                // the sample runs out.
                ended = !(releasePlayer.position < (double) (channels.length - 1));
            }
        }
        // Both have to be over: the release sample may outlast the amplitude envelope, and the
        // reverse. With the release sample switched off, the envelope alone decides below.
        if (ampEnvelope.output <= 0.0f && ended)
            clearVoice();
    }

    // 15. End.
    if (ampEnvelope.output <= 0.0f && !releaseAlways && isActive())
        clearVoice();
}

//==============================================================================
void DravikVoice::bindParametersForLayers (tessan::PluginState& s)
{
    // The callbacks convert a parameter into the unit that rendering needs and store it in a
    // member. They capture this, another reason why a voice must not move in memory.
    const auto bind = [&s] (const juce::String& id, std::function<void (float)> callback)
    { s.bindToFunction (id, callback, true); };
    const auto isOn = [] (float v) { return v != 0.0f; };
    // Decibels to a gain factor: 0 gives 1, -20 gives 0.1 and 20 gives 10.
    const auto decibels = [] (float v) { return (float) std::pow (10.0, 0.05 * (double) v); };

    bind (RELEASE_SAMPLE_ON,
          [this, isOn] (float v) { releaseSampleOn.store (isOn (v), std::memory_order_relaxed); });
    bind (RELEASE_SAMPLE_LEVEL,
          [this, decibels] (float v) { releaseSampleGain.store (decibels (v), std::memory_order_relaxed); });
    bind (RELEASE_SAMPLE_ALWAYS, [this, isOn] (float v)
          { releaseSampleAlways.store (isOn (v) ? 1.0f : 0.0f, std::memory_order_relaxed); });

    const juce::String shapes[numExpressionSlots] = { EXPRESSION1_SHAPE, EXPRESSION2_SHAPE, EXPRESSION3_SHAPE,
                                                      EXPRESSION4_SHAPE };
    for (int k = 0; k < numExpressionSlots; ++k)
        expressionSlots[k].attach (s.getEnvelope (shapes[k]));

    auto* lfo1Table = s.getWavetable (LFO1_WAVETABLE);
    auto* lfo2Table = s.getWavetable (LFO2_WAVETABLE);
    // The two LFOs share four oscillator slots: the odd ones take LFO 1's table, the even ones LFO
    // 2's.
    lfoOscillator.setOsc1Wavetable (lfo1Table);
    lfoOscillator.setOsc2Wavetable (lfo2Table);
    lfoOscillator.setOsc3Wavetable (lfo1Table);
    lfoOscillator.setOsc4Wavetable (lfo2Table);

    bind (SEQ_ON, [this, isOn] (float v) { sequencerOn.store (isOn (v), std::memory_order_relaxed); });

    // Envelope times stay in seconds; the audio thread converts them at the current rate.
    const auto bindEnvelope = [&] (const juce::String& attackId, const juce::String& decayId,
                                   const juce::String& sustainId, const juce::String& releaseId,
                                   EnvelopeSettings& settings)
    {
        // The value goes in before the version is raised, and the increment has release order.
        // Reversed, applySettings could note the new version with the old value and miss the
        // change.
        const auto store = [this] (std::atomic<float>& field, float v)
        {
            field.store (v, std::memory_order_relaxed);
            envelopeSettingsVersion.fetch_add (1, std::memory_order_release);
        };
        // settings is captured by reference, which holds because callers pass members of the
        // voice. store is a local of this lambda and has to be copied.
        bind (attackId, [&settings, store] (float v) { store (settings.attack, v); });
        bind (decayId, [&settings, store] (float v) { store (settings.decay, v); });
        bind (sustainId, [&settings, store] (float v) { store (settings.sustain, v); });
        bind (releaseId, [&settings, store] (float v) { store (settings.release, v); });
    };

    bindEnvelope (SAMPLE_ATTACK, SAMPLE_DECAY, SAMPLE_SUSTAIN, SAMPLE_RELEASE, sampleEnvelopeSettings);
    bind (SAMPLE_BYPASS_FILTER,
          [this, isOn] (float v) { sampleBypassFilter.store (isOn (v), std::memory_order_relaxed); });
    bind (SAMPLE_ON, [this, isOn] (float v) { sampleOn.store (isOn (v), std::memory_order_relaxed); });
    bind (SAMPLE_PITCH, [this] (float v) { samplePitch.store (v, std::memory_order_relaxed); });
    bind (SAMPLE_KEYTRACK,
          [this, isOn] (float v) { sampleKeyTrack.store (isOn (v), std::memory_order_relaxed); });
    bind (SAMPLE_LEVEL,
          [this, decibels] (float v) { sampleLevelTarget.store (decibels (v), std::memory_order_relaxed); });
    bind (SAMPLE_LOOP, [this, isOn] (float v) { sampleLoop.store (isOn (v), std::memory_order_relaxed); });

    bindEnvelope (ENV_ATTACK, ENV_DECAY, ENV_SUSTAIN, ENV_RELEASE, ampEnvelopeSettings);
    bindEnvelope (ENV1_ATTACK, ENV1_DECAY, ENV1_SUSTAIN, ENV1_RELEASE, modEnvelope1Settings);
    bindEnvelope (ENV2_ATTACK, ENV2_DECAY, ENV2_SUSTAIN, ENV2_RELEASE, modEnvelope2Settings);

    const auto bindLfo =
        [&] (int k, const juce::String& speedId, const juce::String& gainId, const juce::String& retrigId,
             const juce::String& phaseId, const juce::String& bipolarId, const juce::String& octaveId,
             const juce::String& smoothId, const juce::String& oscId, bool bipolarBeforePhase)
    {
        // Turns Hz into a pitch; the factor is 1 / 440. 440 Hz gives 69 and 1 Hz gives about
        // -36.4.
        bind (speedId,
              [this, k] (float v)
              {
                  lfoPitch[k].store ((float) (12.0 * std::log2 ((double) v * 0.0022727272727272726) + 69.0),
                                     std::memory_order_relaxed);
              });
        bind (gainId, [this, k] (float v) { lfoGain[k].store (v, std::memory_order_relaxed); });
        bind (retrigId,
              [this, k] (float v) { lfoRetrigger[k].store (v != 0.0f, std::memory_order_relaxed); });
        // The version makes applySettings move the running phase once per change of the parameter
        // and not at each block.
        const auto bindPhase = [&]
        {
            bind (phaseId,
                  [this, k] (float v)
                  {
                      lfoPhase[k].store (v, std::memory_order_relaxed);
                      lfoPhaseVersion[k].fetch_add (1, std::memory_order_release);
                  });
        };
        const auto bindBipolar = [&]
        { bind (bipolarId, [this, k] (float v) { lfoBipolar[k].store (v, std::memory_order_relaxed); }); };
        // Only the order of binding differs between the two LFOs; both parameters are bound either
        // way.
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
        // One step of the parameter lowers the value by an octave: 0 gives 36 semitones, 3 gives
        // 0.
        bind (octaveId,
              [this, k] (float v) { lfoOctave[k].store (36.0f - 12.0f * v, std::memory_order_relaxed); });
        bind (smoothId,
              [this, k] (float v)
              {
                  // An exponential curve from about 1 at v = 0 to exactly 0 at v = 1. Halfway,
                  // 2^6.64 is about 100, which gives 99 x 0.00010001, or roughly 0.0099.
                  const float c = std::pow (2.0f, 13.287712f - 13.287712f * v) * 0.00010001f - 0.00010001f;
                  lfoSmoothing[k].store (c, std::memory_order_relaxed);
              });
        bind (oscId,
              [this, k] (float v) { lfoOscillatorMode[k].store (v != 0.0f, std::memory_order_relaxed); });
    };
    bindLfo (0, LFO1_SPEED, LFO1_GAIN, LFO1_RETRIG, LFO1_PHASE, LFO1_BIPOLAR, LFO1_OCTAVE, LFO1_SMOOTH,
             LFO1_OSC, false);
    bindLfo (1, LFO2_SPEED, LFO2_GAIN, LFO2_RETRIG, LFO2_PHASE, LFO2_BIPOLAR, LFO2_OCTAVE, LFO2_SMOOTH,
             LFO2_OSC, true);

    // The drive is kept, but no stage of the voice runs it.
    bind (FILTER_DRIVE,
          [this] (float v)
          {
              const float d = 4.0f * v + 1.0f;
              filterDrive.store (d, std::memory_order_relaxed);
              overdrive1.drive = d;
              overdrive1.smoothedDrive.setTarget (d);
          });
    // The same conversion from Hz to pitch as for the LFO speed, with the constants folded into
    // one: 1000 Hz gives 119.6 - 36.4, about 83.2.
    bind (FILTER_CUTOFF,
          [this] (float v) {
              cutoffPitch.store ((float) (12.0 * std::log2 ((double) v) - 36.3763),
                                 std::memory_order_relaxed);
          });
    // The factor keeps a full setting at 0.99. The value goes in before the version, as with the
    // envelopes, so applySettings cannot take the new version with the old resonance.
    bind (FILTER_RES,
          [this] (float v)
          {
              filterResonanceSetting.store (0.99f * v, std::memory_order_relaxed);
              resonanceVersion.fetch_add (1, std::memory_order_release);
          });
    // The numbering runs backwards: parameter value 4 becomes type 0 and 1 becomes type 3.
    // Rounding comes before the store because the parameter arrives as a float.
    bind (FILTER_TYPE,
          [this] (float v) {
              filterTypeSetting.store (tessan::roundHalfToEven (4.0 - (double) v), std::memory_order_relaxed);
          });
    // Parameter value 1 becomes slope 0 and 2 becomes slope 1, the one for which setResonance uses
    // the smaller factor. The version makes applySettings rescale the current resonance.
    bind (FILTER_SLOPE,
          [this] (float v)
          {
              filterSlopeSetting.store (tessan::roundHalfToEven ((double) v) - 1, std::memory_order_relaxed);
              slopeVersion.fetch_add (1, std::memory_order_release);
          });
    bind (FILTER_ENV_AMOUNT, [this] (float v) { filterEnvelopeAmount.store (v, std::memory_order_relaxed); });
    bindEnvelope (FILTER_ATTACK, FILTER_DECAY, FILTER_SUSTAIN, FILTER_RELEASE, filterEnvelopeSettings);

    bind (VELOCITY, [this, isOn] (float v) { velocityOn.store (isOn (v), std::memory_order_relaxed); });
    // The limits keep the curve in noteStarted defined: it divides by k, so k must not reach 0,
    // and a k of 1 would leave nothing in the denominator at zero velocity.
    bind (VEL_CURVE, [this] (float v)
          { velocityCurve.store (juce::jmax (juce::jmin (v, 0.999f), 0.005f), std::memory_order_relaxed); });
    bind (VOLUME, [this, decibels] (float v) { volumeGain.store (decibels (v), std::memory_order_relaxed); });
}
