#pragma once

#include "AdvanceUITab.h"
#include "GeneralTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The settings page: the general tab above the skin colours tab.
class SettingsComponent : public juce::Component
{
public:
    SettingsComponent();
    ~SettingsComponent() override;

    void resized() override;

    GeneralTab generalTab;
    AdvanceUITab colourTab;
    // Set and cleared by the main window's timer while the rainbow runs.
    bool rainbowActive = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};
