#include "DravikEffectRack.h"
#include "AR1Reverb.h"
#include "ConvolutionReverb.h"
#include "Identifiers.h"
#include "ParameterTables.h"
#include "dsp/DattorroPlateReverb.h"
#include "dsp/RoomReverb.h"
#include "support/LockProbe.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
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
    // 1 only for exactly 0 (analog mode, soft knee).
    zeroOnly,
    // Copies its normalised value into both side parameters.
    normalisedCopy,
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
    { REVERB_DAMPING, Kind::times095, 0, 0.665f,
      [] (auto& r) { return std::sqrt (r.reverb->getAlgorithm (1)->dampingRamp.target); } },
    { REVERB_HIGHCUT, Kind::plain, 0, 18000.0f, [] (auto& r) { return r.reverb->highCutValue; } },
    { REVERB_ALGORITHM, Kind::choice, 4, 0.0f,
      [] (auto& r) { return (float) r.reverb->getSelectedAlgorithm(); } },
    { REVERB_MODULATION, Kind::plain, 0, 0.0f,
      [] (auto& r) {
          return (float) static_cast<tessan::DattorroPlateReverb*> (r.reverb->getAlgorithm (0))
              ->modulationDepth;
      } },

    // Only 0 selects analog and soft, whatever the lists say: stored presets rely on it.
    { COMPRESSOR_ANALOG_DIGITAL, Kind::zeroOnly, 0, 0.0f,
      [] (auto& r) { return r.compressor->analogMode.load() ? 1.0f : 0.0f; } },
    { COMPRESSOR_KNEE, Kind::zeroOnly, 0, 0.0f,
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

    // The shared speed and feedback move the sides' parameters, whose rows reach the delay.
    { DELAY_SPEED, Kind::normalisedCopy, 0, ranged,
      [] (auto& r) { return r.pluginState->getParameter (DELAY_RIGHT_SPEED)->getValue(); } },
    { DELAY_FEED, Kind::normalisedCopy, 0, ranged,
      [] (auto& r) { return r.pluginState->getParameter (DELAY_LEFT_FEED)->getValue(); } },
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
    { VIBRATO_DEPTH, Kind::plain, 0, 2.0f, [] (auto& r) { return r.vibrato->depth.load(); } },
    { TREMOLO_SPEED, Kind::plain, 0, ranged, [] (auto& r) { return r.tremolo->rate.load(); } },
    { TREMOLO_DEPTH, Kind::plain, 0, 0.75f, [] (auto& r) { return r.tremolo->depth.load(); } },
};

float expectedField (const Binding& b, const tessan::ZelAudioParameter& p)
{
    const float rangedValue = p.getRangedValue();
    switch (b.kind)
    {
        case Kind::onOff:
            return rangedValue != 0.0f ? 1.0f : 0.0f;
        case Kind::gain:
            return (float) std::pow (10.0, 0.05 * rangedValue);
        case Kind::integer:
            return std::nearbyint (rangedValue);
        case Kind::choice:
            return (float) juce::jlimit (0, b.numChoices - 1, (int) std::nearbyint (rangedValue - 1.0f));
        case Kind::zeroOnly:
            return rangedValue == 0.0f ? 1.0f : 0.0f;
        case Kind::normalisedCopy:
            return p.getValue();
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

float tolerance (float expected)
{
    return std::max (1.0e-4f, 2.0e-6f * std::abs (expected));
}

// Sets a parameter to a ranged value through its own mapping, by bisection
// (every mapping here is monotonic).
void setRangedValue (tessan::ZelAudioParameter& p, float ranged)
{
    p.setValue (0.0f);
    const float atZero = p.getRangedValue();
    p.setValue (1.0f);
    const bool rising = p.getRangedValue() >= atZero;
    float low = 0.0f, high = 1.0f;
    for (int i = 0; i < 40; ++i)
    {
        const float middle = 0.5f * (low + high);
        p.setValue (middle);
        if ((p.getRangedValue() < ranged) == rising)
            low = middle;
        else
            high = middle;
    }
    p.setValue (std::abs (p.getRangedValue() - ranged) <=
                        std::abs ((p.setValue (low), p.getRangedValue()) - ranged)
                    ? high
                    : low);
}

class DravikEffectRackBinding : public ::testing::Test
{
protected:
    tessan::ZelAudioParameter* param (const juce::String& id) { return processor.state.getParameter (id); }

    Registered processor;
    DravikEffectRack rack;
};

void fillSignal (std::vector<float>& left, std::vector<float>& right)
{
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.5f * std::sin (0.031f * (float) i) + 0.2f * std::sin (0.173f * (float) i);
        right[i] = 0.4f * std::sin (0.047f * (float) i + 1.0f);
    }
}

// Blocks of a fixed signal through one effect, as the rack would.
void runBlocks (tessan::AudioComponent& effect, std::vector<float>& left, std::vector<float>& right,
                int blockSize)
{
    fillSignal (left, right);
    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        effect.process (left.data() + start, right.data() + start,
                        (int) std::min ((size_t) blockSize, left.size() - start));
}
} // namespace

