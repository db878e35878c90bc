#include "DravikEffectRack.h"
#include "Identifiers.h"
#include "ParameterTables.h"
#include "dsp/DattorroPlateReverb.h"
#include "support/LockProbe.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
struct EditedListener : tessan::StringParameter::Listener
{
    void StringChanged (juce::String, juce::String) override {}
};

// A bare state with every parameter table registered, as the processor builds it.
struct Registered : tavori::test::TestProcessor
{
    Registered()
    {
        std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());
        state.matrixState = std::make_unique<tessan::ModulationMatrixState> (*this, *names);
        tables.addVoiceParameters (LAYERALL);
        tables.addGlobalParameters();
    }
    EditedListener listener;
    ParameterTables tables{ state, &listener };
};

enum class Kind
{
    onOff,
    plain,
    gain,
    integer,
    choice,
    firstChoice,
    cappedAt095,
    cappedAt099,
    times095,
    // The item number less one, to the nearest integer.
    itemIndex,
    // The item number less one, cut towards zero.
    eqType,
    // Five times the square plus 0.01.
    eqQ,
    // Four times the decibels as a gain.
    eqGain,
    half
};

struct Binding
{
    const juce::String& id;
    Kind kind;
    int numChoices;
    // NaN: the parameter's own ranged default (tempo-synced rates).
    float expectedDefault;
    std::function<float (DravikEffectRack&)> field;
};

float on (const tessan::AudioComponent& e)
{
    return e.isOn.load() ? 1.0f : 0.0f;
}

const float ranged = std::numeric_limits<float>::quiet_NaN();

