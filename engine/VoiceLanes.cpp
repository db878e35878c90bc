/*
 * Runs the filters and LFOs of several voices at once, with scalar, SSE2 or AVX2 code picked at
 * run time. The ops structs give the two kernel templates their lane-wise arithmetic, and must
 * round alike so that a change of path leaves the output unchanged. Each render call reads the
 * current path once, splits its voices into groups and hands them to a kernel's run, which loads
 * the voices' state, computes the samples and writes the state back. The path is one atomic shared
 * by the whole process, set at load and narrowed or widened later through setPath.
 */
#include "VoiceLanes.h"

#include "VoiceLaneFilterKernel.h"
#include "VoiceLaneLfoKernel.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>

namespace
{
// One voice at a time: the reference the vector paths must match bit for bit.
struct ScalarOps
{
    using D = double;
    using M = bool;
    static constexpr int width = 1;
    static constexpr int vectors = 1;

    static D set (double v) noexcept { return v; }
    static D load (const double* p) noexcept { return p[0]; }
    static double lane (D v, int) noexcept { return v; }
    static M mask (const int* type, int wanted) noexcept { return type[0] == wanted; }
    static D loadFloat (const float* p) noexcept { return (double) p[0]; }
    static void storeFloat (float* p, D v) noexcept { p[0] = (float) v; }
    static D add (D a, D b) noexcept { return a + b; }
    static D sub (D a, D b) noexcept { return a - b; }
    static D mul (D a, D b) noexcept { return a * b; }
    static D div (D a, D b) noexcept { return a / b; }
    // As minpd and maxpd: the second operand unless the first is below (above) it.
    static D min (D a, D b) noexcept { return a < b ? a : b; }
    // A NaN compares false, so the second operand comes back: max (NaN, -1000) is -1000. Swapping
    // the operands would let the NaN through, and differ from the vector paths.
    static D max (D a, D b) noexcept { return a > b ? a : b; }
    // An infinity or a NaN minus itself is NaN, which fails the comparison; a finite value gives
    // exactly 0.
    static M finite (D x) noexcept { return x - x == 0.0; }
    // Every lane equal (a NaN equals nothing).
    static bool same (D a, D b) noexcept { return a == b; }
    static D select (M m, D a, D b) noexcept { return m ? a : b; }
    // The trip through float drops the extra bits of the double. The cutoff depends on this
    // rounding, so leaving it out would change the coefficients.
    static D throughFloat (D x) noexcept { return (double) (float) x; }
    // The truncated value as the upper word of a double, the lower word zero.
    static D upperWord (D x) noexcept
    {
        // The cast goes through a signed integer, as cvttpd does, before widening. For example
        // 1072693248 is 0x3FF00000, which as the upper word over a zero lower word reads as 1.0.
        // The kernel limits the pitch to -1000 .. 1000 first, which keeps the value positive and
        // within 32 bits.
        const auto bits = (std::uint64_t) (std::uint32_t) (std::int32_t) x << 32;
        double d;
        std::memcpy (&d, &bits, sizeof (d));
        return d;
    }
};

// Two voices per vector, on every x86-64 processor.
struct Sse2Ops
{
    using D = __m128d;
    using M = __m128d;
    static constexpr int width = 2;
    static constexpr int vectors = 2;

