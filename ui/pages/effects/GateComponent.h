#pragma once

#include "state/FloatArrayParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The trance gate's step editor: one column per value of the bound float
// array, drawn with the mouse; columns past the active steps are faded but
// still editable. A readout beside the pointer shows the value under it.
// Without an array it draws the empty grid and never reads or writes.
//
// Threads: message thread; the audio thread reads the array's values only
// through the gate's own copies.
class GateComponent : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void gateChangeStart (GateComponent*) {}
        virtual void gateChangeFinish (GateComponent*) {}
        virtual void gateChanged (GateComponent*, float value, int, int) = 0;
    };

    GateComponent();

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Writes the value of pixel height y into column step, at 0.001 steps.
    void setStep (int step, int y);
    // Places the readout by the pointer and shows readoutValue.
    void setReadout (int x, int y);
    // The column under a pixel x, limited to the columns.
    int columnAt (int x) const;
    // A column's value (0 without an array).
    float valueOf (int step) const;

    int runningStep = -1;
    juce::Array<Listener*> listeners;
    juce::Label readout;
    juce::NormalisableRange<float> valueRange{ 0.0f, 1.0f, 1000.0f, 1.0f };
    juce::Colour barColour;
    int lastY = 0;
    float readoutValue = 0.0f;
    int numSteps = 16;
    int activeSteps = 8;
    tessan::FloatArrayParameter* steps = nullptr;

private:
    void callListeners (const std::function<void (Listener&)>& call);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateComponent)
};
