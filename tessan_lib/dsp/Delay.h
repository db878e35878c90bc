#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/LinearRamp.h"

#include <atomic>
#include <vector>

namespace tessan
{
// Stereo feedback delay: each channel delays and feeds back only its own
// input, through a one-pole low-pass in the feedback path and an optional
// input high-pass (low cut). The echoes are added to the dry signal, which is
// never attenuated.
class Delay : public AudioComponent
{
public:
    static constexpr int speedModulationDestination = 46;
    static constexpr int feedbackModulationDestination = 47;
    static constexpr int dampingModulationDestination = 48;
    static constexpr int mixModulationDestination = 49;
    static constexpr int lowCutModulationDestination = 50;
    static constexpr int modulationModulationDestination = 51;
    // The lines hold twice the longest delay, which is one second.
    static constexpr double lineSeconds = 2.0;

    Delay();

    // Any thread. Lengths and coefficients follow from them and the sample
    // rate at the start of each block, so they stay right when the rate changes.
    void setSpeedLeft (float hertz);
    void setSpeedRight (float hertz);
    void setFeedbackLeft (float amount);
    void setFeedbackRight (float amount);
    // The damping coefficient is 0.95 x value.
    void setDamping (float value);
    void setMix (float value);
    // Kept, but nothing reads it.
    void setModulationDepth (float value);
    void setLowCut (float hertz);

    using AudioComponent::process;
    float process (float x) override { return x; }
    void process (float* left, float* right, int numSamples) override;
    // Sizes the lines for lineSeconds at the new rate (never on the audio thread).
    void prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels) override;
    void setSampleRate (double newSampleRate) override;

    // Zeroes both lines over their whole capacity, the four filter states and
    // both indices. Never while a block runs.
    void clearRunningState();

    // The length in samples of one cycle at the given rate, capped at half the capacity.
    int lengthFor (float hertz) const noexcept;

    int speedDestination = -1;
    int feedbackDestination = -1;
    int dampingDestination = -1;
    int mixDestination = -1;
    int lowCutDestination = -1;
    int modulationDestination = -1;
    float* const* modulationBuffers = nullptr;

    // Written by the parameter callbacks.
    std::atomic<float> speedLeft{ 44100.0f / 22000.0f };
    std::atomic<float> speedRight{ 44100.0f / 22000.0f };
    std::atomic<float> feedbackLeft{ 0.5f };
    std::atomic<float> feedbackRight{ 0.5f };
    std::atomic<float> damping{ 0.0f };
    std::atomic<float> mix{ 0.0f };
    std::atomic<float> modulationDepth{ 0.0f };
    std::atomic<float> lowCutFrequency{ 0.0f };

    // Audio thread only.
    float dampingLeft = 0.0f, dampingRight = 0.0f;
    float dampingStateLeft = 0.0f, dampingStateRight = 0.0f;
    float lowCutLeft = 0.0f, lowCutRight = 0.0f;
    float lowCutStateLeft = 0.0f, lowCutStateRight = 0.0f;
    // The low-cut coefficient from lowCutFrequency and the rate.
    float lowCut = 0.0f;
    std::vector<float> lineRight, lineLeft;
    int lineCapacity = 0;
    int indexLeft = 0, indexRight = 0;
    int lengthLeft = 22000, lengthRight = 22000;
    LinearRamp mixRamp{ 0.0f, 1323 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Delay)
};
} // namespace tessan