// Every parameter the rack binds, with the effect field it reaches.
const Binding bindings[] = {
    { REVERB_ONOFF, Kind::onOff, 0, 0.0f, [] (auto& r) { return on (*r.reverb); } },
    { COMPRESSOR_ONOFF, Kind::onOff, 0, 0.0f, [] (auto& r) { return on (*r.compressor); } },
    { PHASER_ONOFF, Kind::onOff, 0, 0.0f, [] (auto& r) { return on (*r.phaser); } },
    { CHORUS_ONOFF, Kind::onOff, 0, 0.0f, [] (auto& r) { return on (*r.chorus); } },
    { DELAY_ONOFF, Kind::onOff, 0, 0.0f, [] (auto& r) { return on (*r.delay); } },
    { PANNER_ONOFF, Kind::onOff, 0, 0.0f, [] (auto& r) { return on (*r.panner); } },
    { TRANCE_GATE_ONOFF, Kind::onOff, 0, 0.0f, [] (auto& r) { return on (*r.tranceGate); } },
    { MULTIEQ_ONOFF, Kind::onOff, 0, 0.0f, [] (auto& r) { return on (*r.eq); } },
    { MULTI_DISTORTION_ONOFF, Kind::onOff, 0, 0.0f, [] (auto& r) { return on (*r.distortion); } },
    { VIBRATO_ONOFF, Kind::onOff, 0, 0.0f, [] (auto& r) { return on (*r.vibrato); } },
    { TREMOLO_ONOFF, Kind::onOff, 0, 0.0f, [] (auto& r) { return on (*r.tremolo); } },
    { REVERSE_ON, Kind::onOff, 0, 0.0f, [] (auto& r) { return on (*r.reverse); } },
    { REVERSE_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.reverse->speed.load(); } },
    { REVERSE_FADE, Kind::half, 0, 0.25f, [] (auto& r) { return r.reverse->fadeHalf.load(); } },

    // Each setting reaches every algorithm; each row looks at a different one.
    { REVERB_PRE_DELAY, Kind::plain, 0, 0.0f,
      [] (auto& r) { return r.reverb->getAlgorithm (0)->preDelayRamp.target; } },
    { REVERB_SIZE, Kind::plain, 0, 0.5f,
      [] (auto& r) { return r.reverb->getAlgorithm (1)->decayRamp.target; } },
    { REVERB_WIDTH, Kind::plain, 0, 0.5f, [] (auto& r) { return r.reverb->getAlgorithm (2)->width; } },
    { REVERB_MIX, Kind::plain, 0, 0.5f, [] (auto& r) { return r.reverb->getAlgorithm (3)->mix; } },
    // Plate and room square the damping.
    { REVERB_DAMPING, Kind::plain, 0, 0.7f,
      [] (auto& r) { return std::sqrt (r.reverb->getAlgorithm (1)->dampingRamp.target); } },
    { REVERB_HIGHCUT, Kind::plain, 0, 18000.0f, [] (auto& r) { return r.reverb->highCutValue; } },
    { REVERB_ALGORITHM, Kind::choice, 4, 0.0f,
      [] (auto& r) { return (float) r.reverb->getSelectedAlgorithm(); } },
    { REVERB_MODULATION, Kind::plain, 0, 0.0f,
      [] (auto& r) {
          return (float) static_cast<tessan::DattorroPlateReverb*> (r.reverb->getAlgorithm (0))
              ->modulationDepth;
      } },

    // Choice 1 ("Analog", "Soft") sets the flag.
    { COMPRESSOR_ANALOG_DIGITAL, Kind::firstChoice, 2, 1.0f,
      [] (auto& r) { return r.compressor->analogMode.load() ? 1.0f : 0.0f; } },
    { COMPRESSOR_KNEE, Kind::firstChoice, 2, 1.0f,
      [] (auto& r) { return r.compressor->softKnee.load() ? 1.0f : 0.0f; } },
    { COMPRESSOR_INPUT_GAIN, Kind::gain, 0, 1.1220185f,
      [] (auto& r) { return r.compressor->inputGainLinear.load(); } },
    { COMPRESSOR_MAKEUP_GAIN, Kind::gain, 0, 1.0f,
      [] (auto& r) { return r.compressor->makeupLinear.load(); } },
    { COMPRESSOR_THRESHOLD, Kind::plain, 0, -1.0f, [] (auto& r) { return r.compressor->threshold.load(); } },
    { COMPRESSOR_RATIO, Kind::plain, 0, 30.0f, [] (auto& r) { return r.compressor->ratio.load(); } },
    { COMPRESSOR_ATTACK, Kind::plain, 0, 8.0f,
      [] (auto& r) { return r.compressor->attackMilliseconds.load(); } },
    { COMPRESSOR_RELEASE, Kind::plain, 0, 100.0f,
      [] (auto& r) { return r.compressor->releaseMilliseconds.load(); } },
    { COMPRESSOR_LOOK_AHEAD, Kind::plain, 0, 1.0f,
      [] (auto& r) { return r.compressor->lookAheadMilliseconds.load(); } },
    { COMPRESSOR_SATURATION, Kind::plain, 0, 0.0f, [] (auto& r) { return r.compressor->saturation.load(); } },

    { CHORUS_RATE, Kind::plain, 0, 0.14f, [] (auto& r) { return r.chorus->rate.load(); } },
    { CHORUS_DEPTH, Kind::plain, 0, 5.0f, [] (auto& r) { return r.chorus->depth.load(); } },
    { CHORUS_PREDELAY, Kind::plain, 0, 0.0f, [] (auto& r) { return r.chorus->predelayBase.load(); } },
    { CHORUS_DETUNE, Kind::plain, 0, 0.0f, [] (auto& r) { return r.chorus->detune.load(); } },
    { CHORUS_VOICES, Kind::plain, 0, 6.0f, [] (auto& r) { return r.chorus->voices.load(); } },
    { CHORUS_WIDTH, Kind::plain, 0, 0.5f, [] (auto& r) { return r.chorus->width.load(); } },
    { CHORUS_MIX, Kind::plain, 0, 0.5f, [] (auto& r) { return r.chorus->mix.load(); } },
    { CHORUS_FEEDBACK, Kind::cappedAt095, 0, 0.0f, [] (auto& r) { return r.chorus->feedback.load(); } },
    { CHORUS_LOWPASS, Kind::plain, 0, 20.0f, [] (auto& r) { return r.chorus->lowPassFrequency.load(); } },

    { PHASER_SPEED, Kind::plain, 0, 0.2f, [] (auto& r) { return r.phaser->rate.load(); } },
    { PHASER_DEPTH, Kind::plain, 0, 0.5f, [] (auto& r) { return r.phaser->depth.load(); } },
    { PHASER_FEEDBACK, Kind::cappedAt099, 0, 0.5f, [] (auto& r) { return r.phaser->feedback.load(); } },

    // DELAY_SPEED and DELAY_FEED reach the per-channel fields (their own test).
    { DELAY_MIX, Kind::plain, 0, 0.5f, [] (auto& r) { return r.delay->mix.load(); } },
    { DELAY_DAMPING, Kind::times095, 0, 0.76f, [] (auto& r) { return r.delay->damping.load(); } },
    { DELAY_MODULATION, Kind::plain, 0, 0.0f, [] (auto& r) { return r.delay->modulationDepth.load(); } },
    { DELAY_LOWCUT, Kind::plain, 0, 50.0f, [] (auto& r) { return r.delay->lowCutFrequency.load(); } },
    { DELAY_LEFT_FEED, Kind::plain, 0, 0.5f, [] (auto& r) { return r.delay->feedbackLeft.load(); } },
    { DELAY_RIGHT_FEED, Kind::plain, 0, 0.5f, [] (auto& r) { return r.delay->feedbackRight.load(); } },
    { DELAY_LEFT_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.delay->speedLeft.load(); } },
    { DELAY_RIGHT_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.delay->speedRight.load(); } },

    { PANNER_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.panner->rate.load(); } },
    { PANNER_DEPTH, Kind::plain, 0, 1.0f, [] (auto& r) { return r.panner->depth.load(); } },

    { TRANCE_GATE_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.tranceGate->speed.load(); } },
    { TRANCE_GATE_SMOOTH, Kind::plain, 0, 0.25f, [] (auto& r) { return r.tranceGate->smooth.load(); } },
    { TRANCE_GATE_STEPS, Kind::integer, 0, 16.0f,
      [] (auto& r) { return (float) r.tranceGate->steps.load(); } },

    { EQ_BAND1_GAIN, Kind::eqGain, 0, 1.0f, [] (auto& r) { return r.eq->bands[0].gainFactor; } },
    { EQ_BAND1_BANDWIDTH, Kind::eqQ, 0, 0.46f, [] (auto& r) { return r.eq->bands[0].q; } },
    { EQ_BAND1_FREQ, Kind::plain, 0, 50.0f, [] (auto& r) { return r.eq->bands[0].frequency; } },
    { EQ_BAND1_TYPE, Kind::eqType, 0, 2.0f, [] (auto& r) { return (float) r.eq->bands[0].type; } },
    { EQ_BAND2_GAIN, Kind::eqGain, 0, 1.0f, [] (auto& r) { return r.eq->bands[1].gainFactor; } },
    { EQ_BAND2_BANDWIDTH, Kind::eqQ, 0, 0.46f, [] (auto& r) { return r.eq->bands[1].q; } },
    { EQ_BAND2_FREQ, Kind::plain, 0, 300.0f, [] (auto& r) { return r.eq->bands[1].frequency; } },
    { EQ_BAND2_TYPE, Kind::eqType, 0, 2.0f, [] (auto& r) { return (float) r.eq->bands[1].type; } },
    { EQ_BAND3_GAIN, Kind::eqGain, 0, 1.0f, [] (auto& r) { return r.eq->bands[2].gainFactor; } },
    { EQ_BAND3_BANDWIDTH, Kind::eqQ, 0, 0.46f, [] (auto& r) { return r.eq->bands[2].q; } },
    { EQ_BAND3_FREQ, Kind::plain, 0, 2000.0f, [] (auto& r) { return r.eq->bands[2].frequency; } },
    { EQ_BAND3_TYPE, Kind::eqType, 0, 2.0f, [] (auto& r) { return (float) r.eq->bands[2].type; } },
    { EQ_BAND4_GAIN, Kind::eqGain, 0, 1.0f, [] (auto& r) { return r.eq->bands[3].gainFactor; } },
    { EQ_BAND4_BANDWIDTH, Kind::eqQ, 0, 0.46f, [] (auto& r) { return r.eq->bands[3].q; } },
    { EQ_BAND4_FREQ, Kind::plain, 0, 10000.0f, [] (auto& r) { return r.eq->bands[3].frequency; } },
    { EQ_BAND4_TYPE, Kind::eqType, 0, 2.0f, [] (auto& r) { return (float) r.eq->bands[3].type; } },

    { DISTORTION_TYPE, Kind::itemIndex, 0, 1.0f, [] (auto& r) { return (float) r.distortion->type.load(); } },
    { DISTORTION_AMOUNT, Kind::plain, 0, 0.0f, [] (auto& r) { return r.distortion->amount.load(); } },
    { DISTORTION_DRY_WET, Kind::plain, 0, 1.0f, [] (auto& r) { return r.distortion->mix.load(); } },

    { VIBRATO_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.vibrato->rate.load(); } },
    { VIBRATO_DEPTH, Kind::plain, 0, 2.0f, [] (auto& r) { return r.vibrato->depthMs.load(); } },
    { TREMOLO_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.tremolo->rate.load(); } },
    { TREMOLO_DEPTH, Kind::plain, 0, 0.75f, [] (auto& r) { return r.tremolo->depth.load(); } },
};

