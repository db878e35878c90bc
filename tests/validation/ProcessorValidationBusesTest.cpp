/*
 * Exercises the processor's bus handling from two sides: which layouts it agrees to, and what it
 * writes when a block arrives with a channel count it never agreed to. The first test asks about
 * each layout in a table, applies it, and returns to stereo before the next row. The second skips
 * negotiation and calls processBlock directly with buffers of 0 to 6 channels, carrying one held
 * note through 40 blocks per count.
 */
#include "validation/ValidationFixture.h"

#include <cmath>

using namespace tavori::test;

namespace
{
class ProcessorValidationBuses : public ValidationFixture
{
};

using Set = juce::AudioChannelSet;

// Gives one bus each way even for a disabled set, which counts as a bus of zero channels. JUCE
// refuses a layout whose number of buses differs from the processor's, so leaving the bus out
// would test something else.
juce::AudioProcessor::BusesLayout layoutOf (const Set& input, const Set& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}
} // namespace

// Only the declared layouts are taken (a stereo output, with a stereo input
// or none); any other is refused and the processor keeps its stereo layout.
TEST_F (ProcessorValidationBuses, LayoutsThatAreNotDeclaredAreRefused)
{
    auto& p = build();
    const auto stereo = layoutOf (Set::stereo(), Set::stereo());
    struct Case
    {
        const char* what;
        Set input, output;
        bool supported;
    };
    const Case cases[] = {
        { "stereo in and out", Set::stereo(), Set::stereo(), true },
        { "no input", Set::disabled(), Set::stereo(), true },
        { "mono output", Set::stereo(), Set::mono(), false },
        { "no output", Set::stereo(), Set::disabled(), false },
        { "5.1 output", Set::stereo(), Set::create5point1(), false },
        { "mono input", Set::mono(), Set::stereo(), false },
        { "eight discrete channels each way", Set::discreteChannels (8), Set::discreteChannels (8), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto layout = layoutOf (c.input, c.output);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.supported);
        EXPECT_EQ (p.setBusesLayout (layout), c.supported);
        if (!c.supported)
            EXPECT_TRUE (p.getBusesLayout() == stereo);
        // The next row's comparison with stereo holds only if it starts from stereo, so a failure
        // here ends the test.
        ASSERT_TRUE (p.setBusesLayout (stereo));
    }
}

// A host that processes with another channel count anyway gets silence or
// the stereo output in the first two channels, and nothing is written past
// the buffer (AddressSanitizer watches the exactly sized buffers).
TEST_F (ProcessorValidationBuses, AnyChannelCountIsProcessedWithoutWritingPastTheBuffer)
{
    buildWith (findValidationSound ("Soft Tines"));
    for (const int channels : { 0, 1, 2, 3, 6 })
    {
        SCOPED_TRACE (juce::String (channels) + " channels");
        float peak = 0.0f;
        bool finite = true;
        for (int block = 0; block < 40; ++block)
        {
            juce::AudioBuffer<float> buffer (channels, 512);
            // The non-zero input makes uncleared channels visible: with 3 channels, a channel 2
            // left untouched would still read 0.25 and not 0.
            for (int ch = 0; ch < channels; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 512);
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            if (block == 39)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
            {
                // processBlock is called without the host helper here, so the test takes the
                // callback lock itself.
                const juce::ScopedLock sl (processor->getCallbackLock());
                processor->processBlock (buffer, midi);
            }
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    const float x = buffer.getSample (ch, i);
                    // Once false it stays false, so one bad sample in any block is still reported
                    // after the loop.
                    finite = finite && std::isfinite (x);
                    if (ch >= 2)
                        ASSERT_EQ (x, 0.0f) << "channel " << ch << " is cleared";
                    else if (channels < 2)
                        ASSERT_EQ (x, 0.0f) << "a buffer without two channels is silent";
                    else
                        peak = std::max (peak, std::abs (x));
                }
        }
        EXPECT_TRUE (finite);
        if (channels >= 2)
            EXPECT_GT (peak, 0.01f);
        // A run of 44100 samples without events lets the note released in block 39 fade before the
        // next channel count.
        host->render ({}, 44100, 512);
    }
}
