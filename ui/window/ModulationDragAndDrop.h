#pragma once

#include "state/SuspensionHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DravikMPESynthesiser;
class MainUI;

namespace tessan
{
class PluginState;
}

// Modulation by drag and drop over the main window: a press on a handle (a
// component with "Row"), a cable while dragging, the destination under the
// pointer glowing, and the matrix row written on release over a destination.
// The window passes its mouse events and its paint over the children here.
//
// Threads: message thread only.
class ModulationDragAndDrop
{
public:
    ModulationDragAndDrop (MainUI& window, tessan::PluginState& state);

    void mouseDown (const juce::MouseEvent& e);
    void mouseDrag (const juce::MouseEvent& e);
    void mouseUp (const juce::MouseEvent& e);
    // The cable, while dragging.
    void paintCable (juce::Graphics& g) const;

    // What a drag event repaints: the union of the cable's new and previous
    // boxes (an empty one adds nothing) grown by 200 px, clipped to bounds.
    static juce::Rectangle<int> cableRepaintArea (juce::Rectangle<int> newBox,
                                                  juce::Rectangle<int> previousBox,
                                                  juce::Rectangle<int> bounds);
    // The cable's path: circles of radius 4 at both ends and a sagging curve.
    static juce::Path makeCablePath (juce::Point<float> start, juce::Point<float> end);
    // The destination control under a window position: the deepest component
    // there, or its nearest ancestor, whose component ID names a destination.
    juce::Component* findDestinationAt (juce::Point<int> position, int& destinationIndex);

    // The matrix's sources by index, as handles name them in "Source".
    juce::StringArray sourceNames;
    // The component ID of each destination's control, by index (none for 0).
    juce::StringArray destinationNames;
    std::unique_ptr<juce::GlowEffect> glowEffect;

    bool dragArmed = false;
    bool dragging = false;
    int dragSourceIndex = 0;
    juce::Point<int> dragStart;
    juce::Point<int> dragPosition;
    juce::Rectangle<int> cableArea;
    juce::Component* dropTarget = nullptr;

private:
    void clearDropTarget();

    MainUI& window;
    tessan::PluginState& state;
    DravikMPESynthesiser& synthesiser;
    // The drop's claim on processing: counted, so a drop during an instrument
    // load never resumes audio the load still holds suspended.
    tessan::SuspensionHolder dropSuspension;

    JUCE_DECLARE_NON_COPYABLE (ModulationDragAndDrop)
};
