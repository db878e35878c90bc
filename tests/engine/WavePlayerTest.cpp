/*
 * Plays generated waves through a WavePlayer and compares the output with values worked out from
 * the read position. PlayerRig holds the wave, the player and the retrigger flag the player points
 * to; a test fills the wave, sets the two ratios, calls restart() and collects the left channel
 * with run(). Changes to the position or the flag come after restart(), so that the next frame
 * played starts from them. One test renders voices and the synthesiser instead, to check pitch and
 * length at several host rates.
 */
#include "WavePlayer.h"

#include "DravikMPESynthesiser.h"
#include "Identifiers.h"
#include "VoiceFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavori::test;

namespace
{
// A player on a generated Wave, as a voice drives it at 44.1 kHz.
struct PlayerRig
{
    // The player gets the addresses of the rig's own members, so a rig has to stay where it was
    // built.
    PlayerRig()
    {
        player.setHostSampleRate (44100.0);
        player.retriggerFlag = &retrigger;
        player.wave = &wave;
    }

    // Ramp values make every read position visible: frame i holds i / 1000.
    void fillRamp (int frames, double rate = 44100.0)
    {
        fillWave (wave, frames, rate, 60.0, [] (int i) { return i / 1000.0; });
    }

    // Plays at one sample of the sample per output frame.
    void playAtUnitSpeed()
    {
        // The step per output frame is the product of the two, here 1.0 x 1.0 = 1 sample frame.
        player.baseRatio = 1.0;
        player.pitchFactor = 1.0;
    }

    // Goes on from the player's present state, so a second call continues the first unless
    // restart() comes between them. The right channel is dropped.
    std::vector<float> run (int frames)
    {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i)
        {
            float l = 0.0f, r = 0.0f;
            player.process (l, r);
            out.push_back (l);
        }
        return out;
    }

    // Declared before the player, so it outlives the player that points to it.
    Wave wave;
    WavePlayer player;
    // A test sets this to ask for a crossfade and expects the player to put it back to false when
    // the old head is done.
    bool retrigger = false;
};

// With one value in all frames, the output tells which child is playing, whatever the position.
std::unique_ptr<Wave> constantChild (float value, int frames)
{
    auto w = std::make_unique<Wave>();
    fillWave (*w, frames, 44100.0, 60.0, [=] (int) { return value; });
    return w;
}
} // namespace

TEST (WavePlayer, NeverStartedIsSilent)
{
    PlayerRig rig;
    rig.fillRamp (1000);
    rig.playAtUnitSpeed();
    for (float v : rig.run (2000))
        ASSERT_EQ (v, 0.0f);
}

TEST (WavePlayer, LoopOffPlaysOnceLoopOnWraps)
{
    PlayerRig rig;
    rig.fillRamp (100);
    rig.playAtUnitSpeed();
    // Play ends when the position reaches length - 1 = 99, so frame 98 is the last one heard and
    // frame 99 never sounds.
    rig.player.restart();
    const auto once = rig.run (250);
    EXPECT_FLOAT_EQ (once[98], 0.098f);
    for (size_t i = 99; i < once.size(); ++i)
        ASSERT_EQ (once[i], 0.0f) << i;

    // The one-shot above has ended, so the player needs another restart() before it sounds again.
    rig.player.loop = true;
    rig.player.restart();
    const auto looped = rig.run (250);
    // Wraps to 0 at length - 1 without a crossfade.
    EXPECT_FLOAT_EQ (looped[98], 0.098f);
    // One pass is 99 output frames long: index 99 is back at frame 0, index 100 at frame 1, and
    // index 198 = 2 x 99 at frame 0 again.
    EXPECT_FLOAT_EQ (looped[99], 0.0f);
    EXPECT_FLOAT_EQ (looped[100], 0.001f);
    EXPECT_FLOAT_EQ (looped[198], 0.0f);
}

