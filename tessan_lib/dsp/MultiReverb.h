#pragma once

#include "dsp/ReverbBase.h"

namespace tessan
{
// The rack's one reverb, "Reverb": four algorithms in the order of the
// reverb-type choices, one of them selected. Every setting, impulse response
// and reset goes to all four, so a switch of algorithm keeps the sound's
// settings. Only the selected algorithm processes.
class MultiReverb : public ReverbBase
{
public:
    enum Algorithm
    {
        plate = 0,
        room,
        ar1,
        convolver,
        numAlgorithms
    };

    MultiReverb();

    // Out-of-range indices select the nearest algorithm.
    void setAlgorithm (int index);
    int getSelectedAlgorithm() const { return selectedAlgorithm.load(); }
    ReverbBase* getAlgorithm (int index) const { return algorithms[index]; }

    using ReverbBase::process;
    void process (float* left, float* right, int numSamples) override;
    void prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels) override;

    void setPreDelay (float milliseconds) override;
    void setHighCut (float hertz) override;
    void setDecayTime (float size) override;
    void setDamping (float amount) override;
    void setMix (float wet) override;
    void setModulationDepth (float depth) override;
    void setWidth (float stereoWidth) override;
    void loadImpulseResponse (const juce::File& file, bool flag, size_t size) override;
    void reset() override;

    juce::OwnedArray<ReverbBase> algorithms;

private:
    std::atomic<int> selectedAlgorithm{ plate };
};
} // namespace tessan
