#pragma once

#include "pages/presets/AdvanceUITab.h"
#include "pages/presets/GeneralTab.h"
#include "window/TabbedScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The settings page of the centre tab screen: a tab screen with the
// "General" tab and the "GUI Colours" tab.
//
// Threads: message thread only.
class SettingsComponent : public juce::Component
{
public:
    SettingsComponent();
    ~SettingsComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // Set by the main window while colour cycling runs.
    bool rainbowActive = false;
    TabbedScreen tabs;
    GeneralTab generalTab;
    // Goes first, saving the colours of the skin the general tab names.
    AdvanceUITab colourTab;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};
