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
// as malformed, that is 0, as does an exponent of more than five digits.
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

// True when the number at the start of `text` has an exponent of more digits
// than any finite double needs. JUCE's parser sums such an exponent in an int
// and overflows.
inline bool hasOverlongExponent (juce::StringRef text) noexcept
{
    constexpr int maxExponentDigits = 5;
    auto s = text.text.findEndOfWhitespace();
    if (*s == '-' || *s == '+')
        ++s;
    bool digits = false;
    while (s.isDigit() || *s == '.')
        digits = digits || s.isDigit(), ++s;
    if (!digits || (*s != 'e' && *s != 'E'))
        return false;
    ++s;
    if (*s == '-' || *s == '+')
        ++s;
    while (*s == '0')
        ++s;
    int count = 0;
    while (s.isDigit() && count <= maxExponentDigits)
        ++count, ++s;
    return count > maxExponentDigits;
}

inline double parseFiniteDouble (juce::StringRef text) noexcept
{
    // Such a value is zero or out of range either way: malformed.
    if (hasOverlongExponent (text))
        return 0.0;
    const double value = juce::CharacterFunctions::getDoubleValue (text.text);
    return std::isfinite (value) ? value : 0.0;
}

inline float parseFiniteFloat (juce::StringRef text) noexcept
{
    const double value = parseFiniteDouble (text);
    return std::abs (value) <= (double) FLT_MAX ? (float) value : 0.0f;
}
} // namespace tessan
