#pragma once

#include <juce_core/juce_core.h>

namespace tessan
{
// A named text value saved as an attribute of the state XML.
class StringParameter
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void StringChanged (juce::String name, juce::String value) = 0;
    };

    StringParameter (const juce::String& name, const juce::String& defaultValue);

    // Stores the value (also when unchanged) and tells the listeners, last registered first.
    void setValue (const juce::String& newValue);

    void addListener (Listener* l);
    void removeListener (Listener* l);

    juce::ListenerList<Listener> listeners;
    juce::String name;
    juce::String value;
    juce::String defaultValue;
    juce::Identifier identifier;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StringParameter)
};
} // namespace tessan
