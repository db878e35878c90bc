#include "validation/ValidationFixture.h"

#include "support/AllocationCounter.h"

#include "ui/OstrelMPEKeyboardComponent.h"

using namespace tavori::test;

namespace
{
class ProcessorValidationAllocation : public ValidationFixture
{
protected:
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

// MPE mode with the on-screen MPE keyboard attached: chords across the member
// channels with pressure, bends and timbre, sustain and "all notes off", the
// keyboard reading its display FIFO between blocks as its timer does. The
// audio thread allocates nothing, and the keyboard ends with the notes off.
TEST_F (ProcessorValidationAllocation, MPEChordsWithTheKeyboardShowingAllocateNothing)
{
    buildWith (findValidationSound ("Soft Tines"), 48000.0, 256);
    processor->enableGlobalMPEMode (true);
    tessan::OstrelMPEKeyboardComponent keyboard (
        static_cast<tessan::ZelFixedMPEInstrument&> (processor->synth.instrument),
        juce::KeyboardComponentBase::horizontalKeyboard);
    auto& shown = *keyboard.getKeyboardInstrument();
    ASSERT_TRUE (shown.showsIncomingNotes());

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    int maxShown = 0;
    AllocationCounter::reset();
    for (int block = 0; block < rounds (600, 150); ++block)
    {
        // Chords of up to twelve notes grow and shrink on channels 2..13.
        const int channel = 2 + block % 12;
        const int note = 48 + (block * 5) % 30;
        if (block % 40 < 24)
            midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (30 + block % 90)),
                           block % 200);
        else
            midi.addEvent (juce::MidiMessage::noteOff (channel, 48 + ((block - 12) * 5) % 30), 10);
        midi.addEvent (juce::MidiMessage::channelPressureChange (channel, block % 128), 40);
        midi.addEvent (juce::MidiMessage::pitchWheel (channel, 8192 + (block % 50 - 25) * 200), 80);
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 74, (block * 3) % 128), 120);
        if (block % 90 == 30)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 5);
        if (block % 90 == 60)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 5);
        if (block % 200 == 199)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 250);
        host->processBlock (256, midi);

        shown.showIncomingNotes();
        maxShown = juce::jmax (maxShown, shown.getNumPlayingNotes());
    }
    EXPECT_TRUE (noAllocations());
    EXPECT_TRUE (host->checks.clean());
    EXPECT_GT (host->checks.peak, 0.001f) << "it sounds";
    EXPECT_GE (maxShown, 4) << "the keyboard showed the chords";

    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    host->processBlock (256, midi);
    shown.showIncomingNotes();
    EXPECT_EQ (shown.getNumPlayingNotes(), 0);
    EXPECT_EQ (processor->synth.instrument.getNumPlayingNotes(), 0);
}
