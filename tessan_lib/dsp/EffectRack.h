#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/ModulationMatrix.h"
#include "state/EffectRackOrder.h"

namespace tessan
{
// An ordered chain of stereo effects. An effect keeps the slot index it was
// added with; the state's rack order says which slot runs at each position,
// so reordering never moves an effect. The rack's own on flag and sample
// rate play no part: it runs in every block and passes prepare and
// setSampleRate on.
class EffectRack : public AudioComponent
{
public:
    EffectRack() = default;
    // Deletes the effects from the last added to the first.
    ~EffectRack() override;

    // Under the rack's lock: names the effect, takes ownership, returns its
    // slot index. Only while the owner is being built.
    int addEffect (const juce::String& effectName, AudioComponent* effect);
    // As above, keeping the effect's own name.
    int addEffect (AudioComponent* effect);
    int getNumEffects() const { return numEffects; }
    AudioComponent* getEffect (int number) const { return effects[number]; }
    // The first effect with exactly that name, or null.
    AudioComponent* findEffect (const juce::String& effectName) const;

    using AudioComponent::process;
    // For each position, reads the slot index under the order's lock, lets
    // the lock go, and runs that effect in place when it is switched on. A
    // position the order lacks, or an index that names no effect (only a
    // damaged preset brings one), runs nothing; without an order nothing runs.
    void process (float* left, float* right, int numSamples) override;
    // The same walk with each effect's buffer form.
    void process (juce::AudioBuffer<float>& buffer) override;
    // Every effect, on or off, in slot order; the rack stores nothing.
    void prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels) override;
    void setSampleRate (double newSampleRate) override;

    // Set by the owner before the first block.
    EffectRackOrder* order = nullptr;
    ModulationMatrix* modulationMatrix = nullptr;
    juce::int32 numEffects = 0;
    juce::CriticalSection lock;
    // Fixed once the rack is built: the audio thread reads it without a lock.
    juce::OwnedArray<AudioComponent> effects;

private:
    template <typename Run>
    void walk (Run&& run);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectRack)
};
} // namespace tessan