    static D set (double v) noexcept { return _mm_set1_pd (v); }
    static D load (const double* p) noexcept { return _mm_loadu_pd (p); }
    static double lane (D v, int l) noexcept
    {
        alignas (16) double a[2];
        _mm_store_pd (a, v);
        return a[l];
    }
    static M mask (const int* type, int wanted) noexcept
    {
        // _mm_set_epi64x takes the upper lane first, hence type[1] before type[0]. A match sets
        // all 64 bits, as select works bit by bit.
        return _mm_castsi128_pd (_mm_set_epi64x (type[1] == wanted ? -1 : 0, type[0] == wanted ? -1 : 0));
    }
    static D loadFloat (const float* p) noexcept
    {
        // Reads just the two floats of this vector; a 16-byte load for the second vector of the
        // last sample could run past the end of the kernel's buffer.
        return _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p)));
    }
    static void storeFloat (float* p, D v) noexcept
    {
        // Writes two floats only. The next two belong to the group's other vector, which has yet
        // to filter them, and the upper half of the converted value is zero.
        _mm_storel_pi (reinterpret_cast<__m64*> (p), _mm_cvtpd_ps (v));
    }
    static D add (D a, D b) noexcept { return _mm_add_pd (a, b); }
    static D sub (D a, D b) noexcept { return _mm_sub_pd (a, b); }
    static D mul (D a, D b) noexcept { return _mm_mul_pd (a, b); }
    static D div (D a, D b) noexcept { return _mm_div_pd (a, b); }
    static D min (D a, D b) noexcept { return _mm_min_pd (a, b); }
    static D max (D a, D b) noexcept { return _mm_max_pd (a, b); }
    static M finite (D x) noexcept { return _mm_cmpeq_pd (_mm_sub_pd (x, x), _mm_setzero_pd()); }
    // Both lanes must match. If one voice's pitch moves, the coefficients are computed again for
    // its neighbour too, which gives that one the same numbers as before.
    static bool same (D a, D b) noexcept { return _mm_movemask_pd (_mm_cmpeq_pd (a, b)) == 3; }
    static D select (M m, D a, D b) noexcept { return _mm_or_pd (_mm_and_pd (m, a), _mm_andnot_pd (m, b)); }
    static D throughFloat (D x) noexcept { return _mm_cvtps_pd (_mm_cvtpd_ps (x)); }
    static D upperWord (D x) noexcept
    {
        // The two integers sit in the low half of the converted vector. Interleaving with zero as
        // the first operand puts each of them above a zero word, the layout of the scalar version.
        return _mm_castsi128_pd (_mm_unpacklo_epi32 (_mm_setzero_si128(), _mm_cvttpd_epi32 (x)));
    }
};

// The LFO stage's float operations, one lane.
struct ScalarFloatOps
{
    using F = float;
    using M = bool;
    static constexpr int width = 1;

    static F set (float v) noexcept { return v; }
    static F load (const float* p) noexcept { return p[0]; }
    static void store (float* p, F v) noexcept { p[0] = v; }
    static F add (F a, F b) noexcept { return a + b; }
    static F sub (F a, F b) noexcept { return a - b; }
    static F mul (F a, F b) noexcept { return a * b; }
    static M greater (F a, F b) noexcept { return a > b; }
    static M less (F a, F b) noexcept { return a < b; }
    static M greaterOrEqual (F a, F b) noexcept { return a >= b; }
    static M both (M a, M b) noexcept { return a && b; }
    static bool all (M m) noexcept { return m; }
    static F select (M m, F a, F b) noexcept { return m ? a : b; }
    // A false mask gives 0, so the kernel can add two kept terms to choose between them: at
    // bipolar 1 only the value as it is remains, at 0 only the shifted one.
    static F keep (M m, F a) noexcept { return m ? a : 0.0f; }
    static void storeIndices (std::uint32_t* index, const std::int32_t* offset, const std::uint32_t* limit,
                              F pos) noexcept
    {
        // A negative sum becomes a very large unsigned number, so the one comparison below catches
        // both ends: -2 turns into 4294967294 and is cut to the limit.
        const auto i = (std::uint32_t) (offset[0] + (std::int32_t) pos);
        // readPairs also reads the entry after the index, so a table needs limit + 2 entries. A
        // masked lane has limit 0 and a table of two zeros.
        index[0] = i > limit[0] ? limit[0] : i;
    }
    static F truncated (F v) noexcept { return (float) (std::int32_t) v; }
    static void storeAligned (float* p, F v) noexcept { p[0] = v; }
    // a = table[index], b = table[index + 1].
    static void readPairs (const float* const* table, const std::uint32_t* index, F& a, F& b) noexcept
    {
        a = table[0][index[0]];
        b = table[0][index[0] + 1];
    }
};

// Four lanes per vector.
struct Sse2FloatOps
{
    using F = __m128;
    using M = __m128;
    static constexpr int width = 4;

