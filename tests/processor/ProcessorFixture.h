#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavori::test
{
// A TavoriAudioProcessor on this process's private settings root, which is
// emptied before and after each test, so that every test starts as a first
// start on a clean machine unless it writes files before build().
class ProcessorFixture : public ::testing::Test
{
protected:
    ProcessorFixture();
    ~ProcessorFixture() override;

    // The settings root the processor's state will use.
    static juce::File settingsRoot();
    static juce::File dataFolder();

    TavoriAudioProcessor& build();

    tessan::ZelAudioParameter& parameter (const juce::String& id) const;
    // Sets a parameter by its ranged value, as a control would.
    void setRanged (const juce::String& id, float value) const;
    void setNormalised (const juce::String& id, float value) const;

    std::unique_ptr<TavoriAudioProcessor> processor;
};
} // namespace tavori::test
