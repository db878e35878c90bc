#pragma once

#include "dsp/AudioComponent.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace tessan
{
// Interface of the reverb algorithms. The base keeps every setting it is
// given and passes audio through unchanged: an algorithm that has no sound of
// its own yet is a plain ReverbBase with its name.
class ReverbBase : public AudioComponent
{
public:
    explicit ReverbBase (const juce::String& algorithmName);

    using AudioComponent::process;
    float process (float sample) override { return sample; }
    void process (float*, float*, int) override {}

    virtual void setPreDelay (float milliseconds) { preDelay.store (milliseconds); }
    virtual void setHighCut (float hertz) { highCut.store (hertz); }
    virtual void setDecayTime (float size) { decayTime.store (size); }
    virtual void setDamping (float amount) { damping.store (amount); }
    virtual void setMix (float wet) { mix.store (wet); }
    virtual void setModulationDepth (float depth) { modulationDepth.store (depth); }
    virtual void setWidth (float stereoWidth) { width.store (stereoWidth); }
    // Only the convolution algorithm uses an impulse response; the others ignore it.
    virtual void loadImpulseResponse (const juce::File& file, bool, size_t size) {}
    // Clears the running state (tails, delay lines). The base has none.
    virtual void reset() {}

    // Written by the parameter callbacks, read by the audio thread.
    std::atomic<float> preDelay{ 0.0f };
    std::atomic<float> highCut{ 18000.0f };
    std::atomic<float> decayTime{ 0.5f };
    std::atomic<float> damping{ 0.7f };
    std::atomic<float> mix{ 0.5f };
    std::atomic<float> modulationDepth{ 0.0f };
    std::atomic<float> width{ 0.5f };
    // The global modulation matrix's destination buffers, by destination id.
    float* const* modulationBuffers = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbBase)
};
} // namespace tessan
