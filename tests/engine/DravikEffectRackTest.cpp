#include "DravikEffectRack.h"
#include "Identifiers.h"
#include "ParameterTables.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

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
    choice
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
    { REVERSE_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.reverse->rate.load(); } },
    { REVERSE_FADE, Kind::plain, 0, 0.5f, [] (auto& r) { return r.reverse->fade.load(); } },

    { REVERB_PRE_DELAY, Kind::plain, 0, 0.0f,
      [] (auto& r) { return r.reverb->getAlgorithm (0)->preDelay.load(); } },
    { REVERB_SIZE, Kind::plain, 0, 0.5f,
      [] (auto& r) { return r.reverb->getAlgorithm (1)->decayTime.load(); } },
    { REVERB_WIDTH, Kind::plain, 0, 0.5f, [] (auto& r) { return r.reverb->getAlgorithm (2)->width.load(); } },
    { REVERB_MIX, Kind::plain, 0, 0.5f, [] (auto& r) { return r.reverb->getAlgorithm (3)->mix.load(); } },
    { REVERB_DAMPING, Kind::plain, 0, 0.7f, [] (auto& r) { return r.reverb->damping.load(); } },
    { REVERB_HIGHCUT, Kind::plain, 0, 18000.0f, [] (auto& r) { return r.reverb->highCut.load(); } },
    { REVERB_ALGORITHM, Kind::choice, 4, 0.0f,
      [] (auto& r) { return (float) r.reverb->getSelectedAlgorithm(); } },
    { REVERB_MODULATION, Kind::plain, 0, 0.0f,
      [] (auto& r) { return r.reverb->getAlgorithm (3)->modulationDepth.load(); } },

    { COMPRESSOR_ANALOG_DIGITAL, Kind::choice, 2, 0.0f,
      [] (auto& r) { return (float) r.compressor->mode.load(); } },
    { COMPRESSOR_KNEE, Kind::choice, 2, 0.0f, [] (auto& r) { return (float) r.compressor->knee.load(); } },
    { COMPRESSOR_INPUT_GAIN, Kind::gain, 0, 1.1220185f,
      [] (auto& r) { return r.compressor->inputGain.load(); } },
    { COMPRESSOR_MAKEUP_GAIN, Kind::gain, 0, 1.0f, [] (auto& r) { return r.compressor->makeupGain.load(); } },
    { COMPRESSOR_THRESHOLD, Kind::plain, 0, -1.0f,
      [] (auto& r) { return r.compressor->thresholdDb.load(); } },
    { COMPRESSOR_RATIO, Kind::plain, 0, 30.0f, [] (auto& r) { return r.compressor->ratio.load(); } },
    { COMPRESSOR_ATTACK, Kind::plain, 0, 8.0f, [] (auto& r) { return r.compressor->attackMs.load(); } },
    { COMPRESSOR_RELEASE, Kind::plain, 0, 100.0f, [] (auto& r) { return r.compressor->releaseMs.load(); } },
    { COMPRESSOR_LOOK_AHEAD, Kind::plain, 0, 1.0f,
      [] (auto& r) { return r.compressor->lookAheadMs.load(); } },
    { COMPRESSOR_SATURATION, Kind::plain, 0, 0.0f, [] (auto& r) { return r.compressor->saturation.load(); } },

    { CHORUS_RATE, Kind::plain, 0, 0.14f, [] (auto& r) { return r.chorus->rate.load(); } },
    { CHORUS_DEPTH, Kind::plain, 0, 5.0f, [] (auto& r) { return r.chorus->depthMs.load(); } },
    { CHORUS_PREDELAY, Kind::plain, 0, 0.0f, [] (auto& r) { return r.chorus->preDelayMs.load(); } },
    { CHORUS_DETUNE, Kind::plain, 0, 0.0f, [] (auto& r) { return r.chorus->detune.load(); } },
    { CHORUS_VOICES, Kind::integer, 0, 6.0f, [] (auto& r) { return (float) r.chorus->voices.load(); } },
    { CHORUS_WIDTH, Kind::plain, 0, 0.5f, [] (auto& r) { return r.chorus->width.load(); } },
    { CHORUS_MIX, Kind::plain, 0, 0.5f, [] (auto& r) { return r.chorus->mix.load(); } },
    { CHORUS_FEEDBACK, Kind::plain, 0, 0.0f, [] (auto& r) { return r.chorus->feedback.load(); } },
    { CHORUS_LOWPASS, Kind::plain, 0, 20.0f, [] (auto& r) { return r.chorus->lowpass.load(); } },

    { PHASER_SPEED, Kind::plain, 0, 0.2f, [] (auto& r) { return r.phaser->rate.load(); } },
    { PHASER_DEPTH, Kind::plain, 0, 0.5f, [] (auto& r) { return r.phaser->depth.load(); } },
    { PHASER_FEEDBACK, Kind::plain, 0, 0.5f, [] (auto& r) { return r.phaser->feedback.load(); } },

    { DELAY_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.delay->rate.load(); } },
    { DELAY_FEED, Kind::plain, 0, 0.5f, [] (auto& r) { return r.delay->feedback.load(); } },
    { DELAY_MIX, Kind::plain, 0, 0.5f, [] (auto& r) { return r.delay->mix.load(); } },
    { DELAY_DAMPING, Kind::plain, 0, 0.8f, [] (auto& r) { return r.delay->damping.load(); } },
    { DELAY_MODULATION, Kind::plain, 0, 0.0f, [] (auto& r) { return r.delay->modulation.load(); } },
    { DELAY_LOWCUT, Kind::plain, 0, 50.0f, [] (auto& r) { return r.delay->lowCut.load(); } },
    { DELAY_LEFT_FEED, Kind::plain, 0, 0.5f, [] (auto& r) { return r.delay->leftFeedback.load(); } },
    { DELAY_RIGHT_FEED, Kind::plain, 0, 0.5f, [] (auto& r) { return r.delay->rightFeedback.load(); } },
    { DELAY_LEFT_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.delay->leftRate.load(); } },
    { DELAY_RIGHT_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.delay->rightRate.load(); } },

    { PANNER_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.panner->rate.load(); } },
    { PANNER_DEPTH, Kind::plain, 0, 1.0f, [] (auto& r) { return r.panner->depth.load(); } },

    { TRANCE_GATE_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.tranceGate->rate.load(); } },
    { TRANCE_GATE_SMOOTH, Kind::plain, 0, 0.25f, [] (auto& r) { return r.tranceGate->smooth.load(); } },
    { TRANCE_GATE_STEPS, Kind::integer, 0, 16.0f,
      [] (auto& r) { return (float) r.tranceGate->steps.load(); } },

    { EQ_BAND1_GAIN, Kind::plain, 0, 0.0f, [] (auto& r) { return r.eq->bands[0].gainDb.load(); } },
    { EQ_BAND1_BANDWIDTH, Kind::plain, 0, 0.3f, [] (auto& r) { return r.eq->bands[0].bandwidth.load(); } },
    { EQ_BAND1_FREQ, Kind::plain, 0, 50.0f, [] (auto& r) { return r.eq->bands[0].frequency.load(); } },
    { EQ_BAND1_TYPE, Kind::choice, 3, 2.0f, [] (auto& r) { return (float) r.eq->bands[0].type.load(); } },
    { EQ_BAND2_GAIN, Kind::plain, 0, 0.0f, [] (auto& r) { return r.eq->bands[1].gainDb.load(); } },
    { EQ_BAND2_BANDWIDTH, Kind::plain, 0, 0.3f, [] (auto& r) { return r.eq->bands[1].bandwidth.load(); } },
    { EQ_BAND2_FREQ, Kind::plain, 0, 300.0f, [] (auto& r) { return r.eq->bands[1].frequency.load(); } },
    { EQ_BAND2_TYPE, Kind::choice, 3, 2.0f, [] (auto& r) { return (float) r.eq->bands[1].type.load(); } },
    { EQ_BAND3_GAIN, Kind::plain, 0, 0.0f, [] (auto& r) { return r.eq->bands[2].gainDb.load(); } },
    { EQ_BAND3_BANDWIDTH, Kind::plain, 0, 0.3f, [] (auto& r) { return r.eq->bands[2].bandwidth.load(); } },
    { EQ_BAND3_FREQ, Kind::plain, 0, 2000.0f, [] (auto& r) { return r.eq->bands[2].frequency.load(); } },
    { EQ_BAND3_TYPE, Kind::choice, 3, 2.0f, [] (auto& r) { return (float) r.eq->bands[2].type.load(); } },
    { EQ_BAND4_GAIN, Kind::plain, 0, 0.0f, [] (auto& r) { return r.eq->bands[3].gainDb.load(); } },
    { EQ_BAND4_BANDWIDTH, Kind::plain, 0, 0.3f, [] (auto& r) { return r.eq->bands[3].bandwidth.load(); } },
    { EQ_BAND4_FREQ, Kind::plain, 0, 10000.0f, [] (auto& r) { return r.eq->bands[3].frequency.load(); } },
    { EQ_BAND4_TYPE, Kind::choice, 3, 2.0f, [] (auto& r) { return (float) r.eq->bands[3].type.load(); } },

    { DISTORTION_TYPE, Kind::choice, 3, 1.0f, [] (auto& r) { return (float) r.distortion->type.load(); } },
    { DISTORTION_AMOUNT, Kind::plain, 0, 0.0f, [] (auto& r) { return r.distortion->amount.load(); } },
    { DISTORTION_DRY_WET, Kind::plain, 0, 1.0f, [] (auto& r) { return r.distortion->dryWet.load(); } },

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
        // Reverb types span 0..10 over four choices, EQ types 0..24 over three.
        { REVERB_ALGORITHM, 1.0f, [this] { return rack.reverb->getSelectedAlgorithm(); }, 3 },
        { REVERB_ALGORITHM, 0.0f, [this] { return rack.reverb->getSelectedAlgorithm(); }, 0 },
        { REVERB_ALGORITHM, 0.4f, [this] { return rack.reverb->getSelectedAlgorithm(); }, 3 },
        { REVERB_ALGORITHM, 0.3f, [this] { return rack.reverb->getSelectedAlgorithm(); }, 2 },
        { EQ_BAND2_TYPE, 1.0f, [this] { return rack.eq->bands[1].type.load(); }, 2 },
        { EQ_BAND2_TYPE, 0.0f, [this] { return rack.eq->bands[1].type.load(); }, 0 },
        { DISTORTION_TYPE, 1.0f, [this] { return rack.distortion->type.load(); }, 2 },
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
    EXPECT_EQ (rack.reverse->modulationBuffers, table);
    // The LFO effects read their rate and depth rows.
    EXPECT_EQ (rack.panner->rateDestination, 52);
    EXPECT_EQ (rack.panner->depthDestination, 53);
    EXPECT_EQ (rack.vibrato->rateDestination, 59);
    EXPECT_EQ (rack.vibrato->depthDestination, 60);
    EXPECT_EQ (rack.tremolo->rateDestination, 61);
    EXPECT_EQ (rack.tremolo->depthDestination, 62);
}

