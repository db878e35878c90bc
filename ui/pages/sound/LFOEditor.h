#pragma once

#include "pages/sound/WaveformDraw.h"
#include "pages/sound/WaveformDrawShapeSelector.h"
#include "widgets/NumberDragSlider.h"

#include "ui/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class FloatArrayParameter;
class PluginState;
class Wavetable;
} // namespace tessan

// The overlay in which one LFO's single-cycle waveform is redrawn: the
// drawing and its shape palette, the whole-waveform operations (mirror mode,
// DC removal, normalisation, a drive shaper) and the export of the waveform
// as a WAV file into the data folder's "LFOs".
//
// Message thread only; the edit array is written value by value through its
// locked element write.
class LFOEditor : public juce::Component, public juce::Button::Listener, public juce::Slider::Listener
{
public:
    static constexpr int exportFrames = 2048;

    LFOEditor (tessan::FloatArrayParameter* waveform, tessan::Wavetable* wavetable,
               const juce::String& title);
    ~LFOEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;

    // Writes 2048 frames of the array as a 44.1 kHz mono 24-bit WAV, through a
    // temporary file beside the target that then replaces it, so an existing
    // file is never appended to and a failed write leaves it as it was.
    static bool writeWaveformFile (const tessan::FloatArrayParameter& waveform, const juce::File& target);

    tessan::FloatArrayParameter* waveform = nullptr;
    tessan::Wavetable* wavetable = nullptr;
    tessan::PluginState* pluginState = nullptr;

    WaveformDraw drawing;
    WaveformDrawShapeSelector shapeSelector;
    juce::TextButton normaliseButton{ "Normalise" };
    juce::TextButton removeDCButton{ "Remove DC" };
    juce::ToggleButton mirrorButton{ "Mirror" };
    juce::TextButton exportButton{ "Export..." };
    NumberDragSlider gridColumnsSlider;
    juce::Label gridLabel{ {}, "Grid" };
    NumberDragSlider gridRowsSlider;
    tessan::Knob driveKnob;
    juce::Label driveLabel{ {}, "Drive" };
    // Declared last: released first.
    juce::TextButton closeButton{ "X" };

private:
    void removeDC();
    void normalise();
    void exportWaveform();
    void applyDrive (double knobValue);

    // Set only by a drag of the drive knob with a mouse button held; a wheel
    // turn (which JUCE also frames as a drag) leaves the reference and the
    // table alone.
    bool driveDragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOEditor)
};