TEST (WavePlayer, DirectRunsPlayTheFramesAndLeaveTheStateOfFrameByFramePlay)
{
    // A step that is no whole number, through the end with and without the
    // loop, in runs of every length the voices use.
    for (const bool loop : { false, true })
        for (const int runLength : { 1, 7, 64 })
        {
            // Both rigs get the same wave and state; one then plays through process(), the other
            // through processDirectRun().
            PlayerRig byFrame, byRun;
            for (auto* rig : { &byFrame, &byRun })
            {
                rig->fillRamp (300);
                rig->player.loop = loop;
                rig->player.baseRatio = 1.37;
                rig->player.pitchFactor = 1.0;
                rig->player.restart();
                // Set opposite to the retrigger flag, which is false, so that a path that treats
                // it differently from process() shows up in the comparison below.
                rig->player.lastRetrigger = true;
            }
            // 700 frames at step 1.37 cover 959 sample frames: with the loop that is more than
            // three passes of 299, without it the sound ends after about 218 frames and the rest
            // is silence.
            std::vector<float> expected (700), expectedRight (700);
            for (size_t i = 0; i < expected.size(); ++i)
                byFrame.player.process (expected[i], expectedRight[i]);

            std::vector<float> got (700), gotRight (700);
            // Opened before beginDirectBlock() and held to the end of the iteration, so the
            // bracket covers the direct runs.
            const Wave::ScopedRead read (byRun.wave);
            ASSERT_TRUE (byRun.player.beginDirectBlock());
            // The last run is cut to what is left: with runs of 64, ten make 640 frames and the
            // eleventh has 60.
            for (int i = 0; i < (int) got.size(); i += runLength)
                byRun.player.processDirectRun (got.data() + i, gotRight.data() + i,
                                               juce::jmin (runLength, (int) got.size() - i),
                                               byRun.player.directStep());

            SCOPED_TRACE (testing::Message() << "loop " << loop << ", runs of " << runLength);
            // Compared exactly, without a tolerance: both paths have to add up the position with
            // the same rounding, or they would drift apart over a long note.
            EXPECT_EQ (got, expected);
            EXPECT_EQ (gotRight, expectedRight);
            EXPECT_EQ (byRun.player.position, byFrame.player.position);
            EXPECT_EQ (byRun.player.lastRetrigger, byFrame.player.lastRetrigger);
        }
}

TEST (WavePlayer, BaseRatioPlaysAnotherRateAtItsOwnPitch)
{
    // Following the pitch, a 48 kHz sample on a 44.1 kHz host sounds at its root.
    const double rootHz = WavePlayer::noteToHz (60.0);
    PlayerRig rig;
    fillRootSine (rig.wave, 48000, 48000.0, 60.0);
    // rootHz cancels out of the product of the two factors, which leaves a step of 48000 / 44100 =
    // 1.088.
    rig.player.baseRatio = rig.wave.sampleRate / (2.0 * rootHz);
    rig.player.pitchFactor = 2.0 * rootHz / 44100.0;
    rig.player.restart();
    // 30000 output frames read about 32650 of the 48000 sample frames, so the sine does not end
    // inside the measurement.
    EXPECT_NEAR (measureFrequency (rig.run (30000), 44100.0), rootHz, 0.05);
}

