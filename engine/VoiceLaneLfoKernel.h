#pragma once

// Included only by the VoiceLanes sources, each of which instantiates it for
// its own vector width (and the AVX2 one with its own target flags): nothing
// here may be shared between them, hence the unnamed namespace.
#include "VoiceLanes.h"

#include <xmmintrin.h>

namespace
{
// The LFO stage of voices side by side, two lanes (LFO 1 and 2) a voice, in
// two vectors: the steps of SSEBandlimitedWavetableOsc::nextSamplesOfLanes in
// the same order. The voices' updates come at different samples, so they run
// per voice where one is due, between two steps. FOps supplies the lane-wise
// float operations, each rounding exactly as the scalar one, and the table
// indices: the truncated position past the lane's offset, at most its limit.
template <class FOps>
struct VoiceLaneLfoKernel
{
    using F = typename FOps::F;
    using M = typename FOps::M;
    static constexpr int width = FOps::width;
    static constexpr int lanes = width * 2;
    static constexpr int voicesPerGroup = lanes / 2;

    static void run (VoiceLanes::LfoLane* voices, int numVoices, int first, int end) noexcept
    {
        // Masked lanes read a silent table and write nowhere.
        alignas (16) static const float silence[2] = {};
        alignas (32) float phase[lanes] = {}, increment[lanes] = {}, smoothed[lanes] = {}, wrap[lanes] = {},
                           gain[lanes] = {}, smoothing[lanes] = {}, bipolar[lanes] = {};
        std::int32_t offset[lanes] = {};
        std::uint32_t limit[lanes] = {};
        const float* table[lanes];
        float* output[lanes] = {};
        for (int j = 0; j < lanes; ++j)
            table[j] = silence;
        for (int v = 0; v < numVoices; ++v)
            for (int k = 0; k < 2; ++k)
            {
                const auto& l = voices[v];
                const int j = 2 * v + k;
                phase[j] = l.phase[k];
                increment[j] = l.increment[k];
                smoothed[j] = l.smoothed[k];
                wrap[j] = l.wrap[k];
                gain[j] = l.gain[k];
                smoothing[j] = l.smoothing[k];
                bipolar[j] = l.bipolar[k];
                offset[j] = l.offset[k];
                limit[j] = l.limit[k];
                table[j] = l.table[k];
                output[j] = l.output[k];
            }

        // The outputs go to a sample-major span first (a vector store per
        // sample) and out to each lane's buffer from there: all of a voice's
        // before its update, which may read them, and the rest when the span
        // is full or the pass ends.
        alignas (32) float held[heldSpan][lanes];
        int heldFrom = first;
        int written[voicesPerGroup];
        for (int v = 0; v < voicesPerGroup; ++v)
            written[v] = first;
        const auto writeOut = [&] (int v, int to)
        {
            writePair (&held[0][2 * v], heldFrom, written[v], to, output[2 * v], output[2 * v + 1]);
            written[v] = to;
        };

        Vector lo, hi;
        setUp (lo, 0, phase, increment, smoothed, wrap, gain, smoothing, bipolar);
        setUp (hi, width, phase, increment, smoothed, wrap, gain, smoothing, bipolar);

        int next = nextUpdate (voices, numVoices, first);
        for (int i = first; i < end; ++i)
        {
            if (i == next)
            {
                for (int v = 0; v < numVoices; ++v)
                {
                    auto& l = voices[v];
                    if (l.nextUpdate != i)
                        continue;
                    writeOut (v, i);
                    l.update (l.owner, i, l);
                    l.nextUpdate = i + VoiceLanes::lfoUpdateInterval;
                    for (int k = 0; k < 2; ++k)
                    {
                        increment[2 * v + k] = l.increment[k];
                        offset[2 * v + k] = l.offset[k];
                    }
                }
                lo.inc = FOps::load (increment);
                hi.inc = FOps::load (increment + width);
                next = nextUpdate (voices, numVoices, first);
            }

            float* row = held[i - heldFrom];
            step (lo, table, offset, limit, row);
            step (hi, table + width, offset + width, limit + width, row + width);
            if (i + 1 - heldFrom == heldSpan)
            {
                for (int v = 0; v < numVoices; ++v)
                    writeOut (v, i + 1);
                heldFrom = i + 1;
            }
        }
        for (int v = 0; v < numVoices; ++v)
            writeOut (v, end);

        FOps::store (phase, lo.p);
        FOps::store (phase + width, hi.p);
        FOps::store (smoothed, lo.s);
        FOps::store (smoothed + width, hi.s);
        for (int v = 0; v < numVoices; ++v)
            for (int k = 0; k < 2; ++k)
            {
                voices[v].phase[k] = phase[2 * v + k];
                voices[v].smoothed[k] = smoothed[2 * v + k];
            }
    }

private:
    static constexpr int heldSpan = 64;

