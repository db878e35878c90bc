#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessan
{
// The framework's combo box: draws the selected item's text itself in the
// accent colour (or the second accent when the property "Colour2" is true),
// glows under the mouse, can show a thin progress bar along its top edge and
// can carry "<" and ">" buttons that step through the items without opening
// the popup.
//
// Threads: message thread only; progressValue may be written elsewhere and is
// only read at timer ticks and paints.
class ZelComboBox : public juce::ComboBox,
                    public juce::ComboBox::Listener,
                    public juce::Button::Listener,
                    public juce::Timer
{
public:
    explicit ZelComboBox (bool withArrows);
    ~ZelComboBox() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;
    // Owners that set progressValue start the timer themselves.
    void timerCallback() override;
    void comboBoxChanged (juce::ComboBox* box) override;

    // The accent the text is drawn in.
    juce::Colour getTextColour() const;
    // What paint draws: the alternative text of the selected item, or the label's text.
    juce::String getDisplayedText() const;

    juce::StringArray itemTexts;
    bool highlightOnHover = true;
    const float* progressValue = nullptr;
    float lastProgressValue = 0.0f;
    const bool withArrows;
    std::unique_ptr<juce::TextButton> previousButton;
    std::unique_ptr<juce::TextButton> nextButton;
    bool drawOutline = true;
    bool mouseIsOver = false;
    int currentIndex = 0;

private:
    juce::Label* findLabel() const;
    void setArrowsVisible (bool visible);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelComboBox)
};
} // namespace tessan
