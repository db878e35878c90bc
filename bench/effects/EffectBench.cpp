/*
 * Measures what each registered effect costs and prints one table row per case, sample rate and
 * block size. Registrars in the case files fill a shared list during static initialisation, before
 * the run walks it. For each rate one test signal is built, and for each block size an empty case
 * is run first so that its cost can be taken off the real ones. A run warms the effect up, then
 * times it block by block over the signal and the silent tail. The allocation counter is shared
 * state: it is reset for each run and armed only around the effect's own call.
 */
#include "EffectBench.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tavori::bench
{
std::vector<EffectCase>& registeredCases()
{
    // A local static is built on first use, so registrars in other files can add to it whatever
    // order the files are initialised in.
    static std::vector<EffectCase> cases;
    return cases;
}

CaseRegistrar::CaseRegistrar (std::string name, double targetPercent, CaseFactory make)
{
    registeredCases().push_back ({ std::move (name), targetPercent, std::move (make) });
}

namespace
{
using Clock = std::chrono::steady_clock;

// A chord with a few partials and a little noise, peaks near -12 dBFS, the
// right channel a slightly different mix; then silence.
struct TestSignal
{
    // Fills both channels with the scaled chord and leaves the tail at the zeros the vectors were
    // built with. At 48 kHz, 10 s of signal and 5 s of tail give 480000 and 240000 samples.
    TestSignal (double rate, double signalSeconds, double tailSeconds)
        : signalLength ((int) std::lround (signalSeconds * rate))
        , left ((size_t) (signalLength + (int) std::lround (tailSeconds * rate)), 0.0f)
        , right (left.size(), 0.0f)
    {
        const double notes[] = { 130.81, 196.0, 261.63, 329.63, 392.0 };
        // A fixed seed, so that each run at a given rate hears the same noise and results can be
        // compared between builds.
        juce::Random random (18);
        double peak = 0.0;
        for (int i = 0; i < signalLength; ++i)
        {
            const double t = i / rate;
            double l = 0.0, r = 0.0;
            for (size_t k = 0; k < std::size (notes); ++k)
                for (int h = 1; h <= 3; ++h)
                {
                    // Partials 1 to 3 of each note, weighted 1, 1/4 and 1/9. The right channel
                    // shifts note k by 0.3 k radians, so the lowest note is in phase on both sides
                    // and the highest is 1.2 radians apart.
                    const double w = juce::MathConstants<double>::twoPi * notes[k] * h * t;
                    l += std::sin (w) / (h * h);
                    r += std::sin (w + 0.3 * (double) k) / (h * h);
                }
            // A slow swell, so envelopes and levels move.
            const double swell = 0.6 + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 0.25 * t);
            // Each channel draws its own random number, so the noise differs between left and
            // right.
            l = l * swell + 0.05 * (random.nextDouble() * 2.0 - 1.0);
            r = r * swell + 0.05 * (random.nextDouble() * 2.0 - 1.0);
            left[(size_t) i] = (float) l;
            right[(size_t) i] = (float) r;
            peak = std::max ({ peak, std::abs (l), std::abs (r) });
        }
        // One factor for both channels keeps their balance and brings the louder peak to 0.25,
        // about -12 dBFS. A peak of 4 gives a factor of 0.0625.
        const auto scale = (float) (0.25 / peak);
        for (size_t i = 0; i < (size_t) signalLength; ++i)
        {
            left[i] *= scale;
            right[i] *= scale;
        }
    }

    // Must stay declared before the vectors: members are initialised in this order, and left takes
    // its size from it, then right from left.
    int signalLength;
    std::vector<float> left, right;
};

// This thread's CPU time: preemption by other programs does not count.
double threadCpuNanos()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e9 + (double) t.tv_nsec;
}

// Figures of one run. Times are in nanoseconds, and the total times still contain the harness's
// share, which the caller takes off.
struct Result
{
    // CPU time of the signal's blocks and of the tail's, harness included.
    double signalNanos = 0.0;
    double tailNanos = 0.0;
    double worstBlockNanos = 0.0;
    // The same in this thread's CPU time, which preemption does not inflate.
    double worstBlockCpuNanos = 0.0;
    // A shared machine preempts now and then: the 99th percentile shows the
    // usual worst case beside the single worst block.
    double percentile99Nanos = 0.0;
    long long allocations = 0;
    long long frees = 0;
    double outputPeak = 0.0;
    bool finite = true;
};

