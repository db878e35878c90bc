/*
 * Exercises SuspensionHolder objects that share one suspension of a processor: the first hold
 * suspends it, and it resumes only when no holder is left. The tests overlap holders, repeat hold
 * and release on one holder, destroy one that still holds, and run many on separate threads,
 * reading isSuspended() and the holder count.
 */
#include "state/SuspensionHolder.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using tessan::SuspensionHolder;

TEST (ProcessingSuspension, NestedAndOverlappingHoldersResumeOnlyWhenAllAreGone)
{
    tavori::test::TestProcessor processor;
    auto& suspension = processor.getSuspension();
    SuspensionHolder loader (suspension), wave (suspension), matrix (suspension);

    loader.hold();
    EXPECT_TRUE (processor.isSuspended());
    wave.hold();
    loader.release(); // the loader finishes while the wave still loads
    EXPECT_TRUE (processor.isSuspended());
    matrix.hold();
    wave.release();
    EXPECT_TRUE (processor.isSuspended());
    matrix.release();
    EXPECT_FALSE (processor.isSuspended());
    EXPECT_EQ (suspension.getNumHolders(), 0);
}

TEST (ProcessingSuspension, AHolderHoldsAtMostOnce)
{
    tavori::test::TestProcessor processor;
    auto& suspension = processor.getSuspension();
    SuspensionHolder a (suspension), b (suspension);

    a.hold();
    a.hold();
    b.hold();
    EXPECT_EQ (suspension.getNumHolders(), 2);
    a.release();
    a.release(); // a second release must not let b's suspension go
    EXPECT_TRUE (processor.isSuspended());
    b.release();
    EXPECT_FALSE (processor.isSuspended());

    // Releasing with nothing held must leave the count at 0, not take it to -1.
    b.release();
    EXPECT_EQ (suspension.getNumHolders(), 0);
}

TEST (ProcessingSuspension, DestroyingAHolderReleasesIt)
{
    tavori::test::TestProcessor processor;
    {
        SuspensionHolder h (processor.getSuspension());
        h.hold();
        EXPECT_TRUE (processor.isSuspended());
    }
    EXPECT_FALSE (processor.isSuspended());
}

TEST (ProcessingSuspension, HoldersOnManyThreadsBalance)
{
    tavori::test::TestProcessor processor;
    auto& suspension = processor.getSuspension();
    SuspensionHolder longRunning (suspension);
    longRunning.hold();

    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back (
            [&suspension, &processor]
            {
                SuspensionHolder h (suspension);
                for (int i = 0; i < 500; ++i)
                {
                    h.hold();
                    // longRunning holds throughout, so this is true whatever the other seven
                    // threads are doing at the moment.
                    EXPECT_TRUE (processor.isSuspended());
                    h.release();
                }
            });
    // The threads use suspension and processor by reference, and the count below is only settled
    // once they have all ended.
    for (auto& t : threads)
        t.join();

    EXPECT_TRUE (processor.isSuspended());
    // 8 threads with 500 balanced pairs each add nothing, which leaves longRunning alone.
    EXPECT_EQ (suspension.getNumHolders(), 1);
    longRunning.release();
    EXPECT_FALSE (processor.isSuspended());
}
