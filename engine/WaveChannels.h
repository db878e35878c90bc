#pragma once

#include "Wave.h"

#include <emmintrin.h>

// The two channel arrays of a loaded Wave. A loaded Wave always holds two
// channels; anything else reads as empty and plays nothing.
struct WaveChannels
{
    const float* left = nullptr;
    const float* right = nullptr;
    int length = 0;

    // Valid only below length - 1: the read uses the next sample too.
    bool canReadAt (double pos) const { return left != nullptr && pos >= 0.0 && pos < (double) (length - 1); }

    // Linear interpolation between the samples around pos.
    void readAt (double pos, float& l, float& r) const
    {
        const auto i = (int) pos;
        const auto f = (float) (pos - (double) i);
        l = left[i] * (1.0f - f) + left[i + 1] * f;
        r = right[i] * (1.0f - f) + right[i + 1] * f;
    }

    // Up to n positions from pos, each the last plus step (minus when
    // reversed), while they stay readable below last: writes them to at,
    // leaves pos after the last and returns how many. With a step of zero or
    // more the sum runs first and only its ends are tested, since each
    // rounded sum moves the same way.
    static int positions (double& pos, double step, bool reverse, double last, double* at, int n) noexcept
    {
        if (n <= 0)
            return 0;
        if (step >= 0.0)
        {
            double p = pos;
            if (reverse)
                for (int j = 0; j < n; ++j)
                {
                    at[j] = p;
                    p -= step;
                }
            else
                for (int j = 0; j < n; ++j)
                {
                    at[j] = p;
                    p += step;
                }
            const double low = reverse ? at[n - 1] : at[0];
            const double high = reverse ? at[0] : at[n - 1];
            if (low >= 0.0 && high < last)
            {
                pos = p;
                return n;
            }
        }
        double p = pos;
        int j = 0;
        for (; j < n && p >= 0.0 && p < last; ++j)
        {
            at[j] = p;
            p = reverse ? p - step : p + step;
        }
        pos = p;
        return j;
    }

    // readAt at each of n positions (each valid), four at a time with the
    // same operations lane by lane, so the frames are the same bits.
    void readAtEach (const double* pos, float* l, float* r, int n) const noexcept
    {
        int k = 0;
        for (; k + 4 <= n; k += 4)
        {
            const __m128d p01 = _mm_loadu_pd (pos + k);
            const __m128d p23 = _mm_loadu_pd (pos + k + 2);
            const __m128i i01 = _mm_cvttpd_epi32 (p01);
            const __m128i i23 = _mm_cvttpd_epi32 (p23);
            const __m128 f = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (p01, _mm_cvtepi32_pd (i01))),
                                            _mm_cvtpd_ps (_mm_sub_pd (p23, _mm_cvtepi32_pd (i23))));
            const __m128 g = _mm_sub_ps (_mm_set1_ps (1.0f), f);
            const int at[4] = { _mm_cvtsi128_si32 (i01), _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i01, 1)),
                                _mm_cvtsi128_si32 (i23), _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i23, 1)) };
            _mm_storeu_ps (l + k, interpolate (left, at, f, g));
            _mm_storeu_ps (r + k, interpolate (right, at, f, g));
        }
        for (; k < n; ++k)
            readAt (pos[k], l[k], r[k]);
    }

    static WaveChannels of (const Wave* w)
    {
        if (w == nullptr || w->buffer == nullptr || w->buffer->getNumChannels() < 2)
            return {};
        return { w->buffer->getReadPointer (0), w->buffer->getReadPointer (1), w->buffer->getNumSamples() };
    }

private:
    // x[at] * g + x[at + 1] * f for four frames: each pair of samples is one
    // 8-byte read, and two shuffles part them.
    static __m128 interpolate (const float* x, const int* at, __m128 f, __m128 g) noexcept
    {
        const __m128 p01 =
            _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (x + at[0])),
                          reinterpret_cast<const __m64*> (x + at[1]));
        const __m128 p23 =
            _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (x + at[2])),
                          reinterpret_cast<const __m64*> (x + at[3]));
        const __m128 a = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 b = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (3, 1, 3, 1));
        return _mm_add_ps (_mm_mul_ps (a, g), _mm_mul_ps (b, f));
    }
};
