/*
 * Checks how tessan::BPMAndTimeSignature carries tempo and time signature from the audio thread to
 * listeners on the message thread. setFromHost() publishes a snapshot and marks a change as
 * pending, and timerCallback() clears the mark and tells the listeners the latest values. The
 * fixture stops the real timer, so most tests decide themselves when a tick happens. The last test
 * runs a writer thread against snapshot reads and ticks, with values chosen so that a mix of two
 * writes can be recognised.
 */
#include "state/BPMAndTimeSignature.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using tessan::BPMAndTimeSignature;

struct Heard
{
    double bpm;
    int numerator;
    int denominator;
};

struct RecordingListener : BPMAndTimeSignature::Listener
{
    void BPMOrTimeSigChanged (double bpm, int numerator, int denominator) override
    {
        // Stores the values before running onCall, so a callback that looks at heard already sees
        // the current call.
        heard.push_back ({ bpm, numerator, denominator });
        if (onCall)
            onCall();
    }

    std::vector<Heard> heard;
    std::function<void()> onCall;
};

class Notifier : public ::testing::Test
{
protected:
    // The 250 ms timer is driven by calling timerCallback() directly.
    void SetUp() override
    {
        EXPECT_TRUE (tempo.isTimerRunning());
        EXPECT_EQ (tempo.getTimerInterval(), 250);
        // Without this, a test that runs the message loop could get ticks of its own besides the
        // direct calls.
        tempo.stopTimer();
    }

    BPMAndTimeSignature tempo;
};

TEST_F (Notifier, StartsAt120InFourFour)
{
    const auto s = tempo.getSnapshot();
    EXPECT_EQ (s.bpm, 120.0);
    EXPECT_EQ (s.bpmReciprocal, 1.0 / 120.0);
    EXPECT_EQ (s.numerator, 4);
    EXPECT_EQ (s.denominator, 4);
    EXPECT_FALSE (tempo.isChangePending());
}

TEST_F (Notifier, SameValuesAreNoChange)
{
    RecordingListener l;
    tempo.addListener (&l);
    tempo.setFromHost (120.0, 4, 4);
    EXPECT_FALSE (tempo.isChangePending());
    tempo.timerCallback();
    EXPECT_TRUE (l.heard.empty());
    // The listener is a local of the test body, while tempo is a fixture member that outlives it,
    // so it must be removed before the body returns.
    tempo.removeListener (&l);
}

TEST_F (Notifier, EachOfTheThreeValuesIsAChange)
{
    RecordingListener l;
    tempo.addListener (&l);

    // Each of the three calls differs from the one before in a single value, so a comparison that
    // left out that value would lose a report.
    tempo.setFromHost (121.0, 4, 4);
    tempo.timerCallback();
    tempo.setFromHost (121.0, 3, 4);
    tempo.timerCallback();
    tempo.setFromHost (121.0, 3, 8);
    tempo.timerCallback();

    ASSERT_EQ (l.heard.size(), 3u);
    EXPECT_EQ (l.heard[0].bpm, 121.0);
    EXPECT_EQ (l.heard[1].numerator, 3);
    EXPECT_EQ (l.heard[2].denominator, 8);
    EXPECT_EQ (tempo.getBpmReciprocal(), 1.0 / 121.0);
    tempo.removeListener (&l);
}

TEST_F (Notifier, TwoChangesInOneTickReportedOnceWithLaterValues)
{
    RecordingListener l;
    tempo.addListener (&l);

    tempo.setFromHost (90.0, 3, 4);
    tempo.setFromHost (140.0, 6, 8);
    EXPECT_TRUE (tempo.isChangePending());
    tempo.timerCallback();

    // The tick reports the state it finds, not a queue of changes: 90 in 3/4 is overwritten before
    // anyone hears of it.
    ASSERT_EQ (l.heard.size(), 1u);
    EXPECT_EQ (l.heard[0].bpm, 140.0);
    EXPECT_EQ (l.heard[0].numerator, 6);
    EXPECT_EQ (l.heard[0].denominator, 8);
    EXPECT_FALSE (tempo.isChangePending());

    tempo.timerCallback();
    EXPECT_EQ (l.heard.size(), 1u);
    tempo.removeListener (&l);
}