    static F set (float v) noexcept { return _mm_set1_ps (v); }
    static F load (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void store (float* p, F v) noexcept { _mm_storeu_ps (p, v); }
    static F add (F a, F b) noexcept { return _mm_add_ps (a, b); }
    static F sub (F a, F b) noexcept { return _mm_sub_ps (a, b); }
    static F mul (F a, F b) noexcept { return _mm_mul_ps (a, b); }
    static M greater (F a, F b) noexcept { return _mm_cmpgt_ps (a, b); }
    static M less (F a, F b) noexcept { return _mm_cmplt_ps (a, b); }
    static M greaterOrEqual (F a, F b) noexcept { return _mm_cmpge_ps (a, b); }
    static M both (M a, M b) noexcept { return _mm_and_ps (a, b); }
    static bool all (M m) noexcept { return _mm_movemask_ps (m) == 0xf; }
    static F select (M m, F a, F b) noexcept { return _mm_or_ps (_mm_and_ps (m, a), _mm_andnot_ps (m, b)); }
    static F keep (M m, F a) noexcept { return _mm_and_ps (m, a); }
    // SSE2 has no unsigned minimum: the limit is taken lane by lane.
    static void storeIndices (std::uint32_t* index, const std::int32_t* offset, const std::uint32_t* limit,
                              F pos) noexcept
    {
        const __m128i i = _mm_add_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (offset)),
                                         _mm_cvttps_epi32 (pos));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (index), i);
        for (int l = 0; l < width; ++l)
            index[l] = index[l] > limit[l] ? limit[l] : index[l];
    }
    static F truncated (F v) noexcept { return _mm_cvtepi32_ps (_mm_cvttps_epi32 (v)); }
    // p must be 16-byte aligned. The kernel's held rows are 8 floats long in a 32-byte aligned
    // array, so both halves of a row qualify.
    static void storeAligned (float* p, F v) noexcept { _mm_store_ps (p, v); }
    // a = table[index], b = table[index + 1], lane by lane: each pair is one
    // 8-byte read, and two shuffles part them.
    static void readPairs (const float* const* table, const std::uint32_t* index, F& a, F& b) noexcept
    {
        const __m128 p01 = _mm_loadh_pi (readPair (table[0] + index[0]),
                                         reinterpret_cast<const __m64*> (table[1] + index[1]));
        const __m128 p23 = _mm_loadh_pi (readPair (table[2] + index[2]),
                                         reinterpret_cast<const __m64*> (table[3] + index[3]));
        // p01 holds a0 b0 a1 b1 and p23 holds a2 b2 a3 b3. Elements 0 and 2 of each make a,
        // elements 1 and 3 make b.
        a = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (2, 0, 2, 0));
        b = _mm_shuffle_ps (p01, p23, _MM_SHUFFLE (3, 1, 3, 1));
    }
    static __m128 readPair (const float* p) noexcept
    {
        return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p));
    }
};

// The variable can only narrow the choice: "avx2" on a processor without it still gives sse2.
// Unset or unknown names leave the widest path.
VoiceLanes::Path pathFromEnvironment (VoiceLanes::Path widest)
{
    const char* forced = std::getenv ("TAVORI_VOICE_LANES");
    if (forced == nullptr)
        return widest;
    for (auto p : { VoiceLanes::scalar, VoiceLanes::sse2, VoiceLanes::avx2 })
        if (std::strcmp (forced, VoiceLanes::name (p)) == 0)
            return p < widest ? p : widest;
    return widest;
}

VoiceLanes::Path detectWidest()
{
    // Before main the processor features may not have been read yet.
    __builtin_cpu_init();
    // The scalar path is not picked by detection; it has to be asked for by the environment
    // variable or setPath.
    return __builtin_cpu_supports ("avx2") ? VoiceLanes::avx2 : VoiceLanes::sse2;
}

// Decided while the program loads, so the audio thread only ever reads them.
const VoiceLanes::Path widestPath = detectWidest();
// Must stay below widestPath, since variables of one source are initialised in the order they are
// defined and this one starts from that value.
std::atomic<int> currentPath{ pathFromEnvironment (widestPath) };
} // namespace

VoiceLanes::Path VoiceLanes::widest() noexcept
{
    return widestPath;
}

VoiceLanes::Path VoiceLanes::path() noexcept
{
    // Relaxed order is enough because no other data is published along with the path.
    return (Path) currentPath.load (std::memory_order_relaxed);
}

