/*
 * Checks how a single voice's envelopes shape its sound and decide when it ends. The fixture loads
 * a constant-valued sample, so the rendered output follows the gain applied to it. Tests set
 * parameters on the rig before making a voice, start it, render, and then read either the audio or
 * the envelope rates. Later tests replace the material with a release sample or a separate sample
 * layer to cover paths with their own gain rules.
 */
#include "DravikVoice.h"

#include "Identifiers.h"
#include "VoiceFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavori::test;

namespace
{
// A constant waveform reads the same at any playback position, so a change in the output can only
// come from gain.
std::unique_ptr<Wave> constantChild (float value, int frames)
{
    auto w = std::make_unique<Wave>();
    fillWave (*w, frames, 44100.0, 60.0, [=] (int) { return value; });
    return w;
}

struct VoiceEnvelopeTest : ::testing::Test
{
    VoiceEnvelopeTest()
    {
        rig.set (VOLUME, 0.0f);
        std::vector<std::unique_ptr<Wave>> children;
        // 441000 frames last ten seconds at 44.1 kHz, so the sample does not run out and end a
        // voice before its envelope does.
        children.push_back (constantChild (0.5f, 441000));
        makeInstrument (rig.instrument, 0, 128, std::move (children));
    }

    // Expression slot 1 as a constant source of the given value (matrix source 5).
    void constantExpression (float value)
    {
        // With the same value in each table entry, the velocity fed into the slot no longer
        // matters.
        auto& shape = *rig.state.getEnvelope (EXPRESSION1_SHAPE);
        shape.table.fill (value);
        shape.source = ExpressionSlot::velocity;
    }

    VoiceRig rig;
};
} // namespace

TEST_F (VoiceEnvelopeTest, SustainZeroEndsTheVoiceWhileTheKeyIsHeld)
{
    rig.set (ENV_ATTACK, 0.0f);
    rig.set (ENV_DECAY, 0.05f);
    rig.set (ENV_SUSTAIN, 0.0f);
    auto& voice = rig.makeVoice();
    voice.start (60);
    // The decay lasts 2205 samples, so the voice is still sounding after 512 and must be finished
    // after 4608, although the key was never released.
    rig.render (512);
    EXPECT_TRUE (voice.isActive());
    rig.render (4096);
    EXPECT_FALSE (voice.isActive());
    EXPECT_TRUE (voice.freshStart);
}

TEST_F (VoiceEnvelopeTest, ReleaseReachingZeroClearsTheVoice)
{
    rig.set (ENV_ATTACK, 0.0f);
    rig.set (ENV_RELEASE, 0.1f);
    auto& voice = rig.makeVoice();
    voice.start (60);
    rig.render (1024);
    voice.stop (8192);
    EXPECT_FALSE (voice.freshStart);
    // The release lasts 4410 samples. This render stops ten samples short of it, where the voice
    // must still be audible, and the next one crosses the end.
    const auto tail = rig.render (4400, 400);
    EXPECT_TRUE (voice.isActive());
    EXPECT_GT (tail.back(), 0.0f);
    rig.render (512);
    EXPECT_FALSE (voice.isActive());
}

TEST_F (VoiceEnvelopeTest, TimeModulationAddsEightSecondsPerUnitAtStageStart)
{
    struct Case
    {
        int dest;
        float amount;
        float expectedAttackSeconds;
    };
    // Destination 1 is the amplitude attack: 0.01 s + 8 x 0.125 x amount.
    for (const Case c : { Case{ 1, 1.0f, 1.01f }, Case{ 1, 0.5f, 0.51f }, Case{ 1, -1.0f, 1.0e-6f } })
    {
        rig.set (ENV_ATTACK, 0.01f);
        constantExpression (0.125f);
        rig.route (0, 5, c.dest, c.amount);
        auto& voice = rig.makeVoice();
        voice.start (60);
        rig.render (64);
        EXPECT_NEAR (voice.ampEnvelope.attackRate, c.expectedAttackSeconds * 44100.0f,
                     c.expectedAttackSeconds * 44100.0f * 1e-4f)
            << c.amount;
    }
}

