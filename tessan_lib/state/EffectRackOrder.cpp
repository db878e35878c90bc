/*
 * Holds a list of slot numbers, at first 0, 1, 2 and so on, and converts it to and from
 * comma-separated text. After construction, access to the list goes through one recursive lock.
 * Changing the order does not tell the listeners: notifyListeners is a separate call for whoever
 * made the change.
 */
#include "state/EffectRackOrder.h"

#include "state/TextNumbers.h"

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
    // An index outside the list gives 0, the default value juce::Array returns there.
    return slots[slot];
}

juce::Array<int> EffectRackOrder::getOrder() const
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    return slots;
}

// A shorter list leaves the remaining slots as they were, and surplus entries are ignored.
void EffectRackOrder::setOrder (const juce::Array<int>& newOrder)
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    // Same size, element-wise, so the audio thread's reader never sees a reallocation.
    for (int i = 0; i < slots.size() && i < newOrder.size(); ++i)
        slots.set (i, newOrder[i]);
}

juce::String EffectRackOrder::getAsText() const
{
    juce::StringArray tokens;
    const auto count = getNumSlots();
    for (int i = 0; i < count; ++i)
        tokens.add (juce::String (getSlot (i)));
    return tokens.joinIntoString (",");
}

void EffectRackOrder::setFromText (const juce::String& text)
{
    juce::StringArray tokens;
    if (text.isNotEmpty())
        tokens.addTokens (text, ",", {});

    const std::lock_guard<std::recursive_mutex> sl (lock);
    const auto count = slots.size();

    juce::Array<int> values;
    for (const auto& t : tokens)
    {
        const auto v = parseInt (t);
        // One bad number discards the whole text. With four slots "1,9" falls back to 0, 1, 2, 3,
        // while "1,0" gives 1, 0, 2, 3 because the loop at the end resets unnamed slots to their
        // own index.
        if (!juce::isPositiveAndBelow (v, count))
        {
            values.clearQuick();
            tokens.clearQuick();
            break;
        }
        values.add (v);
    }

    for (int i = 0; i < values.size(); ++i)
    {
        if (i < slots.size())
            slots.set (i, values[i]);
        else
            slots.add (values[i]);
    }
    for (int i = values.size(); i < count; ++i)
        slots.set (i, i);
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
