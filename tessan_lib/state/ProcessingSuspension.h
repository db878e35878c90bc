#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tessan
{
class SuspensionHolder;

// Counts the parties that need one processor's audio processing suspended
// (the state loader, each Wave while it loads, the matrix while it rebuilds).
// Processing is suspended while at least one holder holds, and resumes only
// when the last one lets go, so overlapping users never resume each other's
// suspension. Changes happen under the processor's callback lock, which the
// audio thread holds around every block.
class ProcessingSuspension
{
public:
    explicit ProcessingSuspension (juce::AudioProcessor& processor);

    int getNumHolders() const;
    juce::AudioProcessor& getProcessor() const { return processor; }

private:
    friend class SuspensionHolder;
    void hold (SuspensionHolder& holder);
    void release (SuspensionHolder& holder);

    juce::AudioProcessor& processor;
    int numHolders = 0;

    JUCE_DECLARE_NON_COPYABLE (ProcessingSuspension)
};
} // namespace tessan
