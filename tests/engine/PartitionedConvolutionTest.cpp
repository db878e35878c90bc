#include "PartitionedConvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
std::vector<float> decayingNoise (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-5.0f * (float) i / (float) length);
    return x;
}

std::vector<float> noise (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = random.nextFloat() - 0.5f;
    return x;
}

// Runs the input through in blocks of the given sizes, repeated.
std::vector<float> convolve (PartitionedConvolution& c, const std::vector<float>& x,
                             const std::vector<int>& blocks)
{
    std::vector<float> y (x.size());
    size_t at = 0;
    for (size_t b = 0; at < x.size(); ++b)
    {
        const auto n = std::min ((size_t) blocks[b % blocks.size()], x.size() - at);
        c.process (x.data() + at, y.data() + at, (int) n);
        at += n;
    }
    return y;
}

// The error against a direct convolution in double precision, over windows
// spread across the output, as a level below the signal in dB.
double errorBelowSignal (const std::vector<float>& y, const std::vector<float>& x,
                         const std::vector<float>& h)
{
    double error = 0.0, signal = 0.0;
    const int window = 300;
    const int count = 6;
    for (int w = 0; w < count; ++w)
    {
        const int from = (int) ((double) (y.size() - window) * w / (count - 1));
        for (int n = from; n < from + window; ++n)
        {
            double exact = 0.0;
            for (int k = 0; k <= n && k < (int) h.size(); ++k)
                exact += (double) h[(size_t) k] * x[(size_t) (n - k)];
            error += (y[(size_t) n] - exact) * (y[(size_t) n] - exact);
            signal += exact * exact;
        }
    }
    return 10.0 * std::log10 (error / signal);
}
} // namespace

// Responses ending inside or just past each partition size's range, in
// blocks of many sizes, against a direct convolution.
TEST (PartitionedConvolution, MatchesADirectConvolutionForEveryLengthAndBlockSize)
{
    struct Case
    {
        int length;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        { 1, { 64 } },        { 40, { 1, 7 } }, { 64, { 64 } },     { 65, { 100 } },
        { 512, { 64, 128 } }, { 513, { 33 } },  { 2048, { 512 } },  { 2049, { 4096 } },
        { 8192, { 63, 65 } }, { 8193, { 64 } }, { 12289, { 256 } }, { 30000, { 64, 1, 511 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const auto h = decayingNoise (c.length, c.length);
        const auto x = noise (c.length + 20000, 7);
        PartitionedConvolution convolution;
        delete convolution.install (new PartitionedConvolution::Filter (h.data(), c.length, 0));
        EXPECT_EQ (convolution.getCurrentIRSize(), c.length);
        const auto y = convolve (convolution, x, c.blocks);
        EXPECT_LT (errorBelowSignal (y, x, h), -100.0);
    }
}

TEST (PartitionedConvolution, WithoutAFilterTheOutputIsSilent)
{
    PartitionedConvolution convolution;
    auto x = noise (5000, 3);
    convolution.process (x.data(), x.data(), 5000);
    for (float v : x)
        ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (convolution.getCurrentIRSize(), 0);
}

// A filter swapped in between blocks goes on from the same input history:
// the same response again changes nothing, and a longer one (whose history
// storage replaces the smaller one) sounds, once its first whole partitions
// have come round, as if it had been there all along.
TEST (PartitionedConvolution, ASwapBetweenBlocksKeepsTheTailOfThePastInput)
{
    const auto longer = decayingNoise (30000, 1);
    const std::vector<float> shorter (longer.begin(), longer.begin() + 12000);
    auto x = noise (3000, 2);
    x.resize (60000, 0.0f);
    const std::vector<int> blocks{ 64, 37, 128 };

    PartitionedConvolution reference;
    delete reference.install (new PartitionedConvolution::Filter (longer.data(), 30000, 0));
    const auto expected = convolve (reference, x, blocks);

    struct Case
    {
        const std::vector<float>* before;
        int swapAt;   // samples before the swap
        int sameFrom; // from where the output must equal the reference
    };
    for (const auto& c :
         { Case{ &longer, 5000, 5000 }, Case{ &longer, 20000, 20000 }, Case{ &shorter, 5000, 20000 } })
    {
        SCOPED_TRACE (c.before->size());
        SCOPED_TRACE (c.swapAt);
        PartitionedConvolution swapped;
        delete swapped.install (
            new PartitionedConvolution::Filter (c.before->data(), (int) c.before->size(), 0));
        std::vector<float> y (x.size());
        swapped.process (x.data(), y.data(), c.swapAt);
        delete swapped.install (
            new PartitionedConvolution::Filter (longer.data(), 30000, swapped.getHistoryCapacity()));
        EXPECT_GE (swapped.getHistoryCapacity(), 6);
        swapped.process (x.data() + c.swapAt, y.data() + c.swapAt, (int) x.size() - c.swapAt);

        double error = 0.0, signal = 0.0;
        for (size_t i = (size_t) c.sameFrom; i < y.size(); ++i)
        {
            error += (double) (y[i] - expected[i]) * (y[i] - expected[i]);
            signal += (double) expected[i] * expected[i];
        }
        EXPECT_GT (signal, 1.0e-3);
        EXPECT_LT (error, signal * 1.0e-12);
    }
}