float expectedField (const Binding& b, float rangedValue)
{
    switch (b.kind)
    {
        case Kind::onOff:
            return rangedValue != 0.0f ? 1.0f : 0.0f;
        case Kind::gain:
            return (float) std::pow (10.0, 0.05 * rangedValue);
        case Kind::integer:
            return std::nearbyint (rangedValue);
        case Kind::choice:
            return (float) juce::jlimit (0, b.numChoices - 1, (int) std::nearbyint (rangedValue) - 1);
        case Kind::firstChoice:
            return juce::jlimit (0, b.numChoices - 1, (int) std::nearbyint (rangedValue) - 1) == 0 ? 1.0f
                                                                                                   : 0.0f;
        case Kind::cappedAt095:
            return std::min (rangedValue, 0.95f);
        case Kind::cappedAt099:
            return std::min (rangedValue, 0.99f);
        case Kind::times095:
            return 0.95f * rangedValue;
        case Kind::itemIndex:
            return std::nearbyint (rangedValue - 1.0f);
        case Kind::eqType:
            return (float) (int) (rangedValue - 1.0f);
        case Kind::eqQ:
            return 5.0f * rangedValue * rangedValue + 0.01f;
        case Kind::eqGain:
            return (float) std::pow (10.0, 0.2 * rangedValue);
        case Kind::half:
            return 0.5f * rangedValue;
        case Kind::plain:
            break;
    }
    return rangedValue;
}