TEST (DravikEffectRack, BuiltWithTwelveEffectsOffUnwiredAndThePlateSelected)
{
    DravikEffectRack rack;
    const char* names[] = { "Reverb",      "Compressor", "Phaser",     "Chorus",  "Delay",   "Panner",
                            "Trance Gate", "EQ",         "Distortion", "Vibrato", "Tremolo", "Reverse" };
    const tessan::AudioComponent* typed[] = {
        rack.reverb,     rack.compressor, rack.phaser,     rack.chorus,  rack.delay,   rack.panner,
        rack.tranceGate, rack.eq,         rack.distortion, rack.vibrato, rack.tremolo, rack.reverse
    };
    ASSERT_EQ (rack.getNumEffects(), 12);
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (rack.getEffect (i), typed[i]);
        EXPECT_EQ (rack.getEffect (i)->name, names[i]);
        EXPECT_FALSE (rack.getEffect (i)->isOn.load());
        EXPECT_EQ (rack.getEffect (i)->sampleRate, 44100.0);
    }
    EXPECT_EQ (rack.findEffect ("Reverb"), rack.reverb);
    EXPECT_EQ (rack.order, nullptr);
    EXPECT_EQ (rack.modulationMatrix, nullptr);
    EXPECT_EQ (rack.pluginState, nullptr);

    // The selector with its four algorithms in the order of the reverb types.
    ASSERT_EQ (rack.reverb->algorithms.size(), 4);
    EXPECT_NE (dynamic_cast<tessan::DattorroPlateReverb*> (rack.reverb->getAlgorithm (0)), nullptr);
    EXPECT_NE (dynamic_cast<tessan::RoomReverb*> (rack.reverb->getAlgorithm (1)), nullptr);
    EXPECT_NE (dynamic_cast<AR1Reverb*> (rack.reverb->getAlgorithm (2)), nullptr);
    auto* convolver = dynamic_cast<ConvolutionReverb*> (rack.reverb->getAlgorithm (3));
    ASSERT_NE (convolver, nullptr);
    EXPECT_EQ (rack.reverb->getSelectedAlgorithm(), tessan::MultiReverb::plate);
    // Holding the built-in response, no file asked for.
    EXPECT_TRUE (convolver->ready.load());
    EXPECT_EQ (convolver->impulseResponsesGiven, 0);

    // Nothing wired: every index -1, no table.
    EXPECT_EQ (rack.reverb->modulationBuffers, nullptr);
    for (auto* a : rack.reverb->algorithms)
    {
        EXPECT_EQ (a->sampleRate, 44100.0) << a->name;
        EXPECT_EQ (a->modulationBuffers, nullptr);
        for (int d : a->modulationDestinations)
            EXPECT_EQ (d, -1);
    }
    for (int d : { rack.compressor->inputGainDestination, rack.compressor->thresholdDestination,
                   rack.compressor->ratioDestination,     rack.compressor->attackDestination,
                   rack.compressor->releaseDestination,   rack.compressor->saturationDestination,
                   rack.compressor->makeupDestination,    rack.phaser->rateDestination,
                   rack.phaser->depthDestination,         rack.phaser->feedbackDestination,
                   rack.chorus->predelayDestination,      rack.chorus->rateDestination,
                   rack.chorus->depthDestination,         rack.chorus->mixDestination,
                   rack.chorus->feedbackDestination,      rack.chorus->lowPassDestination,
                   rack.delay->speedDestination,          rack.delay->feedbackDestination,
                   rack.delay->dampingDestination,        rack.delay->mixDestination,
                   rack.delay->lowCutDestination,         rack.delay->modulationDestination,
                   rack.panner->rateDestination,          rack.panner->depthDestination,
                   rack.tranceGate->speedDestination,     rack.tranceGate->stepsDestination,
                   rack.tranceGate->smoothDestination,    rack.distortion->amountDestination,
                   rack.distortion->dryWetDestination,    rack.vibrato->rateDestination,
                   rack.vibrato->depthDestination,        rack.tremolo->rateDestination,
                   rack.tremolo->depthDestination })
        EXPECT_EQ (d, -1);
    for (float* const* table :
         { rack.compressor->modulationBuffers, rack.phaser->modulationBuffers, rack.chorus->modulationBuffers,
           rack.delay->modulationBuffers, rack.panner->modulationBuffers, rack.tranceGate->modulationBuffers,
           rack.distortion->modulationBuffers, rack.vibrato->modulationBuffers,
           rack.tremolo->modulationBuffers })
        EXPECT_EQ (table, nullptr);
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

TEST_F (DravikEffectRackBinding, EveryRowIsBoundOnceAndTheEffectsTakeTheDefaultsAtOnce)
{
    EXPECT_EQ (std::size (bindings), 82u);
    rack.order = processor.state.getEffectRackOrder (EFFECT_RACK);
    ASSERT_NE (rack.order, nullptr);
    rack.bindParameters (processor.state, EFFECT_RACK);
    EXPECT_EQ (rack.pluginState, &processor.state);

    for (const auto& b : bindings)
    {
        SCOPED_TRACE (b.id);
        auto* p = param (b.id);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getNumCallbacks(), 1);
        const auto expected = std::isnan (b.expectedDefault) ? expectedField (b, *p) : b.expectedDefault;
        EXPECT_NEAR (b.field (rack), expected, tolerance (expected));
    }
    // The list defaults that the bindings turn into other values.
    for (auto* e : rack.effects)
        EXPECT_FALSE (e->isOn.load()) << e->name;
    EXPECT_EQ (rack.reverb->getSelectedAlgorithm(), tessan::MultiReverb::plate);
    for (const auto& band : rack.eq->bands)
        EXPECT_EQ (band.type, MultiEQ::peak);
    EXPECT_EQ (rack.distortion->type.load(), 1);
    EXPECT_EQ (rack.delay->speedLeft.load(), param (DELAY_SPEED)->getRangedValue());
    EXPECT_EQ (rack.delay->speedRight.load(), param (DELAY_SPEED)->getRangedValue());
}

// Each row at its minimum, its maximum and a middle value, then a spread of
// values different for neighbouring rows, so a binding wired to another
// row's field shows.
TEST_F (DravikEffectRackBinding, EveryRowMovesItsFieldAcrossItsRange)
{
    rack.bindParameters (processor.state, EFFECT_RACK);
    size_t row = 0;
    for (const auto& b : bindings)
    {
        auto* p = param (b.id);
        for (const float normalised :
             { 0.0f, 1.0f, 0.5f, (float) std::fmod (0.137 * (double) (++row) + 0.05, 1.0) })
        {
            p->setValue (normalised);
            const float expected = expectedField (b, *p);
            EXPECT_NEAR (b.field (rack), expected, tolerance (expected))
                << b.id << " at " << normalised << " (" << p->getRangedValue() << ")";
        }
    }
}

