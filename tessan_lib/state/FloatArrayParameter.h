#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace tessan
{
// A named fixed-size array of floats saved in the state XML (drawn LFO shapes,
// trance-gate steps). Writers hold the array's lock while they change values.
class FloatArrayParameter
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void floatArrayChanged (FloatArrayParameter& array) = 0;
    };

    FloatArrayParameter (const juce::String& name, int size, float defaultValue, bool fullPrecision);

    int getSize() const { return size; }
    float getValue (int index) const;
    // Stores one value under the lock and tells the listeners while holding it.
    void setValue (int index, float newValue);
    float* getData() { return values.get(); }
    const float* getData() const { return values.get(); }

    void notifyListeners();
    void addListener (Listener* l);
    void removeListener (Listener* l);

    std::recursive_mutex& getLock() const { return lock; }

    juce::String name;
    bool fullPrecision = false;

private:
    mutable std::recursive_mutex lock;
    int size = 0;
    juce::HeapBlock<float> values;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatArrayParameter)
};
} // namespace tessan
