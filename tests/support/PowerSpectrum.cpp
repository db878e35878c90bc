/*
 * Turns samples into the squared magnitudes of the FFT bins from 0 Hz to half the sample rate. The
 * constructor fills power and sets binHz, with which the methods convert frequencies to bin
 * numbers before they search or sum. The values are not scaled for length or window, so they suit
 * comparison within one spectrum.
 */
#include "support/PowerSpectrum.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace tavori::test
{
namespace
{
constexpr int fftOrder = 17;
constexpr int fftSize = 1 << fftOrder;
} // namespace

PowerSpectrum::PowerSpectrum (const float* samples, int numSamples, double sampleRate)
{
    // At least half of the FFT input is padding, which puts the bins closer together: about 0.37
    // Hz at 48000 Hz. At least two samples are needed, since the window divides by n - 1.
    const auto n = juce::jmin (numSamples, fftSize / 2);
    // The transform works in place and needs room for twice its size.
    std::vector<float> data ((size_t) (2 * fftSize), 0.0f);
    for (int i = 0; i < n; ++i)
        data[(size_t) i] =
            samples[i] * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (n - 1)));

    juce::dsp::FFT fft (fftOrder);
    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    binHz = sampleRate / fftSize;
    // A Hann window's main lobe spans two bins of the unpadded length each side.
    mainLobeHz = 2.0 * sampleRate / n;
    power.resize ((size_t) (fftSize / 2 + 1));
    for (size_t i = 0; i < power.size(); ++i)
        power[i] = (double) data[i] * (double) data[i];
}

double PowerSpectrum::findPeakHz (double lowHz, double highHz) const
{
    // Leaves out the first and last bins, because the parabola below reads a neighbour on each
    // side.
    const auto first = juce::jmax (1, (int) std::ceil (lowHz / binHz));
    const auto last = juce::jmin ((int) power.size() - 2, (int) std::floor (highHz / binHz));
    auto best = first;
    for (int i = first; i <= last; ++i)
        if (power[(size_t) i] > power[(size_t) best])
            best = i;

    // Parabola through the log magnitudes around the peak.
    const auto a = std::log (power[(size_t) best - 1] + 1.0e-30);
    const auto b = std::log (power[(size_t) best] + 1.0e-30);
    const auto c = std::log (power[(size_t) best + 1] + 1.0e-30);
    const auto denominator = a - 2.0 * b + c;
    // Moves towards the higher neighbour: a = 1, b = 3, c = 2 gives a denominator of -3 and an
    // offset of about 0.17 bins. Where the three points do not curve downwards, the bin itself is
    // used.
    const auto offset = denominator < 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return (best + offset) * binHz;
}

double PowerSpectrum::energyBetween (double lowHz, double highHz) const
{
    const auto first = juce::jmax (0, (int) std::ceil (lowHz / binHz));
    const auto last = juce::jmin ((int) power.size() - 1, (int) std::floor (highHz / binHz));
    double sum = 0.0;
    for (int i = first; i <= last; ++i)
        sum += power[(size_t) i];
    return sum;
}

double PowerSpectrum::totalEnergy() const
{
    // The upper frequency is one bin past the end; energyBetween() clamps it to the last bin.
    return energyBetween (0.0, (double) power.size() * binHz);
}

double PowerSpectrum::shareOutsideHarmonics (double f0, double relativeSpread) const
{
    // Marking bins first means that overlapping bands are not counted twice. f0 must be above
    // zero, or the loop would not end.
    std::vector<bool> inBand (power.size(), false);
    for (int k = 1; k * f0 < (double) power.size() * binHz; ++k)
    {
        // The width applies to each side: with mainLobeHz 2, f0 440, k 2 and a spread of 0.01 it
        // is 4 + 8.8 = 12.8 Hz around 880 Hz.
        const auto width = 2.0 * mainLobeHz + relativeSpread * k * f0;
        const auto first = juce::jmax (0, (int) std::ceil ((k * f0 - width) / binHz));
        const auto last = juce::jmin ((int) power.size() - 1, (int) std::floor ((k * f0 + width) / binHz));
        for (int i = first; i <= last; ++i)
            inBand[(size_t) i] = true;
    }

    double outside = 0.0;
    for (size_t i = 0; i < power.size(); ++i)
        if (!inBand[i])
            outside += power[i];
    const auto total = totalEnergy();
    // Silence has no power to share out and gives 0.
    return total > 0.0 ? outside / total : 0.0;
}
} // namespace tavori::test
