#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainUI;

// The main window's keys: up and down step through the presets; every other
// key plays the keyboard page. As a key listener of the editor's top-level
// component it acts only for that component's own keys. It also gives the
// keyboard page the focus once, when the window is first on screen, so that
// the computer keyboard plays before anything is clicked.
//
// Threads: message thread only.
class WindowKeyHandler : public juce::KeyListener
{
public:
    explicit WindowKeyHandler (MainUI& window);

    bool keyPressed (const juce::KeyPress& key);
    bool keyStateChanged (bool isKeyDown);
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;

    // Called by the window's timer until the focus is taken.
    void takeKeyboardFocusOnce();

    // The keyboard page took the focus when the window first showed.
    bool keyboardFocusTaken = false;
    int keyboardFocusAttempts = 0;
    static constexpr int maxKeyboardFocusAttempts = 30;

private:
    MainUI& window;

    JUCE_DECLARE_NON_COPYABLE (WindowKeyHandler)
};
