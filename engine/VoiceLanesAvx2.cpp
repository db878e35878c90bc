// VoiceLanes' AVX2 renderer, compiled on its own with -mavx2 -ffp-contract=off
// and without the precompiled JUCE headers: no inline function of another
// header may be compiled here for AVX2 and then picked by the linker for code
// that runs where AVX2 is missing. Called only where the processor has AVX2.
#include "VoiceLanes.h"

#include "VoiceLaneFilterKernel.h"
#include "VoiceLaneLfoKernel.h"

#include <immintrin.h>

namespace
{
// Four voices per vector.
struct Avx2Ops
{
    using D = __m256d;
    using M = __m256d;
    static constexpr int width = 4;
    // Two vectors of four doubles hold one full group of eight voices, the maxGroup that
    // renderFiltersAvx2 asserts.
    static constexpr int vectors = 2;

    static D set (double v) noexcept { return _mm256_set1_pd (v); }
    static D load (const double* p) noexcept { return _mm256_loadu_pd (p); }
    // Reads one lane by way of a stack copy; l must be 0 to 3. The aligned store needs the array
    // on a 32-byte boundary, hence the alignas.
    static double lane (D v, int l) noexcept
    {
        alignas (32) double a[4];
        _mm256_store_pd (a, v);
        return a[l];
    }
    // Sets every bit of a lane whose type equals wanted and clears the others. The intrinsic takes
    // its highest lane first, so type[0] comes last to land in lane 0: types 1, 2, 1, 1 with
    // wanted 1 set lanes 0, 2 and 3. Read as a double a set lane is NaN, so a mask suits select,
    // not arithmetic.
    static M mask (const int* type, int wanted) noexcept
    {
        return _mm256_castsi256_pd (_mm256_set_epi64x (type[3] == wanted ? -1 : 0, type[2] == wanted ? -1 : 0,
                                                       type[1] == wanted ? -1 : 0,
                                                       type[0] == wanted ? -1 : 0));
    }
    static D loadFloat (const float* p) noexcept { return _mm256_cvtps_pd (_mm_loadu_ps (p)); }
    static void storeFloat (float* p, D v) noexcept { _mm_storeu_ps (p, _mm256_cvtpd_ps (v)); }
    static D add (D a, D b) noexcept { return _mm256_add_pd (a, b); }
    static D sub (D a, D b) noexcept { return _mm256_sub_pd (a, b); }
    static D mul (D a, D b) noexcept { return _mm256_mul_pd (a, b); }
    static D div (D a, D b) noexcept { return _mm256_div_pd (a, b); }
    // When either operand is NaN, min and max return the second one, so the order of a and b
    // matters wherever a NaN can arrive.
    static D min (D a, D b) noexcept { return _mm256_min_pd (a, b); }
    static D max (D a, D b) noexcept { return _mm256_max_pd (a, b); }
    // x - x is zero for a finite x but NaN for an infinity or a NaN, and the ordered compare is
    // false on NaN, so only finite lanes are set.
    static M finite (D x) noexcept
    {
        return _mm256_cmp_pd (_mm256_sub_pd (x, x), _mm256_setzero_pd(), _CMP_EQ_OQ);
    }
    // True only when all four lanes are equal (15 is four set sign bits). One NaN lane makes it
    // false; +0 and -0 count as equal.
    static bool same (D a, D b) noexcept
    {
        return _mm256_movemask_pd (_mm256_cmp_pd (a, b, _CMP_EQ_OQ)) == 15;
    }
    // The blend takes its second operand where the mask is set, so a and b are passed swapped: a
    // where m is set, b elsewhere.
    static D select (M m, D a, D b) noexcept { return _mm256_blendv_pd (b, a, m); }
    static D throughFloat (D x) noexcept { return _mm256_cvtps_pd (_mm256_cvtpd_ps (x)); }
    // Truncates each lane to a 32-bit integer and moves it into the high half of the double's
    // bits, the low half zero. 1072693248.0 is 0x3FF00000 and so becomes 1.0. The input must fit a
    // signed 32-bit integer.
    static D upperWord (D x) noexcept
    {
        return _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_cvtepu32_epi64 (_mm256_cvttpd_epi32 (x)), 32));
    }
};

// Eight lanes per vector.
struct Avx2FloatOps
{
    using F = __m256;
    using M = __m256;
    static constexpr int width = 8;

