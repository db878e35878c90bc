#include "starter_library/TinePianoSynth.h"

#include "starter_library/SampleShaping.h"

#include <cmath>
#include <vector>

namespace tavori::starter
{
namespace
{
struct Partial
{
    double ratio;
    double level;
    double quickDecay; // seconds, scaled by the note below
    double slowDecay;
    double quickShare; // part of the level that takes the quick decay
};

// A sine starting at phase 0 under a two-stage exponential decay, added to mix.
// Rotating a phasor keeps it cheap; double precision keeps it on pitch for seconds.
void addPartial (std::vector<double>& mix, double hz, double level, double quickDecay, double slowDecay,
                 double quickShare)
{
    const auto sr = SampleShaping::sampleRate;
    const auto w = juce::MathConstants<double>::twoPi * hz / sr;
    const auto c = std::cos (w);
    const auto s = std::sin (w);
    double re = 1.0, im = 0.0;
    double quick = level * quickShare;
    double slow = level * (1.0 - quickShare);
    const auto quickFactor = std::exp (-1.0 / (quickDecay * sr));
    const auto slowFactor = std::exp (-1.0 / (slowDecay * sr));
    const auto floor = level * 1.0e-6;

    for (size_t i = 0; i < mix.size(); ++i)
    {
        const auto amplitude = quick + slow;
        if (amplitude < floor)
            break;
        mix[i] += amplitude * im;
        quick *= quickFactor;
        slow *= slowFactor;
        const auto nextRe = re * c - im * s;
        im = re * s + im * c;
        re = nextRe;
    }
}
} // namespace

TinePianoSynth::TinePianoSynth()
    : StarterInstrument ("keys soft tines", 36, 3, 21)
{
}

juce::AudioBuffer<float> TinePianoSynth::render (int midiNote) const
{
    const auto f0 = SampleShaping::noteToHz (midiNote);
    // 0 at the bottom of the range, 1 at the top: high notes are shorter and darker.
    const auto key = juce::jlimit (0.0, 1.0, (midiNote - 36) / 60.0);
    const auto numSamples = SampleShaping::secondsToSamples (4.0 - 1.5 * key);
    const auto limit = SampleShaping::partialLimitHz (getNoteStep());
    const auto brightness = 1.0 - 0.6 * key;
    const auto quick = 0.35 * (1.0 - 0.5 * key);
    const auto slow = 2.2 * std::pow (2.0, -1.6 * key);

    const Partial partials[] = {
        { 1.0, 1.0, quick, slow, 0.45 },
        { 2.0, 0.30 * brightness, quick, slow, 0.6 },
        { 3.0, 0.12 * brightness, quick, slow, 0.7 },
        { 4.0, 0.07 * brightness, quick, slow, 0.8 },
        { 5.0, 0.04 * brightness, quick, slow, 0.9 },
        { 6.0, 0.025 * brightness, quick, slow, 0.9 },
        { 7.0, 0.015 * brightness, quick, slow, 0.9 },
        { 8.0, 0.01 * brightness, quick, slow, 0.9 },
        // The tine's bell: loud for a few tens of milliseconds only.
        { 7.1, 0.10 * brightness, 0.09, 0.09, 1.0 },
        { 12.3, 0.05 * brightness, 0.04, 0.04, 1.0 },
    };

    std::vector<double> mix ((size_t) numSamples, 0.0);
    for (const auto& p : partials)
    {
        const auto hz = f0 * p.ratio;
        const auto level = p.level * SampleShaping::bandEdgeGain (hz, limit);
        if (level <= 0.0)
            continue;
        // Higher harmonics of a struck tine die away sooner.
        const auto scale = p.ratio < 9.0 ? 1.0 / (1.0 + 0.7 * (p.ratio - 1.0)) : 1.0;
        addPartial (mix, hz, level, p.quickDecay * scale, p.slowDecay * scale, p.quickShare);
    }

    juce::AudioBuffer<float> buffer (1, numSamples);
    auto* out = buffer.getWritePointer (0);
    for (int i = 0; i < numSamples; ++i)
        out[i] = (float) mix[(size_t) i];

    SampleShaping::fadeIn (out, numSamples, SampleShaping::secondsToSamples (0.0015));
    SampleShaping::fadeOut (out, numSamples, SampleShaping::secondsToSamples (0.25));
    SampleShaping::normalisePeak (buffer, 0.5f);
    return buffer;
}
} // namespace tavori::starter
