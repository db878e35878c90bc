#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The palette of the twelve shapes the waveform drawing stamps, a 3 x 4 grid
// of icons; a click tells the listeners the shape's index.
class WaveformDrawShapeSelector : public juce::Component, public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void shapeChanged (int shape) = 0;
    };

    WaveformDrawShapeSelector();
    ~WaveformDrawShapeSelector() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;

    // Each listener once.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // The index under a point, x / cw + 3 (y / ch); -1 while the palette is
    // smaller than its grid (a cell of no pixels holds no icon).
    int shapeAt (juce::Point<int> position) const;
    int cellWidth() const { return getWidth() / columns; }
    int cellHeight() const { return getHeight() / rows; }

    juce::Array<Listener*> listeners;
    int rows = 4;
    int columns = 3;
    int selectedShape = 0;
    int hoveredShape = -1;
    int lastShape = 11;

private:
    juce::Path iconPath (int shape, int cw, int ch) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformDrawShapeSelector)
};
