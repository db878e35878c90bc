/*
 * Builds a looping stereo texture by filling two spectra per channel, one for the chord and one
 * for the noise, and turning each into samples with an inverse FFT. Both are periodic over the
 * loop, so their sum and the slow swell on top join up at the ends. The two channels draw from one
 * random generator in turn, so adding, removing or reordering a draw changes everything rendered
 * after it.
 */
#include "starter_library/AtmosphereSynth.h"

#include "starter_library/SampleShaping.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <random>
#include <vector>

namespace tavori::starter
{
namespace
{
constexpr int chordNotes[] = { 45, 52, 59, 61, 64, 68 }; // A major ninth, open voicing
constexpr double noiseToChordRms = 0.35;

// The half step keeps the result strictly between 0 and 1, which gaussian() needs because it takes
// the logarithm.
double uniform (std::mt19937& random)
{
    return (random() + 0.5) / 4294967296.0;
}

// Box-Muller transform: two uniform draws give one normal value with mean 0 and variance 1.
double gaussian (std::mt19937& random)
{
    const auto u = uniform (random);
    const auto v = uniform (random);
    return std::sqrt (-2.0 * std::log (u)) * std::cos (juce::MathConstants<double>::twoPi * v);
}

// Spectrum to one period of samples; bins 0 and loopLength / 2 stay empty, so
// the period has no DC.
std::vector<float> inverse (std::vector<float>& spectrum)
{
    // The transform works in place and needs 2 * loopLength floats, but only the first loopLength
    // of them are samples afterwards.
    juce::dsp::FFT fft (AtmosphereSynth::fftOrder);
    fft.performRealOnlyInverseTransform (spectrum.data());
    return std::vector<float> (spectrum.begin(), spectrum.begin() + AtmosphereSynth::loopLength);
}

void setBin (std::vector<float>& spectrum, int bin, double magnitude, double phase)
{
    // Adds instead of assigning because partials can meet: the third partial of note 45 fills bins
    // 981 and 982, the second of note 52 fills 980 and 981.
    spectrum[(size_t) (2 * bin)] += (float) (magnitude * std::cos (phase));
    spectrum[(size_t) (2 * bin + 1)] += (float) (magnitude * std::sin (phase));
}

double rms (const std::vector<float>& samples)
{
    double sum = 0.0;
    for (auto s : samples)
        sum += (double) s * s;
    return std::sqrt (sum / (double) samples.size());
}

std::vector<float> renderChannel (std::mt19937& random)
{
    constexpr auto n = AtmosphereSynth::loopLength;
    const auto binHz = SampleShaping::sampleRate / n;
    const auto twoPi = juce::MathConstants<double>::twoPi;

    // Each chord partial sits on two neighbouring bins, which beat slowly.
    std::vector<float> chordSpectrum ((size_t) (2 * n), 0.0f);
    for (auto note : chordNotes)
    {
        const auto noteLevel = note < 50 ? 0.7 : 1.0;
        for (int k = 1; k <= 4; ++k)
        {
            // Rounding to a bin gives each partial a whole number of cycles per loop. Note 45 is
            // 110 Hz, or 326.9 bins, so it uses 327 and 328, which beat once per loop.
            const auto bin = (int) std::lround (k * SampleShaping::noteToHz (note) / binHz);
            const auto level = noteLevel / (k * k);
            setBin (chordSpectrum, bin, level, twoPi * uniform (random));
            setBin (chordSpectrum, bin + 1, 0.7 * level, twoPi * uniform (random));
        }
    }

    // Noise shaped as a broad band around 900 Hz with a little air near 5 kHz.
    std::vector<float> noiseSpectrum ((size_t) (2 * n), 0.0f);
    // Bins 356 to 23777, so the logarithms below never see bin 0.
    const auto lowBin = (int) (120.0 / binHz);
    const auto highBin = (int) (8000.0 / binHz);
    for (int bin = lowBin; bin <= highBin; ++bin)
    {
        const auto octavesFromBody = std::log2 (bin * binHz / 900.0) / 1.3;
        const auto octavesFromAir = std::log2 (bin * binHz / 5000.0) / 0.6;
        const auto shape = std::exp (-0.5 * octavesFromBody * octavesFromBody) +
                           0.15 * std::exp (-0.5 * octavesFromAir * octavesFromAir);
        const auto re = gaussian (random) * shape;
        const auto im = gaussian (random) * shape;
        noiseSpectrum[(size_t) (2 * bin)] = (float) re;
        noiseSpectrum[(size_t) (2 * bin + 1)] = (float) im;
    }

    auto chord = inverse (chordSpectrum);
    const auto noise = inverse (noiseSpectrum);
    // Measured after the transforms, so the FFT's own scaling and the number of bins cancel out of
    // the balance.
    const auto noiseGain = noiseToChordRms * rms (chord) / rms (noise);

    // A slow swell, two whole cycles per loop so the loop stays seamless.
    const auto swellPhase = twoPi * uniform (random);
    for (int i = 0; i < n; ++i)
    {
        const auto swell = 0.85 + 0.15 * std::cos (twoPi * 2.0 * i / n + swellPhase);
        chord[(size_t) i] = (float) (swell * (chord[(size_t) i] + noiseGain * noise[(size_t) i]));
    }
    return chord;
}
} // namespace

juce::AudioBuffer<float> AtmosphereSynth::render()
{
    std::mt19937 random (808);
    juce::AudioBuffer<float> buffer (2, loopLength + 1);
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto period = renderChannel (random);
        auto* out = buffer.getWritePointer (channel);
        std::copy (period.begin(), period.end(), out);
        out[loopLength] = out[0];
    }
    // One gain for both channels keeps their relative level, and the copied last frame still
    // equals the first.
    SampleShaping::normalisePeak (buffer, 0.35f);
    return buffer;
}
} // namespace tavori::starter
