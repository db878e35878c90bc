#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

// A zero-latency convolution of one channel with a long response, split so
// that no block carries more than its share. The response is cut into
// partitions of 64, 256, 1024 and 4096 samples; the 64-sample head runs in
// every block, and each longer partition size spreads its transforms and
// products over the blocks between the moment its input chunk is complete
// and the moment its output is due (a non-uniform partitioned convolution).
//
// The spectra of the past input belong to the convolution, not to the
// response, so a new response swapped in between blocks goes on from the
// same history: the tail that sounds goes on, now through the new response.
//
// Filters are built off the audio thread; process and install never allocate.
class PartitionedConvolution
{
public:
    static constexpr int numLevels = 4;
    static constexpr int headSize = 64;

    static constexpr int partitionSize (int level) { return headSize << (2 * level); }
    // Where a level's partitions start in the response: two of its own
    // partitions in, so that its work has a whole partition's time.
    static constexpr int levelStart (int level) { return level == 0 ? 0 : 2 * partitionSize (level); }
    static constexpr int levelEnd (int level)
    {
        return level + 1 < numLevels ? levelStart (level + 1) : std::numeric_limits<int>::max();
    }
    // Complex bins per partition, padded to whole vectors.
    static constexpr int binStride (int level) { return partitionSize (level) + 4; }

    // A real transform of 2 * size samples through a complex one of size
    // samples, giving and taking the size + 1 bins in split form (real parts,
    // then imaginary parts at stride). The inverse scales by 1 / (2 * size).
    struct RealTransform
    {
        explicit RealTransform (int size);
        void forward (const float* input, float* split, int stride) noexcept;
        void inverse (const float* split, int stride, float* output) noexcept;

        int size;
        juce::dsp::FFT fft;
        std::vector<std::complex<float>> twiddles, buffer, result;
    };

    // A response's partition spectra, built off the audio thread.
    struct Filter
    {
        // Builds the spectra; historyCapacity is the partitions the
        // convolution's longest level already holds history for, so the
        // filter brings bigger history storage when it needs more.
        Filter (const float* response, int length, int historyCapacity);

        int length = 0;
        std::array<int, numLevels> partitions{};
        std::array<std::vector<float>, numLevels> spectra;
        // History storage for the longest level when the convolution's own
        // is too small; after the swap it holds the storage it replaced.
        std::vector<float> history;
        // Set by the loader: which request made it.
        juce::uint64 generation = 0;

        JUCE_DECLARE_NON_COPYABLE (Filter)
    };

    PartitionedConvolution();
    // Frees the installed filter.
    ~PartitionedConvolution();

    // Convolves n samples of in into out (they may be the same buffer); with
    // no filter installed the output is silent.
    void process (const float* in, float* out, int n) noexcept;

    // Between blocks: the new filter takes over; returns the one it replaces
    // (or null), which the caller frees off the audio thread.
    Filter* install (Filter* newFilter) noexcept;
    // Takes the filter out (for a rate change); the history is cleared.
    Filter* remove() noexcept;
    // Clears the history and the pending output.
    void clear() noexcept;

    // Partitions of the longest level the history holds (any thread).
    int getHistoryCapacity() const noexcept { return historyCapacity.load(); }
    // The installed response's length in samples, 0 for none.
    int getCurrentIRSize() const noexcept { return filter != nullptr ? filter->length : 0; }

private:
    struct Level
    {
        int size = 0;
        int ticksPerChunk = 0;
        std::unique_ptr<RealTransform> fft;
        std::vector<float> history; // capacity slots of 2 * binStride
        int capacity = 0;
        std::vector<float> transform;   // 2 * size samples
        std::vector<float> accumulator; // 2 * binStride
        std::vector<float> output[2];   // size each
        juce::int64 chunk = 0;          // chunks of input completed
        int phase = -1;                 // tick within the current chunk's work
    };

    void processTick (int start, int count, const float* in, float* out) noexcept;
    void finishTick() noexcept;
    void runLevel (int index) noexcept;
    void accumulateHead() noexcept;
    static void multiplyAdd (float* acc, const float* x, const float* h, int stride) noexcept;

    Filter* filter = nullptr;
    std::array<Level, numLevels> levels;
    std::atomic<int> historyCapacity{ 0 };

    // The input of the last two head blocks and where the current one is.
    float headInput[2 * headSize] = {};
    int position = 0;
    std::vector<float> headSum;      // older head partitions, summed at each tick
    std::vector<float> headSpectrum; // the current block's
    // The input's last samples, for the longer levels' transforms.
    static constexpr int inputLength = 2 * (headSize << (2 * (numLevels - 1)));
    std::vector<float> input;
    juce::int64 ticks = 0;

    JUCE_DECLARE_NON_COPYABLE (PartitionedConvolution)
};
