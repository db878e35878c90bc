#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The stand-alone window's word that no audio device runs: one line per
// sentence, black on its own amber field whatever the skin or the look and
// feel, in a font that fits its bounds. It takes no mouse clicks, so the
// controls around it always answer.
//
// Threads: message thread only.
class AudioDeviceNotice : public juce::Label
{
public:
    AudioDeviceNotice();

    void paint (juce::Graphics& g) override;
    // The label's font becomes the one it paints in.
    void resized() override;

    // The largest font up to maxFontHeight in which every line fits.
    juce::Font fittedFont() const;
    juce::Rectangle<int> textArea() const;

    static constexpr float maxFontHeight = 18.0f;
    static constexpr int padding = 4;
    const juce::Colour fieldColour{ 0xffe0b040 };
    const juce::Colour edgeColour{ 0xff5a4000 };
    const juce::Colour inkColour{ juce::Colours::black };

private:
    juce::StringArray lines() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceNotice)
};
