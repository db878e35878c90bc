#pragma once

#include "ui/DragComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
// The rotary control of every page: a JUCE rotary slider painted through the
// look and feel or from a skin's film strip, with a modulation ring over it.
// The ring is a pie segment from the knob's value across the current
// modulation of its destination, redrawn by a 50 ms timer into a cached image
// only while that modulation is not zero.
//
// Ctrl and right-button presses are left to the bound parameter's menu: they
// never move the knob.
//
// Threads: message thread only. modulationValue points at a float written by
// another thread; it is read once per tick as a relaxed atomic.
class Knob : public juce::Slider, public juce::Timer, public DragComponent, public juce::Slider::Listener
{
public:
    Knob();
    ~Knob() override;

    void mouseDown (const juce::MouseEvent& event) override;
    // The slider keeps the drag state of its last press; a press the knob
    // ignored must not drag or release with it.
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    // Stores the strip and clears useLookAndFeel.
    void setFilmStrip (juce::Image image, int frames, bool vertical);
    // Redraws modulationImage from the value and the modulation; timer only.
    void drawModulationToImage();

    float ringInnerProportion = 0.9f;
    float ringMargin = 3.0f;
    float ringAngleInset = 0.2f;
    int ringOffsetY = 0;
    bool ignoresMouse = false;
    bool modulationIsProportion = true;
    bool returnsToCentre = false;
    int imageMargin = 0;
    juce::Image modulationImage;
    bool ringVisible = false;
    const float* modulationValue = nullptr;
    juce::Image filmStrip;
    bool filmStripIsVertical = true;
    int numberOfFrames = 1;
    bool useLookAndFeel = true;

private:
    float readModulation() const;

    bool pressIgnored = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace tessan