TEST_F (DravikEffectRackBinding, ValuesSetBeforeBindingArriveWithTheBinding)
{
    size_t row = 0;
    for (const auto& b : bindings)
        if (b.kind != Kind::normalisedCopy)
            param (b.id)->setValue (
                b.kind == Kind::onOff ? 1.0f : (float) std::fmod (0.137 * (double) (++row) + 0.31, 1.0));
    rack.bindParameters (processor.state, EFFECT_RACK);
    for (auto* e : rack.effects)
        EXPECT_TRUE (e->isOn.load()) << e->name;
    for (const auto& b : bindings)
        if (b.kind != Kind::normalisedCopy && b.id != DELAY_LEFT_SPEED && b.id != DELAY_RIGHT_SPEED)
        {
            const float expected = expectedField (b, *param (b.id));
            EXPECT_NEAR (b.field (rack), expected, tolerance (expected)) << b.id;
        }
}

TEST_F (DravikEffectRackBinding, ConversionsAtTheirTellingValues)
{
    rack.bindParameters (processor.state, EFFECT_RACK);
    const auto setRanged = [this] (const juce::String& id, float v)
    {
        auto* p = param (id);
        setRangedValue (*p, v);
        ASSERT_NEAR (p->getRangedValue(), v, 1.0e-3f * std::max (1.0f, std::abs (v))) << id;
    };

    // Any value other than 0 switches on.
    param (DELAY_ONOFF)->setValue (0.5f);
    EXPECT_TRUE (rack.delay->isOn.load());
    param (DELAY_ONOFF)->setValue (0.0f);
    EXPECT_FALSE (rack.delay->isOn.load());

    setRanged (REVERB_DAMPING, 1.0f);
    for (int a : { 0, 1, 2 })
        EXPECT_FLOAT_EQ (rack.reverb->getAlgorithm (a)->dampingRamp.target, 0.95f * 0.95f) << a;

    setRanged (REVERB_HIGHCUT, 5000.0f);
    EXPECT_FLOAT_EQ (rack.reverb->highCutValue, 5000.0f);

    setRanged (CHORUS_FEEDBACK, 1.0f);
    EXPECT_EQ (rack.chorus->feedback.load(), 0.95f);

    setRanged (EQ_BAND2_GAIN, 12.0f);
    EXPECT_NEAR (rack.eq->bands[1].gainFactor, std::pow (10.0, 2.4), 1.0e-6 * std::pow (10.0, 2.4));

    // Whole milliseconds at the compressor's rate, taken over at its next block.
    setRanged (COMPRESSOR_LOOK_AHEAD, 2.7f);
    std::vector<float> left (64), right (64);
    runBlocks (*rack.compressor, left, right, 64);
    EXPECT_EQ (rack.compressor->lookAheadLength, (int) (0.002f * 44100.0f));
    EXPECT_EQ (rack.compressor->lookAheadLength, 88);

    setRanged (TRANCE_GATE_SMOOTH, 1.0f);
    runBlocks (*rack.tranceGate, left, right, 64);
    EXPECT_EQ (rack.tranceGate->smoothCoefficient, 0.0f);
}

TEST_F (DravikEffectRackBinding, TheLookAheadGivesWholeMillisecondsThroughItsParameter)
{
    rack.bindParameters (processor.state, EFFECT_RACK);
    auto* lookAhead = processor.state.getParameter (COMPRESSOR_LOOK_AHEAD);
    ASSERT_NE (lookAhead, nullptr);
    std::vector<float> left (64), right (64);
    for (int ms = 0; ms <= 10; ++ms)
    {
        setRangedValue (*lookAhead, (float) ms);
        runBlocks (*rack.compressor, left, right, 64);
        EXPECT_EQ (rack.compressor->lookAheadLength, (int) (ms * 44.1 + 1.0e-9)) << ms;
    }

    // The default of 1 ms, the threshold not reached: a note comes 44 samples late.
    setRangedValue (*lookAhead, 1.0f);
    rack.compressor->clearRunningState();
    std::vector<float> l (256), r (256);
    l[0] = r[0] = 0.01f;
    rack.compressor->process (l.data(), r.data(), 256);
    const auto first = std::find_if (l.begin(), l.end(), [] (float v) { return v != 0.0f; }) - l.begin();
    EXPECT_EQ (first, 44);
}

TEST_F (DravikEffectRackBinding, TheReverbWetLevelFollowsTheMixInEveryOrder)
{
    rack.bindParameters (processor.state, EFFECT_RACK);
    auto& mix = *processor.state.getParameter (REVERB_MIX);
    auto& width = *processor.state.getParameter (REVERB_WIDTH);
    // The wet share of the mix and width laws: (1 + w) x min (m, 0.5) x 0.75.
    const auto expectDirect = [this] (float m, float w, const char* order)
    {
        for (int a : { 0, 1, 2 })
            EXPECT_NEAR (rack.reverb->getAlgorithm (a)->directRamp.target,
                         (1.0f + w) * std::min (m, 0.5f) * 0.75f, 1.0e-6f)
                << order << " mix " << m << " width " << w << " algorithm " << a;
    };
    for (const float m : { 0.49f, 0.5f, 0.51f, 0.2f })
    {
        setRangedValue (mix, m);
        setRangedValue (width, 0.3f);
        expectDirect (m, 0.3f, "mix, width");
        setRangedValue (width, 0.8f);
        setRangedValue (mix, m);
        expectDirect (m, 0.8f, "width, mix");
        setRangedValue (mix, 0.5f);
        expectDirect (0.5f, 0.8f, "back to the start value");
    }
}

