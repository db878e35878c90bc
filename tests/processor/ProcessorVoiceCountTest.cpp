/*
 * Rebuilds the synthesiser's voices at different counts and checks what has to hold afterwards:
 * notes stop, parameters reach the new voices, MPE mode carries over and callbacks neither pile up
 * nor vanish. The fixture's processor is prepared first, then each test changes the count through
 * the parameter or setNumberOfVoices and looks straight into the voices, the instrument and the
 * modulation matrix. Notes go in through processBlock, so they take the same path as in a running
 * plug-in. The later tests use the matrix rows to see how an LFO's oscillator mode swaps the range
 * of a row's amount parameter.
 */
#include "processor/ProcessorFixture.h"

#include "Identifiers.h"

#include <functional>
#include <map>
#include <set>

using namespace tavori::test;

namespace
{
// The parameters every voice binds, which a rebuild unbinds and binds again.
const auto voiceParameters = TavoriAudioProcessor::getVoiceParameterIds();

class ProcessorVoiceCountTest : public ProcessorFixture
{
protected:
    // Prepares at 48 kHz before any test changes the count, so rebuilt voices have a device rate
    // to take over.
    void SetUp() override
    {
        build();
        processor->prepareToPlay (48000.0, 512);
    }

    // The index must be below the current voice count: getVoice gives null past the end, and the
    // result is dereferenced here.
    DravikVoice& voice (int i) const { return *dynamic_cast<DravikVoice*> (processor->synth.getVoice (i)); }

    // Sends the note-ons together at sample 0 of one block on channel 1. No note-off follows, so
    // the notes are still held when this returns.
    void play (std::initializer_list<int> notes)
    {
        juce::MidiBuffer midi;
        for (int note : notes)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        juce::AudioBuffer<float> buffer (2, 512);
        processor->processBlock (buffer, midi);
    }

    int activeVoices() const
    {
        int n = 0;
        for (int i = 0; i < processor->synth.getNumVoices(); ++i)
            n += processor->synth.getVoice (i)->isActive() ? 1 : 0;
        return n;
    }

    // The row counts from 0. The destination also indexes the matrix's name list, so it must be a
    // valid index there.
    void routeRow (int row, int destination)
    {
        auto& matrix = *processor->state.matrixState;
        matrix.setRow (row, 3, destination, "LFO 1", matrix.destinationNames[destination]);
    }

    // Parameter ids count rows from 1 while the tests count from 0: row 1 here reads "r2Am".
    juce::NormalisableRange<float> amountRange (int row) const
    {
        return parameter ("r" + juce::String (row + 1) + "Am").getRange();
    }
};
} // namespace

// A rebuild in the middle of held notes must clear both sides: the voices that sound and the
// instrument's own record of held notes. A note left in the instrument would have no voice to end
// it.
TEST_F (ProcessorVoiceCountTest, ChangingTheCountWhileNotesSoundStopsThemAll)
{
    play ({ 60, 62, 64, 65 });
    ASSERT_EQ (activeVoices(), 4);
    ASSERT_TRUE (processor->synth.instrument.noteHeld);

    // Goes through the parameter instead of calling setNumberOfVoices, so the link from the one to
    // the other is tested too.
    setRanged (NUMBER_OF_VOICES, 8.0f);
    EXPECT_EQ (processor->synth.getNumVoices(), 8);
    EXPECT_EQ (activeVoices(), 0);
    EXPECT_FALSE (processor->synth.instrument.noteHeld);
    EXPECT_EQ (processor->synth.instrument.getNumHeldNotes(), 0);

    // The new voices play at the device's rate and take new notes.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (voice (i).getSampleRate(), 48000.0);
    // Two and not six: the four notes from before the change do not come back.
    play ({ 70, 72 });
    EXPECT_EQ (activeVoices(), 2);
}

