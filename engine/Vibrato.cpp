/*
 * Replaces each channel with a delayed copy of itself, the delay swept by a sine LFO between zero
 * and the depth in milliseconds, which bends the pitch. Both channels use the same delay.
 * setSampleRate sizes the two lines, and process() leaves the signal unchanged if they are unsized
 * or differ in length.
 */
#include "Vibrato.h"

namespace
{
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
    // The next older sample, wrapping from slot 0 to the last. A delay of 2.25 at write index 10
    // blends slot 8 with a quarter of the way to slot 7.
    const float y1 = b[(k <= 0 ? size : k) - 1];
    const float y = (y1 - y0) * (samples - (float) n) + y0;
    b[w] = x;
    line.writeIndex = w + 1 >= size ? 0 : w + 1;
    line.readIndex = line.readIndex + 1 >= size ? 0 : line.readIndex + 1;
    return y;
}
} // namespace

Vibrato::Vibrato()
    : LFOEffect ("Vibrato", 1.0f, 1.0f)
{
    setSampleRate (sampleRate);
}

void Vibrato::setSampleRate (double newSampleRate)
{
    LFOEffect::setSampleRate (newSampleRate);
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

    const auto in = beginBlock();
    depthRamp.setTarget (depth.load (std::memory_order_relaxed));
    const auto samplesPerMs = (float) lineLeft.sampleRate;
    // Never a read outside the line, whatever the depth.
    const auto longest = (float) (lineLeft.bufferLength - 1);

    for (int i = 0; i < numSamples; ++i)
    {
        modulateRate (in.rate, i, 100.0f, minimumModulatedRate);
        const float d =
            modulatedDepth (in.depth, i, depthRamp.getNextValue(), 10.0f, minimumDepthMs, maximumDepthMs);

        const auto s = (float) tessan::SineLFO::sine (lfo.step());
        const float t = std::max (0.0f, (0.5f * s + 0.5f) * d);
        // Despite its name, samplesPerMs holds samples per second, and the 0.001 here converts it:
        // 5 ms at 44100 Hz gives 220.5 samples.
        const float samples = juce::jlimit (0.0f, longest, (float) ((t * samplesPerMs) * 0.001));
        left[i] = readAndWrite (lineLeft, samples, left[i]);
        right[i] = readAndWrite (lineRight, samples, right[i]);
    }
}
