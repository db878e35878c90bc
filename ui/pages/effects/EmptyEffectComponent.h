#pragma once

#include "pages/effects/EffectComponent.h"

// The panel of "----" and of any effect name the effect page does not know:
// no children, and binding changes nothing.
class EmptyEffectComponent : public EffectComponent
{
public:
    EmptyEffectComponent() = default;

    void bindToState (tessan::PluginState&, juce::String) override {}
    void linkKnobsToDestinations (juce::String) override {}
    void unbindFromState() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmptyEffectComponent)
};
