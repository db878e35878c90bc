#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
// One thumbnail of the wavetable selector's menus: the table's samples as a
// stroked line over the menu background, lighter when current or hovered.
class WaveformDisplay : public juce::Component
{
public:
    WaveformDisplay() = default;
    ~WaveformDisplay() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    int tableLength = 2048;
    bool isCurrent = false;
    bool mouseIsOver = false;
    // Owned by the table shown; null shows only the background.
    const float* tableData = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformDisplay)
};
} // namespace tessan
