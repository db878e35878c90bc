#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A hyperlink whose click opens its address through WebPageOpener (https://
// only, no shell) instead of JUCE's launcher.
class SupportLinkButton : public juce::HyperlinkButton
{
public:
    SupportLinkButton (const juce::String& linkText, const juce::URL& address);

    // The opener program; tests point it at a recorder.
    juce::String openerProgram{ "xdg-open" };
    // Whether the last click started the opener.
    bool lastOpenStarted = false;

protected:
    void clicked() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SupportLinkButton)
};
