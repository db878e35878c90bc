/*
 * Carries the tempo from the audio thread to the listeners without a lock. setFromHost writes the
 * values between two steps of a counter, and getSnapshot retries when that counter was odd or
 * moved during its copy. The counter is stepped by a plain load and store, so there may be only
 * one writer. Several changes within one tick reach the listeners as a single call with the newest
 * values.
 */
#include "state/BPMAndTimeSignature.h"

namespace tessan
{
BPMAndTimeSignature::BPMAndTimeSignature()
{
    startTimer (250);
}

BPMAndTimeSignature::~BPMAndTimeSignature()
{
    // Stopped here so that no tick can arrive while the members are being destroyed.
    stopTimer();
}

void BPMAndTimeSignature::setFromHost (double newBpm, int newNumerator, int newDenominator)
{
    // Only the audio thread writes, so its own relaxed reads are current.
    if (newBpm == bpm.load (std::memory_order_relaxed) &&
        newNumerator == numerator.load (std::memory_order_relaxed) &&
        newDenominator == denominator.load (std::memory_order_relaxed))
        return;

    const auto seq = sequence.load (std::memory_order_relaxed);
    // An odd count marks a write in progress: from 4 it goes to 5 here and to 6 at the end. The
    // fence below keeps the new values from becoming visible ahead of the odd count.
    sequence.store (seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    bpm.store (newBpm, std::memory_order_relaxed);
    bpmReciprocal.store (1.0 / newBpm, std::memory_order_relaxed);
    denominator.store (newDenominator, std::memory_order_relaxed);
    numerator.store (newNumerator, std::memory_order_relaxed);

    sequence.store (seq + 2, std::memory_order_release);
    changed.store (true, std::memory_order_release);
}

BPMAndTimeSignature::Snapshot BPMAndTimeSignature::getSnapshot() const
{
    for (;;)
    {
        const auto before = sequence.load (std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;

        Snapshot s;
        s.bpm = bpm.load (std::memory_order_relaxed);
        s.bpmReciprocal = bpmReciprocal.load (std::memory_order_relaxed);
        s.denominator = denominator.load (std::memory_order_relaxed);
        s.numerator = numerator.load (std::memory_order_relaxed);

        std::atomic_thread_fence (std::memory_order_acquire);
        // A count of 4 before and 6 now means the copy may mix two tempos, so it is thrown away.
        if (sequence.load (std::memory_order_relaxed) == before)
            return s;
    }
}

void BPMAndTimeSignature::timerCallback()
{
    // Take the flag before reading, so a change arriving while the listeners
    // run raises it again for the next tick instead of being lost.
    if (!changed.exchange (false, std::memory_order_acq_rel))
        return;

    const auto s = getSnapshot();
    listeners.call ([&s] (Listener& l) { l.BPMOrTimeSigChanged (s.bpm, s.numerator, s.denominator); });
}

void BPMAndTimeSignature::addListener (Listener* l)
{
    listeners.add (l);
}

void BPMAndTimeSignature::removeListener (Listener* l)
{
    listeners.remove (l);
}
} // namespace tessan
