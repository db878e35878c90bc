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

    // Comma-separated values: full precision as JUCE writes a double (six
    // significant digits), otherwise whole hundredths cut towards zero.
    juce::String getAsString() const;
    // Token i sets value i; values past the last token keep their contents and
    // extra tokens are ignored. Malformed and non-finite numbers read as 0.
    // An empty text changes nothing and tells nobody.
    void setFromString (const juce::String& text);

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
