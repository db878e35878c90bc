#pragma once

#include "dsp/AudioComponent.h"

#include <atomic>

// The rack's multi-mode distortion, "Distortion": a bit crusher, a hard clip
// or an overdrive, driven by the amount and blended with the dry signal.
// Type values outside the three shapers leave the signal as it is.
class MultiDistortion : public tessan::AudioComponent
{
public:
    enum Type
    {
        bitCrusher = 0,
        hardClip,
        overdrive,
        numTypes
    };

    MultiDistortion() { name = "Distortion"; }

    using tessan::AudioComponent::process;
    void process (float* left, float* right, int numSamples) override;

    // Parameter callbacks, on the thread that changes the parameter. The type
    // takes the list's item number (the first item is 1).
    void setType (float itemNumber);
    void setAmount (float newAmount);
    void setDryWet (float newMix);

    // Full dry up to a mix of 0.5 and full wet from 0.5 upwards.
    static void gainsForMix (float mixValue, float& dry, float& wet);

    // Modulation inputs: destination indices (-1 for none) into the table.
    int amountDestination = -1;
    int dryWetDestination = -1;
    float* const* modulationBuffers = nullptr;

    // As set; the audio thread reads them.
    std::atomic<float> mix{ 0.0f };
    std::atomic<float> amount{ 0.0f };
    std::atomic<int> type{ bitCrusher };

    // Audio thread only: the gains in use. A new mix replaces them at the
    // next block; dry/wet modulation replaces them per sample, and they keep
    // the last modulated values until the mix changes again.
    float dryGain = 0.0f;
    float wetGain = 1.0f;

private:
    const float* modulationFor (int destination) const;

    std::atomic<juce::uint32> mixChanges{ 0 };
    juce::uint32 mixChangesSeen = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiDistortion)
};
