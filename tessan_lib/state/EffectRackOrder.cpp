#include "state/EffectRackOrder.h"

namespace tessan
{
EffectRackOrder::EffectRackOrder (const juce::String& n, int numSlots)
    : name (n)
{
    slots.ensureStorageAllocated (numSlots);
    for (int i = 0; i < numSlots; ++i)
        slots.add (i);
}

int EffectRackOrder::getNumSlots() const
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    return slots.size();
}

int EffectRackOrder::getSlot (int slot) const
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    return slots[slot];
}

juce::Array<int> EffectRackOrder::getOrder() const
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    return slots;
}

void EffectRackOrder::setOrder (const juce::Array<int>& newOrder)
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    // Same size, element-wise, so the audio thread's reader never sees a reallocation.
    for (int i = 0; i < slots.size() && i < newOrder.size(); ++i)
        slots.set (i, newOrder[i]);
}

void EffectRackOrder::notifyListeners()
{
    listeners.call ([] (Listener& l) { l.effectOrderChanged(); });
}

void EffectRackOrder::addListener (Listener* l)
{
    if (l != nullptr)
        listeners.add (l);
}

void EffectRackOrder::removeListener (Listener* l)
{
    listeners.remove (l);
}
} // namespace tessan
