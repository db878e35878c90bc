#include "validation/ValidationFixture.h"

#include "Identifiers.h"
#include "support/MessageLoop.h"

#include <array>
#include <atomic>
#include <thread>

using namespace tavori::test;

namespace
{
class ProcessorStress : public ValidationFixture
{
};

enum Phase
{
    churning,
    holding,
    released
};
} // namespace

// An audio thread renders blocks with notes and the sequencer on while the
// message thread loads starter presets, changes NUMBER_OF_VOICES and
// MONO_POLY, toggles MPE mode, edits matrix rows and opens and closes the
// editor. What a user would notice: the output stays finite, after the last
// change a held chord sounds in every block, and once it is released no note
// hangs. (Run under both sanitizers in CI.)
TEST_F (ProcessorStress, TheWholeProcessorUnderConcurrentUse)
{
    buildWith (findValidationSound ("Soft Tines"), 44100.0, 256);
    startSequencer (*processor);
    auto& p = *processor;

    std::atomic<int> phase{ churning };
    std::atomic<bool> stop{ false };
    std::atomic<int> blocks{ 0 };
    constexpr int heldBlocks = 200;
    std::array<float, heldBlocks> heldPeaks{};
    std::atomic<int> numHeldPeaks{ 0 };
    std::atomic<int> releasedBlocks{ 0 };
    std::atomic<float> releasedTailPeak{ 0.0f };

    std::thread audio (
        [&]
        {
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            int lastPhase = churning;
            int churnNote = -1;
            for (int block = 0; !stop.load(); ++block)
            {
                const int now = phase.load();
                if (now == churning)
                {
                    if (block % 4 == 0)
                    {
                        churnNote = 40 + (block * 5) % 40;
                        midi.addEvent (juce::MidiMessage::noteOn (1, churnNote, (juce::uint8) 100),
                                       block % 256);
                    }
                    if (block % 4 == 3 && churnNote >= 0)
                    {
                        midi.addEvent (juce::MidiMessage::noteOff (1, churnNote), 0);
                        churnNote = -1;
                    }
                }
                else if (now != lastPhase)
                {
                    // The key of the last churning note comes up too.
                    if (churnNote >= 0)
                        midi.addEvent (juce::MidiMessage::noteOff (1, churnNote), 0);
                    churnNote = -1;
                    for (int n : { 48, 55, 60, 64 })
                        midi.addEvent (now == holding ? juce::MidiMessage::noteOn (1, n, (juce::uint8) 100)
                                                      : juce::MidiMessage::noteOff (1, n),
                                       0);
                }
                lastPhase = now;
                const auto& out = host->processBlock (256, midi);
                const float peak = juce::jmax (out.getMagnitude (0, 0, 256), out.getMagnitude (1, 0, 256));
                if (now == holding && numHeldPeaks.load() < heldBlocks)
                    heldPeaks[(size_t) numHeldPeaks.fetch_add (1)] = peak;
                if (now == released)
                {
                    // The tail after the longest starter release (1.5 s) and a second more.
                    if (releasedBlocks.fetch_add (1) > (int) (2.5 * 44100 / 256))
                        releasedTailPeak = juce::jmax (releasedTailPeak.load(), peak);
                }
                ++blocks;
                if (block % 64 == 0)
                    std::this_thread::yield();
            }
        });

    const auto& sounds = validationSounds();
    juce::Random random (515);
    auto& matrix = *p.state.matrixState;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const int numRounds = rounds (30, 6);
    for (int round = 0; round < numRounds; ++round)
    {
        SCOPED_TRACE (round);
        // The starter presets are the table's first lines.
        const auto& sound = sounds[(size_t) round % 7];
        EXPECT_TRUE (p.state.loadPreset (presetFile (sound))) << sound.name;
        p.state.getParameter (SEQ_ON)->setValue (1.0f);
        pumpMessages (5);

        tavori::test::setRanged (p, NUMBER_OF_VOICES, (float) (1 + random.nextInt (48)));
        p.state.getParameter (MONO_POLY)->setValue (random.nextBool() ? 1.0f : 0.0f);
        pumpMessages (2);
        p.enableGlobalMPEMode (random.nextBool());

        for (int edit = 0; edit < 8; ++edit)
        {
            const int row = random.nextInt (16);
            const int source = 1 + random.nextInt (matrix.sourceNames.size() - 1);
            const int dest = 1 + random.nextInt (matrix.destinationNames.size() - 1);
            matrix.setRow (row, source, dest, matrix.sourceNames[source], matrix.destinationNames[dest]);
            matrix.setRowEnabled (row, random.nextBool());
            p.rowUpdated (matrix.getRow (row), true);
        }

        if (round % 3 == 0)
            editor.reset (p.createEditor());
        else if (round % 3 == 2)
            editor.reset();
        pumpMessages (10);
    }
    editor.reset();

    // The last changes: a playable sound in poly mode, legacy MIDI, no sequencer.
    EXPECT_TRUE (p.state.loadPreset (presetFile (findValidationSound ("Soft Tines"))));
    p.state.getParameter (MONO_POLY)->setValue (0.0f);
    tavori::test::setRanged (p, NUMBER_OF_VOICES, 16.0f);
    p.enableGlobalMPEMode (false);
    p.state.getParameter (SEQ_ON)->setValue (0.0f);
    // Dry: only without the reverb's seconds-long tail does a hanging note show.
    p.state.getParameter (REVERB_ONOFF)->setValue (0.0f);
    ASSERT_TRUE (runMessageLoopUntil (
        [&p]
        {
            for (const auto* wave : { &p.instrumentWave, &p.sampleLayerWave, &p.releaseSampleWave })
                if (wave->isBusy() || wave->isUpdatePending())
                    return false;
            return !p.isSuspended();
        },
        60000));

    phase = holding;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return numHeldPeaks.load() >= heldBlocks; }, 60000));
    phase = released;
    ASSERT_TRUE (
        runMessageLoopUntil ([&] { return releasedBlocks.load() > (int) (3.0 * 44100 / 256); }, 60000));
    stop = true;
    audio.join();

    EXPECT_EQ (host->checks.nonFinite, 0);
    EXPECT_GT (blocks.load(), 100);
    // The first block may hold only the attack's first samples.
    for (int i = 1; i < heldBlocks; ++i)
        ASSERT_GT (heldPeaks[(size_t) i], 1.0e-4f) << "held block " << i << " is silent";
    juce::String sounding;
    for (int i = 0; i < p.synth.getNumVoices(); ++i)
        if (auto* voice = p.synth.getVoice (i); voice != nullptr && voice->isActive())
            sounding << " " << voice->getCurrentlyPlayingNote().initialNote << " (key "
                     << (int) voice->getCurrentlyPlayingNote().keyState << ")";
    EXPECT_LT (releasedTailPeak.load(), 1.0e-5f)
        << "a note hangs after every key is up; voices still on:" << sounding
        << "; held keys: " << p.synth.instrument.getNumHeldNotes();
}
