#pragma once

// Included only by the VoiceLanes sources, each of which instantiates it for
// its own vector width (and the AVX2 one with its own target flags): nothing
// here may be shared between them, hence the unnamed namespace.
#include "VoiceLanes.h"

#include <emmintrin.h>
#include <xmmintrin.h>

namespace
{
// The filter stage of up to width x vectors voices, one per lane, written
// once for every width. Ops supplies the lane-wise operations: each must
// round exactly as the scalar one (no fused multiply-add, no approximation).
template <class Ops>
struct VoiceLaneFilterKernel
{
    using D = typename Ops::D;
    using M = typename Ops::M;
    static constexpr int width = Ops::width;
    // Independent recurrences side by side hide each other's latency.
    static constexpr int vectors = Ops::vectors;
    static constexpr int lanesPerGroup = width * vectors;

    // DravikVoice::Filter's constants and types.
    static constexpr double c1 = 16.25477937;
    static constexpr double c2 = -4.456340011;
    static constexpr double c3 = 0.104719689;
    static constexpr double c4 = 10.34811394;
    static constexpr double c5 = -11.34797665;
    enum
    {
        lowPass = 1,
        highPass,
        bandPass,
        notch
    };

    static void run (const VoiceLanes::FilterLane* given, int numLanes, int count) noexcept
    {
        // Masked lanes filter silence into a scratch buffer.
        alignas (64) static const double silence[VoiceLanes::chunk] = {};
        float scratch[VoiceLanes::chunk] = {};
        double scratchState[4] = {};
        VoiceLanes::FilterLane lanes[lanesPerGroup];
        for (int k = 0; k < lanesPerGroup; ++k)
        {
            if (k < numLanes)
                lanes[k] = given[k];
            else
            {
                lanes[k] = given[0];
                lanes[k].pitch = silence;
                lanes[k].damping = silence;
                lanes[k].left = lanes[k].right = scratch;
                lanes[k].state = scratchState;
            }
        }

        // The chunk side by side, sample-major (a vector load per sample
        // and vector), and the filtered channels back to each voice.
        alignas (32) double pitch[VoiceLanes::chunk * lanesPerGroup];
        alignas (32) double damping[VoiceLanes::chunk * lanesPerGroup];
        alignas (32) float left[VoiceLanes::chunk * lanesPerGroup];
        alignas (32) float right[VoiceLanes::chunk * lanesPerGroup];
        const double* pitchOf[lanesPerGroup];
        const double* dampingOf[lanesPerGroup];
        float* leftOf[lanesPerGroup];
        float* rightOf[lanesPerGroup];
        for (int k = 0; k < lanesPerGroup; ++k)
        {
            pitchOf[k] = lanes[k].pitch;
            dampingOf[k] = lanes[k].damping;
            leftOf[k] = lanes[k].left;
            rightOf[k] = lanes[k].right;
        }
        interleave (pitchOf, count, pitch);
        interleave (dampingOf, count, damping);
        interleave (leftOf, count, left);
        interleave (rightOf, count, right);

        Vector vector[vectors];
        for (int v = 0; v < vectors; ++v)
            setUp (lanes + v * width, vector[v]);

        // One type in every lane (a synthesiser's voices share it) needs no
        // selects.
        bool oneType = true;
        for (int k = 1; k < lanesPerGroup; ++k)
            oneType = oneType && lanes[k].type == lanes[0].type;
        if (oneType && lanes[0].type == lowPass)
            steps<lowPass> (vector, count, pitch, damping, left, right);
        else
            steps<0> (vector, count, pitch, damping, left, right);

        deinterleave (left, count, leftOf);
        deinterleave (right, count, rightOf);

        for (int v = 0; v < vectors; ++v)
            for (int lane = 0; lane < width; ++lane)
            {
                double* s = lanes[v * width + lane].state;
                s[0] = Ops::lane (vector[v].s1Left, lane);
                s[1] = Ops::lane (vector[v].s2Left, lane);
                s[2] = Ops::lane (vector[v].s1Right, lane);
                s[3] = Ops::lane (vector[v].s2Right, lane);
            }
    }

private:
    struct Vector
    {
        D rate, limit, s1Left, s2Left, s1Right, s2Right;
        M lowPassMask, highPassMask, bandPassMask;
        // The coefficients of the last sample and what they came from: a
        // cutoff or damping that holds still needs no new divisions.
        D lastPitch, lastDamping, g, dampingPlusG, h;
    };
    static void setUp (const VoiceLanes::FilterLane* lanes, Vector& v) noexcept
    {
        double rate[width], limit[width], s[4][width];
        int type[width];
        for (int lane = 0; lane < width; ++lane)
        {
            const auto& l = lanes[lane];
            rate[lane] = l.sampleRate;
            limit[lane] = l.cutoffLimit;
            for (int k = 0; k < 4; ++k)
                s[k][lane] = l.state[k];
            type[lane] = l.type;
        }
        v.rate = Ops::load (rate);
        v.limit = Ops::load (limit);
        v.s1Left = Ops::load (s[0]);
        v.s2Left = Ops::load (s[1]);
        v.s1Right = Ops::load (s[2]);
        v.s2Right = Ops::load (s[3]);
        // No number equals a NaN: the first sample computes its coefficients.
        v.lastPitch = v.lastDamping = Ops::set (__builtin_nan (""));
        v.g = v.dampingPlusG = v.h = Ops::set (0.0);
        v.lowPassMask = Ops::mask (type, lowPass);
        v.highPassMask = Ops::mask (type, highPass);
        v.bandPassMask = Ops::mask (type, bandPass);
    }

