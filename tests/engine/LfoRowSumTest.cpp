/*
 * Renders the same set of voices twice, once voice by voice and once in groups through the vector
 * path under test, and demands identical bits. Twin voices start from equal state, and each
 * carries its oscillator state and polled values from block to block, so an early difference can
 * show up later too. In the grouped pass each voice loads its state into a lane, the group is
 * stepped together, and the lanes are then written back. The suite repeats this for each path the
 * processor offers.
 */
#include "LfoRowSum.h"
#include "VoiceLanes.h"
#include "dsp/BandlimitedWavetable.h"
#include "support/WavetableFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr int bufferLength = 1024;

// One voice's LFO pass: its oscillator, LFO buffers, speed and level sums,
// an envelope source and the note pitch.
struct LfoVoice
{
    // Every setting depends on v, so neighbouring lanes hold different values and a mix-up between
    // lanes shows.
    LfoVoice (tessan::Wavetable& one, tessan::Wavetable& two, int v)
    {
        osc.setOsc1Wavetable (&one);
        osc.setOsc2Wavetable (&two);
        osc.setSampleRate (48000.0f);
        const float bipolar[] = { 0.0f, 0.5f, 1.0f };
        for (int k = 0; k < 2; ++k)
        {
            const int l = LfoRowSum::lanes[k];
            osc.phase[l] = 0.13f * (float) (v + k);
            osc.bipolar[l] = bipolar[(v + k) % 3];
            // Full smoothing when v + k divides by 4, otherwise 0.05 to 0.25: voice 6 gets 0.1 for
            // both LFOs.
            osc.smoothing[l] = (v + k) % 4 == 0 ? 1.0f : 0.05f * (float) (1 + v % 5);
            osc.gain[l] = 0.5f + 0.1f * (float) k;
            osc.smoothedOutput[l] = 0.01f * (float) v;
            osc.pitch[l] = 40.0f + (float) (7 * v);
        }
        // Phases out of [0, 1) take the slow wrap.
        if (v == 3)
            osc.phase[LfoRowSum::lanes[1]] = 1.75f;
        // NaN fails every ordered comparison, so a wrap test written the other way round would
        // take a different branch here.
        if (v == 5)
            osc.phase[LfoRowSum::lanes[0]] = std::numeric_limits<float>::quiet_NaN();
        // Counters at and near the update, and one past the last step.
        const int counters[] = { 0, 5, 32, 17, 40, 1 };
        osc.updateCounter = counters[v % 6];

        for (int i = 0; i < bufferLength; ++i)
        {
            envelope[i] = std::sin (0.01f * (float) (i + 31 * v));
            // The pitch steps up by a quarter after sample 300, which falls inside the block from
            // 0 to 512.
            notePitch[i] = 50.0f + (float) v + (i > 300 ? 0.25f : 0.0f);
        }
        for (int k = 0; k < 2; ++k)
        {
            // These are raw pointers into this voice's own vectors: a copied voice would still
            // write to the original's buffers, and resizing a vector would leave them dangling.
            lfos[k].output = output[k].data();
            // Exactly one LFO of each voice has this mode on: the second in even voices, the first
            // in odd ones.
            lfos[k].oscillatorMode = (v + k) % 2 == 1;
            lfos[k].octave = 12.0f * (float) k;
            lfos[k].ratePitch = 20.0f + 5.0f * (float) v;
        }
        lfos[0].speed = speed[0].data();
        lfos[1].speed = speed[1].data();
        // Only the second LFO gets a level buffer; the first keeps its default.
        lfos[1].levelScale = level.data();

        // LFO 1 into LFO 2's speed (the feedback only updates see), the
        // envelope into LFO 1's speed and LFO 2's level, LFO 1 into it too.
        rows.addRow (speed[1].data(), output[0].data(), 0.4f, 18);
        rows.addRow (level.data(), envelope.data(), 0.7f, 16);
        rows.addRow (speed[0].data(), envelope.data(), -0.3f, 17);
        rows.addRow (level.data(), output[0].data(), 0.2f, 16);
    }

    // Destinations start each block cleared, as the voice's do.
    void clearSums (int first, int end)
    {
        // Rows add to what is there, and several blocks start again at 0, so without this the
        // earlier sums would be counted twice.
        for (auto* d : { speed[0].data(), speed[1].data(), level.data() })
            std::fill (d + first, d + end, 0.0f);
    }

    SSEBandlimitedWavetableOsc osc;
    LfoRowSum rows;
    LfoRowSum::Lfo lfos[2];
    std::vector<float> output[2] = { std::vector<float> (bufferLength), std::vector<float> (bufferLength) };
    std::vector<float> speed[2] = { std::vector<float> (bufferLength), std::vector<float> (bufferLength) };
    std::vector<float> level = std::vector<float> (bufferLength);
    std::vector<float> envelope = std::vector<float> (bufferLength);
    std::vector<float> notePitch = std::vector<float> (bufferLength);
    float values[20] = {};
};

// Compares the bytes because NaN never equals itself and 0 equals -0, so == would fail on matching
// NaNs and miss a changed sign.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

class LfoLanesTest : public ::testing::TestWithParam<VoiceLanes::Path>
{
protected:
    // The path is a global setting; putting the widest back keeps a forced one from reaching later
    // tests.
    void TearDown() override { VoiceLanes::setPath (VoiceLanes::widest()); }
};
} // namespace

