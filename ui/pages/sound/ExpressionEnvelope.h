#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class EnvelopeStages;
} // namespace tessan

// The editor of one expression shape: source value across, level up. Points
// are added by double-click, dragged, deleted by right-click; segments are
// bent by dragging between points; the right-click menu elsewhere picks the
// polarity. A 100 ms timer follows the engine's last lookup.
class ExpressionEnvelope : public juce::Component, public juce::Timer
{
public:
    explicit ExpressionEnvelope (tessan::EnvelopeStages* shape);
    ~ExpressionEnvelope() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // The height of a segment's curve at column j of its width (j from 0),
    // from y0 at its start towards y1 at its end, by the starting point's
    // curve type and curve. False for a type with no intermediate points.
    static bool segmentPoint (int type, float curve, int j, float width, float y0, float y1, float& y);

    // First point within the hit distance on both axes, or -1.
    int findPoint (float mx, float my) const;
    // Segment under x (the index of its first point); n - 1 when none, -1 for no points.
    int findSegment (float mx) const;

    float xOf (int point) const;
    float hitYOf (int point) const;

    const int pointColourId = 2000;
    float markerX = 0.0f, markerY = 0.0f;
    float lastPosition = 0.0f;
    int number = 1;
    int hoveredSegment = -1;
    int hoveredPoint = -1;
    float curveHandleY = 0.0f;
    float lastMouseX = 0.0f, lastMouseY = 0.0f;
    float maxDragY = 0.0f;
    const float minHandleY = 4.0f;
    const float pointSize = 15.0f;
    const float pointHalf = 7.5f;
    tessan::EnvelopeStages* const stages;
    float xScale = 0.0f;
    float yScale = 0.0f;
    float xOffset = 5.0f;
    float handleOffset = 5.0f;
    const float hitRadius = 15.0f;
    const float segmentLeftMargin = 15.0f;
    const float segmentRightMargin = 7.5f;

    // The lock the voices hold while they read the shape (the processor's
    // callback lock); table rebuilds and polarity changes take it so that no
    // block sees a half-written table. Null: edited without one.
    const juce::CriticalSection* audioLock = nullptr;

private:
    void insertPoint (float mx, float my);
    void deletePoint (int index);
    void showPolarityMenu();
    // Rebuilds the table and the level read at the current lookup.
    void afterEdit();
    void tellListeners();
    float levelY (int point) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpressionEnvelope)
};
