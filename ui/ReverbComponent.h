#pragma once

#include "EffectComponent.h"
#include "IRDropButton.h"

// The reverb panel: type box, the six reverb knobs and the impulse-response
// button, shown only with the convolution reverb (item 4), which has no size
// or damping.
class ReverbComponent : public EffectComponent,
                        public IRDropButton::FileListener,
                        public juce::ComboBox::Listener
{
public:
    ReverbComponent();
    ~ReverbComponent() override;

    void bindToState (tessan::PluginState& state, const juce::String& rackName) override;
    void IRDropped (juce::File file) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void resized() override;

    // Shows the controls that belong to the selected type.
    void updateForAlgorithm();

    static constexpr int convolverItemId = 4;

    tessan::ZelComboBox algorithmBox{ false };
    IRDropButton impulseResponseButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbComponent)
};
