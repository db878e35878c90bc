#include "dsp/EffectRack.h"

namespace tessan
{
int EffectRack::addEffect (AudioComponent* effect)
{
    effects.add (effect);
    return effects.size() - 1;
}

AudioComponent* EffectRack::findEffect (const juce::String& effectName) const
{
    for (auto* effect : effects)
        if (effect->name == effectName)
            return effect;
    return nullptr;
}

void EffectRack::process (float* left, float* right, int numSamples)
{
    if (order == nullptr)
        return;

    const auto count = effects.size();
    for (int slot = 0; slot < count; ++slot)
    {
        int number = -1;
        {
            const std::lock_guard<std::recursive_mutex> sl (order->getLock());
            if (slot < order->getNumSlots())
                number = order->getSlot (slot);
        }

        if (!juce::isPositiveAndBelow (number, count))
            continue;

        auto* effect = effects.getUnchecked (number);
        if (effect->isOn.load())
            effect->process (left, right, numSamples);
    }
}

void EffectRack::prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels)
{
    AudioComponent::prepare (newSampleRate, newSamplesPerBlock, newNumChannels);
    for (auto* effect : effects)
        effect->prepare (newSampleRate, newSamplesPerBlock, newNumChannels);
}
} // namespace tessan
