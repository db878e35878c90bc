#pragma once

#include "state/ZelAudioParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tessan
{
class PluginState;
}

// An approximate magnitude curve of the voice filter from the cutoff,
// resonance and type parameters plus their current modulation, with a
// crosshair under the mouse; a drag sets cutoff (across) and resonance (up).
// It keeps following its parameters while hidden.
//
// Message thread only; the modulation values are read without a lock.
class VAStateFilterDisplay : public juce::Component,
                             public tessan::ZelAudioParameter::Listener,
                             public juce::Timer
{
public:
    VAStateFilterDisplay();
    ~VAStateFilterDisplay() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    void timerCallback() override;
    void parameterChanged (tessan::ZelAudioParameter& parameter) override;

    // The curve's offsets from the middle row, one per pixel column 0..width - 2
    // (none below 2 pixels). Types outside 0..4 give a flat line.
    static std::vector<float> computeCurve (int type, float cutoffHz, float resonanceValue, int width,
                                            int height, double minLogFrequency, double maxLogFrequency);
    // The display type of a FILTER_TYPE value.
    static int displayTypeFor (float rangedType) { return (int) (rangedType + 0.499f) - 1; }

    // log10(cutoff) / 3 - log10(20) / 3: 0 at 20 Hz, 1 at 20 kHz.
    static float cutoffPositionFor (float cutoffHz);

    // Set by the main window; the display reads nothing through it yet.
    tessan::PluginState* state = nullptr;
    // Set with cutoff by the main window after a preset chosen in the browser.
    float cutoffPosition = 0.0f;
    tessan::ZelAudioParameter* cutoffParameter = nullptr;
    tessan::ZelAudioParameter* resonanceParameter = nullptr;
    bool mouseOver = false;
    int mouseX = 0;
    int mouseY = 0;
    int dragX = 0;
    int dragY = 0;
    double minLogFrequency = 1.4771212547196624;
    double maxLogFrequency = 4.301029995663981;
    const float* cutoffModulation = nullptr;
    const float* resonanceModulation = nullptr;
    float resonance = 0.1f;
    float cutoff = 20.0f;
    bool modulationRepaintPending = false;
    juce::Path curve;
    int filterType = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VAStateFilterDisplay)
};
