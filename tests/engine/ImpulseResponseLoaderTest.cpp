#include "ImpulseResponseLoader.h"
#include "ConvolutionReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::shared_ptr<const juce::MemoryBlock> builtIn()
{
    return std::make_shared<const juce::MemoryBlock> (ConvolutionReverb::builtInResponseData(),
                                                      ConvolutionReverb::builtInResponseSize());
}

std::vector<float> noise (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = random.nextFloat() - 0.5f;
    return x;
}
} // namespace

// The built-in response, read and partitioned here, against JUCE's
// convolution as the reverb ran it before (trimmed, normalised, resampled to
// the rate, a 4096-sample head), on the same noise in device-sized blocks.
TEST (ImpulseResponseLoader, TheBuiltInResponseSoundsAsThroughJUCEsConvolution)
{
    struct Case
    {
        double rate;
        int block;
    };
    for (const auto& c : { Case{ 44100.0, 512 }, Case{ 48000.0, 64 } })
    {
        SCOPED_TRACE (c.rate);
        ImpulseResponseLoader::Source source;
        source.data = builtIn();
        const auto response = ImpulseResponseLoader::readResponse (source, c.rate);
        ASSERT_GT (response.getNumSamples(), (int) (3.0 * c.rate));

        juce::dsp::Convolution juceConvolution{ juce::dsp::Convolution::NonUniform{ 4096 } };
        juceConvolution.loadImpulseResponse (
            source.data->getData(), source.data->getSize(), juce::dsp::Convolution::Stereo::no,
            juce::dsp::Convolution::Trim::yes, 0, juce::dsp::Convolution::Normalise::yes);
        // Its prepare runs the posted load at once.
        juceConvolution.prepare ({ c.rate, (juce::uint32) c.block, 1 });
        ASSERT_EQ (juceConvolution.getCurrentIRSize(), response.getNumSamples());

        PartitionedConvolution convolution;
        delete convolution.install (
            new PartitionedConvolution::Filter (response.getReadPointer (0), response.getNumSamples(), 0));

        const int length = (int) (0.6 * c.rate) / c.block * c.block;
        auto x = noise (length, 5);
        std::vector<float> expected (x), y (x.size());
        for (int at = 0; at < length; at += c.block)
        {
            float* channel = expected.data() + at;
            juce::dsp::AudioBlock<float> block (&channel, 1, (size_t) c.block);
            juceConvolution.process (juce::dsp::ProcessContextReplacing<float> (block));
            convolution.process (x.data() + at, y.data() + at, c.block);
        }

        double error = 0.0, signal = 0.0;
        for (size_t i = 0; i < y.size(); ++i)
        {
            error += (double) (y[i] - expected[i]) * (y[i] - expected[i]);
            signal += (double) expected[i] * expected[i];
        }
        EXPECT_GT (signal, 1.0);
        EXPECT_LT (10.0 * std::log10 (error / signal), -100.0);
    }
}

// Data that is no audio gives no response; a file shorter than the size
// asked for is read whole, a longer one cut to it.
TEST (ImpulseResponseLoader, ReadsAtMostTheSizeAskedForAndNothingFromNoAudio)
{
    ImpulseResponseLoader::Source garbage;
    garbage.data = std::make_shared<const juce::MemoryBlock> ("not a WAV file at all", 21);
    EXPECT_EQ (ImpulseResponseLoader::readResponse (garbage, 44100.0).getNumSamples(), 0);

    ImpulseResponseLoader::Source cut;
    cut.data = builtIn();
    cut.maxLength = 1000;
    // The built-in response starts at full level, so trimming keeps its start.
    EXPECT_EQ (ImpulseResponseLoader::readResponse (cut, 44100.0).getNumSamples(), 1000);
}
