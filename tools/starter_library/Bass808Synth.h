#pragma once

#include "starter_library/StarterInstrument.h"

namespace tavori::starter
{
// An 808-style bass drum and bass: a sine whose pitch falls quickly from
// nearly three times the note onto it, with a long decay, driven through a
// soft saturation that adds low harmonics and holds the boom up.
class Bass808Synth : public StarterInstrument
{
public:
    Bass808Synth();

    juce::AudioBuffer<float> render (int midiNote) const override;

    // The library counts as installed when its instrument folder holds this entry.
    static constexpr const char* folder = "bass blakk rims 808";
};
} // namespace tavori::starter
