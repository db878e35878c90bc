#pragma once

// Included only by the VoiceLanes sources, each of which instantiates it for
// its own vector width (and the AVX2 one with its own target flags): nothing
// here may be shared between them, hence the unnamed namespace.
#include "VoiceLanes.h"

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
    static constexpr int vectors = 2;
    static constexpr int lanes = width * vectors;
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
        const int activeLanes = 2 * numVoices;

        const F zero = FOps::set (0.0f), one = FOps::set (1.0f), half = FOps::set (0.5f);
        F p[vectors], inc[vectors], s[vectors], w[vectors], g[vectors], c[vectors];
        M asIs[vectors], shifted[vectors];
        for (int v = 0; v < vectors; ++v)
        {
            p[v] = FOps::load (phase + v * width);
            inc[v] = FOps::load (increment + v * width);
            s[v] = FOps::load (smoothed + v * width);
            w[v] = FOps::load (wrap + v * width);
            g[v] = FOps::load (gain + v * width);
            c[v] = FOps::load (smoothing + v * width);
            const F b = FOps::load (bipolar + v * width);
            asIs[v] = FOps::greater (b, zero);
            shifted[v] = FOps::less (b, one);
        }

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
                    l.update (l.owner, i, l);
                    l.nextUpdate = i + VoiceLanes::lfoUpdateInterval;
                    for (int k = 0; k < 2; ++k)
                    {
                        increment[2 * v + k] = l.increment[k];
                        offset[2 * v + k] = l.offset[k];
                    }
                }
                for (int v = 0; v < vectors; ++v)
                    inc[v] = FOps::load (increment + v * width);
                next = nextUpdate (voices, numVoices, first);
            }

            for (int v = 0; v < vectors; ++v)
            {
                const int base = v * width;
                F x = FOps::add (p[v], inc[v]);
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
                p[v] = x;

                const F pos = FOps::mul (x, w[v]);
                alignas (32) std::uint32_t index[width];
                FOps::storeIndices (index, offset + base, limit + base, pos);
                const F frac = FOps::sub (pos, FOps::truncated (pos));
                alignas (32) float a[width], b[width];
#pragma GCC unroll 8
                for (int l = 0; l < width; ++l)
                {
                    a[l] = table[base + l][index[l]];
                    b[l] = table[base + l][index[l] + 1];
                }
                const F av = FOps::load (a);
                const F value = FOps::add (av, FOps::mul (FOps::sub (FOps::load (b), av), frac));
                const F shaped =
                    FOps::add (FOps::keep (asIs[v], value),
                               FOps::keep (shifted[v], FOps::add (FOps::mul (half, value), half)));
                s[v] = FOps::add (s[v], FOps::mul (FOps::sub (FOps::mul (shaped, g[v]), s[v]), c[v]));

                alignas (32) float out[width];
                FOps::store (out, s[v]);
                if (base + width <= activeLanes)
                {
#pragma GCC unroll 8
                    for (int l = 0; l < width; ++l)
                        output[base + l][i] = out[l];
                }
                else
                    for (int l = 0; base + l < activeLanes; ++l)
                        output[base + l][i] = out[l];
            }
        }

        for (int v = 0; v < vectors; ++v)
        {
            FOps::store (phase + v * width, p[v]);
            FOps::store (smoothed + v * width, s[v]);
        }
        for (int v = 0; v < numVoices; ++v)
            for (int k = 0; k < 2; ++k)
            {
                voices[v].phase[k] = phase[2 * v + k];
                voices[v].smoothed[k] = smoothed[2 * v + k];
            }
    }

private:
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
