#include "ExpressionSlot.h"
#include "Identifiers.h"
#include "processor/ProcessorFixture.h"
#include "support/MessageLoop.h"
#include "support/SampleFiles.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
class ProcessorPageServicesTest : public ProcessorFixture
{
protected:
    ProcessorPageServicesTest() { build(); }
};
} // namespace

// What the sample menus rely on: a load is queued and reports nothing, and a
// single file leaves the progress the bar watches at 1.
TEST_F (ProcessorPageServicesTest, ASampleLoadIsQueuedAndLeavesTheProgressAtOne)
{
    auto& wave = processor->sampleLayerWave;
    EXPECT_EQ (tessan::PolledFloat::read (&wave.loadProgress), 1.0f);
    const auto file = dataFolder().getChildFile ("Samples/Long.wav");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (writeSampleFile (file, SampleFormat::wav, 2, 44100.0, 44100 * 20));
    wave.loadSound (file);
    EXPECT_TRUE (wave.isBusy()) << "still queued or reading when loadSound returns";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !wave.isBusy(); }, 10000));
    EXPECT_EQ (wave.numSamples, 44100 * 20);
    EXPECT_EQ (tessan::PolledFloat::read (&wave.loadProgress), 1.0f);
    wave.loadSound (dataFolder().getChildFile ("Samples/Missing.wav"));
    EXPECT_FALSE (wave.isBusy());
    EXPECT_EQ (wave.numSamples, 44100 * 20);
}

// What the expression-envelope editor shows as its marker: the voice writes
// the lookup and the level it read when a note starts.
TEST_F (ProcessorPageServicesTest, ANoteStartWritesTheShapesLookupAndLevel)
{
    auto* shape = processor->state.getEnvelope (EXPRESSION3_SHAPE);
    ASSERT_NE (shape, nullptr);
    for (int k = 0; k < tessan::EnvelopeStages::tableSize; ++k)
        shape->table[(size_t) k] = 1.0f - (float) k / 255.0f;
    shape->source = ExpressionSlot::keyboardTracking;
    processor->prepareToPlay (44100.0, 256);
    for (const int note : { 64, 100 })
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), 0);
        juce::AudioBuffer<float> buffer (2, 256);
        processor->processBlock (buffer, midi);
        EXPECT_FLOAT_EQ (shape->currentInput.load(), (float) note / 127.0f) << note;
        EXPECT_FLOAT_EQ (shape->currentOutput.load(), shape->table[(size_t) (note * 255 / 127)]) << note;
    }
}
