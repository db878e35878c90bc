#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The about overlay over the whole main window: a dimmed background, a dark
// panel with the version, the credits and the logo, and a close button.
// The general settings tab makes it; closing only takes it off the window.
//
// Threads: message thread only.
class AboutPage : public juce::Component, public juce::Button::Listener
{
public:
    AboutPage();
    ~AboutPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    // The program's own logo picture, drawn here; PNG-encoded so that it
    // reaches the page through the image cache as a built-in picture would.
    static const juce::MemoryBlock& logoPng();

    static constexpr int defaultWidth = 2000;
    static constexpr int defaultHeight = 1200;
    // "Version " and the project's version.
    static const char* const versionText;
    static constexpr const char* creditsTitle = "Credits:";
    static constexpr const char* creditsLine1 = "Programming: the Tavori development team";
    static constexpr const char* creditsLine2 =
        "Concept and design: the Tavori sound and interface designers";
    static constexpr const char* creditsLine3 = "3D rendering: the Tavori art department";

    std::unique_ptr<juce::TextButton> closeButton;
    juce::Image logo;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPage)
};
