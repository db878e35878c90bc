#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace tavori::test
{
// Runs the message loop of the test thread (the message thread) until the
// condition holds or the time runs out; returns whether the condition held.
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 2000);

// Runs the message loop for the given time, delivering async updates and timers.
void pumpMessages (int milliseconds = 20);
} // namespace tavori::test
