#pragma once

#include "starter_library/StarterInstrument.h"

namespace tavori::starter
{
// A warm stereo pad: three slightly detuned band-limited saw-like voices under a
// gentle low-pass slope. Every partial completes a whole number of cycles in
// one period of the body, so the sustained part after the attack repeats
// exactly and loops without a seam.
class WarmPadSynth : public StarterInstrument
{
public:
    WarmPadSynth();

    juce::AudioBuffer<float> render (int midiNote) const override;

    // Length in samples of one period of the body for this note, and the
    // sample at which the body starts.
    static int getBodyLength (int midiNote);
    static int getBodyStart();
};
} // namespace tavori::starter