TEST_F (Notifier, ChangeDuringListenerCallIsNotLost)
{
    RecordingListener l;
    l.onCall = [this, &l]
    {
        // The audio thread publishes again while the message thread is telling the listeners.
        if (l.heard.size() == 1)
            tempo.setFromHost (100.0, 5, 4);
    };
    tempo.addListener (&l);

    tempo.setFromHost (80.0, 4, 4);
    tempo.timerCallback();
    ASSERT_EQ (l.heard.size(), 1u);
    EXPECT_EQ (l.heard[0].bpm, 80.0);
    // If the tick cleared the mark only after telling the listeners, it would wipe out the change
    // made inside the call, and 100 in 5/4 would go unreported.
    EXPECT_TRUE (tempo.isChangePending());

    tempo.timerCallback();
    ASSERT_EQ (l.heard.size(), 2u);
    EXPECT_EQ (l.heard[1].bpm, 100.0);
    EXPECT_EQ (l.heard[1].numerator, 5);
    EXPECT_FALSE (tempo.isChangePending());
    tempo.removeListener (&l);
}

TEST_F (Notifier, ListenersCalledLastRegisteredFirst)
{
    std::vector<int> order;
    RecordingListener a, b, c;
    a.onCall = [&order] { order.push_back (1); };
    b.onCall = [&order] { order.push_back (2); };
    c.onCall = [&order] { order.push_back (3); };
    tempo.addListener (&a);
    tempo.addListener (&b);
    tempo.addListener (&c);
    tempo.addListener (&b); // already there: stays one entry

    tempo.setFromHost (130.0, 4, 4);
    tempo.timerCallback();
    // Adding b again neither doubles its call nor moves it to the end, which would have made the
    // order 2, 3, 1.
    EXPECT_EQ (order, (std::vector<int>{ 3, 2, 1 }));

    tempo.removeListener (&a);
    tempo.removeListener (&b);
    tempo.removeListener (&c);
}

TEST_F (Notifier, RemovalDuringTheCallIsTolerated)
{
    RecordingListener a, b, c;
    // c runs first and removes itself and b: a alone is still told.
    c.onCall = [this, &b, &c]
    {
        // Both removals happen while the tick is walking the listeners. The walk must neither call
        // b afterwards nor skip a because the list became shorter.
        tempo.removeListener (&c);
        tempo.removeListener (&b);
    };
    tempo.addListener (&a);
    tempo.addListener (&b);
    tempo.addListener (&c);

    tempo.setFromHost (70.0, 4, 4);
    tempo.timerCallback();
    EXPECT_EQ (c.heard.size(), 1u);
    EXPECT_EQ (b.heard.size(), 0u);
    EXPECT_EQ (a.heard.size(), 1u);
    EXPECT_FALSE (tempo.isListening (&b));
    EXPECT_FALSE (tempo.isListening (&c));
    tempo.removeListener (&a);
}

TEST_F (Notifier, RealTimerDeliversTheChange)
{
    // One check that the running timer itself calls the listeners.
    RecordingListener l;
    tempo.addListener (&l);
    // SetUp stopped the timer, so it is started again here. The loop below must keep dispatching
    // messages, since JUCE delivers timer callbacks through the message loop.
    tempo.startTimer (250);
    tempo.setFromHost (99.0, 4, 4);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) tavori::test::eventTimeoutMs;
    while (l.heard.empty() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    tempo.stopTimer();
    // Several ticks may pass while waiting, but one change gives one call.
    ASSERT_EQ (l.heard.size(), 1u);
    EXPECT_EQ (l.heard[0].bpm, 99.0);
    tempo.removeListener (&l);
}

