#include "ui/WindowPointer.h"

#include "support/MessageLoop.h"

namespace tavori::test
{
void WindowPointer::attachPointer (juce::Component& window)
{
    pointerWindow = &window;
    peer = window.getPeer();
}

void WindowPointer::send (juce::Component* c, juce::Point<float> at, juce::ModifierKeys mods)
{
    time += 300;
    const auto inWindow = pointerWindow->getLocalPoint (c, at);
    const auto onScreen = pointerWindow->localPointToGlobal (inWindow).roundToInt();
    // The X server answers the pointer's move with a motion event of its own,
    // which JUCE hands on with the buttons it believes are down. Those are made
    // this event's buttons, and that motion is let in first, so that a late one
    // never lands between two of ours and cuts a drag into a release and a
    // fresh press.
    juce::ModifierKeys::currentModifiers =
        juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (
            mods.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);
    auto pointer = juce::Desktop::getInstance().getMainMouseSource();
    const bool moves = juce::Desktop::getMousePosition() != onScreen;
    juce::Desktop::setMousePosition (onScreen);
    // Only a move onto one of our windows comes back as an event.
    if (moves && juce::Desktop::getMousePosition() == onScreen &&
        pointerWindow->getScreenBounds().contains (onScreen))
        runMessageLoopUntil ([&] { return pointer.getScreenPosition().roundToInt() == onScreen; }, 5000);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, mods,
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, time);
    pumpMessages (5);
}

void WindowPointer::click (juce::Component* c, juce::Point<float> at)
{
    send (c, at, {});
    send (c, at, left);
    send (c, at, {});
}
} // namespace tavori::test
