/*
 * Pairs a name button with an on/off button in one tab. The selection is kept in the name button's
 * toggle state, which setSelected writes and paint reads to draw the highlight.
 */
#include "EffectTab.h"

EffectTab::EffectTab (const juce::String& name, int index)
    : effectIndex (index)
{
    nameButton.setButtonText (juce::translate (name));
    // A click must not flip the toggle state by itself, because that state marks the selected tab.
    nameButton.setClickingTogglesState (false);
    addAndMakeVisible (nameButton);
    addAndMakeVisible (onOffButton);
}

EffectTab::~EffectTab() = default;

void EffectTab::setSelected (bool selected)
{
    nameButton.setToggleState (selected, juce::dontSendNotification);
    onOffButton.onSelectedTab = selected;
    onOffButton.repaint();
    repaint();
}

void EffectTab::paint (juce::Graphics& g)
{
    if (nameButton.getToggleState())
    {
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillRect (getLocalBounds());
    }
}

void EffectTab::resized()
{
    auto area = getLocalBounds().reduced (2);
    // Makes a square switch: a tab 40 high leaves 36, and a margin of 7 gives 22 by 22.
    onOffButton.setBounds (area.removeFromLeft (area.getHeight()).reduced (area.getHeight() / 5));
    nameButton.setBounds (area);
}
