/*
 * Runs four effects in series on one stereo buffer while a second thread keeps moving their
 * settings. The effects are prepared before that thread starts, so only the setters overlap with
 * the processing. The test's own thread plays the audio thread, and an atomic flag ends the setter
 * loop before the join.
 */
#include "Distortion.h"
#include "LFOPanner.h"
#include "Tremolo.h"
#include "Vibrato.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// A parameter thread moves every rate and depth of the LFO effects and the
// master drive while the audio thread processes: the hand-over must not race
// (this runs under ThreadSanitizer in CI) and the output stays finite.
TEST (EffectSettingsHandOver, SettingWhileProcessing)
{
    Tremolo tremolo;
    Vibrato vibrato;
    LFOPanner panner;
    Distortion drive;
    for (tessan::AudioComponent* e : { (tessan::AudioComponent*) &tremolo, (tessan::AudioComponent*) &vibrato,
                                       (tessan::AudioComponent*) &panner, (tessan::AudioComponent*) &drive })
        e->prepare (48000.0, 256, 2);

    std::atomic<bool> done{ false };
    std::thread parameters (
        [&]
        {
            for (int i = 0; !done.load(); ++i)
            {
                // Sweeps from 0 to 0.99 in steps of 0.01 and starts again: i = 150 gives 0.5, so
                // the tremolo rate is 5.5 and the drive 3.5.
                const float x = (float) (i % 100) / 100.0f;
                tremolo.setRate (0.5f + 10.0f * x);
                tremolo.setDepth (x);
                vibrato.setRate (0.5f + 5.0f * x);
                vibrato.setDepth (1.0f + 9.0f * x);
                panner.setRate (0.1f + 4.0f * x);
                panner.setDepth (x);
                drive.setDrive (1.0f + 5.0f * x);
                std::this_thread::yield();
            }
        });

    std::vector<float> left (256), right (256);
    bool finite = true;
    for (int block = 0; block < 400; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.5f * std::sin (0.05f * (float) (block * 256 + (int) i));
        // Host time starts below zero and crosses it: block 19 locks at 19 x 256 - 5000 = -136,
        // block 20 at 120.
        panner.lockPhaseToHost ((juce::int64) block * 256 - 5000);
        tremolo.process (left.data(), right.data(), 256);
        vibrato.process (left.data(), right.data(), 256);
        panner.process (left.data(), right.data(), 256);
        drive.process (left.data(), right.data(), 256);
        for (size_t i = 0; i < left.size(); ++i)
            finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);
    }
    done = true;
    parameters.join();
    EXPECT_TRUE (finite);
}
