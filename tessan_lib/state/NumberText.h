#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace tessan
{
// Numbers read from presets, host chunks and settings. JUCE's readers accept
// "nan" and "inf"; those, like any other malformed text, read as 0.
inline double readFiniteDouble (const juce::String& text)
{
    const auto v = text.getDoubleValue();
    return std::isfinite (v) ? v : 0.0;
}

inline float readFiniteFloat (const juce::String& text)
{
    const auto v = (float) readFiniteDouble (text);
    return std::isfinite (v) ? v : 0.0f;
}
} // namespace tessan
