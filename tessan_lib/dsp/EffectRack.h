#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/ModulationMatrix.h"
#include "state/EffectRackOrder.h"

namespace tessan
{
// An ordered chain of stereo effects. An effect keeps the number it was added
// with; the order says which number runs in each slot, so reordering never
// moves an effect.
class EffectRack : public AudioComponent
{
public:
    EffectRack() = default;

    // Takes ownership; returns the effect's number.
    int addEffect (AudioComponent* effect);
    int getNumEffects() const { return effects.size(); }
    AudioComponent* getEffect (int number) const { return effects[number]; }
    // The first effect with exactly that name, or null.
    AudioComponent* findEffect (const juce::String& effectName) const;

    using AudioComponent::process;
    // For each slot, reads the effect number under the order's lock, lets the
    // lock go, and runs that effect when it is switched on. A slot the order
    // does not have, or a number that names no effect, runs nothing. Without
    // an order nothing runs.
    void process (float* left, float* right, int numSamples) override;
    // Prepares every effect, in number order.
    void prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels) override;

    // Fixed once the rack is built: the audio thread reads it without a lock.
    juce::OwnedArray<AudioComponent> effects;
    // Set by the owner; null until then.
    EffectRackOrder* order = nullptr;
    ModulationMatrix* modulationMatrix = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectRack)
};
} // namespace tessan
