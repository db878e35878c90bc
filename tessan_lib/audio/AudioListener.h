#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessan
{
// Receives every finished output block (the main window's scope). Called on
// the audio thread inside the processor's callback lock: it must not
// allocate, wait or lock.
class AudioListener
{
public:
    virtual ~AudioListener() = default;
    virtual void audioCallback (const juce::AudioBuffer<float>& buffer) = 0;
};
} // namespace tessan
