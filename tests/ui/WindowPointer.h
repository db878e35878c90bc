#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavori::test
{
// Pointer events for a window on the desktop, delivered through its peer as
// the desktop delivers them. The real pointer goes along, so an event the X
// server sends for it (a window mapped or raised under it) lands where ours
// do. A base of the window tests' fixtures.
class WindowPointer
{
protected:
    // Once the window is on the desktop; `peer` stays null when it has none.
    void attachPointer (juce::Component& window);

    // One event at a point of c, 300 ms after the last (never a double
    // click); the messages it posts are run.
    void send (juce::Component* c, juce::Point<float> at, juce::ModifierKeys mods);
    // Moves there, presses and releases the left button.
    void click (juce::Component* c, juce::Point<float> at);
    void click (juce::Component* c) { click (c, c->getLocalBounds().getCentre().toFloat()); }

    const juce::ModifierKeys left{ juce::ModifierKeys::leftButtonModifier };
    juce::ComponentPeer* peer = nullptr;

private:
    juce::Component* pointerWindow = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace tavori::test