// Plays the whole signal through a newly built effect. A factory that returns an empty function
// gives a result of zeros.
Result runCase (const EffectCase& c, const TestSignal& signal, double rate, int blockSize)
{
    Result result;
    auto process = c.make (rate, blockSize);
    if (!process)
        return result;

    // The effect works in place, so each block is copied here first and the shared signal stays
    // unchanged for the next run.
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    const int total = (int) signal.left.size();

    // As processBlock does: denormals flushed for the whole run.
    juce::ScopedNoDenormals noDenormals;

    // Warm up on the first second, untimed, so the first timed block is not
    // the one that touches cold memory.
    for (int start = 0; start < juce::jmin (signal.signalLength, (int) rate); start += blockSize)
    {
        const int n = juce::jmin (blockSize, signal.signalLength - start);
        std::copy_n (signal.left.data() + start, n, left.data());
        std::copy_n (signal.right.data() + start, n, right.data());
        process (left.data(), right.data(), n);
    }

    std::vector<double> fullBlocks;
    // Sized for all blocks in advance, so that storing a time does not allocate in the middle of
    // the measurement.
    fullBlocks.reserve ((size_t) (total / blockSize + 1));
    resetAllocationCounter();
    const double cpuStart = threadCpuNanos();
    double cpuAtTail = -1.0;
    for (int start = 0; start < total; start += blockSize)
    {
        // The tail begins with the first block that lies wholly in it. With 480000 signal samples
        // and blocks of 512, the block starting at 479744 holds both and counts as signal, and the
        // tail starts at 480256.
        if (start >= signal.signalLength && cpuAtTail < 0.0)
            cpuAtTail = threadCpuNanos();

        // The last block may be shorter than the rest, so effects must accept fewer samples than
        // they were prepared for.
        const int n = juce::jmin (blockSize, total - start);
        std::copy_n (signal.left.data() + start, n, left.data());
        std::copy_n (signal.right.data() + start, n, right.data());

        const auto begin = Clock::now();
        const double cpuBegin = threadCpuNanos();
        // Armed only for this call, so the harness's own allocations stay out of the count.
        armAllocationCounter (true);
        process (left.data(), right.data(), n);
        armAllocationCounter (false);
        const double cpuNanos = threadCpuNanos() - cpuBegin;
        const auto nanos =
            (double) std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - begin).count();

        // Only full blocks count against the deadline.
        if (n == blockSize)
        {
            result.worstBlockNanos = std::max (result.worstBlockNanos, nanos);
            result.worstBlockCpuNanos = std::max (result.worstBlockCpuNanos, cpuNanos);
            fullBlocks.push_back (nanos);
        }

        // This scan lies outside the block timing but inside the total CPU time, which is one
        // reason the empty case is subtracted later. A non-finite sample anywhere keeps finite
        // false for the rest of the run.
        for (int i = 0; i < n; ++i)
        {
            result.finite =
                result.finite && std::isfinite (left[(size_t) i]) && std::isfinite (right[(size_t) i]);
            result.outputPeak = std::max ({ result.outputPeak, (double) std::abs (left[(size_t) i]),
                                            (double) std::abs (right[(size_t) i]) });
        }
    }
    const double cpuEnd = threadCpuNanos();
    // Without a block wholly in the tail, all the time counts as signal and the tail costs zero.
    if (cpuAtTail < 0.0)
        cpuAtTail = cpuEnd;
    result.signalNanos = cpuAtTail - cpuStart;
    result.tailNanos = cpuEnd - cpuAtTail;
    result.allocations = countedAllocations();
    result.frees = countedFrees();
    if (!fullBlocks.empty())
    {
        // With 1406 full blocks the index is 1405 * 99 / 100 = 1390. nth_element puts the right
        // value there without sorting everything, and the order of the times is no longer needed.
        const auto at = fullBlocks.begin() + (std::ptrdiff_t) ((fullBlocks.size() - 1) * 99 / 100);
        std::nth_element (fullBlocks.begin(), at, fullBlocks.end());
        result.percentile99Nanos = *at;
    }
    return result;
}
} // namespace

