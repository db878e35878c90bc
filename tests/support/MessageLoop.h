#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace tavori::test
{
// How long a test waits for something that must happen: far beyond what any
// build needs on a loaded machine, so that only a real fault runs it out.
constexpr int eventTimeoutMs = 60000;

// Runs the message loop of the test thread (the message thread) until the
// condition holds or the time runs out; returns whether the condition held.
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = eventTimeoutMs);

// Runs the message loop for at least the given time and until every message
// posted before the call (async updates, pending callbacks) has been delivered,
// however slowly the loop runs.
void pumpMessages (int milliseconds = 20);
} // namespace tavori::test
