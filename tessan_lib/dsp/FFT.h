#pragma once

namespace tessan
{
// In-place forward complex FFT of n points (n a power of two), unscaled:
// X[k] = sum x[m] e^(-2 pi i k m / n). Fewer than two points are left alone.
void fft (int n, double* re, double* im);

// Whether n is a positive power of two.
bool isPowerOfTwo (int n);
} // namespace tessan
