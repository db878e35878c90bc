#pragma once

#include "processor/ProcessorFixture.h"
#include "validation/ValidationHost.h"
#include "validation/ValidationSounds.h"

#include <memory>

namespace tavori::test
{
// Rounds for the validation suite: the normal pass runs `normal`, the
// sanitizer passes (many times slower) run `sanitized`.
constexpr int rounds ([[maybe_unused]] int normal, [[maybe_unused]] int sanitized)
{
#ifdef TAVORI_SANITIZER_BUILD
    return sanitized;
#else
    return normal;
#endif
}

// A processor on a settings root holding the starter library, played by a
// ValidationHost. The library is synthesised once per test build and copied
// into each test's settings root.
class ValidationFixture : public ProcessorFixture
{
protected:
    void SetUp() override;

    // Builds a fresh processor (replacing any), loads the sound's preset and
    // applies its set-up, and prepares it; the host plays it.
    TavoriAudioProcessor& buildWith (const ValidationSound& sound, double sampleRate = 44100.0,
                                     int blockSize = 512);
    // Loads the sound's preset into the current processor and waits for its
    // samples, then applies its set-up. Message thread.
    ::testing::AssertionResult loadSound (const ValidationSound& sound);
    juce::File presetFile (const ValidationSound& sound) const;

    std::unique_ptr<ValidationHost> host;
};
} // namespace tavori::test
