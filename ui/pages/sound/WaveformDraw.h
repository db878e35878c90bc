#pragma once

#include "pages/sound/WaveformDrawShapeSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tessan
{
class FloatArrayParameter;
class PluginState;
class Wavetable;
} // namespace tessan

// The drawing area of the LFO wave editor: one single-cycle waveform, held in
// a float array, over a grid of columns and rows. A click or a left drag
// stamps the selected shape into the cell under the pointer, a right drag
// reshapes the last cell, and the release rebuilds the wavetable from the
// array and marks the waveform as edited.
//
// Message thread only. Every write into the array goes through its locked
// element write; the rebuild runs with processing suspended.
class WaveformDraw : public juce::Component, public WaveformDrawShapeSelector::Listener
{
public:
    class ChangeListener
    {
    public:
        virtual ~ChangeListener() = default;
        virtual void waveformDrawn() = 0;
    };

    static constexpr int referenceSize = 2048;
    static constexpr int noiseShape = 11;

    WaveformDraw (tessan::FloatArrayParameter* waveform, tessan::Wavetable* wavetable,
                  const juce::String& title);
    ~WaveformDraw() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void shapeChanged (int shape) override { shapeType = shape; }

    // Writes shape shapeType into the cell, then mirrors it when mirror is on.
    void insertShape (int column, int row, float heightFactor, float curveFactor, float noise);
    // Suspends processing, flags the table's waveform as edited, rebuilds the
    // table from the array, takes the new reference and resumes.
    void updateWavetable();
    void drawWaveform (juce::Graphics& g);
    void drawMorphWaveform (juce::Graphics& g);

    // The cell under the pointer by integer pixel divisions, clamped; -1 while
    // the drawing is narrower (or lower) than its grid.
    int columnAt (float x) const;
    int rowAt (float y) const;
    // The nearest grid line, 0..gridRows, for the level shape; -1 as above.
    int lineRowAt (float y) const;

    // Fills dest with the noise the noise shape adds: the first count values
    // of the 48-bit generator seeded with 64, each in 0..1 below 1.
    static void fillNoise (float* dest, int count);

    void copyArrayToReference();

    // The accent colour the component finds, or black when its look and feel has none.
    static juce::Colour accentColourOf (const juce::Component& component);

    tessan::FloatArrayParameter* waveform = nullptr;
    tessan::Wavetable* wavetable = nullptr;
    tessan::PluginState* pluginState = nullptr;
    juce::String title;
    std::vector<float> referenceCopy;
    int shapeType = 0;
    int gridColumns = 2;
    int gridRows = 2;
    bool mirror = false;
    float shapeHeight = 1.0f;
    float noiseAmount = 0.1f;
    int lastColumn = 0;
    int lastRow = 0;
    float lastMouseY = 0.0f;
    bool leftButtonDown = false;
    bool rightButtonDown = false;
    // Tables shown as a second curve (none in the LFO editor).
    juce::Array<tessan::FloatArrayParameter*>* morphSource = nullptr;
    float morphPosition = 0.0f;
    juce::ListenerList<ChangeListener> changeListeners;

private:
    void paintStep (int column, int row);
    void heightStep (float y);
    void noiseStep (float y);
    void mirrorCell (int column);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformDraw)
};