TEST_F (DravikEffectRackBinding, ChoicesFollowTheirItemNumbers)
{
    rack.bindParameters (processor.state, EFFECT_RACK);
    struct Case
    {
        const juce::String& id;
        float ranged;
        std::function<int()> field;
        int expected;
    };
    const Case cases[] = {
        // "Plate", "Room", "AR1", "Convolver" are 1 to 4; 0 plays the plate
        // and anything above 4 (the range goes to 10) the convolver.
        { REVERB_ALGORITHM, 4.0f, [this] { return rack.reverb->getSelectedAlgorithm(); }, 3 },
        { REVERB_ALGORITHM, 10.0f, [this] { return rack.reverb->getSelectedAlgorithm(); }, 3 },
        { REVERB_ALGORITHM, 0.0f, [this] { return rack.reverb->getSelectedAlgorithm(); }, 0 },
        { REVERB_ALGORITHM, 2.0f, [this] { return rack.reverb->getSelectedAlgorithm(); }, 1 },
        { REVERB_ALGORITHM, 3.0f, [this] { return rack.reverb->getSelectedAlgorithm(); }, 2 },
        // "Lowpass", "Highpass", "Peak" are 1 to 3; 0 and values past the
        // list give types that pass the signal unchanged.
        { EQ_BAND2_TYPE, 1.0f, [this] { return rack.eq->bands[1].type; }, MultiEQ::lowpass },
        { EQ_BAND2_TYPE, 2.0f, [this] { return rack.eq->bands[1].type; }, MultiEQ::highpass },
        { EQ_BAND2_TYPE, 3.0f, [this] { return rack.eq->bands[1].type; }, MultiEQ::peak },
        { EQ_BAND2_TYPE, 0.0f, [this] { return rack.eq->bands[1].type; }, -1 },
        // "Bit Crusher", "Hard Clip", "Overdrive" are 1 to 3; 0 selects no shaper.
        { DISTORTION_TYPE, 1.0f, [this] { return rack.distortion->type.load(); },
          MultiDistortion::bitCrusher },
        { DISTORTION_TYPE, 3.0f, [this] { return rack.distortion->type.load(); },
          MultiDistortion::overdrive },
        { DISTORTION_TYPE, 0.0f, [this] { return rack.distortion->type.load(); }, -1 },
    };
    for (const auto& c : cases)
    {
        auto* p = param (c.id);
        setRangedValue (*p, c.ranged);
        ASSERT_EQ (p->getRangedValue(), c.ranged) << c.id;
        EXPECT_EQ (c.field(), c.expected) << c.id << " " << c.ranged;
    }

    // No shaper: fully wet and driven hard, the block passes unchanged.
    param (DISTORTION_DRY_WET)->setValue (1.0f);
    param (DISTORTION_AMOUNT)->setValue (1.0f);
    std::vector<float> left (256), right (256), dryLeft (256), dryRight (256);
    fillSignal (dryLeft, dryRight);
    runBlocks (*rack.distortion, left, right, 64);
    EXPECT_EQ (left, dryLeft);
    EXPECT_EQ (right, dryRight);
}

namespace
{
// Records each reverb call, with whether the processor's callback lock was
// held elsewhere and whether processing was suspended.
struct ProbeReverb : tessan::ReverbBase
{
    explicit ProbeReverb (juce::AudioProcessor& p)
        : processor (p)
    {
    }
    void record (const char* call)
    {
        calls.push_back (call);
        held.push_back (tavori::test::isLockHeldElsewhere (processor.getCallbackLock()));
        suspended.push_back (processor.isSuspended());
    }
    void setPreDelay (float) override { record ("preDelay"); }
    void setHighCut (float) override { record ("highCut"); }
    void setDecayTime (float) override { record ("decay"); }
    void setDamping (float) override { record ("damping"); }
    void setMix (float) override { record ("mix"); }
    void setModulationDepth (double) override { record ("modulation"); }
    void setWidth (float) override { record ("width"); }
    void reset() override { record ("reset"); }

    juce::AudioProcessor& processor;
    std::vector<std::string> calls;
    std::vector<bool> held, suspended;
};
} // namespace

TEST_F (DravikEffectRackBinding, ReverbRowsRunInTheirOrderUnderTheLockAndASwitchSuspendsAndResetsAll)
{
    std::vector<ProbeReverb*> probes;
    for (int a = 0; a < 4; ++a)
    {
        probes.push_back (new ProbeReverb (processor));
        rack.reverb->algorithms.set (a, probes.back(), true);
    }
    rack.bindParameters (processor.state, EFFECT_RACK);
    // The mix runs the width law after it, so the wet level never depends on
    // which of the two arrived last.
    const std::vector<std::string> atBinding = { "preDelay", "decay", "damping", "highCut", "modulation",
                                                 "mix",      "width", "reset",   "width" };
    for (auto* probe : probes)
    {
        EXPECT_EQ (probe->calls, atBinding);
        for (bool held : probe->held)
            EXPECT_TRUE (held);
    }
    EXPECT_FALSE (processor.isSuspended());

    for (const float type : { 4.0f, 10.0f, 0.0f })
    {
        for (auto* probe : probes)
        {
            probe->calls.clear();
            probe->held.clear();
            probe->suspended.clear();
        }
        auto* p = param (REVERB_ALGORITHM);
        p->setValue (p->getRange().convertTo0to1 (type));
        EXPECT_EQ (rack.reverb->getSelectedAlgorithm(), type == 0.0f ? 0 : 3) << type;
        for (auto* probe : probes)
        {
            ASSERT_EQ (probe->calls, std::vector<std::string>{ "reset" }) << type;
            EXPECT_TRUE (probe->held[0]);
            EXPECT_TRUE (probe->suspended[0]);
        }
        EXPECT_FALSE (processor.isSuspended()) << type;
    }
}