int runRegisteredCases (const RunSettings& settings)
{
    int allocatingRuns = 0;
    std::printf ("%-26s %6s %5s %9s %10s %9s %9s %9s %8s %8s %8s %6s %6s %6s\n", "case", "rate", "block",
                 "core %", "x realtime", "p99 us", "worst us", "deadline", "worst %", "cpu wst%", "tail/sig",
                 "allocs", "frees", "peak");
    for (const double rate : settings.sampleRates)
    {
        // Built once per rate, so that all block sizes and cases at that rate get identical input.
        const TestSignal signal (rate, settings.signalSeconds, settings.tailSeconds);
        const double signalSeconds = signal.signalLength / rate;
        const double tailSeconds = ((double) signal.left.size() - signal.signalLength) / rate;

        for (const int blockSize : settings.blockSizes)
        {
            const EffectCase empty{ "empty", 0.0, [] (double, int) -> BlockProcess {
                                       return [] (float*, float*, int) {};
                                   } };
            // Measured again for each rate and block size, because smaller blocks mean more copies
            // and clock reads for the same audio.
            const auto harness = runCase (empty, signal, rate, blockSize);
            for (const auto& c : registeredCases())
            {
                // A plain, case-sensitive search for the filter text anywhere in the name.
                if (!settings.filter.empty() && c.name.find (settings.filter) == std::string::npos)
                    continue;
                auto r = runCase (c, signal, rate, blockSize);
                // Less what the harness itself costs around an empty block.
                r.signalNanos = std::max (0.0, r.signalNanos - harness.signalNanos);
                // Timing noise can put a very cheap effect below the empty case. Stopping at zero
                // avoids negative costs, and the speed column then prints 0 instead of dividing by
                // zero.
                r.tailNanos = std::max (0.0, r.tailNanos - harness.tailNanos);
                const double seconds = (r.signalNanos + r.tailNanos) * 1.0e-9;
                // For example, 0.03 s of CPU time for 15 s of audio is 0.2 percent of a core.
                const double corePercent = 100.0 * seconds / (signalSeconds + tailSeconds);
                // The time a block lasts when played: 512 samples at 48 kHz are about 10667 us.
                const double deadlineMicros = 1.0e6 * blockSize / rate;
                const double worstMicros = r.worstBlockNanos * 1.0e-3;
                const double signalPerSample = r.signalNanos / juce::jmax (1, signal.signalLength);
                const double tailPerSample =
                    r.tailNanos / juce::jmax (1.0, (double) signal.left.size() - signal.signalLength);
                // Targets are judged only at this setting. The exact comparison works because the
                // rate comes straight from the settings and is not computed.
                const bool target = rate == 48000.0 && blockSize == 512;
                std::printf ("%-26s %6.0f %5d %9.4f %9.0fx %9.2f %9.2f %9.1f %8.3f %8.3f %8.2f %6lld %6lld "
                             "%6.3f%s%s\n",
                             c.name.c_str(), rate, blockSize, corePercent,
                             seconds > 0.0 ? (signalSeconds + tailSeconds) / seconds : 0.0,
                             r.percentile99Nanos * 1.0e-3, worstMicros, deadlineMicros,
                             100.0 * worstMicros / deadlineMicros,
                             0.1 * r.worstBlockCpuNanos / deadlineMicros,
                             signalPerSample > 0.0 ? tailPerSample / signalPerSample : 0.0, r.allocations,
                             r.frees, r.outputPeak, r.finite ? "" : "  NOT FINITE",
                             target && corePercent > c.targetPercent ? "  OVER TARGET" : "");
                // Counts the run once, however many allocations or frees it made.
                if (r.allocations != 0 || r.frees != 0)
                    ++allocatingRuns;
            }
        }
    }
    std::printf (
        "\ncore %%: CPU time of this thread per second of audio, signal and tail together, less the "
        "harness's own cost;\np99 and worst: wall-clock time of full blocks; worst %%: worst block over "
        "its deadline (block / rate);\ncpu wst%%: the worst block's CPU time over its deadline (preemption "
        "by other "
        "programs left out);\ntail/sig: CPU cost per sample of the silent tail over the "
        "signal's; targets apply at 48 kHz, 512\n");
    for (const auto& c : registeredCases())
        if (settings.filter.empty() || c.name.find (settings.filter) != std::string::npos)
            std::printf ("  target %-26s < %.2f %%\n", c.name.c_str(), c.targetPercent);
    return allocatingRuns;
}
} // namespace tavori::bench
