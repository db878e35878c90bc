#include "starter_library/ReleaseThumpSynth.h"

#include "starter_library/SampleShaping.h"

#include <cmath>
#include <random>
#include <vector>

namespace tavori::starter
{
juce::AudioBuffer<float> ReleaseThumpSynth::render()
{
    const auto sr = SampleShaping::sampleRate;
    const auto twoPi = juce::MathConstants<double>::twoPi;
    const auto numSamples = SampleShaping::secondsToSamples (0.25);
    std::vector<double> mix ((size_t) numSamples, 0.0);

    // Thump: a sine falling from 120 Hz to 80 Hz as it dies away.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = i / sr;
        const auto phase = twoPi * (80.0 * t + 40.0 * 0.03 * (1.0 - std::exp (-t / 0.03)));
        mix[(size_t) i] = std::exp (-t / 0.035) * std::sin (phase);
    }

    // Click: white noise through a resonant band-pass around 3 kHz (RBJ biquad).
    const auto w = twoPi * 3000.0 / sr;
    const auto alpha = std::sin (w) / (2.0 * 1.5);
    const auto a0 = 1.0 + alpha;
    const auto b0 = alpha / a0, b2 = -alpha / a0;
    const auto a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    std::mt19937 random (3000);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = (random() + 0.5) / 2147483648.0 - 1.0;
        const auto y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        mix[(size_t) i] += 0.25 * std::exp (-i / (0.005 * sr)) * y;
    }

    juce::AudioBuffer<float> buffer (1, numSamples);
    auto* out = buffer.getWritePointer (0);
    for (int i = 0; i < numSamples; ++i)
        out[i] = (float) mix[(size_t) i];
    SampleShaping::fadeIn (out, numSamples, SampleShaping::secondsToSamples (0.002));
    SampleShaping::fadeOut (out, numSamples, SampleShaping::secondsToSamples (0.03));

    // Take out what DC the decaying thump leaves, in the shape of a Hann window
    // so the ends stay at zero.
    double sum = 0.0, windowSum = 0.0;
    std::vector<double> window ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        window[(size_t) i] = 0.5 - 0.5 * std::cos (twoPi * i / (numSamples - 1));
        sum += out[i];
        windowSum += window[(size_t) i];
    }
    const auto offset = sum / windowSum;
    for (int i = 0; i < numSamples; ++i)
        out[i] -= (float) (offset * window[(size_t) i]);

    SampleShaping::normalisePeak (buffer, 0.3f);
    return buffer;
}
} // namespace tavori::starter
