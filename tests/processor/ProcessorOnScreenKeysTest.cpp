#include "processor/ProcessorFixture.h"

#include "ui/OstrelMPEKeyboardInstrument.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace tavori::test;

namespace
{
class ProcessorOnScreenKeys : public ProcessorFixture, public ::testing::WithParamInterface<bool>
{
};
} // namespace

// The on-screen MPE keyboard plays the synthesiser's instrument from the
// message thread while the audio thread renders blocks under the callback
// lock, as the stand-alone player does. A key press starts the shared
// envelopes and LFOs, so it must wait for the block to end (the sanitizer
// passes show a race otherwise), and every key let go ends released.
TEST_P (ProcessorOnScreenKeys, KeysPlayedWhileBlocksRunEndReleased)
{
    build();
    if (GetParam())
        processor->enableGlobalMPEMode (true);
    processor->prepareToPlay (44100.0, 256);
    auto& synthInstrument = processor->synth.instrument;

    std::atomic<bool> stop{ false };
    std::atomic<int> nonFinite{ 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            for (int block = 0; !stop.load(); ++block)
            {
                juce::MidiBuffer midi;
                const int note = 72 + block % 12;
                midi.addEvent (juce::MidiMessage::noteOn (2, note, (juce::uint8) 90), 5);
                midi.addEvent (juce::MidiMessage::noteOff (2, note), 200);
                const juce::ScopedLock sl (processor->getCallbackLock());
                processor->processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        if (!std::isfinite (buffer.getSample (ch, i)))
                            ++nonFinite;
            }
        });

    {
        tessan::OstrelMPEKeyboardInstrument keys (synthInstrument);
        for (int i = 0; i < 300; ++i)
        {
            const int note = 48 + i % 12;
            keys.noteOn (3, note, juce::MPEValue::from7BitInt (100));
            keys.pressure (3, juce::MPEValue::from7BitInt (i % 128));
            std::this_thread::yield();
            keys.noteOff (3, note, juce::MPEValue::from7BitInt (64));
        }
    }
    stop = true;
    audio.join();

    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_EQ (synthInstrument.getNumHeldNotes(), 0);
    EXPECT_FALSE (synthInstrument.noteHeld);
}

INSTANTIATE_TEST_SUITE_P (Modes, ProcessorOnScreenKeys, ::testing::Bool());
