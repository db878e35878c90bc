/*
 * Keeps one named text and passes each new one to the listeners before setValue() returns.
 */
#include "state/StringParameter.h"

namespace tessan
{
// An empty name gives a null Identifier, because JUCE asserts when one is built from an empty
// string.
StringParameter::StringParameter (const juce::String& n, const juce::String& defaultText)
    : name (n)
    , value (defaultText)
    , defaultValue (defaultText)
    , identifier (n.isNotEmpty() ? juce::Identifier (n) : juce::Identifier())
{
}

void StringParameter::setValue (const juce::String& newValue)
{
    value = newValue;
    const auto n = name;
    listeners.call ([&n, &newValue] (Listener& l) { l.StringChanged (n, newValue); });
}

void StringParameter::addListener (Listener* l)
{
    if (l != nullptr)
        listeners.add (l);
}

void StringParameter::removeListener (Listener* l)
{
    listeners.remove (l);
}
} // namespace tessan
