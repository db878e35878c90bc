#pragma once

#include "EffectComponent.h"
#include "EffectTab.h"

#include "state/EffectRackOrder.h"
#include "ui/ZelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class PluginState;
}

// The effect page: one tab per rack slot in the rack's order, with the
// effect's on/off switch, and the selected effect's panel beside them.
class MultiFXComponent : public juce::Component,
                         public tessan::EffectRackOrder::Listener,
                         public juce::Button::Listener
{
public:
    MultiFXComponent();
    ~MultiFXComponent() override;

    // Takes the rack's order (may be null) and listens to it.
    void setEffectRackOrder (tessan::EffectRackOrder* order);
    // One tab and one panel per effect name, the panels bound to the state.
    void createEffectTabs (tessan::PluginState& state);
    // Shows panel index alone and marks its tab.
    void selectEffect (int index);

    void effectOrderChanged() override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::StringArray effectNames;
    juce::String rackName;
    tessan::EffectRackOrder* rackOrder = nullptr;
    tessan::PluginState* state = nullptr;
    tessan::ZelComboBox inputBox{ false };
    juce::Label inputLabel;
    float tabHeightFraction = 0.08f;
    int selectedEffect = 0;
    // Tab i and panel i belong to effect i of effectNames.
    juce::OwnedArray<EffectTab> tabs;
    juce::OwnedArray<EffectComponent> panels;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXComponent)
};
