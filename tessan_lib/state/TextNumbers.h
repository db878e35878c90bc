#pragma once

#include <juce_core/juce_core.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace tessan
{
// Numbers read from preset, sequence and host-chunk text. They parse like JUCE's
// getIntValue / getDoubleValue (leading white space, the number at the start, 0
// when there is none) but never yield an undefined value: integers saturate at
// the int range, and "nan", "inf" or a value too large for the target type read
// as malformed, that is 0.
inline int parseInt (juce::StringRef text) noexcept
{
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    auto s = text.text.findEndOfWhitespace();
    const bool negative = *s == '-';
    if (negative)
        ++s;

    juce::int64 value = 0;
    for (;;)
    {
        const auto c = s.getAndAdvance();
        if (c < '0' || c > '9')
            break;
        value = juce::jmin (value * 10 + (juce::int64) (c - '0'), limit);
    }

    if (negative)
        return (int) -value;
    return (int) juce::jmin (value, limit - 1);
}

inline double parseFiniteDouble (juce::StringRef text) noexcept
{
    const double value = juce::CharacterFunctions::getDoubleValue (text.text);
    return std::isfinite (value) ? value : 0.0;
}

inline float parseFiniteFloat (juce::StringRef text) noexcept
{
    const double value = parseFiniteDouble (text);
    return std::abs (value) <= (double) FLT_MAX ? (float) value : 0.0f;
}
} // namespace tessan
