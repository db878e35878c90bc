#include "WaveChannels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}
} // namespace

// The run of positions against the sum taken one frame at a time, each
// tested before it is used: the same positions, count and position left, for
// runs that stay inside, that leave at either end part-way, and steps the
// quick test must not trust.
TEST (WaveChannels, PositionsAreTheSerialSumUpToTheFirstUnreadablePosition)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double start, step;
        bool reverse;
        double last;
        int n;
    };
    const Case cases[] = {
        { 0.0, 0.37, false, 1000.0, 64 },      // inside
        { 990.1, 0.37, false, 1000.0, 64 },    // runs out forwards
        { 10.2, 0.37, true, 1000.0, 64 },      // runs out backwards
        { 500.0, 1.0e-17, false, 1000.0, 64 }, // a step too small to move
        { 999.0, 0.0, false, 1000.0, 7 },      // no step at all
        { 5.0, -0.5, false, 1000.0, 64 },      // a step below zero
        { 5.0, nan, false, 1000.0, 64 },       // a step that is no number
        { 5.0, inf, true, 1000.0, 64 },        // an endless step
        { -0.25, 0.5, false, 1000.0, 64 },     // starts before the sample
        { 1000.0, 0.5, true, 1000.0, 64 },     // starts at its end
        { 0.0, 0.0, false, 0.0, 3 },           // nothing readable
        { 1.0e9, 1.0e-7, false, 2.0e9, 64 },   // far in, where the sum rounds
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message()
                      << "from " << c.start << " step " << c.step << (c.reverse ? " back" : ""));
        std::vector<double> expected;
        double p = c.start;
        for (int j = 0; j < c.n && p >= 0.0 && p < c.last; ++j)
        {
            expected.push_back (p);
            p = c.reverse ? p - c.step : p + c.step;
        }

        std::vector<double> at ((size_t) c.n, -1.0);
        double pos = c.start;
        const int count = WaveChannels::positions (pos, c.step, c.reverse, c.last, at.data(), c.n);
        ASSERT_EQ (count, (int) expected.size());
        EXPECT_TRUE (sameBits (pos, p)) << pos << " " << p;
        for (int j = 0; j < count; ++j)
            ASSERT_TRUE (sameBits (at[(size_t) j], expected[(size_t) j])) << j;
    }
}

// Four frames at a time read what one frame at a time reads, bit for bit,
// including the last readable position and a tail of fewer than four.
TEST (WaveChannels, FramesReadAtEachPositionAreThoseReadOneByOne)
{
    constexpr int length = 257;
    std::vector<float> left (length), right (length);
    for (int i = 0; i < length; ++i)
    {
        left[(size_t) i] = std::sin (0.1f * (float) i) * 0.9f;
        right[(size_t) i] = std::cos (0.37f * (float) i) * 0.3f + 1.0e-30f;
    }
    const WaveChannels c{ left.data(), right.data(), length };

    std::vector<double> pos;
    for (int k = 0; k < 23; ++k)
        pos.push_back (std::fmod (11.13 * k * k + 0.5 / (k + 1), (double) (length - 1)));
    pos.push_back (std::nextafter ((double) (length - 1), 0.0));
    pos.push_back (0.0);

    std::vector<float> l (pos.size()), r (pos.size());
    c.readAtEach (pos.data(), l.data(), r.data(), (int) pos.size());
    for (size_t k = 0; k < pos.size(); ++k)
    {
        float el, er;
        c.readAt (pos[k], el, er);
        EXPECT_TRUE (sameBits (l[k], el)) << k;
        EXPECT_TRUE (sameBits (r[k], er)) << k;
    }
}
