#pragma once

// The effects benchmark's harness. A case is one function: given a sample
// rate and a block size it builds and prepares its effect (not timed) and
// returns what processes one stereo block in place. The harness plays a
// fixed-seed stereo signal through it block by block and reports the
// real-time cost, the worst block against its deadline, the cost of the
// silent tail beside the signal's, and every allocation or free made while
// a block is processed.
//
// Add a case in any bench/effects/*.cpp:
//
//     TAVORI_EFFECT_BENCH_CASE (myEffect, "My effect", 0.5,
//         [] (double rate, int block) -> tavori::bench::BlockProcess
//         {
//             auto effect = std::make_shared<MyEffect>();
//             effect->prepare (rate, block, 2);
//             return [effect] (float* l, float* r, int n) { effect->process (l, r, n); };
//         })

#include <functional>
#include <string>
#include <vector>

namespace tavori::bench
{
using BlockProcess = std::function<void (float* left, float* right, int numSamples)>;
using CaseFactory = std::function<BlockProcess (double sampleRate, int blockSize)>;

struct EffectCase
{
    std::string name;
    // Most it may cost at 48 kHz in blocks of 512, in percent of one core.
    double targetPercent = 0.5;
    CaseFactory make;
};

// Every registered case, in registration order within a file.
std::vector<EffectCase>& registeredCases();

struct CaseRegistrar
{
    CaseRegistrar (std::string name, double targetPercent, CaseFactory make);
};

// Allocation counting on the calling thread (the benchmark's own malloc).
void armAllocationCounter (bool armed) noexcept;
long long countedAllocations() noexcept;
long long countedFrees() noexcept;
void resetAllocationCounter() noexcept;

struct RunSettings
{
    double signalSeconds = 10.0;
    double tailSeconds = 5.0;
    std::vector<double> sampleRates{ 44100.0, 48000.0 };
    std::vector<int> blockSizes{ 64, 512 };
    // Only cases whose name contains this (empty: all).
    std::string filter;
};

// Runs every matching case and prints the table; returns the number of
// (case, rate, block) runs that allocated or freed while processing.
int runRegisteredCases (const RunSettings& settings);
} // namespace tavori::bench

#define TAVORI_EFFECT_BENCH_CASE(id, caseName, targetPercent, ...)                                           \
    static const tavori::bench::CaseRegistrar effectBenchCase_##id (caseName, targetPercent, __VA_ARGS__);
