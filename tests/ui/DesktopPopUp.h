#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tavori::test
{
// Picks an item of a JUCE pop-up menu on the desktop with mouse events sent
// through the windows' peers. Test processes share one X display, and a window
// of another process taking the focus dismisses a pop-up; a pick that never
// took effect is therefore tried again with the menu opened anew.
class DesktopPopUp
{
public:
    // `opener` is where a click on `window` (a component on the desktop) opens
    // the menu, in the window's own coordinates. `picked` says whether the
    // choice has taken effect.
    DesktopPopUp (juce::Component& window, juce::Point<float> opener);

    bool pick (int itemIndex, int minimumItems, const std::function<bool()>& picked, int attempts = 3);

    // The pop-up's window: the desktop component that is neither ours nor a tooltip.
    juce::Component* findMenuWindow() const;

private:
    void send (juce::ComponentPeer& target, juce::Point<float> position, juce::ModifierKeys mods);

    juce::Component& window;
    juce::Point<float> opener;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace tavori::test
