/*
 * Makes left-button events and hands them straight to a component's mouse callbacks, without a
 * window or the message loop.
 */
#include "ui/MouseSimulation.h"

namespace tavori::test
{
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, int numberOfClicks)
{
    const auto now = juce::Time::getCurrentTime();
    // The position and time also serve as those of the button press, so the event shows no drag
    // distance and no hold time.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &component, &component, now, position, now, numberOfClicks, false);
}

void mouseDownAt (juce::Component& component, juce::Point<float> position)
{
    component.mouseDown (mouseEventAt (component, position));
}

void mouseUpAt (juce::Component& component, juce::Point<float> position)
{
    component.mouseUp (mouseEventAt (component, position));
}
} // namespace tavori::test
