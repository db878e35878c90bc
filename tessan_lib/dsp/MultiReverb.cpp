/*
 * Forwards settings to every algorithm but audio only to the selected one, so the idle ones keep
 * their state until they are chosen again. Algorithms must be added before the settings arrive: a
 * later one misses them, except the high cut, which is sent again whenever the rate is set.
 */
#include "dsp/MultiReverb.h"

namespace tessan
{
MultiReverb::~MultiReverb()
{
    for (int i = algorithms.size(); --i >= 0;)
        algorithms.remove (i);
}

void MultiReverb::setAlgorithm (int index)
{
    currentAlgorithm.exchange (juce::jlimit (0, (int) numAlgorithms - 1, index));
}

void MultiReverb::process (float* left, float* right, int numSamples)
{
    // The array gives null for an index it does not hold, and the block then passes through
    // unchanged.
    if (auto* algorithm = algorithms[currentAlgorithm.load()])
        algorithm->process (left, right, numSamples);
}

void MultiReverb::prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels)
{
    AudioComponent::setSampleRate (newSampleRate);
    samplesPerBlock = newSamplesPerBlock;
    numChannels = newNumChannels;
    for (auto* a : algorithms)
        a->prepare (newSampleRate, newSamplesPerBlock, newNumChannels);
    // Must follow the new rate, because the conversion from hertz depends on it.
    sendHighCut();
}

void MultiReverb::setSampleRate (double newSampleRate)
{
    AudioComponent::setSampleRate (newSampleRate);
    for (auto* a : algorithms)
        a->setSampleRate (newSampleRate);
    sendHighCut();
}

float MultiReverb::highCutCoefficient (float hertz, double rate)
{
    // 12000 Hz at a rate of 48000 gives 1 - 0.5 = 0.5. A rate of 0 gives an infinity or NaN, which
    // becomes 0.
    const auto value = (float) (1.0 + (double) hertz / (rate * -0.5));
    return std::isfinite (value) ? juce::jmax (-0.99f, value) : 0.0f;
}

void MultiReverb::sendHighCut()
{
    // Until a high cut is given the algorithms keep their own coefficients; converting the initial
    // 0 Hz would send 1, at which a one-pole low-pass never moves.
    if (!highCutGiven)
        return;
    const float value = highCutInHertz ? highCutCoefficient (highCutValue, sampleRate) : highCutValue;
    for (auto* a : algorithms)
        a->setHighCut (value);
}

void MultiReverb::setHighCut (float hertz)
{
    highCutValue = hertz;
    highCutGiven = true;
    sendHighCut();
}

void MultiReverb::setPreDelay (float milliseconds)
{
    for (auto* a : algorithms)
        a->setPreDelay (milliseconds);
}

void MultiReverb::setDecayTime (float value)
{
    for (auto* a : algorithms)
        a->setDecayTime (value);
}

void MultiReverb::setDamping (float value)
{
    for (auto* a : algorithms)
        a->setDamping (value);
}

void MultiReverb::setMix (float value)
{
    mix = value;
    for (auto* a : algorithms)
        a->setMix (value);
}

void MultiReverb::setModulationDepth (double depth)
{
    for (auto* a : algorithms)
        a->setModulationDepth (depth);
}

void MultiReverb::setWidth (float value)
{
    width = value;
    for (auto* a : algorithms)
        a->setWidth (value);
}

void MultiReverb::loadImpulseResponse (const juce::File& file, bool flag, size_t size)
{
    for (auto* a : algorithms)
        a->loadImpulseResponse (file, flag, size);
}

void MultiReverb::reset()
{
    for (auto* a : algorithms)
        a->reset();
}
} // namespace tessan
