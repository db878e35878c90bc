#pragma once

#include "dsp/AudioComponent.h"

namespace tessan
{
// A fractional delay line: a circular buffer read with linear interpolation
// between the whole-delay sample and the next older one, with a fixed output
// gain. Owners size the buffer when the sample rate is set and run the
// one-sample process inline in their own loops.
class InterpolatedDelay : public AudioComponent
{
public:
    InterpolatedDelay();
    ~InterpolatedDelay() override = default;

    // Delay in milliseconds at the component's sample rate. The read position
    // is placed trunc(delay) behind the write position; a delay at or beyond
    // the buffer length wraps round the buffer instead of reading outside it.
    void setDelay (double milliseconds);
    // Allocates n zeroed floats and resets both indices, but only when n
    // differs from the current length: an unchanged length keeps the audio.
    // Never from the audio thread.
    void setBufferLength (int newLength);
    // Zeroes the buffer, resets the indices and sets the stored delay again.
    void clear();
    // A read t samples back from the write position. After the current sample
    // has been written, tap (t) lies t - 1 samples behind the newest input.
    float tap (float t) const;

    using AudioComponent::process;
    // 0 ms passes x times the gain and writes nothing.
    float process (float x) override;

    double delaySamples = 0.0;
    float gain = 1.0f;
    juce::HeapBlock<float> buffer;
    int readIndex = 0;
    int writeIndex = 0;
    int bufferLength = 0;
    double delayMilliseconds = 0.0;
    float gainDecibels = 0.0f;
    // delaySamples - trunc (delaySamples), kept from setDelay.
    float fraction = 0.0f;

protected:
    // The interpolated read at readIndex; the neighbour of slot 0 is the last slot.
    inline float readInterpolated() const noexcept
    {
        const float y0 = buffer[readIndex];
        const float y1 = buffer[(readIndex <= 0 ? bufferLength : readIndex) - 1];
        return y0 + (y1 - y0) * fraction;
    }

    inline void advance() noexcept
    {
        if (++writeIndex >= bufferLength)
            writeIndex = 0;
        if (++readIndex >= bufferLength)
            readIndex = 0;
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InterpolatedDelay)
};
} // namespace tessan
