#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Captions laid out in fixed boxes: a box narrower than its text in the
// label's font grows about its centre, so the text is shown whole and
// unsqueezed. Boxes wide enough are left as they are.
class CaptionFit
{
public:
    static void widenToText (juce::Label& label);
    // Every caption widened about its centre; a box taller than needed keeps its height.
    static void widenToText (std::initializer_list<juce::Label*> labels);
};
