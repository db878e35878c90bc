#pragma once

#include "LFOEffect.h"

// The rack's auto-panner, "Panner": a sine LFO moves the signal between the
// channels. While the host plays, the processor locks the LFO's phase to the
// host position (lockPhaseToHost).
class LFOPanner : public LFOEffect
{
public:
    static constexpr int rateModulationDestination = 52;
    static constexpr int depthModulationDestination = 53;
    static constexpr float minimumModulatedRate = 0.00001f;

    LFOPanner();

    // Audio thread, before the block: phase = (time mod K) / K with
    // K = (int) ((1 / rate) x fs + 0.49998998641967773), so the cycle restarts
    // at every multiple of its period in host time. The modulo is floored, so
    // a negative (pre-roll) time still gives a phase in 0..1.
    void lockPhaseToHost (juce::int64 timeInSamples);

    using tessan::AudioComponent::process;
    void process (float* left, float* right, int numSamples) override;

    // The block's host position while the processor's block runs, else null.
    juce::AudioPlayHead::CurrentPositionInfo* hostPosition = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOPanner)
};
