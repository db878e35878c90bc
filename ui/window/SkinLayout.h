#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The window's one layout, designed at 1800 x 1300: every control ID of a
// skin's positions file with its rectangle, the knob-ring margins that fit
// the generated knob art, and the panels and captions the skin generator
// paints under the controls. The generator writes it into each skin's
// "Positions.txt"; the window lays itself out from it when no positions
// element could be read.
class SkinLayout
{
public:
    struct Control
    {
        const char* id;
        juce::Rectangle<int> bounds;
        // Painted under or beside the control by the generator; may be empty.
        const char* caption;
    };

    struct Panel
    {
        const char* title;
        juce::Rectangle<int> bounds;
    };

    // A heading inside a panel, drawn with a rule after it.
    struct Heading
    {
        const char* text;
        juce::Rectangle<int> bounds;
    };

    static constexpr int designWidth = 1800;
    static constexpr int designHeight = 1300;
    // Ring inset and vertical offset written as "TopKnobModMargin" and
    // "BottomKnobModMargin": the ring lies just outside the art's value arc.
    static constexpr int topKnobRingInset = 2;
    static constexpr int bottomKnobRingInset = 1;
    static constexpr int knobRingOffset = 0;

    // In the order the positions file is written (the window reads them in
    // the order of its own list of controls).
    static const std::vector<Control>& controls();
    static const std::vector<Panel>& panels();
    static const std::vector<Heading>& headings();
    // Where a panel's title goes: after the switch in the effect strip, at
    // the top left elsewhere.
    static juce::Rectangle<int> titleAreaOf (const Panel& panel);
    // Where a control's caption goes, centred under its rectangle.
    static juce::Rectangle<int> captionAreaUnder (juce::Rectangle<int> control);
    // A place that no control of the table covers, along the top beside the
    // logo, for the no-audio-device notice.
    static juce::Rectangle<int> audioDeviceNoticeArea();
    // The table's rectangle for an ID; empty for an ID it does not hold.
    static juce::Rectangle<int> boundsOf (const juce::String& id);
    static const Control* find (const juce::String& id);

    // The eight IDs whose controls are children of the filter panel.
    static bool isFilterControl (const juce::String& id);
    static const juce::StringArray& topKnobIds();
    static const juce::StringArray& bottomKnobIds();
    // The button families and the control ID of each family's button.
    static const juce::StringArray& buttonFamilies();
    static juce::String controlIdOfFamily (const juce::String& family);

    // "Positions" with "WindowSize", both margins and every control ID,
    // each value four integers separated by single blanks.
    static std::unique_ptr<juce::XmlElement> createPositionsElement();
    static juce::String toText (juce::Rectangle<int> r);
};
