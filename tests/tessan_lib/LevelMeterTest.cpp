/*
 * Checks a meter that collects stereo samples in fixed windows on one thread and reports levels to
 * listeners on another. capture stores absolute values and, when a sample arrives after a full
 * window, copies the window to displayBuffer and raises levelsReady. timerCallback consumes that
 * flag, calls the listeners and lowers it again, so a window is reported at most once and the
 * display copy is left alone while unread. Most tests call both sides by hand in a fixed order;
 * the last one runs them on two threads.
 */
#include "audio/LevelMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Stores the last levels, the number of calls and, in a vector shared between listeners, the order
// of the calls. That vector is held by reference and must outlive the listener.
struct RecordingListener : tessan::LevelMeter::Listener
{
    RecordingListener (std::vector<int>& order, int id)
        : calls (order)
        , ident (id)
    {
    }
    void updateLevelMetersUI (float l, float r) override
    {
        left = l;
        right = r;
        ++count;
        calls.push_back (ident);
    }
    std::vector<int>& calls;
    int ident;
    // Reported levels come from absolute values, so -1 can only mean that no call has come yet.
    // This lets a report of silence be told from no report.
    float left = -1.0f;
    float right = -1.0f;
    int count = 0;
};

std::vector<float> ramp (int n, float scale)
{
    std::vector<float> v ((size_t) n);
    // Starts at one step rather than at 0, so every position has its own non-zero value and the
    // last has the largest magnitude.
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = scale * (float) (i + 1);
    return v;
}
} // namespace

TEST (LevelMeterTest, StartsClearWithItsNameAndWindow)
{
    tessan::LevelMeter meter ("Meter", 128);
    EXPECT_EQ (meter.name, "Meter");
    EXPECT_EQ (meter.blockLength, 128);
    EXPECT_TRUE (meter.displayBuffer.hasBeenCleared());
    EXPECT_EQ (meter.captureIndex, 0);
    EXPECT_FALSE (meter.levelsReady.load());
    EXPECT_TRUE (meter.isTimerRunning());
    EXPECT_EQ (meter.getTimerInterval(), 40);
}

TEST (LevelMeterTest, AFullWindowIsHandedOverOnceAtTheNextSample)
{
    tessan::LevelMeter meter ("Meter", 128);
    const auto left = ramp (128, -0.001f);
    const auto right = ramp (128, 0.002f);
    meter.capture (left.data(), right.data(), 128);
    // The window is full but handed over only when the next sample arrives.
    EXPECT_FALSE (meter.levelsReady.load());
    // The index rests at 128, one past the last slot, until another sample comes.
    EXPECT_EQ (meter.captureIndex, 128);

    const float next[1] = { 0.5f };
    meter.capture (next, next, 1);
    EXPECT_TRUE (meter.levelsReady.load());
    // The sample that triggered the hand-over is not lost: it becomes the first of the new window.
    EXPECT_EQ (meter.captureIndex, 1);
    EXPECT_FALSE (meter.displayBuffer.hasBeenCleared());
    // Absolute values of the first window.
    EXPECT_FLOAT_EQ (meter.displayBuffer.getSample (0, 0), 0.001f);
    // The 128th input is 128 * -0.001 = -0.128, stored without its sign.
    EXPECT_FLOAT_EQ (meter.displayBuffer.getSample (0, 127), 0.128f);
    EXPECT_FLOAT_EQ (meter.displayBuffer.getSample (1, 127), 0.256f);
}

