/*
 * Counts a component's repaint requests and keeps the areas of partial ones; returning true from
 * the invalidate calls lets JUCE carry on with the repaint as usual.
 */
#include "support/RepaintCounter.h"

namespace tavori::test
{
RepaintCounter& RepaintCounter::attachTo (juce::Component& component)
{
    auto* counter = new RepaintCounter();
    component.setCachedComponentImage (counter);
    counter->count = 0; // installing it repaints
    counter->areas.clear();
    return *counter;
}

bool RepaintCounter::invalidateAll()
{
    ++count;
    return true;
}

bool RepaintCounter::invalidate (const juce::Rectangle<int>& area)
{
    ++count;
    areas.add (area);
    return true;
}
} // namespace tavori::test
