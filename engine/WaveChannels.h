#pragma once

#include "Wave.h"

// The two channel arrays of a loaded Wave. A loaded Wave always holds two
// channels; anything else reads as empty and plays nothing.
struct WaveChannels
{
    const float* left = nullptr;
    const float* right = nullptr;
    int length = 0;

    // Valid only below length - 1: the read uses the next sample too.
    bool canReadAt (double pos) const { return left != nullptr && pos >= 0.0 && pos < (double) (length - 1); }

    // Linear interpolation between the samples around pos.
    void readAt (double pos, float& l, float& r) const
    {
        const auto i = (int) pos;
        const auto f = (float) (pos - (double) i);
        l = left[i] * (1.0f - f) + left[i + 1] * f;
        r = right[i] * (1.0f - f) + right[i + 1] * f;
    }

    static WaveChannels of (const Wave* w)
    {
        if (w == nullptr || w->buffer == nullptr || w->buffer->getNumChannels() < 2)
            return {};
        return { w->buffer->getReadPointer (0), w->buffer->getReadPointer (1), w->buffer->getNumSamples() };
    }
};
