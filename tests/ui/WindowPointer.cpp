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
    juce::Desktop::setMousePosition (pointerWindow->localPointToGlobal (inWindow).roundToInt());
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
