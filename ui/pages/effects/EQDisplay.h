#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The EQ panel's graph: a grid on a log axis from 30 Hz to 20 kHz, a rough
// response curve of the four bands and one draggable handle per band. It
// stores no parameters; the panel writes the handles, types and bandwidths
// and turns the reported drags into parameter values.
//
// Threads: message thread only.
class EQDisplay : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // band 0..3, or -1 when the press hit no handle; x and y are the
        // pointer as proportions of the display, never below 0, not capped.
        virtual void bandMoved (int band, float x, float y) = 0;
    };

    enum BandType
    {
        lowpass = 0,
        highpass = 1,
        peak = 2
    };

    static constexpr int numBands = 4;

    EQDisplay() = default;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The first band, from 0, whose handle holds the point; -1 for none.
    int bandAt (juce::Point<int> point) const;
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // The curve's offset from the middle line at each of the W - 1 columns
    // (empty under 2 pixels wide): the sum of the bands' terms.
    std::vector<float> computeCurve() const;
    // One band's term at column i; h is the display height, n = W - 1.
    static float peakTerm (float i, float centreX, float centreY, float bandwidth, int h);
    static float lowpassTerm (float i, float handleX, float centreY, int h, int n);
    static float highpassTerm (float i, float handleX, float centreY, int h, int n);
    // The grid's x of a frequency.
    double xForFrequency (double hertz, int width) const;

    double logMinFrequency = 1.4771212547196624;
    double logMaxFrequency = 4.301029995663981;
    float handleSize = 36.0f;
    float handleRadius = 18.0f;
    juce::Array<Listener*> listeners;
    int draggedBand = -1;
    juce::Rectangle<float> handles[numBands];
    bool hovered[numBands] = {};
    int bandTypes[numBands] = { peak, peak, peak, peak };
    float bandwidths[numBands] = { 0.5f, 0.5f, 0.5f, 0.5f };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQDisplay)
};
