#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavori::test
{
// The component and its children painted into an image at a scale, over a
// background (the pages draw none of their own).
juce::Image paintAtScale (juce::Component& component, float scale,
                          juce::Colour background = juce::Colours::transparentBlack);

// Writes the image to $TAVORI_SNAPSHOT_DIR/<name>.png when that is set, to
// look at; otherwise does nothing.
void saveSnapshot (const juce::Image& image, const juce::String& name);
} // namespace tavori::test
