#pragma once

#include "dsp/AudioComponent.h"
#include "state/FloatArrayParameter.h"

#include <atomic>

// The rack's trance gate, "Trance Gate": multiplies the signal by a pattern
// of 2 to 16 step levels, smoothed towards each new level. With a playing
// host the step follows the host's sample position; otherwise it runs free
// and a new note restarts it.
class TranceGate : public tessan::AudioComponent, private tessan::FloatArrayParameter::Listener
{
public:
    static constexpr int maximumSteps = 16;
    static constexpr int minimumSteps = 2;

    TranceGate();
    ~TranceGate() override;

    using tessan::AudioComponent::process;
    void process (float* left, float* right, int numSamples) override;

    // Parameter callbacks, on the thread that changes the parameter.
    void setSpeed (float hertz);
    void setSmooth (float newSmooth);
    void setSteps (float newSteps);

    // Follows the step levels of the array from now on: each change is copied
    // under the array's lock, limited to 0..1. Null stops following.
    void setLevelSource (tessan::FloatArrayParameter* array);
    float getLevel (int step) const;

    // 1.7 at a smooth of 0 (overshooting by 70 %), exactly 0 at 1.
    static float smoothingCoefficientFor (float smoothValue);
    // A quarter period of the speed, at least one sample.
    static int samplesPerStepFor (double rate, float hertz);

    // The block's host position while the processor's block runs, else null.
    juce::AudioPlayHead::CurrentPositionInfo* hostPosition = nullptr;
    // Audio thread only: the synthesiser's held-note flag at the previous
    // block, and the restart request, which the gate's next block takes.
    bool noteHeldLastBlock = false;
    bool retrigger = false;
    // Where the step being played is published (the state's trance-gate
    // step, set by the rack's bindings), or null.
    std::atomic<int>* stepOutput = nullptr;

    // Modulation inputs: destination indices (-1 for none) into the table.
    int speedDestination = -1;
    int stepsDestination = -1;
    int smoothDestination = -1;
    float* const* modulationBuffers = nullptr;

    // As set; the audio thread reads them.
    std::atomic<float> speed{ 0.001f };
    std::atomic<float> smooth{ 0.2f };
    std::atomic<int> steps{ maximumSteps };

    // Audio thread only.
    float gain = 0.0f;
    int samplesPerStep = 22050;
    // Taken over from the smooth at the next block after it changes; smooth
    // modulation replaces it per sample.
    float smoothCoefficient = 0.008f;
    int sampleInStep = 0;
    int stepIndex = 0;

private:
    void floatArrayChanged (tessan::FloatArrayParameter& array) override;
    void copyLevels (const tessan::FloatArrayParameter& array);
    const float* modulationFor (int destination) const;

    std::atomic<float> levels[maximumSteps];
    tessan::FloatArrayParameter* levelSource = nullptr;
    std::atomic<juce::uint32> smoothChanges{ 0 };
    juce::uint32 smoothChangesSeen = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranceGate)
};
