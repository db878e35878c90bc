#pragma once

#include "OnOffButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One tab of the effect page: the effect's name, which selects its panel,
// and its on/off switch.
class EffectTab : public juce::Component
{
public:
    EffectTab (const juce::String& name, int effectIndex);
    ~EffectTab() override;

    // Marks the tab as the selected one (toggle states, no notification).
    void setSelected (bool selected);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextButton nameButton;
    OnOffButton onOffButton;
    const int effectIndex;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectTab)
};
