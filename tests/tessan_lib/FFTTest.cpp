/*
 * Checks the in-place transform tessan::fft against a directly summed DFT for each power of two
 * from 2 to 1024, and its behaviour below two points. Both use a negative exponent and no scaling.
 */
#include "dsp/FFT.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

TEST (FFT, MatchesANaiveDFT)
{
    // The fixed seed makes a failure repeatable.
    juce::Random random (7);
    for (int n = 2; n <= 1024; n *= 2)
    {
        std::vector<double> re ((size_t) n), im ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            re[(size_t) i] = random.nextDouble() * 2.0 - 1.0;
            im[(size_t) i] = random.nextDouble() * 2.0 - 1.0;
        }
        // Copied first, because fft overwrites its input with the result.
        const auto inRe = re, inIm = im;
        tessan::fft (n, re.data(), im.data());

        for (int k = 0; k < n; ++k)
        {
            double sumRe = 0.0, sumIm = 0.0;
            for (int m = 0; m < n; ++m)
            {
                const double a = -2.0 * M_PI * (double) k * (double) m / (double) n;
                sumRe += inRe[(size_t) m] * std::cos (a) - inIm[(size_t) m] * std::sin (a);
                sumIm += inRe[(size_t) m] * std::sin (a) + inIm[(size_t) m] * std::cos (a);
            }
            ASSERT_NEAR (re[(size_t) k], sumRe, 1e-9) << "n " << n << " bin " << k;
            ASSERT_NEAR (im[(size_t) k], sumIm, 1e-9) << "n " << n << " bin " << k;
        }
    }
}

TEST (FFT, LeavesFewerThanTwoPointsAlone)
{
    double re[1] = { 3.0 }, im[1] = { 4.0 };
    tessan::fft (1, re, im);
    tessan::fft (0, re, im);
    EXPECT_EQ (re[0], 3.0);
    EXPECT_EQ (im[0], 4.0);
}

// Zero and negative numbers need their own rejection: the usual bit test n & (n - 1) also gives 0
// for n = 0.
TEST (FFT, PowerOfTwoCheck)
{
    for (int n : { 1, 2, 1024, 4096 })
        EXPECT_TRUE (tessan::isPowerOfTwo (n)) << n;
    for (int n : { 0, -2, 3, 1000, 4095 })
        EXPECT_FALSE (tessan::isPowerOfTwo (n)) << n;
}