TEST (WavePlayer, PlayersNotFollowingTheKeyboardKeepTheFilesPitchAndLengthAtEveryRate)
{
    // A 440 Hz file of half a second at 44.1 kHz.
    constexpr double fileRate = 44100.0, fileHz = 440.0;
    constexpr int fileFrames = 22050;
    const auto fill = [] (Wave& w)
    {
        fillWave (w, fileFrames, fileRate, 69.0,
                  [] (int i)
                  { return 0.5 * std::sin (juce::MathConstants<double>::twoPi * fileHz * i / fileRate); });
    };
    // The routes by which a file can sound here. RELEASE_SAMPLE_ALWAYS selects between the last
    // two: 1 for the voice's own release player, 0 for the one in the synthesiser.
    enum class Path
    {
        sampleLayer,
        voiceRelease,
        sharedRelease
    };

    for (const double hostRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto path : { Path::sampleLayer, Path::voiceRelease, Path::sharedRelease })
        {
            SCOPED_TRACE (juce::String (hostRate) + " Hz, path " + juce::String ((int) path));
            VoiceRig rig;
            std::vector<float> out;
            // Three quarters of a second, so that the end of the half-second file falls inside the
            // render.
            const int total = (int) (0.75 * hostRate);

            if (path == Path::sharedRelease)
            {
                fill (rig.release);
                DravikMPESynthesiser synth;
                synth.bindState (rig.state);
                synth.bindVoiceParameters (&rig.state);
                synth.setReleaseWave (&rig.release);
                synth.setCurrentPlaybackSampleRate (hostRate);
                rig.set (RELEASE_SAMPLE_ON, 1.0f);
                rig.set (RELEASE_SAMPLE_ALWAYS, 0.0f);
                synth.releasePlayer.restart();
                synth.releaseRandomGain = 0.5f;
                juce::AudioBuffer<float> buffer (2, 512);
                // At 44.1 kHz the total is 33075 frames: 64 full blocks and a last one of 307.
                for (int done = 0; done < total; done += 512)
                {
                    const int n = juce::jmin (512, total - done);
                    // The buffer is reused, so the previous block has to be wiped before the next
                    // is rendered into it.
                    buffer.clear();
                    synth.renderNextBlock (buffer, juce::MidiBuffer(), 0, n);
                    for (int i = 0; i < n; ++i)
                        out.push_back (buffer.getSample (0, i));
                }
                // The synth goes out of scope here while rig.state lives on, so the parameters
                // must not keep callbacks into it.
                for (auto* p : rig.state.parameters)
                    p->clearCallbacks();
            }
            else
            {
                if (path == Path::sampleLayer)
                {
                    fill (rig.sampleLayer);
                    rig.set (SAMPLE_ON, 1.0f);
                    rig.set (SAMPLE_KEYTRACK, 0.0f);
                    rig.set (SAMPLE_BYPASS_FILTER, 1.0f);
                    // A very short attack and full sustain keep the envelope from shaping the
                    // length, so the end found below is the end of the file.
                    rig.set (SAMPLE_ATTACK, 0.0001f);
                    rig.set (SAMPLE_SUSTAIN, 1.0f);
                }
                else
                {
                    fill (rig.release);
                    rig.set (RELEASE_SAMPLE_ON, 1.0f);
                    rig.set (RELEASE_SAMPLE_ALWAYS, 1.0f);
                }
                auto& voice = rig.makeVoice (hostRate);
                voice.start (72); // any note: these players do not follow it
                // The release path is heard after the note ends, so the note is stopped before
                // anything is rendered.
                if (path == Path::voiceRelease)
                    voice.stop (16383);
                out = rig.render (total);
            }

            // Finds the last audible frame, which marks the end of the sound; it stays -1 for a
            // silent render, which the assertion below catches.
            int last = -1;
            for (int i = 0; i < (int) out.size(); ++i)
                if (std::abs (out[(size_t) i]) > 1.0e-6f)
                    last = i;
            ASSERT_GT (last, 0);
            // The length is compared in seconds: at 48 kHz half a second is 24000 output frames,
            // and the tolerance is 24 of them.
            EXPECT_NEAR ((double) (last + 1) / hostRate, (double) fileFrames / fileRate, 0.0005);
            // Leaves out the first 10 ms and the last 100 or so frames, so that the onset and the
            // end do not disturb the frequency.
            const std::vector<float> body (out.begin() + (int) (0.01 * hostRate), out.begin() + last - 100);
            EXPECT_NEAR (measureFrequency (body, hostRate), fileHz, fileHz * 0.001);
        }
}

// The child index is (note - 36) / 3, held between 0 and 2: note 41 gives 1, note 127 would give
// 30 and gets 2, note 0 lies below the first and gets 0.
TEST (WavePlayer, ChildForANoteIsClamped)
{
    struct Case
    {
        int note;
        float child;
    };
    // Children at notes 36, 39, 42: below the first uses child 0, far above the last.
    const Case cases[] = { { 0, 0.0f },  { 36, 0.0f }, { 38, 0.0f }, { 39, 1.0f },
                           { 41, 1.0f }, { 42, 2.0f }, { 127, 2.0f } };
    for (const auto& c : cases)
    {
        PlayerRig rig;
        std::vector<std::unique_ptr<Wave>> children;
        for (int k = 0; k < 3; ++k)
            children.push_back (constantChild ((float) k, 100));
        // The children are moved into the wave, so each case has to build its own set.
        makeInstrument (rig.wave, 36, 3, std::move (children));
        rig.playAtUnitSpeed();
        rig.player.note = c.note;
        rig.player.restart();
        EXPECT_EQ (rig.run (1)[0], c.child) << c.note;
    }
}

