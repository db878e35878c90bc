/*
 * Sets parameters through the fixture and checks that the new value has reached the synthesiser,
 * sequencer, distortion or output gain. SetUp builds and prepares the processor, and most tests
 * then read the target right after the set, without rendering a block or running the message loop,
 * so the bindings have to act synchronously. Where a setting depends on another, such as mono
 * against voice count or sync against LFO speed, the tests change both and check which one wins.
 */
#include "processor/ProcessorFixture.h"

#include "Identifiers.h"
#include "state/BeatFractionParameterType.h"
#include "state/FrequencyParameterType.h"
#include "state/RangeParameterType.h"

#include <cmath>

using namespace tavori::test;

namespace
{
class ProcessorGlobalBindingsTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        build();
        processor->prepareToPlay (44100.0, 512);
    }

    // Puts the note-ons at sample 0 and renders stereo blocks of 512, the size given to
    // prepareToPlay. Two blocks are about 23 ms at 44.1 kHz, enough for the voices to have
    // started.
    void play (std::initializer_list<int> notes, int blocks = 2)
    {
        juce::MidiBuffer midi;
        for (int note : notes)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            processor->processBlock (buffer, midi);
        }
    }

    int activeVoices() const
    {
        int n = 0;
        for (int i = 0; i < processor->synth.getNumVoices(); ++i)
            n += processor->synth.getVoice (i)->isActive() ? 1 : 0;
        return n;
    }
};
} // namespace

// The gain is 10^(dB / 20): 2 dB gives 10^0.1 = 1.2589 and 24 dB gives 10^1.2 = 15.849. Going back
// to 0 dB must give exactly 1, hence the plain equality at the end.
TEST_F (ProcessorGlobalBindingsTest, OutputGainFromDecibels)
{
    const std::pair<float, float> cases[] = { { 0.0f, 1.0f }, { 2.0f, 1.2589254f }, { 24.0f, 15.848932f } };
    for (const auto& [db, gain] : cases)
    {
        setRanged (MAKEUP_GAIN, db);
        EXPECT_FLOAT_EQ (processor->outputGain.load(), gain) << db;
    }
    setRanged (MAKEUP_GAIN, 0.0f);
    EXPECT_EQ (processor->outputGain.load(), 1.0f);
}

TEST_F (ProcessorGlobalBindingsTest, SynthesiserAndMasterSettings)
{
    setRanged (PORTAMENTO, 1.5f);
    EXPECT_FLOAT_EQ (processor->synth.portamentoTime.load(), 1.5f);
    setNormalised (GLIDE_ALWAYS, 1.0f);
    EXPECT_TRUE (processor->synth.glideAlways.load());
    setNormalised (LEGATO, 1.0f);
    EXPECT_TRUE (processor->synth.legato.load());
    setRanged (MASTER_DRIVE, 0.5f);
    EXPECT_FLOAT_EQ (processor->masterDistortion.getDrive(), 3.5f);
    setRanged (MASTER_DRIVE, 1.0f);
    EXPECT_FLOAT_EQ (processor->masterDistortion.getDrive(), 6.0f);
    setRanged (PAN, 0.25f);
    EXPECT_FLOAT_EQ (processor->balanceTarget.load(), 0.25f);
}

TEST_F (ProcessorGlobalBindingsTest, SequencerSettingsReachTheSequencerAndTheSteps)
{
    setRanged (SEQ_STEPS, 7.0f);
    EXPECT_EQ (processor->stepSequencer.getNumSteps(), 7);
    setRanged (SEQ_ARP_MODE, 3.0f);
    EXPECT_EQ (processor->stepSequencer.getArpMode(), 3);
    // The arp mode is held twice, in the running sequencer and in the state's step data, and one
    // parameter change has to update both.
    EXPECT_EQ (processor->state.sequencerSteps.arpMode, 3);
    setNormalised (SEQ_HUMANIZE, 1.0f);
    EXPECT_TRUE (processor->state.sequencerSteps.human);
    setNormalised (SEQ_ON, 1.0f);
    EXPECT_TRUE (processor->stepSequencer.isEnabled());
}