    struct Vector
    {
        F p, inc, s, w, g, c;
        M asIs, shifted;
    };

    static void setUp (Vector& v, int base, const float* phase, const float* increment, const float* smoothed,
                       const float* wrap, const float* gain, const float* smoothing,
                       const float* bipolar) noexcept
    {
        v.p = FOps::load (phase + base);
        v.inc = FOps::load (increment + base);
        v.s = FOps::load (smoothed + base);
        v.w = FOps::load (wrap + base);
        v.g = FOps::load (gain + base);
        v.c = FOps::load (smoothing + base);
        const F b = FOps::load (bipolar + base);
        v.asIs = FOps::greater (b, FOps::set (0.0f));
        v.shifted = FOps::less (b, FOps::set (1.0f));
    }

    // Samples from .. to - 1 of two neighbouring lanes of the span (rows of
    // `lanes` floats from sample heldFrom) out to their buffers: four rows at
    // a time, each row's pair one 8-byte read, two shuffles parting them.
    static void writePair (const float* column, int heldFrom, int from, int to, float* first,
                           float* second) noexcept
    {
        const auto pairAt = [column, heldFrom] (int t)
        { return reinterpret_cast<const __m64*> (column + (t - heldFrom) * lanes); };
        int t = from;
        for (; t + 4 <= to; t += 4)
        {
            const __m128 r01 = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), pairAt (t)), pairAt (t + 1));
            const __m128 r23 = _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), pairAt (t + 2)), pairAt (t + 3));
            _mm_storeu_ps (first + t, _mm_shuffle_ps (r01, r23, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_storeu_ps (second + t, _mm_shuffle_ps (r01, r23, _MM_SHUFFLE (3, 1, 3, 1)));
        }
        for (; t < to; ++t)
        {
            const float* row = column + (t - heldFrom) * lanes;
            first[t] = row[0];
            second[t] = row[1];
        }
    }

    // One sample of a vector's lanes; inlined so that its state can stay in registers.
    __attribute__ ((always_inline)) static inline void step (Vector& v, const float* const* table,
                                                             const std::int32_t* offset,
                                                             const std::uint32_t* limit, float* out) noexcept
    {
        const F zero = FOps::set (0.0f), one = FOps::set (1.0f), half = FOps::set (0.5f);
        F x = FOps::add (v.p, v.inc);
        x = FOps::select (FOps::greaterOrEqual (x, one), FOps::sub (x, one), x);
        if (!FOps::all (FOps::both (FOps::greaterOrEqual (x, zero), FOps::less (x, one))))
        {
            alignas (32) float t[width];
            FOps::store (t, x);
            for (int l = 0; l < width; ++l)
                if (!(t[l] >= 0.0f && t[l] < 1.0f))
                    t[l] = wrapPhase (t[l]);
            x = FOps::load (t);
        }
        v.p = x;

        const F pos = FOps::mul (x, v.w);
        alignas (32) std::uint32_t index[width];
        FOps::storeIndices (index, offset, limit, pos);
        const F frac = FOps::sub (pos, FOps::truncated (pos));
        F a, b;
        FOps::readPairs (table, index, a, b);
        const F value = FOps::add (a, FOps::mul (FOps::sub (b, a), frac));
        const F shaped = FOps::add (FOps::keep (v.asIs, value),
                                    FOps::keep (v.shifted, FOps::add (FOps::mul (half, value), half)));
        v.s = FOps::add (v.s, FOps::mul (FOps::sub (FOps::mul (shaped, v.g), v.s), v.c));
        FOps::storeAligned (out, v.s);
    }

    static int nextUpdate (const VoiceLanes::LfoLane* voices, int numVoices, int first) noexcept
    {
        int next = voices[0].nextUpdate;
        for (int v = 1; v < numVoices; ++v)
            next = voices[v].nextUpdate < next ? voices[v].nextUpdate : next;
        return next < first ? first : next;
    }

    // As SSEBandlimitedWavetableOsc's: a phase that left [0, 1) by more than one step.
    static float wrapPhase (float x) noexcept
    {
        if (!__builtin_isfinite (x))
            return 0.0f;
        x -= __builtin_floorf (x);
        return x < 1.0f ? x : 0.0f;
    }
};
} // namespace
