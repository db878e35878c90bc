#pragma once

#include <juce_core/juce_core.h>

class MainUI;

namespace tessan
{
class PluginState;
}

// The main window's own controls on the state: the parameter bindings of the
// filter panel, the master section, the voice settings, the window's copies
// of the reverb, delay and chorus controls and the sequencer page; the knobs'
// modulation rings on their destinations' display values; and the component
// IDs by which a modulation drop finds its destination.
//
// Threads: message thread only.
class ControlBindings
{
public:
    ControlBindings (MainUI& window, tessan::PluginState& state);

    void bindVoiceControlsToLayer (juce::String layer);
    // Points each modulatable control at its destination's display value.
    void linkDestinationsToKnobs();
    void setComponentIds();
    void connectSequencerPage();
    // What the bound parameters do not refresh themselves after a preset load.
    void refreshAfterPresetLoad();
    // Before any child goes: no parameter may keep a pointer to a widget.
    void unbindAll();

private:
    MainUI& window;
    tessan::PluginState& state;

    JUCE_DECLARE_NON_COPYABLE (ControlBindings)
};