TEST (LevelMeterTest, WindowsCompletedWhileUnreadAreDropped)
{
    tessan::LevelMeter meter ("Meter", 128);
    std::vector<int> order;
    RecordingListener listener (order, 1);
    meter.addListener (&listener);

    const auto first = ramp (129, 0.001f);
    // The window is 128 long, and the 129th sample is the one that hands it over.
    meter.capture (first.data(), first.data(), 129);
    ASSERT_TRUE (meter.levelsReady.load());
    // A second full window and more, louder, while the first is unread.
    const std::vector<float> loud (300, 0.9f);
    meter.capture (loud.data(), loud.data(), 300);
    EXPECT_FLOAT_EQ (meter.displayBuffer.getSample (0, 127), 0.128f);

    meter.timerCallback();
    EXPECT_EQ (listener.count, 1);
    // 0.128 is the largest value of the first window; the 129th sample, 0.129, belongs to the next
    // one and must not show.
    EXPECT_FLOAT_EQ (listener.left, 0.128f);
    EXPECT_FLOAT_EQ (listener.right, 0.128f);
    EXPECT_FALSE (meter.levelsReady.load());

    // Nothing new: no report.
    meter.timerCallback();
    EXPECT_EQ (listener.count, 1);

    // The next completed window is the loud one.
    meter.capture (loud.data(), loud.data(), 128);
    meter.timerCallback();
    EXPECT_EQ (listener.count, 2);
    EXPECT_FLOAT_EQ (listener.left, 0.9f);
    // The listener is declared after the meter and destroyed first, so the meter must let go of it
    // here.
    meter.removeListener (&listener);
}

TEST (LevelMeterTest, ShortBlocksCompleteOneWindowReportedOnce)
{
    tessan::LevelMeter meter ("Meter", 128);
    std::vector<int> order;
    RecordingListener listener (order, 1);
    meter.addListener (&listener);
    const std::vector<float> silence (50, 0.0f);
    // The end of the window falls inside the third block, at sample 129 of 150. The ticks before
    // each block therefore find nothing to report.
    for (int b = 0; b < 3; ++b)
    {
        meter.timerCallback();
        meter.capture (silence.data(), silence.data(), 50);
    }
    // 150 samples: one window handed over.
    meter.timerCallback();
    EXPECT_EQ (listener.count, 1);
    EXPECT_EQ (listener.left, 0.0f);
    EXPECT_EQ (listener.right, 0.0f);
    meter.removeListener (&listener);
}

TEST (LevelMeterTest, ListenersAreCalledLastRegisteredFirst)
{
    tessan::LevelMeter meter ("Meter", 128);
    std::vector<int> order;
    RecordingListener a (order, 1), b (order, 2), c (order, 3);
    meter.addListener (&a);
    meter.addListener (&b);
    meter.addListener (&c);
    const std::vector<float> x (129, 0.25f);
    meter.capture (x.data(), x.data(), 129);
    meter.timerCallback();
    EXPECT_EQ (order, (std::vector<int>{ 3, 2, 1 }));
    meter.removeListener (&a);
    meter.removeListener (&b);
    meter.removeListener (&c);
}

TEST (LevelMeterTest, TheHandOverBetweenTwoThreadsDeliversWholeWindows)
{
    tessan::LevelMeter meter ("Meter", 128);
    // Leaves the loop below as the one place that calls timerCallback.
    meter.stopTimer();
    std::vector<int> order;
    RecordingListener listener (order, 1);
    meter.addListener (&listener);

    std::atomic<bool> finished{ false };
    std::thread audio (
        [&]
        {
            // Every window holds one value throughout, twice as high on the
            // right: a torn window would break either rule.
            std::vector<float> left (128), right (128);
            for (int w = 0; w < 2000; ++w)
            {
                const float v = 0.1f * (float) (1 + w % 9);
                std::fill (left.begin(), left.end(), v);
                std::fill (right.begin(), right.end(), 2.0f * v);
                // Blocks as long as the window keep the two aligned: the first sample of a block
                // hands over the block before it, so no window mixes two values.
                meter.capture (left.data(), right.data(), 128);
            }
            finished = true;
        });
    bool whole = true;
    while (!finished.load())
    {
        // A tick may find no new window; comparing the counts makes sure the levels are checked
        // only after a fresh report.
        const int before = listener.count;
        meter.timerCallback();
        if (listener.count != before)
        {
            // Levels run from 0.1 to 0.9, so ten times the left one must be a whole number up to
            // rounding. Doubling a float is exact, which is why the right one can be compared with
            // ==.
            const float scaled = listener.left * 10.0f;
            whole = whole && std::abs (scaled - std::round (scaled)) < 1.0e-4f &&
                    listener.right == 2.0f * listener.left;
        }
    }
    audio.join();
    EXPECT_TRUE (whole);
    meter.removeListener (&listener);
}