void VoiceLanes::setPath (Path p) noexcept
{
    // A path wider than the processor supports is reduced to the widest one, so a render call
    // cannot reach instructions that would fault.
    currentPath.store (p < widest() ? p : widest(), std::memory_order_relaxed);
}

const char* VoiceLanes::name (Path p) noexcept
{
    switch (p)
    {
        case scalar:
            return "scalar";
        case sse2:
            return "sse2";
        default:
            return "avx2";
    }
}

// Voices one kernel run takes: 1 for scalar, 2 x 2 = 4 for SSE2. A run with fewer voices costs
// about as much, as the masked lanes are computed too.
int VoiceLanes::groupSize (Path p) noexcept
{
    switch (p)
    {
        case scalar:
            return VoiceLaneFilterKernel<ScalarOps>::lanesPerGroup;
        case sse2:
            return VoiceLaneFilterKernel<Sse2Ops>::lanesPerGroup;
        default:
            return maxGroup;
    }
}

void VoiceLanes::renderFilters (const FilterLane* lanes, int numLanes, int count) noexcept
{
    // The kernel copies the first lane into the masked ones, so it needs at least one. count may
    // be at most VoiceLanes::chunk, the length of the kernel's stack buffers.
    if (numLanes <= 0 || count <= 0)
        return;
    switch (path())
    {
        case scalar:
            renderFiltersScalar (lanes, numLanes, count);
            break;
        case sse2:
            renderFiltersSse2 (lanes, numLanes, count);
            break;
        default:
            renderFiltersAvx2 (lanes, numLanes, count);
            break;
    }
}

void VoiceLanes::renderFiltersScalar (const FilterLane* lanes, int numLanes, int count) noexcept
{
    for (int k = 0; k < numLanes; ++k)
        VoiceLaneFilterKernel<ScalarOps>::run (lanes + k, 1, count);
}

void VoiceLanes::renderFiltersSse2 (const FilterLane* lanes, int numLanes, int count) noexcept
{
    constexpr int group = VoiceLaneFilterKernel<Sse2Ops>::lanesPerGroup;
    // The last group may be short: 6 voices run as 4 and then 2, with two lanes masked.
    for (int k = 0; k < numLanes; k += group)
        VoiceLaneFilterKernel<Sse2Ops>::run (lanes + k, numLanes - k < group ? numLanes - k : group, count);
}

void VoiceLanes::renderLfos (LfoLane* lanes, int numLanes, int first, int end) noexcept
{
    // The kernel looks at the first voice's nextUpdate before anything else, so an empty list must
    // not reach it. first and end index the output buffers directly; the samples written are first
    // .. end - 1.
    if (numLanes <= 0 || end <= first)
        return;
    switch (path())
    {
        case scalar:
            renderLfosScalar (lanes, numLanes, first, end);
            break;
        case sse2:
            renderLfosSse2 (lanes, numLanes, first, end);
            break;
        default:
            renderLfosAvx2 (lanes, numLanes, first, end);
            break;
    }
}

void VoiceLanes::renderLfosScalar (LfoLane* lanes, int numLanes, int first, int end) noexcept
{
    // One voice at a time: its two LFOs are the kernel's two one-lane vectors.
    static_assert (VoiceLaneLfoKernel<ScalarFloatOps>::voicesPerGroup == 1);
    for (int k = 0; k < numLanes; ++k)
        VoiceLaneLfoKernel<ScalarFloatOps>::run (lanes + k, 1, first, end);
}

void VoiceLanes::renderLfosSse2 (LfoLane* lanes, int numLanes, int first, int end) noexcept
{
    constexpr int group = VoiceLaneLfoKernel<Sse2FloatOps>::voicesPerGroup;
    // groupSize takes its number from the filter kernel. This keeps it true for the LFOs as well:
    // 8 float lanes at two per voice are also 4 voices.
    static_assert (group == VoiceLaneFilterKernel<Sse2Ops>::lanesPerGroup);
    for (int k = 0; k < numLanes; k += group)
        VoiceLaneLfoKernel<Sse2FloatOps>::run (lanes + k, numLanes - k < group ? numLanes - k : group, first,
                                               end);
}
