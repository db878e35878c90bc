#pragma once

#include "PluginProcessor.h"

#include <functional>
#include <vector>

namespace tavori::test
{
// One sound the validation suite plays: a starter preset, then an optional
// change on top (an effect switched on, the sequencer, a modulation row).
// Each later effect adds its own line to the table in ValidationSounds.cpp.
struct ValidationSound
{
    const char* name;
    // Below the data folder's "Presets" folder.
    const char* preset;
    std::function<void (TavoriAudioProcessor&)> setUp;
};

const std::vector<ValidationSound>& validationSounds();
const ValidationSound& findValidationSound (const juce::String& name);

// Helpers for the table's set-up column.
std::function<void (TavoriAudioProcessor&)> switchOn (const juce::String& parameterId);
// Sets a parameter by its ranged value, as a control would.
void setRanged (TavoriAudioProcessor& processor, const juce::String& id, float value);
// The sequencer on at the preset's speed, with an eight-step pattern.
void startSequencer (TavoriAudioProcessor& processor);
// Every effect of the rack on, in the stored order.
void switchOnAllEffects (TavoriAudioProcessor& processor);
// Every effect on, the reverse effect first, and LFO 2 on an input of each
// modulatable effect.
void modulateAllEffects (TavoriAudioProcessor& processor);
// LFO 1 on the filter cutoff and LFO 2 on the master pan, both running.
void routeLfos (TavoriAudioProcessor& processor);
} // namespace tavori::test