    // g of DravikVoice::Filter::setCutoff at the cutoff of pitch x.
    __attribute__ ((always_inline)) static inline D coefficientG (const Vector& v, D x) noexcept
    {
        // Non-finite pitches give the lowest cutoff; the limits keep the bit trick defined.
        const M finite = Ops::finite (x);
        x = Ops::min (Ops::max (x, Ops::set (-1000.0)), Ops::set (1000.0));
        x = Ops::select (finite, x, Ops::set (-1000.0));
        D f = Ops::upperWord (Ops::add (Ops::mul (x, Ops::set (92448.0833333333)), Ops::set (1066253529.25)));
        f = Ops::mul (Ops::set (440.0), f);
        f = Ops::min (f, v.limit);
        const D hz = Ops::max (Ops::throughFloat (f), Ops::set (50.0));

        const D w = Ops::div (Ops::mul (Ops::set (2.0), hz), v.rate);
        const D u = Ops::mul (w, w);
        const D numerator = Ops::mul (
            Ops::add (Ops::mul (Ops::add (Ops::mul (Ops::set (c3), u), Ops::set (c2)), u), Ops::set (c1)), w);
        const D denominator = Ops::add (Ops::mul (Ops::add (u, Ops::set (c5)), u), Ops::set (c4));
        return Ops::div (numerator, denominator);
    }

    // The vectors spelled out, so that their state stays in registers
    // across the samples instead of going through memory. Type 0: each lane's own.
    template <int type>
    static void steps (Vector* vector, int count, const double* pitch, const double* damping, float* left,
                       float* right) noexcept
    {
        static_assert (vectors == 1 || vectors == 2);
        for (int i = 0; i < count; ++i)
        {
            const int at = i * lanesPerGroup;
            step<type> (vector[0], pitch + at, damping + at, left + at, right + at);
            if constexpr (vectors == 2)
                step<type> (vector[1], pitch + at + width, damping + at + width, left + at + width,
                            right + at + width);
        }
    }

    // The cutoff pitch through DravikVoice::Filter::cutoffForPitch and
    // setCutoff, then one sample of the recurrence on both channels.
    // Inlined, so that the state of the vectors can live in registers.
    template <int type>
    __attribute__ ((always_inline)) static inline void
    step (Vector& v, const double* pitch, const double* damping, float* left, float* right) noexcept
    {
        const D x = Ops::load (pitch);
        const D d = Ops::load (damping);
        const bool newPitch = !Ops::same (x, v.lastPitch);
        if (newPitch)
        {
            v.lastPitch = x;
            v.g = coefficientG (v, x);
        }
        if (newPitch || !Ops::same (d, v.lastDamping))
        {
            v.lastDamping = d;
            v.dampingPlusG = Ops::add (d, v.g);
            v.h = Ops::div (Ops::set (1.0), Ops::add (Ops::mul (v.dampingPlusG, v.g), Ops::set (1.0)));
        }
        const D g = v.g, dampingPlusG = v.dampingPlusG, h = v.h;

        const auto filter = [&] (D in, D& s1, D& s2)
        {
            const D hp = Ops::mul (Ops::sub (Ops::sub (in, Ops::mul (dampingPlusG, s1)), s2), h);
            const D bp = Ops::add (s1, Ops::mul (g, hp));
            const D lp = Ops::add (s2, Ops::mul (g, bp));
            s1 = Ops::add (bp, Ops::mul (g, hp));
            s2 = Ops::add (lp, Ops::mul (g, bp));
            if constexpr (type == lowPass)
                return lp;
            else
                return Ops::select (
                    v.lowPassMask, lp,
                    Ops::select (v.highPassMask, hp, Ops::select (v.bandPassMask, bp, Ops::add (lp, hp))));
        };
        Ops::storeFloat (left, filter (Ops::loadFloat (left), v.s1Left, v.s2Left));
        Ops::storeFloat (right, filter (Ops::loadFloat (right), v.s1Right, v.s2Right));
    }