// Every row moves one parameter after the rebuild and then looks for the value in each of the
// three voices. A binding made for only some of them fails with the voice's index in the message.
TEST_F (ProcessorVoiceCountTest, VoiceParametersStillReachTheNewVoices)
{
    processor->setNumberOfVoices (3);
    ASSERT_EQ (processor->synth.getNumVoices(), 3);

    struct Case
    {
        const juce::String* id;
        float normalised;
        std::function<bool (DravikVoice&)> reached;
    };
    // The volume's top is +6 dB, and 10^(6/20) is about 1.9952623, compared with a small tolerance
    // for float rounding. LFO2_OSC shows up at index 1 because the voices' array counts LFOs from
    // 0.
    const Case cases[] = {
        { &VOLUME, 1.0f,
          [] (DravikVoice& v) { return std::abs (v.volumeGain.load() - 1.9952623f) < 1.0e-5f; } },
        { &FILTER_CUTOFF, 0.0f, [] (DravikVoice& v) { return v.cutoffPitch.load() < 40.0f; } },
        { &SAMPLE_ON, 1.0f, [] (DravikVoice& v) { return v.sampleOn.load(); } },
        { &SAMPLE_BYPASS_FILTER, 0.0f, [] (DravikVoice& v) { return !v.sampleBypassFilter.load(); } },
        { &RELEASE_SAMPLE_ON, 1.0f, [] (DravikVoice& v) { return v.releaseSampleOn.load(); } },
        { &ENV_ATTACK, 1.0f, [] (DravikVoice& v) { return v.ampEnvelopeSettings.attack.load() == 10.0f; } },
        { &FILTER_ENV_AMOUNT, 1.0f, [] (DravikVoice& v) { return v.filterEnvelopeAmount.load() == 1.0f; } },
        { &LFO2_OSC, 1.0f, [] (DravikVoice& v) { return v.lfoOscillatorMode[1].load(); } },
        { &VEL_CURVE, 1.0f, [] (DravikVoice& v) { return v.velocityCurve.load() == 0.999f; } },
        { &SEQ_ON, 1.0f, [] (DravikVoice& v) { return v.sequencerOn.load(); } },
    };
    for (const auto& c : cases)
    {
        setNormalised (*c.id, c.normalised);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE (c.reached (voice (i))) << *c.id << " voice " << i;
    }
    // The processor's and the synthesiser's own callbacks are back too.
    EXPECT_TRUE (processor->stepSequencer.isEnabled());
    // Relies on what the loop left behind: SEQ_ON, RELEASE_SAMPLE_ON and LFO2_OSC all still stand
    // at 1.
    EXPECT_TRUE (processor->synth.releaseSampleOn.load());
    EXPECT_TRUE (processor->synth.lfoOscillatorMode[1].load());
}

// Works out each parameter's fixed share of callbacks once, then expects that share plus one for
// each voice at every later count. If a parameter has 3 callbacks with 2 voices, its share is 1,
// and 5 voices must give 6.
TEST_F (ProcessorVoiceCountTest, NoCallbackOutlivesItsVoice)
{
    // Each voice binds every voice parameter once; the rest belong to the
    // synthesiser and the processor, whatever the count.
    std::map<juce::String, int> fixedCallbacks;
    processor->setNumberOfVoices (2);
    for (auto* id : voiceParameters)
        fixedCallbacks[*id] = parameter (*id).getNumCallbacks() - 2;

    // Grows, shrinks, empties and grows again from nothing, so callbacks left over from any of
    // these changes would show in the next count.
    for (int n : { 5, 1, 0, 4 })
    {
        processor->setNumberOfVoices (n);
        ASSERT_EQ (processor->synth.getNumVoices(), n);
        for (auto* id : voiceParameters)
        {
            EXPECT_EQ (parameter (*id).getNumCallbacks(), fixedCallbacks[*id] + n) << *id << " with " << n;
            // Calls every callback: one left on a deleted voice would be caught here.
            auto& p = parameter (*id);
            // The target lies on the other side of the middle from the present value (0.8 goes to
            // 0.25, 0.5 to 0.75), so the parameter really moves each time.
            p.setValue (p.getValue() > 0.5f ? 0.25f : 0.75f);
        }
    }
}

