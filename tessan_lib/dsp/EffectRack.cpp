/*
 * Runs a chain of owned effects over one stereo block in place, so each effect hears the output of
 * the one before it. addEffect fills the array while the rack is built. Both process overloads
 * then go through walk, which turns each position into a slot and hands that effect to the passed
 * lambda. prepare and setSampleRate bypass the order and loop over the array directly.
 */
#include "dsp/EffectRack.h"

namespace tessan
{
EffectRack::~EffectRack()
{
    // OwnedArray clears from the end: the last added goes first.
    effects.clear (true);
}

int EffectRack::addEffect (const juce::String& effectName, AudioComponent* effect)
{
    const juce::ScopedLock sl (lock);
    effect->name = effectName;
    effects.add (effect);
    // The post-increment returns the index just filled, 0 for the first effect.
    return numEffects++;
}

int EffectRack::addEffect (AudioComponent* effect)
{
    return addEffect (effect->name, effect);
}

AudioComponent* EffectRack::findEffect (const juce::String& effectName) const
{
    for (auto* effect : effects)
        if (effect->name == effectName)
            return effect;
    return nullptr;
}

template <typename Run>
void EffectRack::walk (Run&& run)
{
    if (order == nullptr)
        return;

    const auto count = numEffects;
    for (int position = 0; position < count; ++position)
    {
        int slot = -1;
        {
            const std::lock_guard<std::recursive_mutex> sl (order->getLock());
            if (position < order->getNumSlots())
                slot = order->getSlot (position);
        }

        // getUnchecked checks no range, so this test must come first: with 5 effects, slots 0 to 4
        // pass, while 5 or the initial -1 is passed over.
        if (!juce::isPositiveAndBelow (slot, count))
            continue;

        auto* effect = effects.getUnchecked (slot);
        if (effect->isOn.load())
            run (*effect);
    }
}

void EffectRack::process (float* left, float* right, int numSamples)
{
    walk ([=] (AudioComponent& effect) { effect.process (left, right, numSamples); });
}

void EffectRack::process (juce::AudioBuffer<float>& buffer)
{
    walk ([&buffer] (AudioComponent& effect) { effect.process (buffer); });
}

void EffectRack::prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels)
{
    for (auto* effect : effects)
        effect->prepare (newSampleRate, newSamplesPerBlock, newNumChannels);
}

void EffectRack::setSampleRate (double newSampleRate)
{
    for (auto* effect : effects)
        effect->setSampleRate (newSampleRate);
}
} // namespace tessan
