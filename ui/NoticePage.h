#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A plain page over the whole main window with one message and a "Close"
// button that hides it: it stands for the library-location and the
// missing-instrument pages until those are built.
class NoticePage : public juce::Component, public juce::Button::Listener
{
public:
    explicit NoticePage (const juce::String& messageText);
    ~NoticePage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    const juce::String message;
    juce::TextButton closeButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoticePage)
};
