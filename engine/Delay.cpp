/*
 * Allocates a stereo pair of delay lines for the longest delay at the given rate, and zeroes them
 * together with their positions and filter states.
 */
#include "Delay.h"

#include <algorithm>
#include <cmath>

Delay::Delay()
{
    name = "Delay";
    // Gives the lines a size from the base's default settings, before any outside call to prepare.
    prepare (sampleRate, samplesPerBlock, numChannels);
}

void Delay::prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels)
{
    tessan::AudioComponent::prepare (newSampleRate, newSamplesPerBlock, newNumChannels);
    // At 44.1 kHz this is 4 * 44100 + 1 = 176401 samples.
    const auto length = (size_t) std::ceil (maximumDelaySeconds * newSampleRate) + 1;
    leftLine.assign (length, 0.0f);
    rightLine.assign (length, 0.0f);
    clearRunningState();
}

void Delay::clearRunningState()
{
    std::fill (leftLine.begin(), leftLine.end(), 0.0f);
    std::fill (rightLine.begin(), rightLine.end(), 0.0f);
    writePosition = 0;
    readPosition[0] = readPosition[1] = 0.0;
    filterState[0] = filterState[1] = 0.0f;
    lowCutState[0] = lowCutState[1] = 0.0f;
}
