#pragma once

#include "ui/AudioVisualComponent.h"

// The main window's scope: the latest 512-sample output block as two filled
// traces, left and right, whose fills turn slowly through the hues. The
// hand-over, timer and image are the base's; the scope only draws.
class StereoScope : public tessan::AudioVisualComponent
{
public:
    StereoScope() = default;
    ~StereoScope() override;

    void drawVisual() override;

    // Turns of hue of each fill, 0 <= shift < 1; they advance together.
    float rightHueShift = 0.0f;
    float leftHueShift = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoScope)
};
