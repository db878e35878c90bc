#include "validation/ValidationFixture.h"

#include "support/AllocationCounter.h"

#include <iostream>

using namespace tavori::test;

namespace
{
class ProcessorValidationAllocation : public ValidationFixture
{
protected:
    // JUCE's MPE instrument grows and shrinks its list of sounding notes on
    // every note-on and note-off, inside the instrument's noteOn and noteOff.
    // Those allocations are reported, and everything else must not allocate.
    void SetUp() override
    {
        ValidationFixture::SetUp();
        AllocationCounter::tolerate ("N6tessan16ZelMPEInstrument");
    }

    void TearDown() override
    {
        if (AllocationCounter::getToleratedCount() > 0)
            std::cout << "JUCE's MPE note list allocated " << AllocationCounter::getToleratedCount()
                      << " times on the audio thread\n";
        AllocationCounter::tolerate (nullptr);
    }

    // Blocks of 256 with notes starting and ending all the time, wheels and
    // controllers moving, a note-on and its note-off sometimes in one block.
    void playSteadily (int numBlocks)
    {
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        for (int block = 0; block < numBlocks; ++block)
        {
            const int note = 40 + (block * 7) % 36;
            if (block % 3 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (40 + block % 80)),
                               block % 200);
            if (block % 3 == 2)
                midi.addEvent (juce::MidiMessage::noteOff (1, 40 + ((block - 2) * 7) % 36), 17);
            if (block % 5 == 0)
                midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + (block % 64 - 32) * 100), 60);
            if (block % 7 == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 90);
            if (block % 11 == 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 90, (juce::uint8) 90), 100);
                midi.addEvent (juce::MidiMessage::noteOff (1, 90), 230);
            }
            host->processBlock (256, midi);
        }
    }

    static ::testing::AssertionResult noAllocations()
    {
        if (AllocationCounter::getCount() == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << AllocationCounter::getCount() << " allocations on the audio thread, the first from:\n"
               << AllocationCounter::describeFirst();
    }
};
} // namespace

// 2,000 steady blocks with notes starting and ending, the sequencer and both
// LFOs running: the audio thread allocates nothing.
TEST_F (ProcessorValidationAllocation, TwoThousandSteadyBlocksAllocateNothing)
{
    ASSERT_TRUE (AllocationCounter::isActive());
    buildWith (findValidationSound ("Sequencer"), 44100.0, 256);
    routeLfos (*processor);
    // Playback runs: the first blocks after preparing count too.
    AllocationCounter::reset();
    playSteadily (rounds (2000, 400));
    EXPECT_TRUE (noAllocations());
    EXPECT_TRUE (host->checks.clean());
    EXPECT_GT (host->checks.peak, 0.01f);
}

// Every sound of the suite's table, each effect among them.
TEST_F (ProcessorValidationAllocation, EverySoundPlaysWithoutAllocating)
{
    const auto& sounds = validationSounds();
    // The sanitizer passes take every third sound.
    for (size_t i = 0; i < sounds.size(); i += (size_t) rounds (1, 3))
    {
        const auto& sound = sounds[i];
        SCOPED_TRACE (sound.name);
        buildWith (sound, 48000.0, 256);
        AllocationCounter::reset();
        playSteadily (rounds (300, 120));
        EXPECT_TRUE (noAllocations());
        EXPECT_TRUE (host->checks.clean());
        EXPECT_GT (host->checks.peak, 0.001f) << "it sounds";
    }
}
