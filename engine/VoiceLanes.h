#pragma once

#include <cstdint>

// The voices' filter and LFO stages, side by side in SIMD lanes: each lane runs one
// voice's state-variable filter (its coefficients from its cutoff pitch and
// damping, then the recurrence) with the same IEEE operations in the same
// order as the voice alone, so every path gives the same bits. Lanes past the
// voices of a group are masked: they run on zeros and their results are
// dropped.
//
// The path is chosen once at start-up: AVX2 (eight voices a group) where the
// processor has it, else SSE2 (four voices a group). The environment variable
// TAVORI_VOICE_LANES=scalar|sse2|avx2 forces a narrower path (tests and
// comparisons); the scalar path is the reference, one voice at a time.
//
// Audio thread; nothing here allocates or waits.
class VoiceLanes
{
public:
    enum Path
    {
        scalar = 0,
        sse2,
        avx2
    };

    // Samples per filter pass: the voices prepare this many inputs at a time.
    static constexpr int chunk = 64;
    static constexpr int maxGroup = 8;

    // One voice's filter for a chunk. The voice prepares pitch and damping
    // per sample; left and right are filtered in place.
    struct FilterLane
    {
        const double* pitch = nullptr;   // the cutoff pitch of each sample
        const double* damping = nullptr; // 1 / q of each sample
        float* left = nullptr;
        float* right = nullptr;
        double* state = nullptr; // s1 left, s2 left, s1 right, s2 right
        double sampleRate = 44100.0;
        double cutoffLimit = 19000.0; // the highest cutoff at this rate
        int type = 1;                 // DravikVoice::Filter::Type, not off
    };

    // One voice's two LFOs (wavetable lanes) for a block: each sample steps
    // the phase, reads the table and smooths the output as
    // SSEBandlimitedWavetableOsc::nextSamplesOfLanes does. At nextUpdate the
    // voice's update takes the new increments and table offsets (and the
    // outputs of every sample before it are written); the next comes 33
    // samples on.
    struct LfoLane
    {
        float* output[2] = {};       // by sample index, unscaled
        const float* table[2] = {};  // the block's table storage
        float wrap[2] = {};          // the phase's span in table samples
        std::uint32_t limit[2] = {}; // the highest first read index
        std::int32_t offset[2] = {}; // the table in use, from its pitch
        float phase[2] = {};
        float increment[2] = {};
        float smoothed[2] = {};
        float bipolar[2] = {};
        float gain[2] = {};
        float smoothing[2] = {};
        int nextUpdate = 0;
        void (*update) (void* owner, int sample, LfoLane& lane) = nullptr;
        void* owner = nullptr;
    };
    static constexpr int lfoUpdateInterval = 33;

    // The widest path this processor runs.
    static Path widest() noexcept;
    static Path path() noexcept;
    // Narrower than widest() only; a wider request runs the widest. Set
    // while no block renders.
    static void setPath (Path p) noexcept;
    static const char* name (Path p) noexcept;
    // Voices per group on the path.
    static int groupSize (Path p) noexcept;

    // Filters count (<= chunk) samples of numLanes (<= groupSize) voices.
    static void renderFilters (const FilterLane* lanes, int numLanes, int count) noexcept;

    // Steps samples first .. end - 1 of numLanes (<= groupSize) voices' LFOs.
    static void renderLfos (LfoLane* lanes, int numLanes, int first, int end) noexcept;

    // The per-path renderers behind renderFilters (the AVX2 one only where
    // the processor has it).
    static void renderFiltersScalar (const FilterLane* lanes, int numLanes, int count) noexcept;
    static void renderFiltersSse2 (const FilterLane* lanes, int numLanes, int count) noexcept;
    static void renderFiltersAvx2 (const FilterLane* lanes, int numLanes, int count) noexcept;
    static void renderLfosScalar (LfoLane* lanes, int numLanes, int first, int end) noexcept;
    static void renderLfosSse2 (LfoLane* lanes, int numLanes, int first, int end) noexcept;
    static void renderLfosAvx2 (LfoLane* lanes, int numLanes, int first, int end) noexcept;
};
