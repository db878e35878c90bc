#include "starter_library/Bass808Synth.h"

#include "starter_library/SampleShaping.h"

#include <cmath>

namespace tavori::starter
{
Bass808Synth::Bass808Synth()
    : StarterInstrument (folder, 24, 3, 13)
{
}

juce::AudioBuffer<float> Bass808Synth::render (int midiNote) const
{
    const auto f0 = SampleShaping::noteToHz (midiNote);
    const auto key = juce::jlimit (0.0, 1.0, (midiNote - 24) / 36.0);
    const auto numSamples = SampleShaping::secondsToSamples (3.0 - 0.8 * key);
    const auto decay = 1.0 - 0.45 * key;
    constexpr double sweep = 1.8;          // the pitch starts at (1 + sweep) x the note
    constexpr double sweepSeconds = 0.035; // time constant of the fall
    constexpr double drive = 2.5;
    const auto driveNorm = 1.0 / std::tanh (drive);

    juce::AudioBuffer<float> buffer (1, numSamples);
    auto* out = buffer.getWritePointer (0);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = i / SampleShaping::sampleRate;
        // The phase is the integral of the falling frequency, so the sweep is smooth.
        const auto fall = 1.0 - std::exp (-t / sweepSeconds);
        const auto phase = juce::MathConstants<double>::twoPi * f0 * (t + sweep * sweepSeconds * fall);
        const auto x = std::exp (-t / decay) * std::sin (phase);
        out[i] = (float) (std::tanh (drive * x) * driveNorm);
    }

    SampleShaping::fadeIn (out, numSamples, SampleShaping::secondsToSamples (0.003));
    SampleShaping::fadeOut (out, numSamples, SampleShaping::secondsToSamples (0.3));
    SampleShaping::normalisePeak (buffer, 0.55f);
    return buffer;
}
} // namespace tavori::starter
