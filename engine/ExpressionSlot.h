#pragma once

#include "dsp/LinearRamp.h"
#include "state/EnvelopeStages.h"

#include <array>

// One expression source: an input (velocity, pressure, wheel, key, MPE
// dimension) looked up in the shape table of its EnvelopeStages and smoothed
// over 20 ms. The synthesiser holds four, every voice four more; the voices
// set both. Audio thread only, apart from attach(), which runs while the
// engine is built.
class ExpressionSlot
{
public:
    // Input kinds, the shape's `source`.
    enum Source
    {
        none = 0,
        velocity,
        pressure,
        modulationWheel,
        keyboardTracking,
        mpeSlide,
        mpeGlide,
        mpeLift,
        mpeStrike,
        mpePress
    };

    ExpressionSlot() = default;

    // Null detaches: the slot then outputs 0 and ignores inputs.
    void attach (tessan::EnvelopeStages* newShape);
    // Ramp of floor(0.02 x rate) samples; a running ramp jumps to its target.
    // Rates of 0 or less change nothing.
    void setSampleRate (double newSampleRate);

    // The shape's source kind; none without a shape.
    int getSource() const noexcept { return shape != nullptr ? (int) shape->source : none; }

    // Feeds raw / fullScale through the shape: table index int(raw x 255 /
    // fullScale). With smooth the output ramps there, otherwise it jumps.
    void setInput (double raw, double fullScale, bool smooth) noexcept;

    // The next output sample: the smoothed value mapped by the shape's polarity
    // (1: value - 1, 2: 2 x value - 1); 0 without a shape or with source none.
    float getNextOutput() noexcept;
    // numSamples outputs of getNextOutput(); once no ramp runs, one value.
    void renderOutput (float* destination, int numSamples) noexcept;

    //==============================================================================
    const std::array<float, tessan::EnvelopeStages::tableSize>* shapeTable = nullptr;
    tessan::LinearRamp value{ 0.0f, 882 };
    bool smoothing = false;
    double sampleRate = 44100.0;
    tessan::EnvelopeStages* shape = nullptr;
};
