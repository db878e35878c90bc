#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>
#include <vector>

class MainUI;

namespace tessan
{
class Knob;
class PluginState;
} // namespace tessan

// The main window's layout: every control the skin's positions file places,
// at the file's rectangle, or at the window's own layout table's when no
// positions element could be read; the knobs' ring margins; and the file
// written from the current layout or read again.
//
// Threads: message thread only.
class SkinLayoutPass
{
public:
    SkinLayoutPass (MainUI& window, tessan::PluginState& state);

    // Places every child; the window's resized once all of them exist.
    void layOut();
    // Every control the positions file places, by its ID, in reading order.
    std::vector<std::pair<const char*, juce::Component*>> layoutControls() const;
    // The positions file's rectangle for an ID; the window's own layout
    // table when no positions element could be read.
    juce::Rectangle<int> positionOf (const char* id) const;
    void setRingMargin (const char* marginId, std::initializer_list<tessan::Knob*> knobs) const;
    // The no-device notice at the table's place when nothing visible lies
    // there (nor the status text and download bar, which come and go, nor
    // a caption), else
    // at the first free place from the top; it may lie on the full-window
    // notice pages, never on their controls.
    void placeAudioDeviceNotice() const;

    // Writes the current layout into the skin's "Positions.txt".
    void createXMLFromPositions();
    // Reads the skin's "Positions.txt" again, sizes the window from its
    // "WindowSize" where it stands and lays it out.
    void reloadPositions();

private:
    MainUI& window;
    tessan::PluginState& state;

    JUCE_DECLARE_NON_COPYABLE (SkinLayoutPass)
};
