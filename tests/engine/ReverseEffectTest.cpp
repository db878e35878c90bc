/*
 * Drives a ReverseEffect with a signal computed from the host sample time, so an output sample can
 * be compared with the input of the moment it was recorded. A shared rig publishes a host position
 * before a block and the effect overwrites the samples in place: input passes through until a
 * segment ends on the host grid, then that segment plays backwards while the next one is recorded.
 * Several tests also read or set the effect's buffers and indices directly. The last one changes
 * speed and fade while another thread processes blocks.
 */
#include "ReverseEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// A distinct value for every host sample time, different on each side.
float leftAt (juce::int64 t)
{
    // The two amplitudes add up to 0.75 at most, which leaves room below the limit of 1 that the
    // threaded test applies to the left channel.
    return 0.5f * (float) std::sin (0.0137 * (double) t) + 0.25f * (float) std::cos (0.00091 * (double) t);
}

// Uses another frequency and sign than the left side, so swapped or duplicated channels fail the
// comparisons.
float rightAt (juce::int64 t)
{
    return -0.5f * (float) std::sin (0.0071 * (double) t);
}

// An effect at 44.1 kHz with 4410-sample segments and 441-sample fades.
struct ReverseRig
{
    // Speed 10 gives 44100 / 10 = 4410 samples, and a fade of 0.2 gives 441, a tenth of the
    // segment at either end. The speed takes hold when the next block is processed, not in the
    // setter.
    ReverseRig()
    {
        effect.prepare (44100.0, 512, 2);
        effect.setSpeed (10.0f);
        effect.setFade (0.2f);
        host.isPlaying = true;
    }

    // Plays the host from a position for a number of samples in blocks;
    // returns what came out, left and right.
    std::pair<std::vector<float>, std::vector<float>> play (juce::int64 from, int numSamples, int block = 512)
    {
        std::vector<float> left ((size_t) numSamples), right ((size_t) numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            // The signal depends on host time alone, so a second call that starts where the first
            // one stopped continues it without a jump.
            left[(size_t) i] = leftAt (from + i);
            right[(size_t) i] = rightAt (from + i);
        }
        for (int start = 0; start < numSamples; start += block)
        {
            host.timeInSamples = from + start;
            effect.hostPosition = &host;
            // The last block may be short: 13230 samples make 25 blocks of 512 and one of 430.
            effect.process (left.data() + start, right.data() + start,
                            juce::jmin (block, numSamples - start));
            // Cleared after the block, so a later process call sees a host position only if the
            // test sets one itself.
            effect.hostPosition = nullptr;
        }
        return { left, right };
    }

    // Declared before the effect and so destroyed after it, which matters because some tests leave
    // effect.hostPosition pointing here.
    juce::AudioPlayHead::CurrentPositionInfo host;
    ReverseEffect effect;
};

juce::int64 floorModulo (juce::int64 value, juce::int64 divisor)
{
    // The % operator keeps the sign of the dividend: -1000 % 4410 is -1000, which becomes 3410,
    // the true place within the segment that starts at -4410.
    const auto r = value % divisor;
    return r < 0 ? r + divisor : r;
}
} // namespace

TEST (ReverseEffect, TransparentWithoutAPlayingHost)
{
    ReverseRig rig;
    std::vector<float> left (2048), right (2048);
    for (int i = 0; i < 2048; ++i)
    {
        left[(size_t) i] = leftAt (i);
        right[(size_t) i] = rightAt (i);
    }
    // Copies are needed because process writes its output over the input.
    const auto inLeft = left, inRight = right;

    // No position at all.
    rig.effect.process (left.data(), right.data(), 2048);
    EXPECT_EQ (left, inLeft);
    EXPECT_EQ (right, inRight);

    // A stopped transport, which is all the stand-alone application has.
    rig.host.isPlaying = false;
    // Here a position is supplied but isPlaying is false; three segments are enough to reveal a
    // recording that started anyway.
    const auto [l, r] = rig.play (0, 3 * 4410);
    for (int i = 0; i < 3 * 4410; ++i)
    {
        ASSERT_EQ (l[(size_t) i], leftAt (i)) << i;
        ASSERT_EQ (r[(size_t) i], rightAt (i)) << i;
    }
    EXPECT_FALSE (rig.effect.wasPlaying);
}

