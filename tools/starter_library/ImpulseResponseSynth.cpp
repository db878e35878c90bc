#include "starter_library/ImpulseResponseSynth.h"

#include "starter_library/SampleShaping.h"

#include <cmath>
#include <random>

namespace tavori::starter
{
namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

double bipolar (std::mt19937& random)
{
    return (random() + 0.5) / 2147483648.0 - 1.0;
}

double unipolar (std::mt19937& random)
{
    return (random() + 0.5) / 4294967296.0;
}

double onePoleCoefficient (double hertz)
{
    return std::exp (-2.0 * pi * hertz / SampleShaping::sampleRate);
}

// Amplitude after t seconds of a decay that loses 60 dB in rt60 seconds.
double decay (double t, double rt60)
{
    return std::exp (-6.907755278982137 * t / rt60);
}

void renderChannel (const ImpulseResponseSynth::Space& space, unsigned int seed, float* out, int numSamples)
{
    const double fs = SampleShaping::sampleRate;
    std::vector<double> response ((size_t) numSamples, 0.0);
    std::mt19937 random (seed);

    response[0] = 1.0;
    // Reflections that thin out and fall in level; each is a short smoothed
    // pulse, duller than the direct sound.
    for (int i = 0; i < space.numReflections; ++i)
    {
        const double t =
            space.firstReflection + space.reflectionSpan * (i + unipolar (random)) / space.numReflections;
        const double level = 0.7 * decay (t, space.rt60) * (0.5 + 0.5 * unipolar (random));
        const double sign = bipolar (random) < 0.0 ? -1.0 : 1.0;
        const auto at = (size_t) (t * fs);
        response[at] += sign * level * 0.5;
        response[at + 1] += sign * level * 0.3;
        response[at + 2] += sign * level * 0.2;
    }

    const double lowCoefficient = onePoleCoefficient (600.0);
    const double highCoefficient = onePoleCoefficient (4000.0);
    const double lowRt = space.rt60 * space.lowRtScale, highRt = space.rt60 * space.highRtScale;
    const double fadeLength = 0.2 * numSamples / fs, fadeStart = numSamples / fs - fadeLength;
    double low = 0.0, belowHigh = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const double n = bipolar (random);
        low = (low - n) * lowCoefficient + n;
        belowHigh = (belowHigh - n) * highCoefficient + n;
        const double t = i / fs;
        if (t < space.onset)
            continue;

        const double since = t - space.onset;
        const double rise = since < space.buildUp ? 0.5 - 0.5 * std::cos (pi * since / space.buildUp) : 1.0;
        const double fade = t > fadeStart ? 0.5 + 0.5 * std::cos (pi * (t - fadeStart) / fadeLength) : 1.0;
        const double bands = space.lowGain * low * decay (since, lowRt) +
                             space.midGain * (belowHigh - low) * decay (since, space.rt60) +
                             space.highGain * (n - belowHigh) * decay (since, highRt);
        response[(size_t) i] += 0.25 * rise * fade * bands;
    }

    // A DC blocker at a few hertz: the lows of a summed noise tail drift.
    double previousIn = 0.0, previousOut = 0.0;
    const double pole = onePoleCoefficient (5.0);
    for (auto& x : response)
    {
        const double y = x - previousIn + pole * previousOut;
        previousIn = x;
        previousOut = y;
        x = y;
    }

    for (int i = 0; i < numSamples; ++i)
        out[i] = (float) response[(size_t) i];
}
} // namespace

const std::vector<ImpulseResponseSynth::Space>& ImpulseResponseSynth::getSpaces()
{
    // name, rt60, low and high decay scales, band gains, reflections, tail onset and build-up, seed
    static const std::vector<Space> spaces{
        { "Concert Hall", 2.4, 1.25, 0.5, 2.0, 1.0, 0.45, 0.018, 0.08, 16, 0.03, 0.09, 0x4a11u },
        { "Wood Room", 0.72, 1.1, 0.55, 1.8, 1.0, 0.5, 0.003, 0.025, 12, 0.006, 0.025, 0x7009u },
        // A plate has no room to cross: dense at once, and bright for long.
        { "Steel Plate", 1.88, 0.95, 0.85, 1.2, 1.0, 0.9, 0.0, 0.0, 0, 0.0005, 0.002, 0x91a7u },
    };
    return spaces;
}

juce::AudioBuffer<float> ImpulseResponseSynth::render (const Space& space)
{
    // Long enough for the slowest band to fall well below the loader's -80 dB
    // trim, with the last fifth faded out.
    const auto longestRt = space.rt60 * juce::jmax (1.0, space.lowRtScale);
    const auto numSamples = SampleShaping::secondsToSamples (space.onset + 1.25 * longestRt);
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        renderChannel (space, space.seed * 2u + (unsigned int) channel, buffer.getWritePointer (channel),
                       numSamples);
    SampleShaping::normalisePeak (buffer, juce::Decibels::decibelsToGain (-1.0f));
    return buffer;
}
} // namespace tavori::starter
