#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class PluginState;
}

// The lower page of the atmosphere layer and the release sample, bound to
// the state it is built for.
class AtmosphereComponent : public juce::Component
{
public:
    explicit AtmosphereComponent (tessan::PluginState* state);
    ~AtmosphereComponent() override;

    void paint (juce::Graphics& g) override;

    tessan::PluginState* state = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AtmosphereComponent)
};