    // out[i * lanesPerGroup + k] = in[k][i]: two lanes by two samples (doubles)
    // or four by four (floats) at a time.
    static void interleave (const double* const* in, int count, double* out) noexcept
    {
        int k = 0;
        for (; k + 2 <= lanesPerGroup; k += 2)
        {
            int i = 0;
            for (; i + 2 <= count; i += 2)
            {
                const __m128d a = _mm_loadu_pd (in[k] + i), b = _mm_loadu_pd (in[k + 1] + i);
                _mm_storeu_pd (out + i * lanesPerGroup + k, _mm_unpacklo_pd (a, b));
                _mm_storeu_pd (out + (i + 1) * lanesPerGroup + k, _mm_unpackhi_pd (a, b));
            }
            for (; i < count; ++i)
            {
                out[i * lanesPerGroup + k] = in[k][i];
                out[i * lanesPerGroup + k + 1] = in[k + 1][i];
            }
        }
        for (; k < lanesPerGroup; ++k)
            for (int i = 0; i < count; ++i)
                out[i * lanesPerGroup + k] = in[k][i];
    }
    static void interleave (float* const* in, int count, float* out) noexcept
    {
        int k = 0;
        for (; k + 4 <= lanesPerGroup; k += 4)
        {
            int i = 0;
            for (; i + 4 <= count; i += 4)
            {
                __m128 r0 = _mm_loadu_ps (in[k] + i), r1 = _mm_loadu_ps (in[k + 1] + i),
                       r2 = _mm_loadu_ps (in[k + 2] + i), r3 = _mm_loadu_ps (in[k + 3] + i);
                _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                _mm_storeu_ps (out + i * lanesPerGroup + k, r0);
                _mm_storeu_ps (out + (i + 1) * lanesPerGroup + k, r1);
                _mm_storeu_ps (out + (i + 2) * lanesPerGroup + k, r2);
                _mm_storeu_ps (out + (i + 3) * lanesPerGroup + k, r3);
            }
            for (; i < count; ++i)
                for (int j = k; j < k + 4; ++j)
                    out[i * lanesPerGroup + j] = in[j][i];
        }
        for (; k < lanesPerGroup; ++k)
            for (int i = 0; i < count; ++i)
                out[i * lanesPerGroup + k] = in[k][i];
    }
    // The way back: out[k][i] = in[i * lanesPerGroup + k].
    static void deinterleave (const float* in, int count, float* const* out) noexcept
    {
        int k = 0;
        for (; k + 4 <= lanesPerGroup; k += 4)
        {
            int i = 0;
            for (; i + 4 <= count; i += 4)
            {
                __m128 r0 = _mm_loadu_ps (in + i * lanesPerGroup + k),
                       r1 = _mm_loadu_ps (in + (i + 1) * lanesPerGroup + k),
                       r2 = _mm_loadu_ps (in + (i + 2) * lanesPerGroup + k),
                       r3 = _mm_loadu_ps (in + (i + 3) * lanesPerGroup + k);
                _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                _mm_storeu_ps (out[k] + i, r0);
                _mm_storeu_ps (out[k + 1] + i, r1);
                _mm_storeu_ps (out[k + 2] + i, r2);
                _mm_storeu_ps (out[k + 3] + i, r3);
            }
            for (; i < count; ++i)
                for (int j = k; j < k + 4; ++j)
                    out[j][i] = in[i * lanesPerGroup + j];
        }
        for (; k < lanesPerGroup; ++k)
            for (int i = 0; i < count; ++i)
                out[k][i] = in[i * lanesPerGroup + k];
    }
};
} // namespace
