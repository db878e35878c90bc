/*
 * Checks how a built processor wires and drives its effect rack: the gate's links into the state,
 * the gate and the reverse effect under a playing host, and what a new sample rate recalculates.
 * SetUp prepares the processor for 44.1 kHz and blocks of 512. The tests then reach straight into
 * the rack, push blocks through render() where time must pass, and compare with values worked out
 * from the current parameters.
 */
#include "processor/ProcessorFixture.h"

#include "Identifiers.h"

#include <cmath>

using namespace tavori::test;

namespace
{
class PlayingHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

class ProcessorProgramEffectsTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        build();
        processor->prepareToPlay (44100.0, 512);
    }

    void render (int n = 512)
    {
        juce::AudioBuffer<float> buffer (2, n);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }
};
} // namespace

TEST_F (ProcessorProgramEffectsTest, TheGateIsLinkedToTheStateAndTheEffectsToTheirDestinations)
{
    auto& rack = processor->effectRack;
    auto& gate = *rack.tranceGate;
    EXPECT_EQ (gate.stepOutput, &processor->state.tranceGateStep);
    EXPECT_EQ (gate.smoothDestination, 54);
    EXPECT_EQ (gate.stepsDestination, 55);
    EXPECT_EQ (gate.speedDestination, 56);
    EXPECT_EQ (rack.distortion->amountDestination, 57);
    EXPECT_EQ (rack.distortion->dryWetDestination, 58);

    auto* levels = processor->state.getFloatArray (TRANCE_GATE_ARRAY);
    ASSERT_NE (levels, nullptr);
    // The edit has to reach the gate without a block being rendered in between.
    levels->setValue (3, 0.25f);
    EXPECT_EQ (gate.getLevel (3), 0.25f);
    // The string form holds percentages: 100 reads back as 1.0, and 500 is clamped to 1.0 as well.
    levels->setFromString ("0,100,500");
    EXPECT_EQ (gate.getLevel (0), 0.0f);
    EXPECT_EQ (gate.getLevel (1), 1.0f);
    EXPECT_EQ (gate.getLevel (2), 1.0f);
}

TEST_F (ProcessorProgramEffectsTest, APlayingHostPlacesTheGateAndRunsTheReverseEffect)
{
    setRanged (TRANCE_GATE_ONOFF, 1.0f);
    setRanged (REVERSE_ON, 1.0f);
    auto& rack = processor->effectRack;

    // The stand-alone transport: no position; the gate runs free.
    render();
    EXPECT_FALSE (rack.reverse->wasPlaying);

    PlayingHead head;
    const juce::int64 start = 1234567;
    head.info.setTimeInSamples (start);
    head.info.setIsPlaying (true);
    processor->setPlayHead (&head);
    render();

    const auto steps = (juce::int64) parameter (TRANCE_GATE_STEPS).getRangedValue();
    const auto perStep = (juce::int64) TranceGate::samplesPerStepFor (
        44100.0, (float) parameter (TRANCE_GATE_SPEED).getRangedValue());
    // The published step is that of the block's last sample, hence start + 511. With 4 steps of
    // 1000 samples, 1235078 % 4000 is 3078, which lies in step 3.
    EXPECT_EQ (processor->state.tranceGateStep.load(), (int) (((start + 511) % (steps * perStep)) / perStep));
    EXPECT_TRUE (rack.reverse->wasPlaying);

    // One segment of recording makes the next one play.
    const int segment = rack.reverse->segmentLength;
    EXPECT_EQ (segment, ReverseEffect::segmentLengthFor (
                            44100.0, (float) parameter (REVERSE_SPEED).getRangedValue(), 882000));
    // The blocks follow on without a gap for two segment lengths, enough to hold one whole segment
    // wherever its boundaries fall.
    for (juce::int64 t = start + 512; t < start + 2 * segment + 512; t += 512)
    {
        head.info.setTimeInSamples (t);
        render();
    }
    EXPECT_TRUE (rack.reverse->segmentReady);

    head.info.setIsPlaying (false);
    render();
    EXPECT_FALSE (rack.reverse->wasPlaying);
    // head is a local that the processor outlives, so it must be detached before the test returns.
    processor->setPlayHead (nullptr);
}

TEST_F (ProcessorProgramEffectsTest, ANewDeviceRateRetunesTheEQAndTheReverseSegments)
{
    auto& rack = processor->effectRack;
    setRanged (EQ_BAND3_GAIN, 6.0f);
    const auto& band = rack.eq->bands[2];
    processor->prepareToPlay (48000.0, 512);

    MultiEQ reference;
    reference.prepare (48000.0, 512, 2);
    const auto expected = reference.getCoeffs (band.type, band.frequency, band.q, band.gainFactor);
    // Band index 2 uses filters 4 and 5, two per band. Exact equality holds because the reference
    // repeats the same calculation on the same inputs.
    for (int k : { 4, 5 })
    {
        auto& f = rack.eq->filters[k];
        EXPECT_EQ (f.b0, expected.b0) << k;
        EXPECT_EQ (f.a1, expected.a1) << k;
        EXPECT_EQ (f.a2, expected.a2) << k;
    }

    // 960000 samples are 20 s at 48 kHz, as 882000 are at 44.1 kHz, and the segment length is
    // calculated from the new figure.
    EXPECT_EQ (rack.reverse->getBufferLength(), 960000);
    EXPECT_EQ (rack.reverse->segmentLength,
               ReverseEffect::segmentLengthFor (48000.0, (float) parameter (REVERSE_SPEED).getRangedValue(),
                                                960000));
}
