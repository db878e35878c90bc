#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tavori::starter
{
// A gentle stereo texture for the atmosphere layer: a soft major-ninth chord
// of slowly beating partials over band-passed noise. It is built in the
// frequency domain on the loop length's own frequency grid, so the whole file
// is one seamless period; the layer wraps from its last frame to its first,
// so the file ends with a copy of its first frame.
class AtmosphereSynth
{
public:
    static constexpr const char* fileName = "Glass Air.wav";
    static constexpr int fftOrder = 17;
    static constexpr int loopLength = 1 << fftOrder; // about three seconds

    // Two channels of loopLength + 1 frames.
    static juce::AudioBuffer<float> render();
};
} // namespace tavori::starter