TEST (ReverseEffect, TheFirstSegmentIsDryAndTheNextPlaysItBackwardsOnTheHostGrid)
{
    const int n = 4410, fade = 441;
    // Starts on the grid, inside a segment, before 0 (pre-roll) and across 2^31.
    for (juce::int64 from :
         { (juce::int64) 0, (juce::int64) 1000, (juce::int64) -1000, (juce::int64) 2147483648LL - 3000 })
    {
        ReverseRig rig;
        const int length = 4 * n;
        const auto [l, r] = rig.play (from, length);
        EXPECT_EQ (rig.effect.segmentLength, n);

        // The first segment ends on the sample before a multiple of n.
        const juce::int64 firstEnd = from + (n - 1 - floorModulo (from, n));
        for (juce::int64 t = from; t < firstEnd; ++t)
        {
            ASSERT_EQ (l[(size_t) (t - from)], leftAt (t)) << from << " " << t;
            ASSERT_EQ (r[(size_t) (t - from)], rightAt (t)) << from << " " << t;
        }

        // From there each segment plays the one before it backwards; away from
        // the fades every sample is the recorded one, mirrored.
        for (juce::int64 end = firstEnd; end + n <= from + length; end += n)
        {
            // Two samples of margin on either side keep rounding at the fade borders out of the
            // exact comparison, leaving k from 443 to 3966.
            for (int k = fade + 2; k < n - fade - 2; ++k)
            {
                const auto t = end + k;
                // Playback mirrors around the segment's last sample: with end = 4409, time 4909
                // plays 3909.
                const auto source = end - k;
                // A start at 1000 leaves the first segment partly unrecorded, so k above 3409 has
                // no known source.
                if (source < from)
                    continue; // before the transport started
                ASSERT_EQ (l[(size_t) (t - from)], leftAt (source)) << from << " " << t;
                ASSERT_EQ (r[(size_t) (t - from)], rightAt (source)) << from << " " << t;
            }
        }
    }
}

TEST (ReverseEffect, TheFadeShapesBothEndsOfTheSegment)
{
    // Pairs the two settings with the segment and fade lengths, in samples, that they must
    // produce.
    struct Case
    {
        float speed;
        float fade;
        int segment;
        int fadeLength;
    };
    // 4410 x 0.1 = 441; 100 x 0.005 is 0, raised to 4.
    for (const auto& c : { Case{ 10.0f, 0.2f, 4410, 441 }, Case{ 441.0f, 0.01f, 100, 4 } })
    {
        ReverseRig rig;
        rig.effect.setSpeed (c.speed);
        rig.effect.setFade (c.fade);
        // A constant input of 1 turns the playback buffer into a picture of the fade gain itself.
        std::vector<float> left ((size_t) c.segment, 1.0f), right ((size_t) c.segment, 1.0f);
        rig.host.timeInSamples = 0;
        rig.effect.hostPosition = &rig.host;
        // One block of exactly one segment, starting on the grid, completes the recording on its
        // last sample.
        rig.effect.process (left.data(), right.data(), c.segment);
        ASSERT_EQ (rig.effect.segmentLength, c.segment);
        ASSERT_TRUE (rig.effect.segmentReady);

        const float step = 1.0f / (float) c.fadeLength;
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* p = rig.effect.playback.getReadPointer (ch);
            // The rise starts at 0 and reaches 1 at index fadeLength, so with a length of 4 it
            // reads 0, 0.25, 0.5, 0.75, 1.
            for (int j = 0; j <= c.fadeLength; ++j)
                EXPECT_NEAR (p[j], juce::jmin (1.0f, (float) j * step), 1.0e-4f) << c.segment << " " << j;
            for (int j = c.fadeLength + 1; j <= c.segment - c.fadeLength; ++j)
                ASSERT_NEAR (p[j], 1.0f, 1.0e-4f) << c.segment << " " << j;
            // The fall ends one step above zero, not at zero: for 100 samples and a fade of 4,
            // index 96 holds 1 and index 99 holds 0.25. Playback starts from that end.
            for (int j = c.segment - c.fadeLength; j < c.segment; ++j)
                EXPECT_NEAR (p[j], (float) (c.segment - j) * step, 1.0e-4f) << c.segment << " " << j;
        }
        // The last sample of the block is already the first reversed one.
        EXPECT_NEAR (left.back(), step, 1.0e-4f);
    }
}

