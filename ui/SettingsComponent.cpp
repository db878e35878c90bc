#include "SettingsComponent.h"

SettingsComponent::SettingsComponent()
{
    addAndMakeVisible (generalTab);
    addAndMakeVisible (colourTab);
}

SettingsComponent::~SettingsComponent() = default;

void SettingsComponent::resized()
{
    auto area = getLocalBounds();
    generalTab.setBounds (area.removeFromTop (area.getHeight() * 2 / 3));
    colourTab.setBounds (area);
}
