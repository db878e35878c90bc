/*
 * Builds an impulse response in double precision and packs it into the bytes of a WAV file.
 * render() adds reflections and filtered noise to a unit impulse, removes the offset and scales
 * the peak; writeWave() calls it and writes header and samples. A single generator supplies all
 * the random numbers in a fixed order, so adding or moving a draw changes everything after it.
 */
#include "ImpulseResponseGenerator.h"

#include <algorithm>
#include <cmath>

namespace
{
// xorshift64*: the same numbers on every platform, unlike std's distributions.
class Random
{
public:
    // The seed must not be zero: shifts and XORs would keep the state at zero for good.
    explicit Random (std::uint64_t seed)
        : state (seed)
    {
    }

    std::uint64_t next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ull;
    }

    // Uniform in [-1, 1).
    double bipolar() { return (double) (next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }
    // Uniform in [0, 1).
    double unipolar() { return (double) (next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    std::uint64_t state;
};

constexpr double pi = 3.14159265358979323846;

// The feedback factor of a one-pole low-pass: 700 Hz gives about 0.905, 4500 Hz about 0.527.
double onePoleCoefficient (double hertz)
{
    return std::exp (-2.0 * pi * hertz / ImpulseResponseGenerator::sampleRate);
}

// Amplitude after t seconds of a decay that loses 60 dB in rt60 seconds.
double decay (double t, double rt60)
{
    // The constant is ln (1000), so t = rt60 gives 0.001, which is -60 dB.
    return std::exp (-6.907755278982137 * t / rt60);
}

// Takes exactly four characters, which is why "fmt " carries a blank.
void put (std::vector<std::uint8_t>& out, const char* text)
{
    out.insert (out.end(), text, text + 4);
}

void putLittleEndian (std::vector<std::uint8_t>& out, std::uint32_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        out.push_back ((std::uint8_t) ((value >> (8 * i)) & 0xff));
}
} // namespace

std::vector<float> ImpulseResponseGenerator::render()
{
    const double fs = sampleRate;
    std::vector<double> response ((size_t) numFrames, 0.0);
    Random random (0x7a7015131e5eedull);

    // Direct sound, then reflections that thin out and fall in level.
    response[0] = 1.0;
    const int numReflections = 18;
    for (int i = 0; i < numReflections; ++i)
    {
        // Each reflection falls at random within its own eighteenth of the 94 ms, so they stay in
        // order and end before 100 ms.
        const double t = 0.006 + 0.094 * (i + random.unipolar()) / numReflections;
        const double level = 0.75 * std::exp (-t / 0.07) * (0.6 + 0.4 * random.unipolar());
        const double sign = random.bipolar() < 0.0 ? -1.0 : 1.0;
        const auto at = (size_t) (t * fs);
        // A reflection is duller than the direct sound: a short smoothed pulse.
        response[at] += sign * level * 0.5;
        response[at + 1] += sign * level * 0.3;
        response[at + 2] += sign * level * 0.2;
    }

    // The diffuse tail: white noise split into three bands with their own
    // decay times; it builds up from 20 ms on and is fully dense at 120 ms.
    const double lowCoefficient = onePoleCoefficient (700.0);
    const double highCoefficient = onePoleCoefficient (4500.0);
    const double lowRt = 3.2, midRt = 2.3, highRt = 1.0;
    const double onset = 0.02, buildUp = 0.1;
    const double fadeStart = 5.6, fadeLength = 0.3;
    double low = 0.0, belowHigh = 0.0;
    for (int i = 0; i < numFrames; ++i)
    {
        // Noise is drawn and filtered before the onset too, so the filters have settled when the
        // tail comes in.
        const double n = random.bipolar();
        low = (low - n) * lowCoefficient + n;
        belowHigh = (belowHigh - n) * highCoefficient + n;
        const double t = i / fs;
        if (t < onset)
            continue;

        // A raised cosine: halfway, at 70 ms, it stands at 0.5.
        const double rise = t < onset + buildUp ? 0.5 - 0.5 * std::cos (pi * (t - onset) / buildUp) : 1.0;
        double fade = 1.0;
        if (t >= fadeStart + fadeLength)
            fade = 0.0;
        else if (t > fadeStart)
            fade = 0.5 + 0.5 * std::cos (pi * (t - fadeStart) / fadeLength);

        // The three differences add up to n, so the bands split the noise without gap or overlap
        // before their gains and decays.
        const double bands = 2.2 * low * decay (t - onset, lowRt) +
                             0.9 * (belowHigh - low) * decay (t - onset, midRt) +
                             0.5 * (n - belowHigh) * decay (t - onset, highRt);
        response[(size_t) i] += 0.22 * rise * fade * bands;
    }

    // A DC blocker: its response sums to zero, so the file carries no offset.
    double previousIn = 0.0, previousOut = 0.0;
    // Has to run before the peak is measured, because it changes the levels.
    for (auto& x : response)
    {
        const double y = x - previousIn + 0.9995 * previousOut;
        previousIn = x;
        previousOut = y;
        x = y;
    }

    double peak = 0.0;
    for (auto x : response)
        peak = std::max (peak, std::abs (x));
    // The direct sound passes the blocker as 1.0, so peak is at least 1 and the division is sound.
    const double gain = std::pow (10.0, -1.0 / 20.0) / peak;

    std::vector<float> out ((size_t) numFrames);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (float) (response[i] * gain);
    return out;
}

std::vector<std::uint8_t> ImpulseResponseGenerator::writeWave()
{
    const auto samples = render();
    const int bytesPerSample = bitsPerSample / 8;
    const auto dataBytes = (std::uint32_t) (samples.size() * (size_t) bytesPerSample);

    std::vector<std::uint8_t> out;
    out.reserve (44 + dataBytes);
    put (out, "RIFF");
    // RIFF counts what follows its first 8 bytes: 44 - 8 = 36 bytes of header plus the data.
    putLittleEndian (out, 36 + dataBytes, 4);
    put (out, "WAVE");
    put (out, "fmt ");
    putLittleEndian (out, 16, 4);
    putLittleEndian (out, 1, 2); // PCM
    putLittleEndian (out, 1, 2); // mono
    putLittleEndian (out, sampleRate, 4);
    putLittleEndian (out, (std::uint32_t) (sampleRate * bytesPerSample), 4);
    putLittleEndian (out, (std::uint32_t) bytesPerSample, 2);
    putLittleEndian (out, bitsPerSample, 2);
    put (out, "data");
    putLittleEndian (out, dataBytes, 4);

    const double fullScale = 8388607.0;
    for (auto x : samples)
    {
        // Full scale is 2^23 - 1, so +1 still fits in 24 bits. The low three bytes carry the sign
        // in two's complement: -1 becomes ff ff ff.
        const auto v = (std::int32_t) std::lround (std::clamp ((double) x, -1.0, 1.0) * fullScale);
        putLittleEndian (out, (std::uint32_t) v, 3);
    }
    return out;
}