// The 24 rows that rebuild what a block reads wait while another thread
// holds the callback lock, as the audio thread does for a whole block.
TEST_F (DravikEffectRackBinding, ReverbAndEQRowsWaitForTheCallbackLock)
{
    rack.bindParameters (processor.state, EFFECT_RACK);
    const juce::String* ids[] = {
        &REVERB_PRE_DELAY, &REVERB_SIZE,        &REVERB_DAMPING,     &REVERB_HIGHCUT,     &REVERB_MODULATION,
        &REVERB_MIX,       &REVERB_ALGORITHM,   &REVERB_WIDTH,       &EQ_BAND1_FREQ,      &EQ_BAND1_BANDWIDTH,
        &EQ_BAND1_GAIN,    &EQ_BAND1_TYPE,      &EQ_BAND2_FREQ,      &EQ_BAND2_BANDWIDTH, &EQ_BAND2_GAIN,
        &EQ_BAND2_TYPE,    &EQ_BAND3_FREQ,      &EQ_BAND3_BANDWIDTH, &EQ_BAND3_GAIN,      &EQ_BAND3_TYPE,
        &EQ_BAND4_FREQ,    &EQ_BAND4_BANDWIDTH, &EQ_BAND4_GAIN,      &EQ_BAND4_TYPE,
    };
    for (auto* id : ids)
    {
        std::atomic<bool> finished{ false };
        std::thread setter;
        {
            const juce::ScopedLock sl (processor.getCallbackLock());
            setter = std::thread (
                [&]
                {
                    auto* p = param (*id);
                    p->setValue (p->getValue() > 0.5f ? 0.1f : 0.9f);
                    finished = true;
                });
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            EXPECT_FALSE (finished.load()) << *id;
        }
        setter.join();
        EXPECT_TRUE (finished.load()) << *id;
    }
}

TEST_F (DravikEffectRackBinding, TheSharedDelaySpeedAndFeedbackMoveBothSides)
{
    rack.bindParameters (processor.state, EFFECT_RACK);
    auto& speed = *param (DELAY_SPEED);
    auto& left = *param (DELAY_LEFT_SPEED);
    auto& right = *param (DELAY_RIGHT_SPEED);
    auto& feed = *param (DELAY_FEED);
    auto& leftFeed = *param (DELAY_LEFT_FEED);
    auto& rightFeed = *param (DELAY_RIGHT_FEED);

    speed.setValue (0.6f);
    EXPECT_EQ (left.getValue(), speed.getValue());
    EXPECT_EQ (right.getValue(), speed.getValue());
    EXPECT_EQ (rack.delay->speedLeft.load(), left.getRangedValue());
    EXPECT_EQ (rack.delay->speedRight.load(), right.getRangedValue());

    // One side afterwards leaves the other and the shared speed.
    left.setValue (0.2f);
    EXPECT_EQ (right.getValue(), speed.getValue());
    EXPECT_EQ (speed.getValue(), 0.6f);
    EXPECT_EQ (rack.delay->speedLeft.load(), left.getRangedValue());
    EXPECT_EQ (rack.delay->speedRight.load(), right.getRangedValue());

    feed.setValue (0.8f);
    EXPECT_EQ (leftFeed.getValue(), 0.8f);
    EXPECT_EQ (rightFeed.getValue(), 0.8f);
    EXPECT_EQ (rack.delay->feedbackLeft.load(), leftFeed.getRangedValue());
    rightFeed.setValue (0.3f);
    EXPECT_EQ (leftFeed.getValue(), 0.8f);
    EXPECT_EQ (feed.getValue(), 0.8f);
    EXPECT_EQ (rack.delay->feedbackRight.load(), rightFeed.getRangedValue());

    // A stored state applies the shared values silently: the stored sides stand.
    speed.setValue (0.3f);
    left.setValue (0.1f);
    right.setValue (0.9f);
    feed.setValue (0.2f);
    leftFeed.setValue (0.7f);
    rightFeed.setValue (0.4f);
    auto stored = processor.state.convertStateToXml();
    speed.setValue (0.5f);
    feed.setValue (0.5f);
    processor.state.updateStateFromXML (stored.get());
    EXPECT_NEAR (speed.getValue(), 0.3f, 1.0e-6f);
    EXPECT_NEAR (left.getValue(), 0.1f, 1.0e-6f);
    EXPECT_NEAR (right.getValue(), 0.9f, 1.0e-6f);
    EXPECT_NEAR (feed.getValue(), 0.2f, 1.0e-6f);
    EXPECT_NEAR (leftFeed.getValue(), 0.7f, 1.0e-6f);
    EXPECT_NEAR (rightFeed.getValue(), 0.4f, 1.0e-6f);
    EXPECT_EQ (rack.delay->speedLeft.load(), left.getRangedValue());
    EXPECT_EQ (rack.delay->speedRight.load(), right.getRangedValue());
    EXPECT_EQ (rack.delay->feedbackLeft.load(), leftFeed.getRangedValue());
    EXPECT_EQ (rack.delay->feedbackRight.load(), rightFeed.getRangedValue());
}

