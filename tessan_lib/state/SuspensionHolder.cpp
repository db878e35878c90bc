/*
 * Passes a claim on to its ProcessingSuspension, which must outlive the holder because the
 * destructor still calls it.
 */
#include "state/SuspensionHolder.h"

namespace tessan
{
SuspensionHolder::SuspensionHolder (ProcessingSuspension& owner)
    : suspension (owner)
{
}

SuspensionHolder::~SuspensionHolder()
{
    release();
}

void SuspensionHolder::hold()
{
    suspension.hold (*this);
}

void SuspensionHolder::release()
{
    suspension.release (*this);
}

bool SuspensionHolder::isHeld() const
{
    // The flag is read under the processor's callback lock.
    const juce::ScopedLock sl (suspension.getProcessor().getCallbackLock());
    return held;
}

} // namespace tessan
