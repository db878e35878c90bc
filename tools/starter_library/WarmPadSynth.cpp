#include "starter_library/WarmPadSynth.h"

#include "starter_library/SampleShaping.h"

#include <cmath>
#include <random>
#include <vector>

namespace tavori::starter
{
namespace
{
constexpr double attackSeconds = 0.4;
constexpr double releaseSeconds = 0.7;
constexpr double bodySeconds = 3.0;

struct DetunedVoice
{
    double cents;
    double left;
    double right;
};

// The detuned voices lean to opposite sides, which widens the pad.
constexpr DetunedVoice voices[] = { { -8.0, 0.8, 0.35 }, { 0.0, 1.0, 1.0 }, { 8.0, 0.35, 0.8 } };
} // namespace

WarmPadSynth::WarmPadSynth()
    : StarterInstrument ("pad warm haze", 36, 4, 13)
{
}

int WarmPadSynth::getBodyStart()
{
    return SampleShaping::secondsToSamples (attackSeconds);
}

int WarmPadSynth::getBodyLength (int midiNote)
{
    // The period closest to three seconds in which the fundamental completes an
    // almost exact whole number of cycles, so rounding it onto the period's
    // frequency grid leaves it on pitch.
    const auto cyclesPerSample = SampleShaping::noteToHz (midiNote) / SampleShaping::sampleRate;
    const auto nominal = SampleShaping::secondsToSamples (bodySeconds);
    auto best = nominal;
    auto bestError = 1.0;
    for (int length = nominal - 2000; length <= nominal + 2000; ++length)
    {
        const auto cycles = cyclesPerSample * length;
        const auto error = std::abs (cycles - std::round (cycles));
        if (error < bestError)
        {
            bestError = error;
            best = length;
        }
    }
    return best;
}

juce::AudioBuffer<float> WarmPadSynth::render (int midiNote) const
{
    const auto f0 = SampleShaping::noteToHz (midiNote);
    const auto period = getBodyLength (midiNote);
    const auto limit = juce::jmin (9000.0, SampleShaping::partialLimitHz (getNoteStep()));
    const auto cutoff = juce::jmax (1500.0, 2.5 * f0);

    std::vector<double> sine ((size_t) period);
    for (int i = 0; i < period; ++i)
        sine[(size_t) i] = std::sin (juce::MathConstants<double>::twoPi * i / period);

    // Random start phases keep the summed saws from lining up into spikes;
    // the seed makes every run write the same file.
    std::mt19937 random ((std::mt19937::result_type) midiNote);
    std::vector<double> left ((size_t) period, 0.0);
    std::vector<double> right ((size_t) period, 0.0);
    std::vector<double> voiceBody ((size_t) period);

    for (const auto& voice : voices)
    {
        std::fill (voiceBody.begin(), voiceBody.end(), 0.0);
        const auto voiceHz = f0 * std::pow (2.0, voice.cents / 1200.0);
        for (int k = 1;; ++k)
        {
            const auto hz = k * voiceHz;
            const auto lowPass = 1.0 / (1.0 + (hz / cutoff) * (hz / cutoff));
            const auto level = lowPass * SampleShaping::bandEdgeGain (hz, limit) / k;
            if (hz >= limit || level < 1.0e-3)
                break;

            // Whole cycles per period: the partial repeats exactly with the body.
            const auto cycles = (int) std::lround (hz * period / SampleShaping::sampleRate);
            auto index = (int) (random() % (std::mt19937::result_type) period);
            for (auto& sample : voiceBody)
            {
                sample += level * sine[(size_t) index];
                index += cycles;
                if (index >= period)
                    index -= period;
            }
        }
        for (size_t i = 0; i < voiceBody.size(); ++i)
        {
            left[i] += voice.left * voiceBody[i];
            right[i] += voice.right * voiceBody[i];
        }
    }

    const auto attack = getBodyStart();
    const auto release = SampleShaping::secondsToSamples (releaseSeconds);
    const auto numSamples = attack + period + release;

    juce::AudioBuffer<float> buffer (2, numSamples);
    const std::vector<double>* bodies[] = { &left, &right };
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto& body = *bodies[channel];
        auto* out = buffer.getWritePointer (channel);
        // The body's period starts where the attack ends, so the loop runs from
        // getBodyStart() for getBodyLength() samples.
        for (int i = 0; i < numSamples; ++i)
            out[i] = (float) body[(size_t) ((i - attack + period) % period)];

        SampleShaping::fadeIn (out, numSamples, attack);
        SampleShaping::fadeOut (out, numSamples, release);
    }
    SampleShaping::normalisePeak (buffer, 0.4f);
    return buffer;
}
} // namespace tavori::starter
