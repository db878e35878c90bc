#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavori::test
{
// A left-button event at a position of the component, from the desktop's
// main mouse source, as the component's own mouse callbacks receive it.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                               int numberOfClicks = 1);
void mouseDownAt (juce::Component& component, juce::Point<float> position);
void mouseUpAt (juce::Component& component, juce::Point<float> position);
} // namespace tavori::test
