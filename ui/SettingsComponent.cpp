#include "SettingsComponent.h"

SettingsComponent::SettingsComponent()
{
    tabs = std::make_unique<TabbedScreen>();
    tabs->layout = TabbedScreen::barAtTop;
    addAndMakeVisible (tabs.get());

    generalTab = std::make_unique<GeneralTab>();
    tabs->addTab ("General", generalTab.get(), false);
    colourTab = std::make_unique<AdvanceUITab>();
    tabs->addTab ("GUI Colours", colourTab.get(), false);
    tabs->setTabToShow (0);
}

SettingsComponent::~SettingsComponent()
{
    // The colour tab saves the colours of the skin the general tab names.
    colourTab.reset();
    tabs.reset();
    generalTab.reset();
}

void SettingsComponent::resized()
{
    tabs->setBounds (0, 10, getWidth(), getHeight());
}
