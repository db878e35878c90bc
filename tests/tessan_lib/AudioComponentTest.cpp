/*
 * Checks how tessan::AudioComponent spreads blocks and buffers over its virtual per-sample
 * process(). CountingComponent overrides that one function, stores each input and returns a
 * running index, so both the visiting order and the place each result is written can be read back.
 * The last test uses the same class to observe the order of steps inside prepare().
 */
#include "dsp/AudioComponent.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records every per-sample call and answers with the call's index, so the
// order in which the base visits samples is visible in the output.
class CountingComponent : public tessan::AudioComponent
{
public:
    using tessan::AudioComponent::process;

    // Overriding one overload hides the others by name, so the using declaration above is needed
    // to call the block and buffer versions on this class.
    float process (float sample) override
    {
        inputs.push_back (sample);
        return (float) (inputs.size() - 1);
    }

    void setSampleRate (double rate) override
    {
        // Read before the base runs, so it shows whether prepare() had already stored the block
        // size when it set the rate.
        samplesPerBlockWhenRateSet = samplesPerBlock;
        tessan::AudioComponent::setSampleRate (rate);
    }

    std::vector<float> inputs;
    // Starts at -1 so that a rate that was never set differs from one set while the block size was
    // 0.
    int samplesPerBlockWhenRateSet = -1;
};
} // namespace

TEST (AudioComponent, ConstructionValuesAndBaseBehaviour)
{
    tessan::AudioComponent component;
    EXPECT_TRUE (component.name.isEmpty());
    // The flag starts false and the tests below leave it so, yet their blocks are processed: the
    // block functions do not depend on it.
    EXPECT_FALSE (component.isOn.load());
    EXPECT_EQ (component.numChannels, 2);
    EXPECT_EQ (component.samplesPerBlock, 0);
    EXPECT_EQ (component.sampleRate, 44100.0);
    EXPECT_EQ (component.process(), 0.0f);
    EXPECT_EQ (component.process (0.7f), 0.0f);

    float samples[] = { 0.5f, -0.5f };
    component.process (samples, 2);
    EXPECT_EQ (samples[0], 0.0f);
    EXPECT_EQ (samples[1], 0.0f);
}

TEST (AudioComponent, MonoBlockProcessesFirstToLast)
{
    CountingComponent component;
    float samples[] = { 10.0f, 11.0f, 12.0f };
    component.process (samples, 3);
    EXPECT_EQ (component.inputs, (std::vector<float>{ 10.0f, 11.0f, 12.0f }));
    EXPECT_EQ (samples[0], 0.0f);
    EXPECT_EQ (samples[2], 2.0f);
}

TEST (AudioComponent, StereoBlockAlternatesChannelsPerSample)
{
    CountingComponent component;
    float left[] = { 1.0f, 2.0f, 3.0f };
    float right[] = { -1.0f, -2.0f, -3.0f };
    component.process (left, right, 3);

    EXPECT_EQ (component.inputs, (std::vector<float>{ 1.0f, -1.0f, 2.0f, -2.0f, 3.0f, -3.0f }));
    // Calls alternate left, right, left, so the left channel receives the even indices and the
    // right the odd ones.
    EXPECT_EQ (std::vector<float> (left, left + 3), (std::vector<float>{ 0.0f, 2.0f, 4.0f }));
    EXPECT_EQ (std::vector<float> (right, right + 3), (std::vector<float>{ 1.0f, 3.0f, 5.0f }));
}

TEST (AudioComponent, BufferIsDispatchedByChannelCount)
{
    struct Case
    {
        int channels;
        size_t expectedCalls;
    };
    // One channel of 4 samples makes 4 calls and two channels make 8. Three or six channels make
    // none, and the samples must stay as they were.
    for (const auto& c : { Case{ 1, 4 }, Case{ 2, 8 }, Case{ 3, 0 }, Case{ 6, 0 } })
    {
        SCOPED_TRACE (c.channels);
        CountingComponent component;
        juce::AudioBuffer<float> buffer (c.channels, 4);
        // The added 0.5 keeps the inputs apart from the whole numbers the component returns, so a
        // sample that was processed by mistake shows.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < 4; ++i)
                buffer.setSample (ch, i, (float) (100 * ch + i) + 0.5f);
        const juce::AudioBuffer<float> before (buffer);

        component.process (buffer);

        EXPECT_EQ (component.inputs.size(), c.expectedCalls);
        if (c.expectedCalls == 0)
        {
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ (buffer.getSample (ch, i), before.getSample (ch, i));
        }

        // Whatever the channel count, the buffer is marked as holding data.
        buffer.clear();
        // JUCE's clear() sets a flag that lets later operations treat the buffer as silent, so it
        // must be dropped once data may have been written. This second pass adds to inputs, which
        // is why the call count is checked earlier.
        component.process (buffer);
        EXPECT_FALSE (buffer.hasBeenCleared());
    }
}

TEST (AudioComponent, PrepareSetsTheRateFirst)
{
    CountingComponent component;
    component.prepare (96000.0, 256, 1);
    EXPECT_EQ (component.sampleRate, 96000.0);
    // 0 is the construction value: the rate was set while the new block size of 256 was not yet
    // stored.
    EXPECT_EQ (component.samplesPerBlockWhenRateSet, 0);
    EXPECT_EQ (component.samplesPerBlock, 256);
    EXPECT_EQ (component.numChannels, 1);
}
