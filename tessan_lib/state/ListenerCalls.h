#pragma once

#include <juce_core/juce_core.h>

namespace tessan
{
// Calls fn on every listener from the last registered to the first. A call may
// remove listeners (itself or others); the walk goes on from the new end.
template <typename ListenerType, typename Fn>
void callLastFirst (juce::Array<ListenerType*>& listeners, Fn&& fn)
{
    for (int i = listeners.size();;)
    {
        if (i <= 0)
            return;
        if (--i >= listeners.size())
        {
            i = listeners.size() - 1;
            if (i < 0)
                return;
        }
        fn (*listeners.getUnchecked (i));
    }
}
} // namespace tessan
