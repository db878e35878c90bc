/*
 * Probes from a new thread because juce::CriticalSection is re-entrant: tryEnter() would succeed
 * in a caller that already holds the lock.
 */
#include "support/LockProbe.h"

#include <thread>

namespace tavori::test
{
bool isLockHeldElsewhere (const juce::CriticalSection& lock)
{
    bool acquired = false;
    std::thread probe (
        [&]
        {
            acquired = lock.tryEnter();
            if (acquired)
                lock.exit();
        });
    probe.join();
    return !acquired;
}
} // namespace tavori::test
