#include "dsp/ZelCompressor.h"

#include <cmath>

namespace tessan
{
ZelCompressor::ZelCompressor()
{
    name = "Compressor";
    prepare (sampleRate, samplesPerBlock, numChannels);
}

void ZelCompressor::prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels)
{
    AudioComponent::prepare (newSampleRate, newSamplesPerBlock, newNumChannels);
    const auto length = (int) std::ceil (maximumLookAheadSeconds * newSampleRate) + 1;
    lookAheadBuffer.setSize (2, length);
    gainBuffer.setSize (2, length);
    clearRunningState();
}

void ZelCompressor::clearRunningState()
{
    lookAheadBuffer.clear();
    gainBuffer.clear();
    bufferPosition = 0;
}
} // namespace tessan
