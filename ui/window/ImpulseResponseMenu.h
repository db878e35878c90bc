#pragma once

#include "state/StringParameter.h"
#include "widgets/IRDropButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainUI;

namespace tessan
{
class PluginState;
}

// The main window's impulse-response button: the menu of the data folder's
// impulse responses it opens, the ".wav" files dropped on it (copied into that
// folder and loaded), and its caption, which follows the state's impulse
// response name.
//
// Threads: message thread only.
class ImpulseResponseMenu : public IRDropButton::FileListener, public tessan::StringParameter::Listener
{
public:
    ImpulseResponseMenu (MainUI& window, tessan::PluginState& state);

    // The "*.wav" files directly in the data folder's "Impulse Responses",
    // naturally sorted; item i + 1 is file i, ticked when it is the caption.
    juce::PopupMenu buildImpulseResponseMenu (juce::Array<juce::File>& files) const;
    juce::File getImpulseResponseFolder() const;
    void showImpulseResponseMenu();
    void IRDropped (juce::File file) override;
    void StringChanged (juce::String name, juce::String value) override;
    // Shows the name on the button, repainting only when it changes.
    void showName (const juce::String& name);

private:
    MainUI& window;
    tessan::PluginState& state;

    JUCE_DECLARE_NON_COPYABLE (ImpulseResponseMenu)
};
