#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace tavori::test
{
// Gives every test process a private settings root and JUCE's message manager,
// so that no test ever touches the user's own files.
class TestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

    // The temporary folder that XDG_DATA_HOME points at for this process.
    static juce::File getDataHome();

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};
} // namespace tavori::test
