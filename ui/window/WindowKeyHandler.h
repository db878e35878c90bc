#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainUI;

// The main window's keys: up and down step through the presets; every other
// key plays the keyboard page. As a key listener of the editor's top-level
// component it acts only for that component's own keys. Every control of the
// window that takes the focus (text editors aside) gets it as a key listener
// too, for up and down only: a listener hears a key before the control does,
// so a preset box or list that took the focus cannot swallow the arrows. It
// also gives the
// keyboard page the focus once, when the window is first on screen, so that
// the computer keyboard plays before anything is clicked.
//
// Threads: message thread only.
class WindowKeyHandler : public juce::KeyListener, private juce::FocusChangeListener
{
public:
    explicit WindowKeyHandler (MainUI& window);
    ~WindowKeyHandler() override;

    bool keyPressed (const juce::KeyPress& key);
    bool keyStateChanged (bool isKeyDown);
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;

    // True once the control took the focus and this handler listens to it
    // (the desktop reports a focus change asynchronously).
    bool listensTo (const juce::Component& control) const;

    // Called by the window's timer until the focus is taken.
    void takeKeyboardFocusOnce();

    // The keyboard page took the focus when the window first showed.
    bool keyboardFocusTaken = false;
    int keyboardFocusAttempts = 0;
    static constexpr int maxKeyboardFocusAttempts = 30;

private:
    void globalFocusChanged (juce::Component* focused) override;
    static bool isArrow (const juce::KeyPress& key);

    MainUI& window;
    // The controls this handler listens to, so that it leaves none behind.
    juce::Array<juce::Component::SafePointer<juce::Component>> focusedControls;

    JUCE_DECLARE_NON_COPYABLE (WindowKeyHandler)
};
