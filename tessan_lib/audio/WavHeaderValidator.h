#pragma once

#include <juce_core/juce_core.h>

namespace tessan
{
// Checks the "fmt " chunks of a WAV file before any JUCE reader sees it.
// JUCE 7.0.5's WAV reader divides the byte rate by the sample rate when the bit
// depth is above 64, so a crafted header (sample rate -1, byte rate INT_MIN)
// kills the process with a floating-point exception. Files and wavetables come
// from presets, expansions and downloads, so every WAV goes through here first.
class WavHeaderValidator
{
public:
    // True when a JUCE WAV reader can safely be given this stream: either it is
    // not a RIFF/RF64 WAVE file at all (JUCE then refuses it by itself), or
    // every "fmt " chunk JUCE would read is sane (PCM, float or extensible; at
    // least one channel; 1 kHz to 768 kHz; 8, 16, 24 or 32 bits; a block align
    // that matches) and no metadata chunk claims more bytes than the stream
    // holds. Reads from the stream's start.
    static bool isSafe (juce::InputStream& input);
    static bool isSafe (const juce::File& file);
};
} // namespace tessan
