/*
 * Computes a radix-2 transform in two phases: the points are swapped into bit-reversed order, then
 * each pass merges pairs of finished transforms of length half into ones twice as long.
 */
#include "dsp/FFT.h"

#include <cmath>
#include <utility>

namespace tessan
{
bool isPowerOfTwo (int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

void fft (int n, double* re, double* im)
{
    if (n < 2 || !isPowerOfTwo (n))
        return;

    // j is i with its bits reversed: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6.
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;

        // Swapping only when i is below j keeps a pair from being swapped back.
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }

    for (int half = 1; half < n; half <<= 1)
    {
        const double angle = M_PI / (double) half;
        const double stepRe = std::cos (angle);
        const double stepIm = -std::sin (angle);

        double wRe = 1.0, wIm = 0.0;
        for (int k = 0; k < half; ++k)
        {
            for (int i = k; i < n; i += 2 * half)
            {
                const int j = i + half;
                const double tRe = re[j] * wRe - im[j] * wIm;
                const double tIm = re[j] * wIm + im[j] * wRe;
                re[j] = re[i] - tRe;
                im[j] = im[i] - tIm;
                re[i] += tRe;
                im[i] += tIm;
            }
            // The new real part waits in nextRe because wIm still needs the old wRe.
            const double nextRe = wRe * stepRe - wIm * stepIm;
            wIm = wRe * stepIm + wIm * stepRe;
            wRe = nextRe;
        }
    }
}
} // namespace tessan
