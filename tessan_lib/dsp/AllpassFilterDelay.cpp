/*
 * Steps the allpass by one sample, reading the line before the new value is written.
 */
#include "dsp/AllpassFilterDelay.h"

namespace tessan
{
float AllpassFilterDelay::process (float x)
{
    // Without a buffer the input passes unchanged.
    if (bufferLength <= 0)
        return x;

    const float d = readInterpolated();
    const float v = x + coefficient * d;
    buffer[writeIndex] = v;
    advance();
    return d - coefficient * v;
}
} // namespace tessan
