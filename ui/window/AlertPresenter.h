#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Where the window shows its asynchronous alerts. The installed presenter
// shows JUCE's alert window; tests install one that records the alert and
// answers it.
class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;

    // Message thread. Returns at once. One button (or none: JUCE's OK) gives a
    // message box, two an OK/cancel box. done, when set, gets 1 for the first
    // button and 0 for the second or a dismissal, possibly after this returns.
    virtual void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                       const juce::StringArray& buttons, juce::Component* associated,
                       std::function<void (int)> done) = 0;

    // The installed presenter, or the one that shows JUCE's alert window.
    static AlertPresenter& get();
    // Installs a presenter (not owned); null puts JUCE's back.
    static void set (AlertPresenter* presenter);
};
