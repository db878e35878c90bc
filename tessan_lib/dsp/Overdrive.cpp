/*
 * Saturates with tanh, either one sample at a time from the plain drive or in stereo blocks from
 * the ramp.
 */
#include "dsp/Overdrive.h"

#include <cmath>

namespace tessan
{
float Overdrive::process (float sample)
{
    const auto d = driveOffset + drive;
    return d > 1.0f ? std::tanh (d * sample) : sample;
}

void Overdrive::process (float* left, float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Taken once per frame, so both channels share it.
        const auto d = smoothedDrive.getNextValue() + driveOffset;
        if (d > 1.0f)
        {
            left[i] = std::tanh (left[i] * d);
            right[i] = std::tanh (right[i] * d);
        }
    }
}
} // namespace tessan