TEST (WavePlayer, ReverseStopsAtTheStart)
{
    PlayerRig rig;
    std::vector<std::unique_ptr<Wave>> children;
    children.push_back (std::make_unique<Wave>());
    // The offset of 1.0 keeps frame 0 apart from the silence that follows it.
    fillWave (*children[0], 1000, 44100.0, 60.0, [] (int i) { return 1.0 + i / 1000.0; });
    makeInstrument (rig.wave, 0, 1, std::move (children));
    rig.playAtUnitSpeed();
    rig.player.reverse = true;
    // Starts at frame 100 and steps back by one: index 0 reads 1.1, index 100 reads frame 0, and
    // from index 101 on there is nothing left to play.
    rig.player.reverseStart = 100;
    rig.player.restart();
    const auto out = rig.run (300);
    EXPECT_FLOAT_EQ (out[0], 1.1f);
    EXPECT_FLOAT_EQ (out[100], 1.0f);
    for (size_t i = 101; i < out.size(); ++i)
        ASSERT_EQ (out[i], 0.0f) << i;
}

TEST (WavePlayer, RestartCrossfadesTheOldHeadOutOver20ms)
{
    PlayerRig rig;
    fillWave (rig.wave, 44100, 44100.0, 60.0, [] (int i) { return i < 10000 ? 0.0 : 1.0; });
    rig.playAtUnitSpeed();
    rig.player.restart();
    // Set after restart(), which puts the position back to the start.
    rig.player.position = 20000.0; // the old head plays 1.0, the new one 0.0
    rig.retrigger = true;
    const auto out = rig.run (1000);
    // The old head fades out linearly over floor(0.02 x 44100) = 882 frames.
    EXPECT_FLOAT_EQ (out[0], 1.0f);
    // 441 of 882 frames leave half of the old head; at index 880 the remaining 2 / 882 is nearly
    // gone.
    EXPECT_NEAR (out[441], 0.5f, 1.5e-3f);
    EXPECT_NEAR (out[880], 2.0f / 882.0f, 1e-4f);
    EXPECT_FALSE (rig.retrigger);
    // After the fade the main head continues from the new head's position.
    EXPECT_NEAR (rig.player.position, 1000.0, 1e-6);
    // The new head is at frame 999 here, inside the silent first 10000.
    EXPECT_EQ (out[999], 0.0f);
}

TEST (WavePlayer, OldHeadOfAShorterPreviousSampleStopsAtItsOwnEnd)
{
    PlayerRig rig;
    std::vector<std::unique_ptr<Wave>> children;
    children.push_back (constantChild (1.0f, 50));    // previous note's sample, short
    children.push_back (constantChild (0.25f, 5000)); // the new note's sample
    makeInstrument (rig.wave, 0, 1, std::move (children));
    rig.playAtUnitSpeed();
    // The old head takes its sample from previousNote, the new one from note, so the two heads
    // read children 0 and 1.
    rig.player.previousNote = 0;
    rig.player.note = 1;
    rig.player.restart();
    // The old sample stops at length - 1 = 49, so from position 40 it has nine frames left, at
    // indices 0 to 8.
    rig.player.position = 40.0;
    rig.retrigger = true;

    const auto out = rig.run (200);
    // Old head (1.0 fading) over the new one (0.25) until the old sample ends at index 48.
    EXPECT_NEAR (out[0], 1.25f, 1e-6f);
    // The new head is not faded in: its full 0.25 lies under the old head, which has lost 8 / 882
    // by now, giving about 1.241.
    EXPECT_NEAR (out[8], 0.25f + (1.0f - 8.0f / 882.0f), 1e-5f);
    // Then the new head carries on alone, from where it got to.
    for (size_t i = 9; i < out.size(); ++i)
        ASSERT_FLOAT_EQ (out[i], 0.25f) << i;
    // The flag drops when the old head runs out, long before the 882 frames of a full fade.
    EXPECT_FALSE (rig.retrigger);
    EXPECT_NEAR (rig.player.position, 200.0, 1e-6);
}