// A spread of normalised values, different for neighbouring rows, so a binding
// wired to the wrong field shows.
float testValue (size_t row, int pass)
{
    return (float) std::fmod (0.137 * (double) (row + 1) + 0.31 * pass + 0.05, 1.0);
}

class DravikEffectRackBinding : public ::testing::Test
{
protected:
    tessan::ZelAudioParameter* param (const juce::String& id) { return processor.state.getParameter (id); }

    void expectEveryField (const char* when)
    {
        for (const auto& b : bindings)
        {
            auto* p = param (b.id);
            ASSERT_NE (p, nullptr) << b.id;
            EXPECT_NEAR (b.field (rack), expectedField (b, p->getRangedValue()), 1.0e-4f)
                << when << " " << b.id;
        }
    }

    Registered processor;
    DravikEffectRack rack;
};
} // namespace

TEST (DravikEffectRack, TwelveEffectsNamedAndNumberedInTheirFixedOrder)
{
    DravikEffectRack rack;
    const char* names[] = { "Reverb",      "Compressor", "Phaser",     "Chorus",  "Delay",   "Panner",
                            "Trance Gate", "EQ",         "Distortion", "Vibrato", "Tremolo", "Reverse" };
    ASSERT_EQ (rack.getNumEffects(), 12);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (rack.getEffect (i)->name, names[i]) << i;
        EXPECT_FALSE (rack.getEffect (i)->isOn.load()) << i;
    }

    const tessan::AudioComponent* typed[] = {
        rack.reverb,     rack.compressor, rack.phaser,     rack.chorus,  rack.delay,   rack.panner,
        rack.tranceGate, rack.eq,         rack.distortion, rack.vibrato, rack.tremolo, rack.reverse
    };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (rack.getEffect (i), typed[i]) << i;
    EXPECT_EQ (rack.findEffect ("Reverb"), rack.reverb);
    EXPECT_EQ (rack.order, nullptr);
    EXPECT_EQ (rack.modulationMatrix, nullptr);
}