TEST_F (VoiceEnvelopeTest, EnvelopeTimesFollowTheSampleRate)
{
    rig.set (ENV_ATTACK, 0.5f);
    rig.set (FILTER_DECAY, 0.25f);
    rig.set (SAMPLE_RELEASE, 2.0f);
    rig.set (ENV1_ATTACK, 1.0f);
    rig.set (ENV2_RELEASE, 0.1f);
    auto& voice = rig.makeVoice (44100.0);
    // Returning to 44.1 kHz at the end shows that the rates come from the times in seconds and not
    // from whatever rate was set before.
    for (double rate : { 44100.0, 48000.0, 96000.0, 44100.0 })
    {
        voice.setCurrentSampleRate (rate);
        const auto r = (float) rate;
        EXPECT_FLOAT_EQ (voice.ampEnvelope.attackRate, 0.5f * r) << rate;
        EXPECT_FLOAT_EQ (voice.filterEnvelope.decayRate, 0.25f * r) << rate;
        EXPECT_FLOAT_EQ (voice.sampleEnvelope.releaseRate, 2.0f * r) << rate;
        EXPECT_FLOAT_EQ (voice.modEnvelope1.attackRate, 1.0f * r) << rate;
        EXPECT_FLOAT_EQ (voice.modEnvelope2.releaseRate, 0.1f * r) << rate;
    }
    // A change at 96 kHz converts at 96 kHz.
    voice.setCurrentSampleRate (96000.0);
    rig.set (ENV_ATTACK, 0.25f);
    voice.start (60);
    EXPECT_FLOAT_EQ (voice.ampEnvelope.attackRate, 0.25f * 96000.0f);
}

TEST_F (VoiceEnvelopeTest, ReleaseSampleAfterANoteOffWithoutVelocity)
{
    struct Case
    {
        int offVelocity;
        float expectedGain;
    };
    fillWave (rig.release, 4410, 44100.0, 60.0, [] (int) { return 1.0; });
    rig.set (ENV_ATTACK, 0.0f);
    rig.set (ENV_RELEASE, 0.0f);
    rig.set (RELEASE_SAMPLE_ON, 1.0f);
    rig.set (RELEASE_SAMPLE_ALWAYS, 1.0f);
    rig.set (RELEASE_SAMPLE_LEVEL, 0.0f);
    // An off velocity of 0 falls back to 0.35 times the on velocity, so 12000 gives about 0.256.
    // Any other off velocity is used directly: 8000 gives about 0.488.
    for (const Case c : { Case{ 0, 0.35f * 12000.0f / 16383.0f }, Case{ 8000, 8000.0f / 16383.0f } })
    {
        auto& voice = rig.makeVoice();
        voice.start (60, 12000);
        rig.render (512);
        voice.stop (c.offVelocity);
        // The amplitude release is zero, so only the release sample is left at frame 100. Its 4410
        // frames outlast these 4000 samples but not the 1000 that follow.
        const auto out = rig.render (4000);
        EXPECT_NEAR (out[100], c.expectedGain, 1e-5f) << c.offVelocity;
        EXPECT_TRUE (voice.isActive());
        // The voice ends with the release sample.
        rig.render (1000);
        EXPECT_FALSE (voice.isActive());
    }
}

TEST_F (VoiceEnvelopeTest, BypassedSampleLayerIgnoresVolumeVelocityAndTheAmpEnvelope)
{
    // With the instrument emptied, the sample layer is the only thing heard.
    rig.instrument.children.clear();
    fillWave (rig.sampleLayer, 44100, 44100.0, 60.0, [] (int) { return 0.5; });
    rig.set (SAMPLE_ON, 1.0f);
    rig.set (SAMPLE_BYPASS_FILTER, 1.0f);
    rig.set (SAMPLE_ATTACK, 0.0001f);
    rig.set (SAMPLE_SUSTAIN, 1.0f);
    rig.set (SAMPLE_LEVEL, 0.0f);
    rig.set (ENV_ATTACK, 2.0f); // would still be near 0 after 0.1 s

    struct Case
    {
        float volumeDb;
        int velocity;
    };
    std::vector<float> reference;
    for (const Case c : { Case{ 0.0f, 16383 }, Case{ -24.0f, 16383 }, Case{ 0.0f, 2000 } })
    {
        rig.set (VOLUME, c.volumeDb);
        auto& voice = rig.makeVoice();
        voice.start (60, c.velocity);
        const auto out = rig.render (4410);
        EXPECT_NEAR (out.back(), 0.5f, 1e-4f);
        if (reference.empty())
            reference = out;
        // Exact equality is intended: volume and velocity must not enter the bypassed path at all.
        // The first case only supplies the reference.
        EXPECT_EQ (out, reference) << c.volumeDb << " " << c.velocity;
    }

    // Through the filter path the same layer is scaled by the amplitude stage.
    rig.set (SAMPLE_BYPASS_FILTER, 0.0f);
    rig.set (VOLUME, -24.0f);
    auto& voice = rig.makeVoice();
    voice.start (60);
    // At -24 dB the 0.5 sample is at most about 0.032, and the slow amplitude attack lowers it
    // further.
    EXPECT_LT (rig.render (4410).back(), 0.05f);
}
