#include "dsp/MultiReverb.h"

#include "dsp/ConvolutionReverb.h"

namespace tessan
{
MultiReverb::MultiReverb()
    : ReverbBase ("Reverb")
{
    algorithms.add (new ReverbBase ("Plate"));
    algorithms.add (new ReverbBase ("Room"));
    algorithms.add (new ReverbBase ("AR1"));
    algorithms.add (new ConvolutionReverb());
}

void MultiReverb::setAlgorithm (int index)
{
    selectedAlgorithm.store (juce::jlimit (0, (int) numAlgorithms - 1, index));
}

void MultiReverb::process (float* left, float* right, int numSamples)
{
    algorithms.getUnchecked (selectedAlgorithm.load())->process (left, right, numSamples);
}

void MultiReverb::prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels)
{
    ReverbBase::prepare (newSampleRate, newSamplesPerBlock, newNumChannels);
    for (auto* a : algorithms)
        a->prepare (newSampleRate, newSamplesPerBlock, newNumChannels);
}

void MultiReverb::setPreDelay (float milliseconds)
{
    ReverbBase::setPreDelay (milliseconds);
    for (auto* a : algorithms)
        a->setPreDelay (milliseconds);
}

void MultiReverb::setHighCut (float hertz)
{
    ReverbBase::setHighCut (hertz);
    for (auto* a : algorithms)
        a->setHighCut (hertz);
}

void MultiReverb::setDecayTime (float size)
{
    ReverbBase::setDecayTime (size);
    for (auto* a : algorithms)
        a->setDecayTime (size);
}

void MultiReverb::setDamping (float amount)
{
    ReverbBase::setDamping (amount);
    for (auto* a : algorithms)
        a->setDamping (amount);
}

void MultiReverb::setMix (float wet)
{
    ReverbBase::setMix (wet);
    for (auto* a : algorithms)
        a->setMix (wet);
}

void MultiReverb::setModulationDepth (float depth)
{
    ReverbBase::setModulationDepth (depth);
    for (auto* a : algorithms)
        a->setModulationDepth (depth);
}

void MultiReverb::setWidth (float stereoWidth)
{
    ReverbBase::setWidth (stereoWidth);
    for (auto* a : algorithms)
        a->setWidth (stereoWidth);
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
