#pragma once

#include "dsp/ReverbBase.h"

#include <atomic>

namespace tessan
{
// The rack's one reverb: the algorithms in the order of the reverb-type
// choices, one of them processing. Every setting goes to all of them, so a
// switch keeps the sound's settings. The owner adds the algorithms.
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

    MultiReverb() = default;
    // Deletes the algorithms from the last to the first.
    ~MultiReverb() override;

    void addAlgorithm (ReverbBase* algorithm) { algorithms.add (algorithm); }
    // Out-of-range indices select the nearest algorithm.
    void setAlgorithm (int index);
    int getSelectedAlgorithm() const { return currentAlgorithm.load(); }
    ReverbBase* getAlgorithm (int index) const { return algorithms[index]; }

    using ReverbBase::process;
    void process (float* left, float* right, int numSamples) override;
    void prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels) override;
    void setSampleRate (double newSampleRate) override;

    void setPreDelay (float milliseconds) override;
    // Takes hertz (highCutInHertz) and hands the algorithms 1 - 2 hz / rate.
    void setHighCut (float hertz) override;
    void setDecayTime (float value) override;
    void setDamping (float value) override;
    void setMix (float value) override;
    void setModulationDepth (double depth) override;
    void setWidth (float value) override;
    void loadImpulseResponse (const juce::File& file, bool flag, size_t size) override;
    void reset() override;

    // The coefficient for a high cut at this rate, kept above -0.99 so that
    // the input low-pass stays stable at any rate.
    static float highCutCoefficient (float hertz, double rate);

    bool highCutInHertz = true;
    // The last high cut as given, converted again whenever the rate changes.
    float highCutValue = 0.0f;
    juce::OwnedArray<ReverbBase> algorithms;
    std::atomic<int> currentAlgorithm{ plate };

private:
    void sendHighCut();

    bool highCutGiven = false;
};
} // namespace tessan
