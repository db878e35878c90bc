/*
 * Turns clicks on the name and on the switch into one listener call, with a flag telling which was
 * hit. The name button's toggle state is also copied to the switch, so the switch can draw itself
 * for a selected tab.
 */
#include "pages/effects/EffectTab.h"

EffectTab::EffectTab (int index, const juce::String& name)
    : tabIndex (index)
{
    addAndMakeVisible (nameButton);
    onOffButton.setTooltip ("Enable or disable");
    addAndMakeVisible (onOffButton);
    // The name button spans the whole tab, so without this it could cover the switch and take its
    // clicks.
    onOffButton.setAlwaysOnTop (true);
    onOffButton.addListener (this);
    nameButton.addListener (this);
    // The tab is selected on the press, before any drag starts.
    nameButton.setTriggeredOnMouseDown (true);
    nameButton.setTooltip ("Drag and drop to reorder the effects.");
    nameButton.setButtonText (name);
}

EffectTab::~EffectTab()
{
    onOffButton.removeListener (this);
    nameButton.removeListener (this);
}

void EffectTab::resized()
{
    onOffButton.setBoundsRelative (0.05f, 0.08f, 0.14f, 0.9f);
    nameButton.setBoundsRelative (0.01f, 0.0f, 1.0f, 1.0f);
}

void EffectTab::addListener (Listener* listener)
{
    listeners.add (listener);
}

void EffectTab::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void EffectTab::buttonClicked (juce::Button* button)
{
    if (button != &onOffButton && button != &nameButton)
        return;
    const bool onOff = button == &onOffButton;
    // Copied before the call, so each listener gets the same name and index even if an earlier one
    // changes the tab.
    const auto name = nameButton.getButtonText();
    const int index = tabIndex;
    listeners.call ([&] (Listener& l) { l.effectTabChanged (onOff, button, index, name); });
}

void EffectTab::buttonStateChanged (juce::Button* button)
{
    if (button != &nameButton)
        return;
    onOffButton.onSelectedTab = nameButton.getToggleState();
    onOffButton.repaint();
}