TEST (ReverseEffect, PlaybackHoldsTheSegmentsFirstSampleAtIndexZero)
{
    ReverseRig rig;
    rig.play (0, 4410);
    ASSERT_TRUE (rig.effect.segmentReady);
    // Overwrites the start of the finished segment with marker values, so the output names the
    // index it was read from.
    for (int j = 0; j < 4; ++j)
    {
        rig.effect.playback.setSample (0, j, 10.0f * (float) (j + 1));
        rig.effect.playback.setSample (1, j, -10.0f * (float) (j + 1));
    }
    // The index is lowered before the read, so 3 yields index 2 first, then 1 and 0, and after
    // that index 0 is held instead of going negative.
    rig.effect.readIndex = 3;
    float l[6] = {}, r[6] = {};
    // Continues directly after the recorded segment; six samples are far too few to finish another
    // one and reload the index.
    rig.host.timeInSamples = 4410;
    rig.effect.hostPosition = &rig.host;
    rig.effect.process (l, r, 6);
    const float expected[] = { 30.0f, 20.0f, 10.0f, 10.0f, 10.0f, 10.0f };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (l[i], expected[i]) << i;
        EXPECT_EQ (r[i], -expected[i]) << i;
    }
    EXPECT_EQ (rig.effect.readIndex, 0);
}

TEST (ReverseEffect, ANewSpeedRestartsTheRecordingAtTheNextBlock)
{
    struct Case
    {
        double rate;
        float speed;
        int segment;
    };
    // The huge cap of 1 << 30 keeps the limit out of play, so only the division counts: 48000 / 7
    // = 6857.14 becomes 6857.
    for (const auto& c :
         { Case{ 44100.0, 3.0f, 14700 }, Case{ 48000.0, 7.0f, 6857 }, Case{ 44100.0, 10.0f, 4410 } })
        EXPECT_EQ (ReverseEffect::segmentLengthFor (c.rate, c.speed, 1 << 30), c.segment)
            << c.rate << " " << c.speed;

    ReverseRig rig;
    rig.play (0, 3 * 4410);
    ASSERT_TRUE (rig.effect.segmentReady);
    // The setter only leaves a request; the length and the ready flag must stay as they are until
    // a block runs.
    rig.effect.setSpeed (20.0f);
    // The audio thread carries the restart out itself.
    EXPECT_EQ (rig.effect.segmentLength, 4410);
    EXPECT_TRUE (rig.effect.segmentReady);

    const auto [l, r] = rig.play (3 * 4410, 2205);
    EXPECT_EQ (rig.effect.segmentLength, 2205);
    // Heard dry until the restarted recording completes a segment on the grid.
    const juce::int64 firstEnd = 3 * 4410 + (2205 - 1 - floorModulo (3 * 4410, 2205));
    for (juce::int64 t = 3 * 4410; t < firstEnd; ++t)
        ASSERT_EQ (l[(size_t) (t - 3 * 4410)], leftAt (t)) << t;
}

TEST (ReverseEffect, PrepareSizesTwentySecondsAndKeepsTheNoteLengthAtTheNewRate)
{
    ReverseEffect effect;
    // The buffers already have their 20 s at 44.1 kHz, 882000 samples, before prepare is called.
    EXPECT_EQ (effect.getBufferLength(), 882000);
    EXPECT_EQ (effect.playback.getNumSamples(), 882000);
    // Set before prepare, so the length has to be worked out again for the new rate: 48000 / 10 =
    // 4800.
    effect.setSpeed (10.0f);
    effect.prepare (48000.0, 512, 2);
    EXPECT_EQ (effect.recording.getNumChannels(), 2);
    EXPECT_EQ (effect.recording.getNumSamples(), 960000);
    EXPECT_EQ (effect.playback.getNumChannels(), 2);
    EXPECT_EQ (effect.playback.getNumSamples(), 960000);
    EXPECT_EQ (effect.segmentLength, 4800);
    // One past the last sample, since a read lowers the index first.
    EXPECT_EQ (effect.readIndex, 4800);
    EXPECT_EQ (effect.writeIndex, 0);
    EXPECT_FALSE (effect.segmentReady);
    EXPECT_EQ (effect.recording.getMagnitude (0, 960000), 0.0f);
}

