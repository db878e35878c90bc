#pragma once

#include "state/BPMAndTimeSignature.h"
#include "state/ParameterType.h"

namespace tessan
{
// A tempo-synced note length: the owner's normalised value picks one of 33
// lengths from "8/1D" to "1/256"; the ranged value is its rate in cycles per
// second at the tempo notifier's current tempo and time signature.
class BeatFractionParameterType : public ParameterType, public BPMAndTimeSignature::Listener
{
public:
    static constexpr int numNoteLengths = 33;

    // Mode 0 maps n = 0..1 to "1/1D".."1/64", mode 1 to "8/1D".."1/256". A default
    // of exactly -1 leaves the default at 0. With `listen` the type hears tempo changes.
    BeatFractionParameterType (int mode, BPMAndTimeSignature& tempo, float defaultValue, bool listen);
    ~BeatFractionParameterType() override;

    juce::String getText() override;
    float getRangedValue() override;
    void removeAnyListeners() override;

    // Ignores its arguments: the owner passes its rate for the new tempo to its callbacks.
    void BPMOrTimeSigChanged (double bpm, int numerator, int denominator) override;

    // The note-length index for the owner's current value, or -1 for an unknown mode.
    int getIndex() const;

    BPMAndTimeSignature* tempo;
    juce::Array<double> noteLengths;
    juce::StringArray noteLengthNames;
    juce::int32 mode;

private:
    // Lets the destructor stop listening when the notifier still exists, whichever dies first.
    juce::WeakReference<BPMAndTimeSignature> tempoAlive;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeatFractionParameterType)
};
} // namespace tessan
