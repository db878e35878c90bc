#pragma once

#include <cstdint>
#include <vector>

// Synthesises the instrument's built-in impulse response: a direct sound,
// sparse early reflections over the first 100 ms, then dense noise that
// decays exponentially, faster in the highs than in the lows, and is silent
// before the end. Everything comes from a fixed seed, so two runs give the
// same bytes.
class ImpulseResponseGenerator
{
public:
    static constexpr int sampleRate = 44100;
    static constexpr int numFrames = 264600; // 6.0 s
    static constexpr int bitsPerSample = 24;

    // The response as floats, peak at -1 dBFS.
    static std::vector<float> render();
    // The response as a RIFF WAVE file: PCM, mono, 44.1 kHz, 24 bit.
    static std::vector<std::uint8_t> writeWave();
};
