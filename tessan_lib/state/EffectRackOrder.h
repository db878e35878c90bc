#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace tessan
{
// The order in which a rack runs its effects: slot i holds the index of the
// effect that runs i-th. Every access takes the order's own lock.
class EffectRackOrder
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void effectOrderChanged() = 0;
    };

    EffectRackOrder (const juce::String& name, int numSlots);

    int getNumSlots() const;
    int getSlot (int slot) const;
    juce::Array<int> getOrder() const;

    // Replaces the order under the lock; does not notify.
    void setOrder (const juce::Array<int>& newOrder);
    // The slots as "0,1,2,...", read one slot per lock.
    juce::String getAsText() const;
    // Applies a saved order: token i sets slot i, tokens past the end are
    // appended and slots past the last token take their own index, so an empty
    // text gives the identity. Any token outside 0..(slots - 1) gives the
    // identity instead: the audio thread uses every slot as an effect index.
    void setFromText (const juce::String& text);

    // Calls every listener's effectOrderChanged, last registered first.
    void notifyListeners();

    void addListener (Listener* l);
    void removeListener (Listener* l);

    std::recursive_mutex& getLock() const { return lock; }

    juce::String name;
    juce::ListenerList<Listener> listeners;

private:
    mutable std::recursive_mutex lock;
    juce::Array<int> slots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectRackOrder)
};
} // namespace tessan
