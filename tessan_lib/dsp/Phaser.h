#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/LinearRamp.h"

#include <atomic>

namespace tessan
{
// Six first-order all-pass stages sharing one coefficient, swept by a sine
// between 880 and 3200 Hz, with feedback from the chain's end to its start and
// the result added to the dry signal by the depth. Both channels run through
// the one chain, left then right, so it steps twice per frame.
class Phaser : public AudioComponent
{
public:
    static constexpr int numStages = 6;
    static constexpr float twoPi = 6.28318f;
    // Six lossless all-passes in a loop of gain 1 ring without end.
    static constexpr float maximumFeedback = 0.99f;
    static constexpr int rateModulationDestination = 37;
    static constexpr int depthModulationDestination = 38;
    static constexpr int feedbackModulationDestination = 39;

    struct Stage
    {
        float coefficient = 0.0f;
        float state = 0.0f;
    };

    Phaser();

    // Any thread. The audio thread takes them over at the start of its next block.
    void setRate (float hertz);
    void setDepth (float newDepth);
    // Capped at maximumFeedback.
    void setFeedback (float newFeedback);

    using AudioComponent::process;
    float process (float x) override;
    void process (float* left, float* right, int numSamples) override;
    void setSampleRate (double newSampleRate) override;

    // Zeroes the six stages; lastOutput and the LFO stay. Never while a block runs.
    void clearRunningState();

    // -1 until bound; indices into modulationBuffers.
    int rateDestination = -1;
    int depthDestination = -1;
    int feedbackDestination = -1;
    float* const* modulationBuffers = nullptr;

    // Written by the parameter callbacks.
    std::atomic<float> rate{ 0.0f };
    std::atomic<float> depth{ 1.0f };
    std::atomic<float> feedback{ 0.7f };

    // Audio thread only (setSampleRate runs while no block does).
    Stage stages[numStages];
    float sampleRateFloat = 44100.0f;
    float minimumFrequency = 880.0f / 44100.0f;
    float maximumFrequency = 3200.0f / 44100.0f;
    float lfoAngle = 0.0f;
    float lfoIncrement = 0.0f;
    float lastOutput = 0.0f;
    LinearRamp depthRamp{ 1.0f, 1323 };

private:
    // Takes over a changed rate or depth; an unchanged one leaves what modulation set.
    void applySettings();
    inline float step (float x, float f) noexcept;

    float appliedRate = 0.0f;
    float appliedDepth = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Phaser)
};
} // namespace tessan