// A callback added from outside shows which way a rebuild went: it survives when there were no
// voices before, and is removed with the rest when there were.
TEST_F (ProcessorVoiceCountTest, TheFirstBuildLeavesOtherCallbacksAlone)
{
    int calls = 0;
    processor->setNumberOfVoices (0);
    EXPECT_EQ (processor->synth.getNumVoices(), 0);
    processor->state.bindToFunction (
        FILTER_CUTOFF, [&calls] (float) { ++calls; }, false);

    // No voices: the new ones are simply added, nothing is unbound.
    processor->setNumberOfVoices (3);
    setNormalised (FILTER_CUTOFF, 0.3f);
    // One call in all, from the value just set: neither the binding nor the build from zero voices
    // called it.
    EXPECT_EQ (calls, 1);

    // With voices: every callback of a voice parameter goes first.
    processor->setNumberOfVoices (2);
    setNormalised (FILTER_CUTOFF, 0.6f);
    // 0.6 is a new value, so a callback still bound would have raised the count to 2.
    EXPECT_EQ (calls, 1);
}

TEST_F (ProcessorVoiceCountTest, MpeOnAndOff)
{
    // Set before the mode changes, so that the 12 expected below, in the zone's master range and
    // in legacy mode, can be traced to this parameter.
    setRanged (PITCH_WHEEL_RANGE, 12.0f);
    processor->setNumberOfVoices (4);

    processor->enableGlobalMPEMode (true);
    auto& instrument = processor->synth.instrument;
    EXPECT_TRUE (processor->mpeMode);
    EXPECT_FALSE (instrument.isLegacyModeEnabled());
    const auto layout = instrument.getZoneLayout();
    EXPECT_TRUE (layout.getLowerZone().isActive());
    EXPECT_FALSE (layout.getUpperZone().isActive());
    // One lower zone takes all 16 channels: master on 1 and members on 2 to 16, which leaves no
    // room for an upper zone. The wheel parameter sets only the master's bend range; the range per
    // note stays at 48.
    EXPECT_EQ (layout.getLowerZone().numMemberChannels, 15);
    EXPECT_EQ (layout.getLowerZone().getMasterChannel(), 1);
    EXPECT_EQ (layout.getLowerZone().getLastMemberChannel(), 16);
    EXPECT_EQ (layout.getLowerZone().masterPitchbendRange, 12);
    EXPECT_EQ (layout.getLowerZone().perNotePitchbendRange, 48);
    EXPECT_TRUE (processor->synth.mpeMode.load());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (voice (i).mpeMode.load());
    EXPECT_EQ (parameter (MPE_MODE).getValue(), 1.0f);

    // New voices take the mode.
    processor->setNumberOfVoices (6);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (voice (i).mpeMode.load());
    EXPECT_FALSE (instrument.isLegacyModeEnabled());

    processor->enableGlobalMPEMode (false);
    EXPECT_FALSE (processor->mpeMode);
    EXPECT_TRUE (instrument.isLegacyModeEnabled());
    EXPECT_EQ (instrument.getLegacyModePitchbendRange(), 12);
    // The end of a juce::Range is exclusive, so 1 to 17 means channels 1 to 16.
    EXPECT_EQ (instrument.getLegacyModeChannelRange(), juce::Range<int> (1, 17));
    EXPECT_FALSE (processor->synth.mpeMode.load());
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE (voice (i).mpeMode.load());
    EXPECT_EQ (parameter (MPE_MODE).getValue(), 0.0f);
}

// Channels 2 and 3 are member channels of the zone, so each note keeps its own. The set ignores
// which voice took which note.
TEST_F (ProcessorVoiceCountTest, MpeNotesKeepTheirChannels)
{
    processor->enableGlobalMPEMode (true);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> buffer (2, 512);
    processor->processBlock (buffer, midi);

    std::set<int> channels;
    for (int i = 0; i < processor->synth.getNumVoices(); ++i)
        if (processor->synth.getVoice (i)->isActive())
            channels.insert (processor->synth.getVoice (i)->getCurrentlyPlayingNote().midiChannel);
    EXPECT_EQ (channels, (std::set<int>{ 2, 3 }));
}

