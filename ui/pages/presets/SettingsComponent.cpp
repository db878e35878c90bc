/*
 * Sets a tab screen 10 pixels down the page and fills it with two components this page owns,
 * opening on the first.
 */
#include "pages/presets/SettingsComponent.h"

SettingsComponent::SettingsComponent()
{
    tabs.layout = TabbedScreen::barAtTop;
    addAndMakeVisible (tabs);
    tabs.addTab ("General", &generalTab, false);
    tabs.addTab ("GUI Colours", &colourTab, false);
    tabs.setTabToShow (0);
}

SettingsComponent::~SettingsComponent() = default;

void SettingsComponent::resized()
{
    tabs.setBounds (0, 10, getWidth(), getHeight());
}
