#pragma once

#include "dsp/ReverbBase.h"

namespace tessan
{
// The "Convolver" algorithm. Until the convolution engine is built it only
// records which impulse response it was given and passes audio through; no
// file is read.
class ConvolutionReverb : public ReverbBase
{
public:
    ConvolutionReverb();

    // Message thread only, under the processor's callback lock.
    void loadImpulseResponse (const juce::File& file, bool, size_t size) override;

    juce::File impulseResponse;
    juce::int32 impulseResponsesGiven = 0;
};
} // namespace tessan