TEST (ReverseEffect, ASegmentLongerThanTheBuffersIsCappedAtThem)
{
    // A dotted whole note below 18 BPM lasts more than 20 s.
    ReverseRig rig;
    // 44100 / 0.04 would be 1102500 samples, beyond the 882000 available.
    rig.effect.setSpeed (0.04f);
    rig.play (0, 2 * 44100, 4096);
    EXPECT_EQ (rig.effect.segmentLength, 882000);
    // A speed of 0 gives the full cap, and an extremely high one gives 1, so a segment length is
    // at least one sample.
    EXPECT_EQ (ReverseEffect::segmentLengthFor (48000.0, 0.0f, 960000), 960000);
    EXPECT_EQ (ReverseEffect::segmentLengthFor (48000.0, 1.0e9f, 960000), 1);

    // Recording runs up to the end of the buffers and plays back from there.
    rig.effect.prepare (44100.0, 512, 2);
    rig.effect.setSpeed (0.04f);
    const auto [l, r] = rig.play (0, 882000 + 100000, 4096);
    EXPECT_TRUE (rig.effect.segmentReady);
    // Past the 88200-sample fade the recording comes back mirrored.
    const int k = 95000;
    EXPECT_EQ (l[(size_t) (881999 + k)], leftAt (881999 - k));
    EXPECT_EQ (r[(size_t) (881999 + k)], rightAt (881999 - k));
}

TEST (ReverseEffect, TheSingleChannelFormReversesToo)
{
    ReverseRig rig;
    const int length = 3 * 4410;
    std::vector<float> samples ((size_t) length);
    for (int i = 0; i < length; ++i)
        samples[(size_t) i] = leftAt (i);
    for (int start = 0; start < length; start += 512)
    {
        rig.host.timeInSamples = start;
        rig.effect.hostPosition = &rig.host;
        // Passing one pointer and a count selects the single-channel overload.
        rig.effect.process (samples.data() + start, juce::jmin (512, length - start));
    }
    EXPECT_TRUE (rig.effect.wasPlaying);
    EXPECT_EQ (samples[100], leftAt (100));
    // Sample 4409 + k plays 4409 - k.
    for (int k = 500; k < 3900; ++k)
        ASSERT_EQ (samples[(size_t) (4409 + k)], leftAt (4409 - k)) << k;
}

TEST (ReverseEffect, SpeedAndFadeChangesCrossThreadsSafely)
{
    ReverseRig rig;
    std::atomic<bool> stop{ false };
    std::atomic<int> bad{ 0 };
    std::thread player (
        [&]
        {
            std::vector<float> left (512), right (512);
            // Starts before 0 so the run also crosses from negative to positive host time.
            juce::int64 time = -20000;
            while (!stop.load())
            {
                for (int i = 0; i < 512; ++i)
                {
                    left[(size_t) i] = leftAt (time + i);
                    right[(size_t) i] = rightAt (time + i);
                }
                rig.host.timeInSamples = time;
                // Switches the transport off and on: integer division makes it stopped up to
                // 29999, playing from 30000 to 89999, stopped again up to 119999, and so on.
                rig.host.isPlaying = (time / 30000) % 3 != 0;
                rig.effect.hostPosition = &rig.host;
                rig.effect.process (left.data(), right.data(), 512);
                time += 512;
                // Counts failures in an atomic and leaves the assertion to the main thread, after
                // join.
                for (float v : left)
                    if (!std::isfinite (v) || std::abs (v) > 1.0f)
                        ++bad;
            }
        });
    juce::Random random (5);
    for (int round = 0; round < 3000; ++round)
    {
        // Speeds from 0.5 to 40.5 keep changing the segment length, so restarts land at arbitrary
        // points of the recording.
        rig.effect.setSpeed (0.5f + 40.0f * random.nextFloat());
        rig.effect.setFade (0.01f + random.nextFloat());
    }
    stop = true;
    player.join();
    EXPECT_EQ (bad.load(), 0);
}
