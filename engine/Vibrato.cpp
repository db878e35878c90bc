#include "Vibrato.h"

#include <algorithm>
#include <cmath>

namespace
{
const float* destinationBuffer (float* const* table, int destination)
{
    return table != nullptr && destination >= 0 ? table[destination] : nullptr;
}

// Reads D samples back from the write position (before the write, so below
// one sample it blends the oldest slot towards the newest), writes x, advances.
inline float readAndWrite (tessan::InterpolatedDelay& line, float samples, float x) noexcept
{
    const int size = line.bufferLength;
    float* b = line.buffer.get();
    const int w = line.writeIndex;
    const int n = (int) samples;
    int k = w - n;
    if (k < 0)
        k += size;
    const float y0 = b[k];
    const float y1 = b[(k <= 0 ? size : k) - 1];
    const float y = (y1 - y0) * (samples - (float) n) + y0;
    b[w] = x;
    line.writeIndex = w + 1 >= size ? 0 : w + 1;
    line.readIndex = line.readIndex + 1 >= size ? 0 : line.readIndex + 1;
    return y;
}
} // namespace

Vibrato::Vibrato()
{
    name = "Vibrato";
    setSampleRate (sampleRate);
}

void Vibrato::setRate (float hertz)
{
    if (std::isfinite (hertz))
        rate.store (hertz, std::memory_order_relaxed);
}

void Vibrato::setDepth (float milliseconds)
{
    if (std::isfinite (milliseconds))
        depthMs.store (milliseconds, std::memory_order_relaxed);
}

void Vibrato::setSampleRate (double newSampleRate)
{
    tessan::AudioComponent::setSampleRate (newSampleRate);
    lfo.setSampleRate (newSampleRate);
    depthRamp.setLength (0.02, newSampleRate);
    for (auto* line : { &lineLeft, &lineRight })
    {
        line->setSampleRate (newSampleRate);
        line->setBufferLength ((int) (0.02 * newSampleRate) + 10);
    }
}

void Vibrato::process (float* left, float* right, int numSamples)
{
    if (lineLeft.bufferLength <= 1 || lineRight.bufferLength != lineLeft.bufferLength)
        return;

    rateBase = rate.load (std::memory_order_relaxed);
    lfo.frequency = rateBase;
    lfo.updateIncrement();
    depthRamp.setTarget (depthMs.load (std::memory_order_relaxed));

    const float* rateModulation = destinationBuffer (modulationBuffers, rateDestination);
    const float* depthModulation = destinationBuffer (modulationBuffers, depthDestination);
    const auto samplesPerMs = (float) lineLeft.sampleRate;
    // Never a read outside the line, whatever the depth.
    const auto longest = (float) (lineLeft.bufferLength - 1);

    for (int i = 0; i < numSamples; ++i)
    {
        float d = depthRamp.getNextValue();
        if (rateModulation != nullptr && std::isfinite (rateModulation[i]))
        {
            const float r = std::max (100.0f * rateModulation[i] + rateBase, minimumModulatedRate);
            lfo.frequency = r;
            lfo.increment = (float) ((double) r / lfo.oscillatorSampleRate);
        }
        if (depthModulation != nullptr && std::isfinite (depthModulation[i]))
            d = juce::jlimit (minimumDepthMs, maximumDepthMs, 10.0f * depthModulation[i] + d);

        const auto s = (float) tessan::SineLFO::sine (lfo.step());
        const float t = std::max (0.0f, (0.5f * s + 0.5f) * d);
        const float samples = juce::jlimit (0.0f, longest, (float) ((t * samplesPerMs) * 0.001));
        left[i] = readAndWrite (lineLeft, samples, left[i]);
        right[i] = readAndWrite (lineRight, samples, right[i]);
    }
}