// Destination 17 follows LFO 1's mode and 18 follows LFO 2's. Row 2 goes elsewhere and must keep
// its continuous range through every step.
TEST_F (ProcessorVoiceCountTest, LfoOscillatorModeSwapsOnlyItsSpeedRows)
{
    routeRow (0, 17); // LFO 1 Speed
    routeRow (1, 18); // LFO 2 Speed
    routeRow (2, 7);  // Filter Cutoff
    routeRow (3, 18);
    routeRow (20, 18); // beyond the rows with amount parameters
    parameter ("r2Am").setValue (0.75f);

    const auto isSemitones = [] (const juce::NormalisableRange<float>& r)
    { return r.start == -24.0f && r.end == 24.0f && r.interval == 1.0f && r.skew == 1.0f; };
    const auto isContinuous = [] (const juce::NormalisableRange<float>& r)
    { return r.start == -1.0f && r.end == 1.0f && r.interval == 0.0f && r.skew == 1.0f; };

    struct Step
    {
        const juce::String* id;
        float value;
        bool row0, row1, row3; // semitone ranges expected
    };
    // One switch moves per step, and both are on after the second. The third then turns LFO 2 off
    // while row 0 must stay in semitones, which catches a switch that resets the other LFO's rows.
    const Step steps[] = {
        { &LFO2_OSC, 1.0f, false, true, true },
        { &LFO1_OSC, 1.0f, true, true, true },
        { &LFO2_OSC, 0.0f, true, false, false },
        { &LFO1_OSC, 0.0f, false, false, false },
    };
    for (const auto& s : steps)
    {
        setNormalised (*s.id, s.value);
        SCOPED_TRACE (*s.id + " " + juce::String (s.value));
        EXPECT_EQ (isSemitones (amountRange (0)), s.row0);
        EXPECT_EQ (isSemitones (amountRange (1)), s.row1);
        EXPECT_EQ (isSemitones (amountRange (3)), s.row3);
        EXPECT_TRUE (isContinuous (amountRange (2)));
        // Checked as well as the semitone test, so a row with some third range fails.
        EXPECT_EQ (isContinuous (amountRange (1)), !s.row1);
        // The row's amount follows the range, the knob position stays.
        EXPECT_EQ (parameter ("r2Am").getValue(), 0.75f);
        // The knob at 0.75 gives -24 + 0.75 * 48 = 12 in semitones and -1 + 0.75 * 2 = 0.5 in the
        // continuous range.
        EXPECT_FLOAT_EQ (processor->state.matrixState->getRow (1)->modAmt, s.row1 ? 12.0f : 0.5f);
    }
    // Row 20 has the same destination as rows 1 and 3, yet the four switches leave its amount at
    // 1.
    EXPECT_EQ (processor->state.matrixState->getRow (20)->modAmt, 1.0f);
}

// One rebuild to more voices and one to fewer must leave the mode switch working in both
// directions.
TEST_F (ProcessorVoiceCountTest, LfoOscillatorModeStillSwitchesAfterARebuild)
{
    routeRow (4, 17);
    processor->setNumberOfVoices (5);
    processor->setNumberOfVoices (2);
    setNormalised (LFO1_OSC, 1.0f);
    EXPECT_EQ (amountRange (4).end, 24.0f);
    setNormalised (LFO1_OSC, 0.0f);
    EXPECT_EQ (amountRange (4).end, 1.0f);
}

// A negative count acts as zero, and a block with a note must run without any voice. Note 60 is
// not picked up by the later build, so only 61 sounds.
TEST_F (ProcessorVoiceCountTest, NoVoicesAtAllThenAFreshBuild)
{
    processor->setNumberOfVoices (-3);
    EXPECT_EQ (processor->synth.getNumVoices(), 0);
    play ({ 60 });
    processor->setNumberOfVoices (2);
    EXPECT_EQ (processor->synth.getNumVoices(), 2);
    play ({ 61 });
    EXPECT_EQ (activeVoices(), 1);
}
