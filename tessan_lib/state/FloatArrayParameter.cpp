#include "state/FloatArrayParameter.h"

#include "state/TextNumbers.h"

#include <cmath>

namespace tessan
{
namespace
{
// Whole hundredths cut towards zero. A value read back as n * 0.01 lies a hair
// below n hundredths in single precision, so plain truncation would lose a
// hundredth on every save; the tolerance keeps saved steps stable.
int toHundredths (float v)
{
    const auto scaled = std::abs ((double) v) * 100.0 + 1.0e-4;
    return v < 0.0f ? -(int) scaled : (int) scaled;
}
} // namespace

FloatArrayParameter::FloatArrayParameter (const juce::String& n, int numValues, float defaultValue, bool full)
    : name (n)
    , fullPrecision (full)
    , size (juce::jmax (0, numValues))
{
    // Four floats of slack for readers that interpolate one past the end.
    values.allocate ((size_t) size + 4, true);
    for (int i = 0; i < size; ++i)
        values[i] = defaultValue;
}

float FloatArrayParameter::getValue (int index) const
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    return juce::isPositiveAndBelow (index, size) ? values[index] : 0.0f;
}

void FloatArrayParameter::setValue (int index, float newValue)
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    if (!juce::isPositiveAndBelow (index, size))
        return;
    values[index] = newValue;
    listeners.call ([this] (Listener& l) { l.floatArrayChanged (*this); });
}

juce::String FloatArrayParameter::getAsString() const
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    juce::StringArray tokens;
    tokens.ensureStorageAllocated (size);
    for (int i = 0; i < size; ++i)
        tokens.add (fullPrecision ? juce::String ((double) values[i])
                                  : juce::String (toHundredths (values[i])));
    return tokens.joinIntoString (",");
}

void FloatArrayParameter::setFromString (const juce::String& text)
{
    if (text.isEmpty())
        return;

    juce::StringArray tokens;
    tokens.addTokens (text, ",", {});

    const std::lock_guard<std::recursive_mutex> sl (lock);
    for (int i = 0; i < tokens.size() && i < size; ++i)
        values[i] = fullPrecision ? parseFiniteFloat (tokens[i]) : (float) parseInt (tokens[i]) * 0.01f;
    listeners.call ([this] (Listener& l) { l.floatArrayChanged (*this); });
}

void FloatArrayParameter::notifyListeners()
{
    const std::lock_guard<std::recursive_mutex> sl (lock);
    listeners.call ([this] (Listener& l) { l.floatArrayChanged (*this); });
}

void FloatArrayParameter::addListener (Listener* l)
{
    if (l != nullptr)
        listeners.add (l);
}

void FloatArrayParameter::removeListener (Listener* l)
{
    listeners.remove (l);
}
} // namespace tessan
