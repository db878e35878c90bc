#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small round switch of a modulation row or an effect tab: a filled
// circle in the skin's on or off colour, outlined, grown while hovered.
class OnOffButton : public juce::ToggleButton
{
public:
    enum ColourIds
    {
        enableOnColourId = 234,
        enableOffColourId = 235
    };

    OnOffButton();

    void paint (juce::Graphics& g) override;

    // Set by the effect tabs while this button's tab is the selected one;
    // whoever changes it repaints.
    bool onSelectedTab = false;

protected:
    // Whether the pointer is over the button itself (not its children).
    virtual bool isHovered() const { return isMouseOver (false); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnOffButton)
};
