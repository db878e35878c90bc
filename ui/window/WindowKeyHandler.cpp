#include "window/WindowKeyHandler.h"

#include "window/MainUI.h"

WindowKeyHandler::WindowKeyHandler (MainUI& w)
    : window (w)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

WindowKeyHandler::~WindowKeyHandler()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    for (auto& control : focusedControls)
        if (control != nullptr)
            control->removeKeyListener (this);
}

bool WindowKeyHandler::isArrow (const juce::KeyPress& key)
{
    return key == juce::KeyPress::upKey || key == juce::KeyPress::downKey;
}

bool WindowKeyHandler::listensTo (const juce::Component& control) const
{
    for (const auto& listened : focusedControls)
        if (listened == &control)
            return true;
    return false;
}

void WindowKeyHandler::globalFocusChanged (juce::Component* focused)
{
    // Text is edited with the arrows; everything else of the window steps presets.
    if (focused == nullptr || !window.isParentOf (focused) ||
        dynamic_cast<juce::TextEditor*> (focused) != nullptr)
        return;
    focusedControls.removeIf ([] (const auto& control) { return control == nullptr; });
    if (listensTo (*focused))
        return;
    focusedControls.add (focused);
    focused->addKeyListener (this);
}

bool WindowKeyHandler::keyPressed (const juce::KeyPress& key)
{
    // The arrows browse presets, so they must never reach the keyboard page.
    if (key == juce::KeyPress::upKey)
    {
        window.presetBrowser->previousPreset();
        return true;
    }
    if (key == juce::KeyPress::downKey)
    {
        window.presetBrowser->nextPreset();
        return true;
    }
    return window.bottomScreen->keys->keyPressed (key);
}

bool WindowKeyHandler::keyStateChanged (bool isKeyDown)
{
    return window.bottomScreen->keys->keyStateChanged (isKeyDown);
}

bool WindowKeyHandler::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (origin == nullptr)
        return false;
    if (origin != window.getTopLevelComponent())
        return isArrow (key) && listensTo (*origin) && keyPressed (key);
    return keyPressed (key);
}

bool WindowKeyHandler::keyStateChanged (bool isKeyDown, juce::Component* origin)
{
    if (origin == nullptr || origin != window.getTopLevelComponent())
        return false;
    return keyStateChanged (isKeyDown);
}

void WindowKeyHandler::takeKeyboardFocusOnce()
{
    auto& keys = *window.bottomScreen->keys;
    // Taken once, when the window is first on screen (a window not yet mapped
    // refuses it, so a few ticks may pass); afterwards the focus goes where the
    // user clicks.
    if (!keyboardFocusTaken && keys.isShowing())
    {
        keys.grabKeyboardFocus();
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        keyboardFocusTaken = (focused != nullptr && (focused == &window || window.isParentOf (focused))) ||
                             ++keyboardFocusAttempts >= maxKeyboardFocusAttempts;
    }
}
