/*
 * Each call replaces the stored file and raises the count, even for a repeated file.
 */
#include "dsp/ConvolutionReverb.h"

namespace tessan
{
ConvolutionReverb::ConvolutionReverb()
    : ReverbBase ("Convolver")
{
}

void ConvolutionReverb::loadImpulseResponse (const juce::File& file, bool, size_t)
{
    impulseResponse = file;
    ++impulseResponsesGiven;
}
} // namespace tessan
