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
    for (auto c : { Case{ "0.25", 0.25f }, Case{ " -1.5x", -1.5f }, Case{ "abc", 0.0f }, Case{ "nan", 0.0f },
                    Case{ "-NaN", 0.0f }, Case{ "inf", 0.0f }, Case{ "-inf", 0.0f }, Case{ "1e999", 0.0f },
                    Case{ "1e300", 0.0f }, Case{ "1e30", 1e30f } })
        EXPECT_EQ (tessan::parseFiniteFloat (c.text), c.expected) << '"' << c.text << '"';

    EXPECT_EQ (tessan::parseFiniteDouble ("1e300"), 1e300);
    EXPECT_EQ (tessan::parseFiniteDouble ("nan"), 0.0);
    EXPECT_EQ (tessan::parseFiniteDouble ("1e999"), 0.0);
}
} // namespace