TEST (DravikEffectRack, AnyOrderStaysFiniteAndEverythingOffLeavesTheBlock)
{
    DravikEffectRack rack;
    tessan::EffectRackOrder order ("efRa", 12);
    rack.order = &order;
    rack.prepare (48000.0, 64, 2);

    for (const bool on : { true, false })
        for (const auto& text :
             { "0,1,2,3,4,5,6,7,8,9,10,11", "11,10,9,8,7,6,5,4,3,2,1,0", "7,3,11,0,5,1,9,2,8,4,10,6" })
        {
            for (auto* e : rack.effects)
                e->isOn = on;
            order.setFromText (text);
            float left[64], right[64];
            for (int i = 0; i < 64; ++i)
            {
                left[i] = std::sin (0.1f * (float) i);
                right[i] = 0.5f * std::cos (0.07f * (float) i);
            }
            rack.process (left, right, 64);
            for (int i = 0; i < 64; ++i)
            {
                ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << text;
                if (!on)
                {
                    ASSERT_EQ (left[i], std::sin (0.1f * (float) i)) << text;
                    ASSERT_EQ (right[i], 0.5f * std::cos (0.07f * (float) i)) << text;
                }
            }
        }
}

TEST_F (DravikEffectRackBinding, EffectsTakeTheDefaultsAtOnce)
{
    rack.order = processor.state.getEffectRackOrder (EFFECT_RACK);
    ASSERT_NE (rack.order, nullptr);
    rack.bindParameters (processor.state, EFFECT_RACK);

    for (const auto& b : bindings)
    {
        auto* p = param (b.id);
        ASSERT_NE (p, nullptr) << b.id;
        const auto expected = std::isnan (b.expectedDefault) ? p->getRangedValue() : b.expectedDefault;
        EXPECT_NEAR (b.field (rack), expected, std::max (1.0e-4f, 1.0e-6f * std::abs (expected))) << b.id;
    }
}

TEST_F (DravikEffectRackBinding, ValuesSetBeforeAndAfterBindingReachTheirFields)
{
    size_t row = 0;
    for (const auto& b : bindings)
        param (b.id)->setValue (b.kind == Kind::onOff ? 1.0f : testValue (row++, 0));

    rack.bindParameters (processor.state, EFFECT_RACK);
    expectEveryField ("at binding");
    for (auto* e : rack.effects)
        EXPECT_TRUE (e->isOn.load()) << e->name;

    row = 0;
    for (const auto& b : bindings)
    {
        const auto v = b.kind == Kind::onOff ? (float) (row % 2) : testValue (row, 1);
        ++row;
        param (b.id)->setValue (v);
    }
    expectEveryField ("after a change");
}

TEST_F (DravikEffectRackBinding, ChoicesOutsideTheListPickTheNearestEnd)
{
    rack.bindParameters (processor.state, EFFECT_RACK);
    struct Case
    {
        const juce::String& id;
        float normalised;
        std::function<int()> field;
        int expected;
    };
    const Case cases[] = {
        // Reverb types span 0..10 over four choices.
        { REVERB_ALGORITHM, 1.0f, [this] { return rack.reverb->getSelectedAlgorithm(); }, 3 },
        { REVERB_ALGORITHM, 0.0f, [this] { return rack.reverb->getSelectedAlgorithm(); }, 0 },
        { REVERB_ALGORITHM, 0.4f, [this] { return rack.reverb->getSelectedAlgorithm(); }, 3 },
        { REVERB_ALGORITHM, 0.3f, [this] { return rack.reverb->getSelectedAlgorithm(); }, 2 },
        // The EQ (0..24) and distortion (0..12) types keep values beyond their
        // lists, which their effects pass through unchanged.
        { EQ_BAND2_TYPE, 1.0f, [this] { return rack.eq->bands[1].type; }, 23 },
        { EQ_BAND2_TYPE, 0.0f, [this] { return rack.eq->bands[1].type; }, -1 },
        { DISTORTION_TYPE, 1.0f, [this] { return rack.distortion->type.load(); }, 11 },
        { DISTORTION_TYPE, 0.0f, [this] { return rack.distortion->type.load(); }, -1 },
    };
    for (const auto& c : cases)
    {
        param (c.id)->setValue (c.normalised);
        EXPECT_EQ (c.field(), c.expected) << c.id << " " << c.normalised;
    }
}