// The count falls to 0 with no block rendered in between, so the switch ends notes at once instead
// of letting them ring out. Switching off again does not bring a note back.
TEST_F (ProcessorGlobalBindingsTest, SequencerSwitchSilencesEveryNote)
{
    play ({ 60, 64, 67 });
    ASSERT_EQ (activeVoices(), 3);
    setNormalised (SEQ_ON, 1.0f);
    EXPECT_EQ (activeVoices(), 0);

    setNormalised (SEQ_ON, 0.0f);
    play ({ 60 });
    ASSERT_EQ (activeVoices(), 1);
    setNormalised (SEQ_ON, 1.0f);
    setNormalised (SEQ_ON, 0.0f);
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (ProcessorGlobalBindingsTest, MonoKeepsOneVoiceUntilSwitchedOff)
{
    setNormalised (MONO_POLY, 1.0f);
    EXPECT_EQ (processor->synth.getNumVoices(), 1);
    // In mono the new count of 8 is only remembered. It takes effect when MONO_POLY goes back to
    // 0, so the order of the two settings does not matter.
    setRanged (NUMBER_OF_VOICES, 8.0f);
    EXPECT_EQ (processor->synth.getNumVoices(), 1);
    setNormalised (MONO_POLY, 0.0f);
    EXPECT_EQ (processor->synth.getNumVoices(), 8);
    setRanged (NUMBER_OF_VOICES, 3.0f);
    EXPECT_EQ (processor->synth.getNumVoices(), 3);
}

TEST_F (ProcessorGlobalBindingsTest, WheelsReachEveryVoice)
{
    setRanged (MOD_WHEEL, 0.5f);
    setRanged (NUMBER_OF_VOICES, 4.0f);
    // The second wheel move comes after the voice count has changed, so it has to reach the voices
    // present now. The value is slightly different so that it counts as a change, and 0.501 × 127
    // = 63.6 rounds to the 64 expected below.
    setRanged (MOD_WHEEL, 0.5f + 1.0e-3f);
    for (int i = 0; i < processor->synth.getNumVoices(); ++i)
    {
        auto* voice = dynamic_cast<DravikVoice*> (processor->synth.getVoice (i));
        ASSERT_NE (voice, nullptr);
        EXPECT_FLOAT_EQ (voice->modWheel.load(), 64.0f / 127.0f);
    }

    // The expected 6 fits a wheel range of -12 to 12: -12 + 0.75 × 24 = 6.
    setNormalised (PITCH_WHEEL, 0.75f);
    for (int i = 0; i < processor->synth.getNumVoices(); ++i)
        EXPECT_FLOAT_EQ (processor->synth.getZelVoice (i)->pitchWheel.load(), 6.0f);
}

// A new range replaces the wheel's limits and puts the wheel back to its centre, so the earlier
// 0.9 does not turn into a bend on the new scale. The range also goes to the instrument's legacy
// mode, and the voices are told of the centred wheel.
TEST_F (ProcessorGlobalBindingsTest, PitchWheelRangeResetsTheWheel)
{
    setNormalised (PITCH_WHEEL, 0.9f);
    setRanged (PITCH_WHEEL_RANGE, 2.0f);

    auto* type = dynamic_cast<tessan::RangeParameterType*> (parameter (PITCH_WHEEL).getParameterType());
    ASSERT_NE (type, nullptr);
    EXPECT_EQ (type->minimum, -2.0f);
    EXPECT_EQ (type->maximum, 2.0f);
    EXPECT_EQ (parameter (PITCH_WHEEL).getValue(), 0.5f);
    EXPECT_NEAR (parameter (PITCH_WHEEL).getRangedValue(), 0.0f, 1.0e-6f);
    EXPECT_EQ (processor->synth.instrument.getLegacyModePitchbendRange(), 2);
    for (int i = 0; i < processor->synth.getNumVoices(); ++i)
        EXPECT_NEAR (processor->synth.getZelVoice (i)->pitchWheel.load(), 0.0f, 1.0e-6f);

    setNormalised (PITCH_WHEEL, 1.0f);
    EXPECT_FLOAT_EQ (parameter (PITCH_WHEEL).getRangedValue(), 2.0f);
}

TEST_F (ProcessorGlobalBindingsTest, PitchWheelRangeRenewsTheMpeZoneWhileMpeIsOn)
{
    processor->enableGlobalMPEMode (true);
    // With MPE on, the range becomes the master channel's bend range while the per-note range
    // stays at 48. The instrument must not fall back to legacy mode, which would drop the zone.
    setRanged (PITCH_WHEEL_RANGE, 7.0f);
    const auto zone = processor->synth.instrument.getZoneLayout().getLowerZone();
    EXPECT_TRUE (zone.isActive());
    EXPECT_EQ (zone.numMemberChannels, 15);
    EXPECT_EQ (zone.masterPitchbendRange, 7);
    EXPECT_EQ (zone.perNotePitchbendRange, 48);
    EXPECT_FALSE (processor->synth.instrument.isLegacyModeEnabled());
}

// Sync swaps the parameter's type and leaves its normalised value at 0.5, so the same position
// reads first as a frequency and then as a note length. Switching back restores the original rate.
TEST_F (ProcessorGlobalBindingsTest, LfoSyncSwitchesTheSpeedsMeaning)
{
    auto& speed = parameter (LFO1_SPEED);
    speed.setValue (0.5f);
    const float rate = speed.getRangedValue();
    // The two constants are the base-10 logs of 0.04 and 120, so halfway on the log scale is
    // sqrt(0.04 × 120), about 2.19.
    EXPECT_NEAR (rate, std::pow (10.0, 0.5 * (-1.39794 + 2.07918)), 1.0e-3);

    setNormalised (LFO1_SYNC, 1.0f);
    auto* beats = dynamic_cast<tessan::BeatFractionParameterType*> (speed.getParameterType());
    ASSERT_NE (beats, nullptr);
    EXPECT_EQ (beats->mode, 1);
    // The type points at the state's tempo instead of holding a copy, so it can read the current
    // one.
    EXPECT_EQ (beats->tempo, &processor->state.tempo);
    EXPECT_EQ (speed.getValue(), 0.5f);
    // The LFO follows the note length at once.
    const float synced = speed.getRangedValue();
    EXPECT_NE (synced, rate);
    EXPECT_FLOAT_EQ (processor->synth.lfoRateHz[0].load(), synced);

    setNormalised (LFO1_SYNC, 0.0f);
    EXPECT_NE (dynamic_cast<tessan::FrequencyParameterType*> (speed.getParameterType()), nullptr);
    EXPECT_EQ (speed.getValue(), 0.5f);
    EXPECT_FLOAT_EQ (speed.getRangedValue(), rate);
    EXPECT_FLOAT_EQ (processor->synth.lfoRateHz[0].load(), rate);

    // LFO 2 keeps its own mode.
    EXPECT_NE (dynamic_cast<tessan::FrequencyParameterType*> (parameter (LFO2_SPEED).getParameterType()),
               nullptr);
}
