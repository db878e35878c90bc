#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/SineLFO.h"

#include <algorithm>
#include <atomic>
#include <cmath>

// What the tremolo, the vibrato and the auto-panner share: a rate and a depth
// set from any thread and taken over by the audio thread at each block, their
// two modulation inputs and the sine LFO the rate drives.
class LFOEffect : public tessan::AudioComponent
{
public:
    LFOEffect (const juce::String& effectName, float initialRate, float initialDepth);

    // Any thread. The audio thread takes them over at the start of each block.
    void setRate (float hertz);
    void setDepth (float newDepth);

    void setSampleRate (double newSampleRate) override;

    std::atomic<float> rate;
    std::atomic<float> depth;
    // Destination indices into modulationBuffers (-1 until bound) and the
    // matrix's destination-buffer table (null for none).
    int rateDestination = -1;
    int depthDestination = -1;
    float* const* modulationBuffers = nullptr;

    // Audio thread only.
    float rateBase;
    tessan::SineLFO lfo;

protected:
    struct BlockInputs
    {
        const float* rate = nullptr;
        const float* depth = nullptr;
    };
    // Takes the rate over into the LFO; the block's modulation buffers.
    BlockInputs beginBlock();

    // For this sample, rateBase + scale x the modulation, at least minimum.
    inline void modulateRate (const float* buffer, int i, float scale, float minimum) noexcept
    {
        if (buffer == nullptr || !std::isfinite (buffer[i]))
            return;
        const float r = std::max (rateBase + scale * buffer[i], minimum);
        lfo.frequency = r;
        lfo.increment = (float) ((double) r / lfo.oscillatorSampleRate);
    }

    // d + scale x the modulation, within lowest and highest; d without one.
    static inline float modulatedDepth (const float* buffer, int i, float d, float scale, float lowest,
                                        float highest) noexcept
    {
        if (buffer == nullptr || !std::isfinite (buffer[i]))
            return d;
        return juce::jlimit (lowest, highest, scale * buffer[i] + d);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOEffect)
};