    static F set (float v) noexcept { return _mm256_set1_ps (v); }
    static F load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    static void store (float* p, F v) noexcept { _mm256_storeu_ps (p, v); }
    static F add (F a, F b) noexcept { return _mm256_add_ps (a, b); }
    static F sub (F a, F b) noexcept { return _mm256_sub_ps (a, b); }
    static F mul (F a, F b) noexcept { return _mm256_mul_ps (a, b); }
    // The comparisons are ordered: a lane with a NaN on either side gives false in all three.
    static M greater (F a, F b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    static M less (F a, F b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    static M greaterOrEqual (F a, F b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GE_OQ); }
    static M both (M a, M b) noexcept { return _mm256_and_ps (a, b); }
    static bool all (M m) noexcept { return _mm256_movemask_ps (m) == 0xff; }
    static F select (M m, F a, F b) noexcept { return _mm256_blendv_ps (b, a, m); }
    // Leaves a where the mask is set and gives +0 elsewhere, which saves a blend against zero.
    static F keep (M m, F a) noexcept { return _mm256_and_ps (m, a); }
    static void storeIndices (std::uint32_t* index, const std::int32_t* offset, const std::uint32_t* limit,
                              F pos) noexcept
    {
        // The position is truncated towards zero and added to the table's offset: offset 4096 and
        // position 12.7 give index 4108.
        const __m256i i = _mm256_add_epi32 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (offset)),
                                            _mm256_cvttps_epi32 (pos));
        // The minimum is unsigned, so a negative sum wraps to a huge value and is held at the
        // limit as well. This one step bounds the index at both ends, and readPairs relies on it
        // because it also reads the sample after the index.
        _mm256_storeu_si256 (
            reinterpret_cast<__m256i*> (index),
            _mm256_min_epu32 (i, _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (limit))));
    }
    static F truncated (F v) noexcept { return _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (v)); }
    // p must lie on a 32-byte boundary, or the store faults; store takes any address.
    static void storeAligned (float* p, F v) noexcept { _mm256_store_ps (p, v); }
    // a = table[index], b = table[index + 1], lane by lane: each pair is one
    // 8-byte read, and two shuffles part them.
    static void readPairs (const float* const* table, const std::uint32_t* index, F& a, F& b) noexcept
    {
        // The 256-bit shuffles work within each 128-bit half, so lanes 0, 1, 4, 5 share one vector
        // and 2, 3, 6, 7 the other. The even elements then come out as a for lanes 0 to 7 in
        // order, the odd ones as b, with no further permute.
        const __m256 p0145 = _mm256_insertf128_ps (_mm256_castps128_ps256 (pairsOf (table, index, 0)),
                                                   pairsOf (table, index, 4), 1);
        const __m256 p2367 = _mm256_insertf128_ps (_mm256_castps128_ps256 (pairsOf (table, index, 2)),
                                                   pairsOf (table, index, 6), 1);
        a = _mm256_shuffle_ps (p0145, p2367, _MM_SHUFFLE (2, 0, 2, 0));
        b = _mm256_shuffle_ps (p0145, p2367, _MM_SHUFFLE (3, 1, 3, 1));
    }
    // The pairs of lanes l and l + 1.
    static __m128 pairsOf (const float* const* table, const std::uint32_t* index, int l) noexcept
    {
        // Lane l fills the lower two floats and lane l + 1 the upper two, giving a, b, a, b. Each
        // lane has its own table pointer, and neither load needs alignment.
        const __m128 low =
            _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (table[l] + index[l]));
        return _mm_loadh_pi (low, reinterpret_cast<const __m64*> (table[l + 1] + index[l + 1]));
    }
};
} // namespace

void VoiceLanes::renderFiltersAvx2 (const FilterLane* lanes, int numLanes, int count) noexcept
{
    constexpr int group = VoiceLaneFilterKernel<Avx2Ops>::lanesPerGroup;
    // Stops the build if the kernel's group and the header's maxGroup ever differ.
    static_assert (group == maxGroup);
    // The last group passes on only the voices that are left: 11 lanes would run as 8 and then 3,
    // and zero lanes run nothing.
    for (int k = 0; k < numLanes; k += group)
        VoiceLaneFilterKernel<Avx2Ops>::run (lanes + k, numLanes - k < group ? numLanes - k : group, count);
}

void VoiceLanes::renderLfosAvx2 (LfoLane* lanes, int numLanes, int first, int end) noexcept
{
    constexpr int group = VoiceLaneLfoKernel<Avx2FloatOps>::voicesPerGroup;
    static_assert (group == maxGroup);
    // Each group is handed the whole range first .. end - 1 before the next one starts, so with
    // more than one group the work goes group by group, not sample by sample across all voices.
    for (int k = 0; k < numLanes; k += group)
        VoiceLaneLfoKernel<Avx2FloatOps>::run (lanes + k, numLanes - k < group ? numLanes - k : group, first,
                                               end);
}
