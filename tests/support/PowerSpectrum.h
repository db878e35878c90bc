#pragma once

#include <vector>

namespace tavori::test
{
// The power spectrum of a stretch of audio (Hann window, zero-padded FFT), for
// tests that check pitches and the absence of stray partials.
class PowerSpectrum
{
public:
    // At most 65536 samples are analysed.
    PowerSpectrum (const float* samples, int numSamples, double sampleRate);

    // Frequency of the strongest peak between the two frequencies, refined
    // between bins.
    double findPeakHz (double lowHz, double highHz) const;

    // Power in [lowHz, highHz].
    double energyBetween (double lowHz, double highHz) const;
    double totalEnergy() const;

    // Share of the power outside narrow bands around f0 and its multiples.
    // Each band is the window's main lobe plus relativeSpread x the harmonic's
    // frequency, for sounds with detuned or slightly moving partials.
    double shareOutsideHarmonics (double f0, double relativeSpread) const;

private:
    double binHz;
    double mainLobeHz;
    std::vector<double> power;
};
} // namespace tavori::test