// The voices' LFOs stepped side by side against each voice's own serial
// pass: every output, sum, polled value and the oscillator state left after
// each block are the same bits, over blocks that start at 0 and within a
// buffer, through updates, wraps and groups with masked lanes.
TEST_P (LfoLanesTest, StepsAsEachVoiceAlone)
{
    // Relies on the paths being ordered from narrowest to widest.
    if (GetParam() > VoiceLanes::widest())
        GTEST_SKIP() << VoiceLanes::name (GetParam()) << " is missing on this processor";
    VoiceLanes::setPath (GetParam());

    tessan::BandlimitedWavetable one ("one", 0), two ("two", 0);
    const auto sine = tavori::test::sineWave (4096);
    const auto saw = tavori::test::sawWave (4096);
    one.updateTableWithWaveform (sine.data(), 4096);
    two.updateTableWithWaveform (saw.data(), 4096);

    // An odd count leaves a partly filled last group: groups of 4 give 4, 4 and 3.
    constexpr int numVoices = 11;
    std::vector<std::unique_ptr<LfoVoice>> serial, lanes;
    for (int v = 0; v < numVoices; ++v)
    {
        serial.push_back (std::make_unique<LfoVoice> (one, two, v));
        lanes.push_back (std::make_unique<LfoVoice> (one, two, v));
    }

    struct Block
    {
        int first, end;
    };
    // Ends are exclusive, and the lengths run from a single sample to 512. Oscillator state
    // carries on even where the buffer position returns to 0.
    const Block blocks[] = { { 0, 1 }, { 0, 64 }, { 64, 200 }, { 200, 233 }, { 0, 512 }, { 512, 1000 } };
    const int group = VoiceLanes::groupSize (GetParam());
    for (const auto& b : blocks)
    {
        SCOPED_TRACE (testing::Message() << "samples " << b.first << " to " << b.end);
        for (auto& v : serial)
        {
            v->clearSums (b.first, b.end);
            v->rows.render (v->osc, v->lfos, v->notePitch.data(), b.first, b.end, v->values);
        }
        for (int first = 0; first < numVoices; first += group)
        {
            const int count = std::min (group, numVoices - first);
            // Only the first count entries are filled, and the same count goes to the renderer.
            VoiceLanes::LfoLane lane[VoiceLanes::maxGroup];
            for (int k = 0; k < count; ++k)
            {
                auto& v = *lanes[(size_t) (first + k)];
                v.clearSums (b.first, b.end);
                // All voices of the group must be loaded before the lanes are stepped, and
                // endLanes must follow, as it brings the results back to the voice.
                v.rows.beginLanes (v.osc, v.lfos, v.notePitch.data(), b.first, b.end, lane[k]);
            }
            VoiceLanes::renderLfos (lane, count, b.first, b.end);
            for (int k = 0; k < count; ++k)
                lanes[(size_t) (first + k)]->rows.endLanes (lane[k], lanes[(size_t) (first + k)]->values);
        }

        for (int v = 0; v < numVoices; ++v)
        {
            SCOPED_TRACE (testing::Message() << "voice " << v);
            const auto& s = *serial[(size_t) v];
            const auto& l = *lanes[(size_t) v];
            // Only the range just rendered is compared. The assertion stops at the first differing
            // sample, since all later ones would probably differ as well.
            for (int i = b.first; i < b.end; ++i)
            {
                for (int k = 0; k < 2; ++k)
                {
                    ASSERT_TRUE (sameBits (s.output[k][i], l.output[k][i]))
                        << "LFO " << k + 1 << " at " << i << ": " << s.output[k][i] << " " << l.output[k][i];
                    ASSERT_TRUE (sameBits (s.speed[k][i], l.speed[k][i])) << "speed " << k + 1 << " at " << i;
                }
                ASSERT_TRUE (sameBits (s.level[i], l.level[i])) << "level at " << i;
            }
            for (int d = 0; d < 20; ++d)
                EXPECT_TRUE (sameBits (s.values[d], l.values[d])) << "polled " << d;
            EXPECT_EQ (s.osc.updateCounter, l.osc.updateCounter);
            // All four oscillator lanes are compared, so the two that carry no LFO must also match
            // the serial pass.
            for (int lane = 0; lane < 4; ++lane)
            {
                EXPECT_TRUE (sameBits (s.osc.phase[lane], l.osc.phase[lane])) << lane;
                EXPECT_TRUE (sameBits (s.osc.smoothedOutput[lane], l.osc.smoothedOutput[lane])) << lane;
                EXPECT_TRUE (sameBits (s.osc.pitch[lane], l.osc.pitch[lane])) << lane;
                EXPECT_TRUE (sameBits (s.osc.increment[lane], l.osc.increment[lane])) << lane;
                EXPECT_EQ (s.osc.tableOffset[lane], l.osc.tableOffset[lane]) << lane;
            }
        }
    }
}

// The path's name becomes part of the test name, so it has to be unique and made of characters
// GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P (Paths, LfoLanesTest,
                          ::testing::Values (VoiceLanes::scalar, VoiceLanes::sse2, VoiceLanes::avx2),
                          [] (const auto& paramInfo)
                          { return std::string (VoiceLanes::name (paramInfo.param)); });
