#pragma once

#include "widgets/OnOffButton.h"

#include "ui/ImageToggleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One tab of the effect page: the effect's name as a toggle that selects the
// tab when pressed, and its on/off switch on top of it.
class EffectTab : public juce::Component, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // onOff: the switch was clicked (else the name); the tab's effect index and name.
        virtual void effectTabChanged (bool onOff, juce::Button* button, int tabIndex, juce::String name) = 0;
    };

    EffectTab (int tabIndex = 0, const juce::String& name = {});
    ~EffectTab() override;

    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;

    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button* button) override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    OnOffButton onOffButton;
    juce::ListenerList<Listener> listeners;
    tessan::ImageToggleButton nameButton;
    int tabIndex = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectTab)
};
