#pragma once

#include <juce_core/juce_core.h>

namespace tavori::test
{
// True when some thread other than a fresh one holds the lock: a probe thread
// tries it once and is joined before returning, so the answer never depends on timing.
bool isLockHeldElsewhere (const juce::CriticalSection& lock);
} // namespace tavori::test