TEST_F (DravikEffectRackBinding, TheGatePublishesItsStepAndReadsTheStateLevels)
{
    rack.bindParameters (processor.state, EFFECT_RACK);
    auto& gate = *rack.tranceGate;
    EXPECT_EQ (gate.stepOutput, &processor.state.tranceGateStep);

    auto* levels = processor.state.getFloatArray (TRANCE_GATE_ARRAY);
    ASSERT_NE (levels, nullptr);
    for (int i = 0; i < 16; ++i)
        levels->setValue (i, (float) i / 15.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ (gate.getLevel (i), (float) i / 15.0f) << i;

    // Running free at 1 ms per step, the gate reaches the step it publishes.
    gate.samplesPerStep = 44;
    processor.state.tranceGateStep = -1;
    std::vector<float> left (64), right (64);
    runBlocks (gate, left, right, 64);
    EXPECT_EQ (processor.state.tranceGateStep.load(), gate.stepIndex);
}

namespace
{
// Which effect input each destination feeds, by the effect's slot.
struct Wire
{
    int destination;
    int slot;
    const char* input;
    std::function<int (DravikEffectRack&)> index;
    // False for the inputs no processing reads.
    bool audible = true;
    // The reverb algorithm, for the reverb's inputs.
    int algorithm = 0;
};

std::vector<Wire> wiringTable()
{
    std::vector<Wire> wires;
    // Each algorithm's seven inputs in the order of its destination list.
    const int reverbDestinations[] = { 23, 24, 29, 25, 26, 28, 27 };
    const char* reverbInputs[] = { "pre-delay", "size", "modulation", "width", "mix", "damping", "low-pass" };
    for (int a = 0; a < 4; ++a)
        for (int k = 0; k < 7; ++k)
            wires.push_back ({ reverbDestinations[k], DravikEffectRack::reverbNumber, reverbInputs[k],
                               [a, k] (DravikEffectRack& r)
                               { return r.reverb->getAlgorithm (a)->modulationDestinations[k]; },
                               k != tessan::ReverbBase::modulationInput, a });
    const auto add = [&wires] (int d, int slot, const char* input, std::function<int (DravikEffectRack&)> f,
                               bool audible = true) {
        wires.push_back ({ d, slot, input, f, audible });
    };
    add (30, DravikEffectRack::compressorNumber, "input gain",
         [] (auto& r) { return r.compressor->inputGainDestination; });
    add (31, DravikEffectRack::compressorNumber, "threshold",
         [] (auto& r) { return r.compressor->thresholdDestination; });
    add (32, DravikEffectRack::compressorNumber, "ratio",
         [] (auto& r) { return r.compressor->ratioDestination; });
    add (33, DravikEffectRack::compressorNumber, "attack",
         [] (auto& r) { return r.compressor->attackDestination; });
    add (34, DravikEffectRack::compressorNumber, "release",
         [] (auto& r) { return r.compressor->releaseDestination; });
    add (35, DravikEffectRack::compressorNumber, "saturation",
         [] (auto& r) { return r.compressor->saturationDestination; });
    add (36, DravikEffectRack::compressorNumber, "makeup",
         [] (auto& r) { return r.compressor->makeupDestination; });
    add (37, DravikEffectRack::phaserNumber, "rate", [] (auto& r) { return r.phaser->rateDestination; });
    add (38, DravikEffectRack::phaserNumber, "depth", [] (auto& r) { return r.phaser->depthDestination; });
    add (39, DravikEffectRack::phaserNumber, "feedback",
         [] (auto& r) { return r.phaser->feedbackDestination; });
    add (40, DravikEffectRack::chorusNumber, "pre-delay",
         [] (auto& r) { return r.chorus->predelayDestination; });
    add (41, DravikEffectRack::chorusNumber, "rate", [] (auto& r) { return r.chorus->rateDestination; });
    add (42, DravikEffectRack::chorusNumber, "depth", [] (auto& r) { return r.chorus->depthDestination; });
    add (43, DravikEffectRack::chorusNumber, "mix", [] (auto& r) { return r.chorus->mixDestination; });
    add (44, DravikEffectRack::chorusNumber, "feedback",
         [] (auto& r) { return r.chorus->feedbackDestination; });
    add (45, DravikEffectRack::chorusNumber, "low-pass",
         [] (auto& r) { return r.chorus->lowPassDestination; });
    add (46, DravikEffectRack::delayNumber, "speed", [] (auto& r) { return r.delay->speedDestination; });
    add (47, DravikEffectRack::delayNumber, "feedback",
         [] (auto& r) { return r.delay->feedbackDestination; });
    add (48, DravikEffectRack::delayNumber, "damping", [] (auto& r) { return r.delay->dampingDestination; });
    add (49, DravikEffectRack::delayNumber, "mix", [] (auto& r) { return r.delay->mixDestination; });
    add (50, DravikEffectRack::delayNumber, "high-pass", [] (auto& r) { return r.delay->lowCutDestination; });
    add (
        51, DravikEffectRack::delayNumber, "modulation",
        [] (auto& r) { return r.delay->modulationDestination; }, false);
    add (52, DravikEffectRack::pannerNumber, "rate", [] (auto& r) { return r.panner->rateDestination; });
    add (53, DravikEffectRack::pannerNumber, "depth", [] (auto& r) { return r.panner->depthDestination; });
    add (54, DravikEffectRack::tranceGateNumber, "smooth",
         [] (auto& r) { return r.tranceGate->smoothDestination; });
    add (55, DravikEffectRack::tranceGateNumber, "steps",
         [] (auto& r) { return r.tranceGate->stepsDestination; });
    add (56, DravikEffectRack::tranceGateNumber, "speed",
         [] (auto& r) { return r.tranceGate->speedDestination; });
    add (57, DravikEffectRack::distortionNumber, "amount",
         [] (auto& r) { return r.distortion->amountDestination; });
    add (58, DravikEffectRack::distortionNumber, "mix",
         [] (auto& r) { return r.distortion->dryWetDestination; });
    add (59, DravikEffectRack::vibratoNumber, "rate", [] (auto& r) { return r.vibrato->rateDestination; });
    add (60, DravikEffectRack::vibratoNumber, "depth", [] (auto& r) { return r.vibrato->depthDestination; });
    add (61, DravikEffectRack::tremoloNumber, "rate", [] (auto& r) { return r.tremolo->rateDestination; });
    add (62, DravikEffectRack::tremoloNumber, "depth", [] (auto& r) { return r.tremolo->depthDestination; });
    return wires;
}

// The table each wired effect holds; the selector itself holds none.
std::vector<float* const*> tablesOf (DravikEffectRack& r)
{
    std::vector<float* const*> tables;
    for (auto* a : r.reverb->algorithms)
        tables.push_back (a->modulationBuffers);
    for (float* const* t :
         { r.compressor->modulationBuffers, r.phaser->modulationBuffers, r.chorus->modulationBuffers,
           r.delay->modulationBuffers, r.panner->modulationBuffers, r.tranceGate->modulationBuffers,
           r.distortion->modulationBuffers, r.vibrato->modulationBuffers, r.tremolo->modulationBuffers })
        tables.push_back (t);
    return tables;
}

// Settings under which every input changes the sound within 16384 samples.
void setAudibleSettings (tessan::PluginState& state)
{
    const auto set = [&state] (const juce::String& id, float ranged)
    { setRangedValue (*state.getParameter (id), ranged); };
    // The shortest echoes, so that they sound at once; binding copies the
    // shared speed into both sides. The fastest gate passes all its steps.
    for (auto* id : { &DELAY_SPEED, &TRANCE_GATE_SPEED })
    {
        auto* p = state.getParameter (*id);
        p->setValue (0.0f);
        const float atZero = p->getRangedValue();
        p->setValue (1.0f);
        if (p->getRangedValue() < atZero)
            p->setValue (0.0f);
    }
    set (PANNER_DEPTH, 0.5f);
    set (TRANCE_GATE_STEPS, 8.0f);
    set (COMPRESSOR_THRESHOLD, -20.0f);
    set (COMPRESSOR_RATIO, 4.0f);
    set (COMPRESSOR_SATURATION, 0.5f);
    set (DISTORTION_TYPE, 3.0f);
    set (DISTORTION_AMOUNT, 0.5f);
    set (DISTORTION_DRY_WET, 0.5f);
    set (TRANCE_GATE_SMOOTH, 0.5f);
    auto* levels = state.getFloatArray (TRANCE_GATE_ARRAY);
    for (int i = 0; i < 16; ++i)
        levels->setValue (i, (float) ((i * 7) % 5) / 4.0f);
}
} // namespace

TEST_F (DravikEffectRackBinding, EachDestinationFeedsTheInputItsTableNames)
{
    tessan::ModulationMatrix matrix (processor.state.matrixState.get());
    rack.modulationMatrix = &matrix;
    rack.bindParameters (processor.state, EFFECT_RACK);
    float* const* table = matrix.destinationBuffers;

    EXPECT_EQ (rack.reverb->modulationBuffers, nullptr);
    for (auto* t : tablesOf (rack))
        EXPECT_EQ (t, table);
    const auto wires = wiringTable();
    for (const auto& w : wires)
        EXPECT_EQ (w.index (rack), w.destination) << rack.getEffect (w.slot)->name << " " << w.input;
    // Every destination from 23 to 62 reaches one input of one effect (the
    // four algorithms counting as one).
    for (int d = 23; d <= 62; ++d)
    {
        std::set<std::pair<int, std::string>> reached;
        for (const auto& w : wires)
            if (w.destination == d)
                reached.insert ({ w.slot, w.input });
        EXPECT_EQ (reached.size(), 1u) << d;
    }
}

// A constant on a destination changes the sound of exactly the effect its
// row names, against the same effect unmodulated. Each fresh rack serves one
// input of each effect at once: every effect reads only its own indices (the
// census above), so they cannot hear each other's.
TEST_F (DravikEffectRackBinding, AConstantOnADestinationMovesOnlyItsEffect)
{
#if defined(__SANITIZE_THREAD__)
    // One thread: nothing for the thread sanitizer, whose pass would spend
    // most of a minute building the racks' convolvers.
    GTEST_SKIP() << "single-threaded; run in the normal and address-sanitizer passes";
#endif
    setAudibleSettings (processor.state);
    tessan::ModulationMatrix matrix (processor.state.matrixState.get());
    constexpr int length = 16384, block = 512;
    std::vector<float> constant ((size_t) tessan::ModulationMatrix::bufferSize, 0.3f);

    struct Outputs
    {
        std::vector<float> left[12], right[12];
    };
    auto* algorithm = processor.state.getParameter (REVERB_ALGORITHM);
    const auto render =
        [&] (const std::vector<int>& destinations, int reverbAlgorithm, const std::vector<int>& slots)
    {
        algorithm->setValue (algorithm->getRange().convertTo0to1 ((float) reverbAlgorithm + 1.0f));
        DravikEffectRack fresh;
        fresh.modulationMatrix = &matrix;
        fresh.bindParameters (processor.state, EFFECT_RACK);
        for (int d : destinations)
            matrix.destinationBuffers[d] = constant.data();
        Outputs out;
        for (int slot : slots)
        {
            fresh.getEffect (slot)->prepare (44100.0, block, 2);
            out.left[slot].assign (length, 0.0f);
            out.right[slot].assign (length, 0.0f);
            runBlocks (*fresh.getEffect (slot), out.left[slot], out.right[slot], block);
        }
        std::fill (std::begin (matrix.destinationBuffers), std::end (matrix.destinationBuffers), nullptr);
        for (const auto& b : bindings)
            processor.state.unbindFunctions (b.id);
        return out;
    };

    std::vector<int> everySlot (12);
    std::iota (everySlot.begin(), everySlot.end(), 0);
    const Outputs references[3] = { render ({}, 0, everySlot), render ({}, 1, { 0 }), render ({}, 2, { 0 }) };

    // Round r of algorithm a: the reverb's input r, and with the plate the
    // r-th input of every other effect.
    const auto wires = wiringTable();
    int checked = 0;
    for (int a = 0; a < 3; ++a)
        for (int r = 0; r < tessan::ReverbBase::numModulationInputs; ++r)
        {
            std::vector<const Wire*> round;
            std::map<int, int> seen;
            for (const auto& w : wires)
            {
                const int k = seen[w.slot * 10 + w.algorithm]++;
                const bool reverbInput = w.slot == DravikEffectRack::reverbNumber;
                if (k == r && (reverbInput ? w.algorithm == a : a == 0))
                    round.push_back (&w);
            }
            std::vector<int> destinations, slots;
            for (auto* w : round)
            {
                destinations.push_back (w->destination);
                slots.push_back (w->slot);
            }
            const auto out = render (destinations, a, slots);
            for (auto* w : round)
            {
                const auto& reference = references[w->slot == DravikEffectRack::reverbNumber ? a : 0];
                const bool moved = out.left[w->slot] != reference.left[w->slot] ||
                                   out.right[w->slot] != reference.right[w->slot];
                EXPECT_EQ (moved, w->audible)
                    << w->destination << " " << w->input << " of slot " << w->slot << "/" << w->algorithm;
                ++checked;
            }
        }
    // The convolution's engine loads in the background, so its sound is not
    // repeatable; its seven inputs are checked by index above.
    EXPECT_EQ (checked, (int) wires.size() - tessan::ReverbBase::numModulationInputs);

    // The EQ and the reverse effect read none of them, all at once.
    std::vector<int> all (40);
    std::iota (all.begin(), all.end(), 23);
    const auto out = render (all, 0, { DravikEffectRack::eqNumber, DravikEffectRack::reverseNumber });
    for (int slot : { (int) DravikEffectRack::eqNumber, (int) DravikEffectRack::reverseNumber })
        EXPECT_TRUE (out.left[slot] == references[0].left[slot] &&
                     out.right[slot] == references[0].right[slot])
            << slot;
}

TEST_F (DravikEffectRackBinding, AnotherRackNameBindsEverythingAndWiresNothing)
{
    tessan::ModulationMatrix matrix (processor.state.matrixState.get());
    rack.modulationMatrix = &matrix;
    rack.bindParameters (processor.state, "otherRack");
    for (const auto& b : bindings)
        EXPECT_EQ (param (b.id)->getNumCallbacks(), 1) << b.id;
    EXPECT_EQ (rack.tranceGate->stepOutput, &processor.state.tranceGateStep);
    for (auto* t : tablesOf (rack))
        EXPECT_EQ (t, nullptr);
    for (const auto& w : wiringTable())
        EXPECT_EQ (w.index (rack), -1) << w.destination << " " << w.input;
}

TEST (DravikEffectRack, ClearingTheRunningStateZeroesTheFiveHistoriesAndLeavesTheRest)
{
    DravikEffectRack rack;
    rack.prepare (44100.0, 512, 2);
    std::vector<float> left (4096), right (4096);
    for (auto* e : rack.effects)
        runBlocks (*e, left, right, 512);

    auto& delay = *rack.delay;
    std::fill (delay.lineLeft.begin(), delay.lineLeft.end(), 0.5f);
    std::fill (delay.lineRight.begin(), delay.lineRight.end(), -0.5f);
    delay.indexLeft = 77;
    delay.indexRight = 12;
    delay.dampingStateLeft = delay.dampingStateRight = 0.3f;
    delay.lowCutStateLeft = delay.lowCutStateRight = 0.2f;
    for (auto& f : rack.eq->filters)
        f.state1 = f.state2 = 0.9f;
    for (auto& stage : rack.phaser->stages)
        stage.coefficient = stage.state = 0.4f;
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (rack.compressor->lookAheadBuffer.getWritePointer (ch), 0.7f,
                                           rack.compressor->lookAheadBuffer.getNumSamples());
    rack.compressor->lookAheadIndex = 9;
    // Only the selected algorithm is reset.
    struct CountingReverb : tessan::ReverbBase
    {
        void reset() override { ++resets; }
        int resets = 0;
    };
    CountingReverb* counters[4];
    for (int a = 0; a < 4; ++a)
        rack.reverb->algorithms.set (a, counters[a] = new CountingReverb(), true);
    rack.reverb->setAlgorithm (tessan::MultiReverb::ar1);

    // What the untouched effects hold, to compare after.
    const auto chorusRate = rack.chorus->rate.load();
    const auto gateStep = rack.tranceGate->stepIndex;
    const auto gateGain = rack.tranceGate->gain;
    const auto reverseWrite = rack.reverse->writeIndex;

    rack.clearRunningState();

    EXPECT_EQ (delay.lineCapacity, 2 * 44100);
    for (auto v : delay.lineLeft)
        ASSERT_EQ (v, 0.0f);
    for (auto v : delay.lineRight)
        ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (delay.indexLeft, 0);
    EXPECT_EQ (delay.indexRight, 0);
    EXPECT_EQ (delay.dampingStateLeft, 0.0f);
    EXPECT_EQ (delay.dampingStateRight, 0.0f);
    EXPECT_EQ (delay.lowCutStateLeft, 0.0f);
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

    for (int a = 0; a < 4; ++a)
        EXPECT_EQ (counters[a]->resets, a == tessan::MultiReverb::ar1 ? 1 : 0) << a;
    EXPECT_EQ (rack.chorus->rate.load(), chorusRate);
    EXPECT_EQ (rack.tranceGate->stepIndex, gateStep);
    EXPECT_EQ (rack.tranceGate->gain, gateGain);
    EXPECT_EQ (rack.reverse->writeIndex, reverseWrite);
}

// Every effect setting, algorithm switches included, from a parameter thread
// while a player thread runs blocks under the callback lock and outputs
// silence while processing is suspended, as the stand-alone player does: no
// race (this runs under ThreadSanitizer in CI) and the output stays finite.
TEST_F (DravikEffectRackBinding, SettingsFromAnotherThreadWhileProcessing)
{
    tessan::ModulationMatrix matrix (processor.state.matrixState.get());
    rack.modulationMatrix = &matrix;
    rack.order = processor.state.getEffectRackOrder (EFFECT_RACK);
    rack.bindParameters (processor.state, EFFECT_RACK);
    rack.prepare (48000.0, 256, 2);
    for (auto* e : rack.effects)
        e->isOn = true;

    std::atomic<bool> done{ false };
    std::atomic<int> blocks{ 0 };
    bool finite = true;
    std::thread player (
        [&]
        {
            std::vector<float> left (256), right (256);
            for (int block = 0; !done.load() || block < 50; ++block)
            {
                for (size_t i = 0; i < left.size(); ++i)
                    left[i] = right[i] = 0.5f * std::sin (0.05f * (float) (block * 256 + (int) i));
                {
                    const juce::ScopedLock sl (processor.getCallbackLock());
                    if (processor.isSuspended())
                        std::fill (left.begin(), left.end(), 0.0f);
                    else
                        rack.process (left.data(), right.data(), 256);
                }
                for (size_t i = 0; i < left.size(); ++i)
                    finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);
                ++blocks;
            }
        });

    for (int i = 0; i < 600; ++i)
    {
        const auto& b = bindings[(size_t) (i * 7) % std::size (bindings)];
        if (b.kind == Kind::onOff)
            continue;
        param (b.id)->setValue ((float) ((i * 37) % 101) / 100.0f);
        if (i % 16 == 0)
            std::this_thread::yield();
    }
    done = true;
    player.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_TRUE (finite);
}
