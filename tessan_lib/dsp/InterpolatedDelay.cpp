/*
 * Delays a signal by a fractional number of samples through a circular buffer. setDelay turns the
 * time into a distance between the read and write indices, and process moves both on together, so
 * that distance holds until the next setDelay. A new sample rate or gainDecibels also takes effect
 * only through setDelay.
 */
#include "dsp/InterpolatedDelay.h"

#include <cmath>

namespace tessan
{
namespace
{
// position mod length, in 0 .. length - 1 for any position.
int wrapIndex (juce::int64 position, int length)
{
    if (length <= 0)
        return 0;
    auto i = position % length;
    // The remainder keeps the sign of the position: -12 % 100 is -12, which becomes slot 88.
    if (i < 0)
        i += length;
    return (int) i;
}
} // namespace

InterpolatedDelay::InterpolatedDelay()
{
    setDelay (0.0);
}

void InterpolatedDelay::setDelay (double milliseconds)
{
    // A broken time would make the index conversion undefined.
    if (!std::isfinite (milliseconds))
        milliseconds = 0.0;
    delayMilliseconds = milliseconds;
    gain = (float) std::pow (10.0, (double) gainDecibels * 0.05);
    delaySamples = milliseconds * 0.001 * sampleRate;

    // The clamp keeps the cast to a 64-bit integer defined for huge delays. For 0.5 ms at 44100
    // Hz, delaySamples is 22.05, so whole is 22 and fraction about 0.05.
    const double limit = 2147483647.0;
    const auto whole = std::trunc (juce::jlimit (-limit, limit, delaySamples));
    fraction = (float) (delaySamples - whole);
    readIndex = wrapIndex ((juce::int64) writeIndex - (juce::int64) whole, bufferLength);
}

void InterpolatedDelay::setBufferLength (int newLength)
{
    newLength = juce::jmax (0, newLength);
    if (newLength == bufferLength)
        return;
    buffer.free();
    if (newLength > 0)
        buffer.calloc ((size_t) newLength);
    bufferLength = newLength;
    // Both indices meet at 0, so setDelay must follow to restore the distance.
    readIndex = writeIndex = 0;
}

void InterpolatedDelay::clear()
{
    readIndex = writeIndex = 0;
    if (bufferLength > 0)
        juce::FloatVectorOperations::clear (buffer.get(), bufferLength);
    setDelay (delayMilliseconds);
}

float InterpolatedDelay::tap (float t) const
{
    if (bufferLength <= 0 || !std::isfinite (t))
        return 0.0f;
    const auto n = (juce::int64) std::trunc (juce::jlimit (-2.0e9f, 2.0e9f, t));
    const int i = wrapIndex ((juce::int64) writeIndex - n, bufferLength);
    const float y0 = buffer[i];
    const float y1 = buffer[(i <= 0 ? bufferLength : i) - 1];
    return y0 + (y1 - y0) * (t - (float) n);
}

float InterpolatedDelay::process (float x)
{
    // Without a buffer there is nothing to delay by.
    if (delaySamples <= 0.0 || bufferLength <= 0)
        return x * gain;

    const float y = readInterpolated();
    buffer[writeIndex] = x;
    advance();
    return y * gain;
}
} // namespace tessan