TEST_F (DravikEffectRackBinding, EveryEffectGetsTheMatrixDestinationBuffers)
{
    tessan::ModulationMatrix matrix (processor.state.matrixState.get());
    rack.modulationMatrix = &matrix;
    rack.bindParameters (processor.state, EFFECT_RACK);

    float* const* table = matrix.destinationBuffers;
    EXPECT_EQ (rack.reverb->modulationBuffers, table);
    for (auto* a : rack.reverb->algorithms)
        EXPECT_EQ (a->modulationBuffers, table);
    EXPECT_EQ (rack.compressor->modulationBuffers, table);
    EXPECT_EQ (rack.phaser->modulationBuffers, table);
    EXPECT_EQ (rack.chorus->modulationBuffers, table);
    EXPECT_EQ (rack.delay->modulationBuffers, table);
    EXPECT_EQ (rack.panner->modulationBuffers, table);
    EXPECT_EQ (rack.tranceGate->modulationBuffers, table);
    EXPECT_EQ (rack.distortion->modulationBuffers, table);
    EXPECT_EQ (rack.vibrato->modulationBuffers, table);
    EXPECT_EQ (rack.tremolo->modulationBuffers, table);
    // The LFO effects read their rate and depth rows.
    EXPECT_EQ (rack.panner->rateDestination, 52);
    EXPECT_EQ (rack.panner->depthDestination, 53);
    EXPECT_EQ (rack.vibrato->rateDestination, 59);
    EXPECT_EQ (rack.vibrato->depthDestination, 60);
    EXPECT_EQ (rack.tremolo->rateDestination, 61);
    EXPECT_EQ (rack.tremolo->depthDestination, 62);
    EXPECT_EQ (rack.compressor->inputGainDestination, 30);
    EXPECT_EQ (rack.compressor->makeupDestination, 36);
    EXPECT_EQ (rack.phaser->rateDestination, 37);
    EXPECT_EQ (rack.phaser->feedbackDestination, 39);
    EXPECT_EQ (rack.chorus->predelayDestination, 40);
    EXPECT_EQ (rack.chorus->lowPassDestination, 45);
    EXPECT_EQ (rack.delay->speedDestination, 46);
    EXPECT_EQ (rack.delay->lowCutDestination, 50);
}

TEST (DravikEffectRack, ClearingTheRunningStateZeroesEveryHistory)
{
    DravikEffectRack rack;
    rack.prepare (44100.0, 512, 2);

    auto& delay = *rack.delay;
    std::fill (delay.lineLeft.begin(), delay.lineLeft.end(), 0.5f);
    std::fill (delay.lineRight.begin(), delay.lineRight.end(), -0.5f);
    delay.indexLeft = 77;
    delay.indexRight = 12;
    delay.dampingStateLeft = delay.dampingStateRight = 0.3f;
    delay.lowCutStateRight = 0.2f;
    for (auto& f : rack.eq->filters)
        f.state1 = f.state2 = 0.9f;
    for (auto& stage : rack.phaser->stages)
        stage.coefficient = stage.state = 0.4f;
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (rack.compressor->lookAheadBuffer.getWritePointer (ch), 0.7f,
                                           rack.compressor->lookAheadBuffer.getNumSamples());
    rack.compressor->lookAheadIndex = 9;

    rack.clearRunningState();

    // Lines of two seconds at the prepared rate, zeroed over their whole capacity.
    EXPECT_EQ (delay.lineCapacity, 2 * 44100);
    EXPECT_EQ (delay.lineLeft.size(), (size_t) (2 * 44100));
    for (auto v : delay.lineLeft)
        ASSERT_EQ (v, 0.0f);
    for (auto v : delay.lineRight)
        ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (delay.indexLeft, 0);
    EXPECT_EQ (delay.indexRight, 0);
    EXPECT_EQ (delay.dampingStateLeft, 0.0f);
    EXPECT_EQ (delay.dampingStateRight, 0.0f);
    EXPECT_EQ (delay.lowCutStateRight, 0.0f);
    for (auto& f : rack.eq->filters)
    {
        EXPECT_EQ (f.state1, 0.0f);
        EXPECT_EQ (f.state2, 0.0f);
    }
    for (auto& stage : rack.phaser->stages)
    {
        EXPECT_EQ (stage.coefficient, 0.0f);
        EXPECT_EQ (stage.state, 0.0f);
    }
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (rack.compressor->lookAheadBuffer.getMagnitude (
                       ch, 0, rack.compressor->lookAheadBuffer.getNumSamples()),
                   0.0f);
    EXPECT_EQ (rack.compressor->lookAheadIndex, 0);
}

