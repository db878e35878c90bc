#pragma once

#include "state/ZelAudioProcessor.h"

namespace tavori::test
{
// The least concrete processor: the framework base with a stereo output and no audio work.
class TestProcessor : public tessan::ZelAudioProcessor
{
public:
    TestProcessor();

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    int presetLoadedCalls = 0;
    void presetLoaded() override { ++presetLoadedCalls; }
};
} // namespace tavori::test
