#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/EnvelopeDetector.h"
#include "dsp/LinearRamp.h"

#include <atomic>

namespace tessan
{
// Stereo compressor: two envelope followers detect the input level, threshold,
// ratio and an optional soft knee give the gain, which is applied to a
// look-ahead-delayed copy of the input, then optional soft saturation and
// make-up gain. Its time constants and look-ahead are counted at the device
// rate.
class ZelCompressor : public AudioComponent
{
public:
    static constexpr int inputGainModulationDestination = 30;
    static constexpr int thresholdModulationDestination = 31;
    static constexpr int ratioModulationDestination = 32;
    static constexpr int attackModulationDestination = 33;
    static constexpr int releaseModulationDestination = 34;
    static constexpr int saturationModulationDestination = 35;
    static constexpr int makeupModulationDestination = 36;
    static constexpr int lookAheadCapacity = 4000;

    ZelCompressor();

    // Any thread. The audio thread takes them over at the start of its next
    // block; a changed look-ahead clears the buffer there.
    void setAnalogMode (bool analog);
    void setSoftKnee (bool soft);
    void setInputGain (float decibels);
    void setMakeupGain (float decibels);
    void setThreshold (float decibels);
    void setRatio (float newRatio);
    void setAttack (float milliseconds);
    void setRelease (float milliseconds);
    void setSaturation (float amount);
    void setLookAhead (float milliseconds);

    using AudioComponent::process;
    float process (float) override { return 0.0f; }
    void process (float* left, float* right, int numSamples) override;
    // The times and look-ahead are taken over again at the next block. Never
    // while a block runs.
    void setSampleRate (double newSampleRate) override;

    // Zeroes the look-ahead buffer and its index. Never while a block runs.
    void clearRunningState();

    int inputGainDestination = -1;
    int thresholdDestination = -1;
    int ratioDestination = -1;
    int attackDestination = -1;
    int releaseDestination = -1;
    int saturationDestination = -1;
    int makeupDestination = -1;
    float* const* modulationBuffers = nullptr;

    // Written by the parameter callbacks.
    std::atomic<bool> analogMode{ true };
    std::atomic<bool> softKnee{ true };
    std::atomic<float> inputGainLinear{ 1.0f };
    std::atomic<float> makeupLinear{ 1.0f };
    std::atomic<float> threshold{ 0.0f };
    std::atomic<float> ratio{ 1.0f };
    std::atomic<float> attackMilliseconds{ 10.0f };
    std::atomic<float> releaseMilliseconds{ 100.0f };
    std::atomic<float> saturation{ 0.0f };
    std::atomic<float> lookAheadMilliseconds{ 0.0f };

    // Audio thread only.
    EnvelopeDetector detectorLeft, detectorRight;
    juce::AudioBuffer<float> lookAheadBuffer{ 2, lookAheadCapacity };
    int lookAheadLength = 0;
    int lookAheadIndex = 0;
    float sampleRateFloat = 44100.0f;
    LinearRamp thresholdRamp{ 0.0f, 0 }, ratioRamp{ 1.0f, 0 }, inputGainRamp{ 1.0f, 0 },
        makeupRamp{ 1.0f, 0 };

private:
    // Takes over the settings; times and look-ahead only when they changed, so
    // coefficients a modulation row left behind stay until their parameter moves.
    void applySettings();

    bool appliedAnalog = true;
    float appliedAttack = -1.0f;
    float appliedRelease = -1.0f;
    float appliedLookAhead = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelCompressor)
};
} // namespace tessan
