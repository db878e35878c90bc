/*
 * Stresses four effects with two threads: the test's own thread plays the audio thread and runs
 * 400 blocks through them in series, while a second one keeps calling their setters. An atomic
 * flag ends the second thread, which is joined before the effects go out of scope.
 */
#include "dsp/Delay.h"
#include "dsp/MegaChorus.h"
#include "dsp/Phaser.h"
#include "dsp/ZelCompressor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// A parameter thread moves every setting of the chorus, delay, compressor and
// phaser while the audio thread processes: the hand-over must not race (this
// runs under ThreadSanitizer in CI), the look-ahead buffer is cleared by the
// audio thread alone, and the output stays finite.
TEST (FrameworkEffectsHandOver, SettingWhileProcessing)
{
    tessan::MegaChorus chorus;
    tessan::Delay delay;
    tessan::ZelCompressor compressor;
    tessan::Phaser phaser;
    // Preparation finishes before the second thread starts, so it is not part of the hand-over
    // being tested.
    for (tessan::AudioComponent* e :
         { (tessan::AudioComponent*) &chorus, (tessan::AudioComponent*) &delay,
           (tessan::AudioComponent*) &compressor, (tessan::AudioComponent*) &phaser })
        e->prepare (48000.0, 256, 2);

    std::atomic<bool> done{ false };
    std::thread parameters (
        [&]
        {
            for (int i = 0; !done.load(); ++i)
            {
                // Walks from 0 to 0.99 in steps of 0.01 and starts again, so each setting sweeps
                // its range and then jumps back. The threshold, for example, runs from 0 to
                // -45.54.
                const float x = (float) (i % 100) / 100.0f;
                chorus.setRate (0.01f + 4.0f * x);
                chorus.setDepth (0.0001f + 20.0f * x);
                chorus.setPredelay (30.0f * x);
                chorus.setMix (x);
                chorus.setFeedback (x);
                chorus.setLowPass (20.0f + 4980.0f * x);
                delay.setSpeedLeft (0.5f + 10.0f * x);
                delay.setSpeedRight (0.5f + 20.0f * x);
                delay.setFeedbackLeft (x);
                delay.setFeedbackRight (1.0f - x);
                delay.setDamping (x);
                delay.setMix (x);
                delay.setLowCut (20.0f + 1000.0f * x);
                // The two switches flip at different rates, so the passes 0 to 3 already cover
                // their four combinations.
                compressor.setAnalogMode (i % 2 == 0);
                compressor.setSoftKnee (i % 3 == 0);
                compressor.setThreshold (-46.0f * x);
                compressor.setRatio (1.0f + 39.0f * x);
                compressor.setAttack (0.1f + 100.0f * x);
                compressor.setRelease (1.0f + 500.0f * x);
                compressor.setLookAhead (10.0f * x);
                compressor.setSaturation (x);
                compressor.setInputGain (12.0f * x);
                compressor.setMakeupGain (6.0f * x);
                phaser.setRate (0.1f + 1.9f * x);
                phaser.setDepth (x);
                phaser.setFeedback (x);
                std::this_thread::yield();
            }
        });

    std::vector<float> left (256), right (256);
    bool finite = true;
    for (int block = 0; block < 400; ++block)
    {
        // The phase counts on across blocks, which keeps the sine free of jumps at block borders.
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.5f * std::sin (0.05f * (float) (block * 256 + (int) i));
        chorus.process (left.data(), right.data(), 256);
        delay.process (left.data(), right.data(), 256);
        compressor.process (left.data(), right.data(), 256);
        phaser.process (left.data(), right.data(), 256);
        // Collected in a flag instead of asserted: a failed ASSERT would return before the join,
        // and destroying a running std::thread ends the program.
        for (size_t i = 0; i < left.size(); ++i)
            finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);
    }
    done = true;
    parameters.join();
    EXPECT_TRUE (finite);
}
