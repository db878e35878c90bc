#include "support/MessageLoop.h"

#include <atomic>
#include <memory>

namespace tavori::test
{
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void pumpMessages (int milliseconds)
{
    // The queue is delivered in order: once this marker arrives, so has
    // everything posted before it.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    runMessageLoopUntil ([&] { return delivered->load(); });
}
} // namespace tavori::test