TEST_F (DravikEffectRackBinding, TheSharedDelaySpeedAndFeedbackSetBothChannels)
{
    rack.bindParameters (processor.state, EFFECT_RACK);
    param (DELAY_LEFT_SPEED)->setValue (0.1f);
    param (DELAY_RIGHT_SPEED)->setValue (0.9f);
    const float before = rack.delay->speedLeft.load();
    param (DELAY_SPEED)->setValue (0.6f);
    param (DELAY_FEED)->setValue (0.8f);
    EXPECT_NE (rack.delay->speedLeft.load(), before);
    EXPECT_EQ (rack.delay->speedLeft.load(), rack.delay->speedRight.load());
    const float feed = param (DELAY_FEED)->getRangedValue();
    EXPECT_EQ (rack.delay->feedbackLeft.load(), feed);
    EXPECT_EQ (rack.delay->feedbackRight.load(), feed);
}

namespace
{
// Records whether the processor's callback lock was held when each reverb setting arrived.
struct LockRecordingReverb : tessan::ReverbBase
{
    explicit LockRecordingReverb (const juce::CriticalSection& l)
        : lock (l)
    {
    }
    void record() { held.push_back (tavori::test::isLockHeldElsewhere (lock)); }
    void setPreDelay (float) override { record(); }
    void setHighCut (float) override { record(); }
    void setDecayTime (float) override { record(); }
    void setDamping (float) override { record(); }
    void setMix (float) override { record(); }
    void setModulationDepth (double) override { record(); }
    void setWidth (float) override { record(); }
    void reset() override { record(); }

    const juce::CriticalSection& lock;
    std::vector<bool> held;
};
} // namespace

TEST_F (DravikEffectRackBinding, ReverbSettingsArriveUnderTheCallbackLockAndASwitchResets)
{
    auto* probe = new LockRecordingReverb (processor.getCallbackLock());
    rack.reverb->algorithms.set (0, probe, true);
    rack.bindParameters (processor.state, EFFECT_RACK);
    // Seven settings and the switch's reset, each once at binding.
    ASSERT_EQ (probe->held.size(), 8u);
    for (bool held : probe->held)
        EXPECT_TRUE (held);

    param (REVERB_ALGORITHM)->setValue (0.3f);
    EXPECT_EQ (rack.reverb->getSelectedAlgorithm(), 2);
    ASSERT_EQ (probe->held.size(), 9u);
    EXPECT_TRUE (probe->held.back());
}

// Reverb settings and algorithm switches from a parameter thread while blocks
// run under the callback lock, as the processor runs them: no race (this runs
// under ThreadSanitizer in CI) and the output stays finite.
TEST_F (DravikEffectRackBinding, ReverbSettingsWhileProcessing)
{
    rack.order = processor.state.getEffectRackOrder (EFFECT_RACK);
    rack.bindParameters (processor.state, EFFECT_RACK);
    rack.prepare (48000.0, 256, 2);
    rack.reverb->isOn = true;

    std::atomic<bool> done{ false };
    std::thread parameters (
        [&]
        {
            const juce::String* ids[] = { &REVERB_PRE_DELAY, &REVERB_SIZE,      &REVERB_WIDTH,
                                          &REVERB_MIX,       &REVERB_DAMPING,   &REVERB_HIGHCUT,
                                          &REVERB_ALGORITHM, &REVERB_MODULATION };
            for (int i = 0; !done.load(); ++i)
            {
                param (*ids[i % 8])->setValue ((float) ((i * 37) % 100) / 100.0f);
                std::this_thread::yield();
            }
        });

    std::vector<float> left (256), right (256);
    bool finite = true;
    for (int block = 0; block < 200; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.5f * std::sin (0.05f * (float) (block * 256 + (int) i));
        {
            const juce::ScopedLock sl (processor.getCallbackLock());
            rack.process (left.data(), right.data(), 256);
        }
        for (size_t i = 0; i < left.size(); ++i)
            finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);
    }
    done = true;
    parameters.join();
    EXPECT_TRUE (finite);
}
