#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The shared menu of the 63 modulation destinations, grouped as the sound is
// laid out. Item id = destination index + 1 (id 0 means dismissed).
juce::PopupMenu buildDestinationsMenu (int currentIndex);

// Shows the menu at the target through the installed MenuPresenter, with the
// current destination ticked, and waits until it closes. Returns the chosen
// destination index (0..62), or -1 when the menu was dismissed.
int openDestinationsMenu (juce::Component* target, int currentIndex);