// The snapshot k that the writer publishes: the four values belong together, so
// any mixture of two writes is caught.
double bpmOf (int k)
{
    // Gives whole tempos from 40 to 250, so the index k % 211 can be recovered exactly from the
    // tempo alone.
    return 40.0 + (double) (k % 211);
}

bool consistent (double bpm, double reciprocal, int numerator, int denominator)
{
    // Recovers the index from the tempo and derives the rest: 57 gives j = 17, so numerator 1 + 4
    // = 5 and denominator 1 << 2 = 4. The starting state of 120 in 4/4 fails, as j = 80 asks for 3
    // and 1, so the test below first publishes snapshot 0.
    const int j = (int) bpm - 40;
    return j >= 0 && j < 211 && bpm == bpmOf (j) && reciprocal == 1.0 / bpm && numerator == 1 + j % 13 &&
           denominator == (1 << (j % 5));
}

TEST_F (Notifier, ConcurrentWriterAndReaderNeverSeeTornSnapshot)
{
    constexpr int writes = 1000000;
    constexpr int maxReads = 20000000;

    // Start from a state of the writer's family.
    tempo.setFromHost (bpmOf (0), 1, 1);

    int tornInListeners = 0;
    int listenerCalls = 0;
    struct Checking : BPMAndTimeSignature::Listener
    {
        std::function<void (double, int, int)> check;
        void BPMOrTimeSigChanged (double b, int n, int d) override { check (b, n, d); }
    } checking;
    checking.check = [&] (double b, int n, int d)
    {
        ++listenerCalls;
        // Listeners are not given the reciprocal, so it is computed here and this check covers the
        // other three values.
        if (!consistent (b, 1.0 / b, n, d))
            ++tornInListeners;
    };
    tempo.addListener (&checking);

    std::atomic<bool> go{ false };
    std::atomic<bool> writerDone{ false };
    std::thread writer (
        [this, &go, &writerDone]
        {
            // Start together with the reader, so that the two really overlap.
            while (!go.load())
                std::this_thread::yield();
            for (int k = 1; k <= writes; ++k)
            {
                // Neighbouring values of k give different indices, so each write is a real change
                // and not dropped as equal.
                const int j = k % 211;
                tempo.setFromHost (bpmOf (j), 1 + j % 13, 1 << (j % 5));
            }
            writerDone.store (true);
        });

    // Reader: this (message) thread, reading snapshots and running the tick, a
    // bounded number of times.
    int reads = 0;
    int torn = 0;
    go.store (true);
    // Makes at least 1000 reads even if the writer finishes early, and stops at maxReads if the
    // writer is very slow.
    while (reads < maxReads && (!writerDone.load() || reads < 1000))
    {
        const auto s = tempo.getSnapshot();
        if (!consistent (s.bpm, s.bpmReciprocal, s.numerator, s.denominator))
            ++torn;
        // Ticks on every 64th read, on this thread, so the listener's plain int counters need no
        // protection.
        if ((reads & 63) == 0)
            tempo.timerCallback();
        ++reads;
    }
    // Joining first makes the writer's last publication final before the results are judged.
    writer.join();

    EXPECT_EQ (torn, 0) << "of " << reads << " reads";
    EXPECT_EQ (tornInListeners, 0) << "of " << listenerCalls << " listener calls";

    // After the writer, the last write is what the next tick reports.
    tempo.timerCallback();
    // 1000000 % 211 is 71, so the final state is 111 with numerator 1 + 6 = 7 and denominator 1 <<
    // 1 = 2.
    const int last = writes % 211;
    const auto s = tempo.getSnapshot();
    EXPECT_EQ (s.bpm, bpmOf (last));
    EXPECT_EQ (s.numerator, 1 + last % 13);
    EXPECT_EQ (s.denominator, 1 << (last % 5));
    EXPECT_FALSE (tempo.isChangePending());
    tempo.removeListener (&checking);
}
} // namespace
