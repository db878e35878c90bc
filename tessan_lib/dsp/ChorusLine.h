#pragma once

#include "dsp/InterpolatedDelay.h"

namespace tessan
{
// Reads and writes of the choruses' delay lines: a read lies the integer part
// of the delay back from the write index, interpolated towards the slot before,
// and comes before the sample's write.
struct ChorusLine
{
    // Never outside the line, whatever the delay.
    static inline float read (const InterpolatedDelay& line, float samples) noexcept
    {
        const int size = line.bufferLength;
        if (size <= 1)
            return 0.0f;
        const float longest = (float) (size - 1);
        samples = samples > 0.0f ? (samples < longest ? samples : longest) : 0.0f;
        const int n = (int) samples;
        int k = line.writeIndex - n;
        if (k < 0)
            k += size;
        const float y0 = line.buffer[k];
        const float y1 = line.buffer[(k <= 0 ? size : k) - 1];
        return (y1 - y0) * (samples - (float) n) + y0;
    }

    static inline void write (InterpolatedDelay& line, float x) noexcept
    {
        if (line.bufferLength <= 1)
            return;
        line.buffer[line.writeIndex] = x;
        line.writeIndex = line.writeIndex + 1 >= line.bufferLength ? 0 : line.writeIndex + 1;
    }
};
} // namespace tessan
