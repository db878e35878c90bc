#pragma once

#include "dsp/AudioComponent.h"

#include <atomic>

// The rack's reverse effect, "Reverse": while the host transport plays it
// records segments of a note length, aligned to the host's sample grid, and
// plays each one backwards during the next. Without a playing transport it
// leaves the signal as it is.
class ReverseEffect : public tessan::AudioComponent
{
public:
    static constexpr int bufferSeconds = 20;

    ReverseEffect();

    using tessan::AudioComponent::process;
    void process (float* left, float* right, int numSamples) override;
    void process (float* samples, int numSamples) override;
    // Sizes and clears both buffers for 20 s at the rate (the only place they
    // are allocated after construction) and restarts the recording with the
    // segment length at the new rate.
    void prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels) override;

    // Parameter callbacks, on the thread that changes the parameter. A new
    // speed restarts the recording; the audio thread carries the restart out
    // at its next block.
    void setSpeed (float hertz);
    void setFade (float fade);

    // (int) (rate / hertz + 0.4999), kept within 1 .. bufferLength.
    static int segmentLengthFor (double rate, float hertz, int bufferLength);
    int getBufferLength() const { return recording.getNumSamples(); }

    // The block's host position while the processor's block runs, else null.
    juce::AudioPlayHead::CurrentPositionInfo* hostPosition = nullptr;

    // As set; the audio thread reads them.
    std::atomic<float> speed{ 1.0f };
    std::atomic<float> fadeHalf{ 0.25f };

    // Audio thread only (and prepare, while no block runs).
    bool wasPlaying = false;
    int writeIndex = 0;
    int readIndex = 0;
    int segmentLength = 44100;
    bool segmentReady = false;
    juce::AudioBuffer<float> recording;
    juce::AudioBuffer<float> playback;

private:
    void restart();
    void applyPendingRestart();
    void processChannels (float* left, float* right, int numSamples, bool raiseShortFade);
    void copySegmentWithFades (int channels, bool raiseShortFade);

    std::atomic<bool> restartPending{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverseEffect)
};