TEST (DravikEffectRack, ClearingTheRunningStateZeroesEveryHistory)
{
    DravikEffectRack rack;
    rack.prepare (44100.0, 512, 2);

    std::fill (rack.delay->leftLine.begin(), rack.delay->leftLine.end(), 0.5f);
    std::fill (rack.delay->rightLine.begin(), rack.delay->rightLine.end(), -0.5f);
    rack.delay->writePosition = 77;
    rack.delay->readPosition[0] = rack.delay->readPosition[1] = 12.5;
    rack.delay->filterState[0] = rack.delay->filterState[1] = 0.3f;
    rack.delay->lowCutState[1] = 0.2f;
    for (auto& f : rack.eq->filters)
        f.z1 = f.z2 = 0.9f;
    for (auto& channel : rack.phaser->allPassState)
        for (auto& s : channel)
            s = 0.4f;
    rack.phaser->feedbackState[1] = 0.1f;
    for (int ch = 0; ch < 2; ++ch)
    {
        juce::FloatVectorOperations::fill (rack.compressor->lookAheadBuffer.getWritePointer (ch), 0.7f,
                                           rack.compressor->lookAheadBuffer.getNumSamples());
        juce::FloatVectorOperations::fill (rack.compressor->gainBuffer.getWritePointer (ch), 0.6f,
                                           rack.compressor->gainBuffer.getNumSamples());
    }
    rack.compressor->bufferPosition = 9;

    rack.clearRunningState();

    // Lines sized for four seconds at the prepared rate, zeroed over their whole length.
    EXPECT_EQ (rack.delay->leftLine.size(), (size_t) (4 * 44100 + 1));
    for (auto v : rack.delay->leftLine)
        ASSERT_EQ (v, 0.0f);
    for (auto v : rack.delay->rightLine)
        ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (rack.delay->writePosition, 0);
    EXPECT_EQ (rack.delay->readPosition[0], 0.0);
    EXPECT_EQ (rack.delay->readPosition[1], 0.0);
    EXPECT_EQ (rack.delay->filterState[0], 0.0f);
    EXPECT_EQ (rack.delay->lowCutState[1], 0.0f);
    for (auto& f : rack.eq->filters)
    {
        EXPECT_EQ (f.z1, 0.0f);
        EXPECT_EQ (f.z2, 0.0f);
    }
    for (auto& channel : rack.phaser->allPassState)
        for (auto s : channel)
            EXPECT_EQ (s, 0.0f);
    EXPECT_EQ (rack.phaser->feedbackState[1], 0.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (rack.compressor->lookAheadBuffer.getMagnitude (
                       ch, 0, rack.compressor->lookAheadBuffer.getNumSamples()),
                   0.0f);
        EXPECT_EQ (
            rack.compressor->gainBuffer.getMagnitude (ch, 0, rack.compressor->gainBuffer.getNumSamples()),
            0.0f);
    }
    EXPECT_EQ (rack.compressor->bufferPosition, 0);
}
