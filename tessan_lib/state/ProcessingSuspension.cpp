/*
 * Turns overlapping suspend requests into one suspendProcessing call when the count leaves zero
 * and one when it returns there, pairing the shared count with a held flag in each holder.
 */
#include "state/ProcessingSuspension.h"

#include "state/SuspensionHolder.h"

namespace tessan
{
ProcessingSuspension::ProcessingSuspension (juce::AudioProcessor& p)
    : processor (p)
{
}

int ProcessingSuspension::getNumHolders() const
{
    const juce::ScopedLock sl (processor.getCallbackLock());
    return numHolders;
}

void ProcessingSuspension::hold (SuspensionHolder& holder)
{
    const juce::ScopedLock sl (processor.getCallbackLock());
    // A repeated hold by the same holder is not counted again, so its single release still
    // balances it.
    if (holder.held)
        return;
    holder.held = true;
    if (++numHolders == 1)
        processor.suspendProcessing (true);
}

void ProcessingSuspension::release (SuspensionHolder& holder)
{
    const juce::ScopedLock sl (processor.getCallbackLock());
    if (!holder.held)
        return;
    holder.held = false;
    if (--numHolders == 0)
        processor.suspendProcessing (false);
}
} // namespace tessan
