/*
 * Checks the text-to-number helpers on clean, partly numeric, empty and out-of-range input.
 * Integers stop at the nearest int limit, while floats and doubles that are not finite or don't
 * fit their type become zero. A separate predicate finds exponents too long for JUCE's parser, and
 * the float and double parsers must return zero for those texts.
 */
#include "state/TextNumbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST (TextNumbers, IntegersReadLikeJuceButSaturate)
{
    constexpr int maxInt = std::numeric_limits<int>::max();
    constexpr int minInt = std::numeric_limits<int>::min();
    struct Case
    {
        const char* text;
        int expected;
    };
    // Parsing skips leading blanks and stops at the first character that doesn't fit, so "1.9" is
    // cut to 1, not rounded.
    for (auto c :
         { Case{ "42", 42 }, Case{ "  -7", -7 }, Case{ "12abc", 12 }, Case{ "1.9", 1 }, Case{ "abc", 0 },
           Case{ "", 0 }, Case{ "2147483647", maxInt }, Case{ "99999999999999999999", maxInt },
           Case{ "-2147483648", minInt }, Case{ "-99999999999999999999", minInt } })
        EXPECT_EQ (tessan::parseInt (c.text), c.expected) << '"' << c.text << '"';
}

TEST (TextNumbers, NonFiniteOrOversizedFloatsReadAsZero)
{
    struct Case
    {
        const char* text;
        float expected;
    };
    // The limit is that of float: "1e300" is a finite double but overflows a float and gives 0,
    // while "1e30" still fits. The double parser below keeps 1e300.
    for (auto c : { Case{ "0.25", 0.25f }, Case{ " -1.5x", -1.5f }, Case{ "abc", 0.0f }, Case{ "nan", 0.0f },
                    Case{ "-NaN", 0.0f }, Case{ "inf", 0.0f }, Case{ "-inf", 0.0f }, Case{ "1e999", 0.0f },
                    Case{ "1e300", 0.0f }, Case{ "1e30", 1e30f } })
        EXPECT_EQ (tessan::parseFiniteFloat (c.text), c.expected) << '"' << c.text << '"';

    EXPECT_EQ (tessan::parseFiniteDouble ("1e300"), 1e300);
    EXPECT_EQ (tessan::parseFiniteDouble ("nan"), 0.0);
    EXPECT_EQ (tessan::parseFiniteDouble ("1e999"), 0.0);
}
} // namespace

TEST (TextNumbers, OverlongExponentsReadAsZeroWithoutReachingJuce)
{
    // JUCE sums the exponent's digits in an int: UBSan stops the process.
    for (const auto* text :
         { "1e9999999999999999", "1e-99999999999999999", " -2.5E+0000099999999999", "5e2147483648" })
    {
        // Blanks, a sign, a capital E, a plus and leading zeros must not hide a long exponent;
        // 2147483648 is already one more than an int holds.
        EXPECT_TRUE (tessan::hasOverlongExponent (text)) << text;
        EXPECT_EQ (tessan::parseFiniteDouble (text), 0.0) << text;
        EXPECT_EQ (tessan::parseFiniteFloat (text), 0.0f) << text;
    }
    // Leading zeros and plain long digit runs are no long exponent.
    for (const auto* text :
         { "1e00000000000000000005", "123456789012345678901234567890", "1e30", "e99999999" })
        EXPECT_FALSE (tessan::hasOverlongExponent (text)) << text;
    EXPECT_EQ (tessan::parseFiniteDouble ("1e00000000000000000005"), 1e5);
}
