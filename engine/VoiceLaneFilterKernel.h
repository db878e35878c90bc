#pragma once

// Included only by the VoiceLanes sources, each of which instantiates it for
// its own vector width (and the AVX2 one with its own target flags): nothing
// here may be shared between them, hence the unnamed namespace.
#include "VoiceLanes.h"

#include <cstring>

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

        Vector vector[vectors];
        for (int v = 0; v < vectors; ++v)
            setUp (lanes + v * width, vector[v]);

        // The vectors spelled out, so that their state stays in registers
        // across the samples instead of going through memory.
        static_assert (vectors == 1 || vectors == 2);
        for (int i = 0; i < count; ++i)
        {
            step (vector[0], i);
            if constexpr (vectors == 2)
                step (vector[1], i);
        }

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
        const double* pitch[width];
        const double* damping[width];
        float* left[width];
        float* right[width];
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
            v.pitch[lane] = l.pitch;
            v.damping[lane] = l.damping;
            v.left[lane] = l.left;
            v.right[lane] = l.right;
        }
        v.rate = Ops::load (rate);
        v.limit = Ops::load (limit);
        v.s1Left = Ops::load (s[0]);
        v.s2Left = Ops::load (s[1]);
        v.s1Right = Ops::load (s[2]);
        v.s2Right = Ops::load (s[3]);
        v.lowPassMask = Ops::mask (type, lowPass);
        v.highPassMask = Ops::mask (type, highPass);
        v.bandPassMask = Ops::mask (type, bandPass);
    }

    // The cutoff pitch through DravikVoice::Filter::cutoffForPitch and
    // setCutoff, then one sample of the recurrence on both channels.
    // Inlined, so that the state of the vectors can live in registers.
    __attribute__ ((always_inline)) static inline void step (Vector& v, int i) noexcept
    {
        D x = Ops::gather (v.pitch, i);
        const D damping = Ops::gather (v.damping, i);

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
        const D g = Ops::div (numerator, denominator);
        const D dampingPlusG = Ops::add (damping, g);
        const D h = Ops::div (Ops::set (1.0), Ops::add (Ops::mul (dampingPlusG, g), Ops::set (1.0)));

        const auto filter = [&] (D in, D& s1, D& s2)
        {
            const D hp = Ops::mul (Ops::sub (Ops::sub (in, Ops::mul (dampingPlusG, s1)), s2), h);
            const D bp = Ops::add (s1, Ops::mul (g, hp));
            const D lp = Ops::add (s2, Ops::mul (g, bp));
            s1 = Ops::add (bp, Ops::mul (g, hp));
            s2 = Ops::add (lp, Ops::mul (g, bp));
            return Ops::select (
                v.lowPassMask, lp,
                Ops::select (v.highPassMask, hp, Ops::select (v.bandPassMask, bp, Ops::add (lp, hp))));
        };
        Ops::scatter (v.left, i, filter (Ops::gatherFloat (v.left, i), v.s1Left, v.s2Left));
        Ops::scatter (v.right, i, filter (Ops::gatherFloat (v.right, i), v.s1Right, v.s2Right));
    }
};
} // namespace
