#pragma once

#include "starter_library/StarterInstrument.h"

namespace tavori::starter
{
// An electric-piano-like tine: harmonic partials with a quick first decay and a
// long second one, higher partials dying sooner, and two inharmonic bell
// partials that only colour the strike.
class TinePianoSynth : public StarterInstrument
{
public:
    TinePianoSynth();

    juce::AudioBuffer<float> render (int midiNote) const override;
};
} // namespace tavori::starter
