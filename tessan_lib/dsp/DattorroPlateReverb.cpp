/*
 * Runs the plate sample by sample on the sum of both inputs. The setup turns times in milliseconds
 * into line lengths and tap positions for the current rate, then clears everything. In process the
 * diffused input enters both tank halves: the left half also takes tankFeedback, and its result
 * feeds the right half within the same sample. The output is then tapped from the delays and
 * allpasses of both halves.
 */
#include "dsp/DattorroPlateReverb.h"

#include <cmath>

namespace tessan
{
namespace
{
// The first time is 210 / 44.1 ms: 210 samples at 44.1 kHz, about 457 at 96 kHz.
constexpr double diffuserMs[4] = { 4.761904761904762, 3.582766439909297, 12.72108843537415,
                                   9.297052154195011 };
constexpr float diffuserCoefficients[4] = { 0.75f, 0.75f, 0.625f, 0.625f };
constexpr double leftDelay1Ms = 141.51927437641723, leftAllpassMs = 89.13832199546485,
                 leftDelay2Ms = 105.23809523809524;
constexpr double rightDelay1Ms = 149.4331065759637, rightAllpassMs = 60.40816326530612,
                 rightDelay2Ms = 124.82993197278911;

// outputA: + left delay 1 (394, 4401), + left delay 2 (2954), - left allpass (2831),
// - right delay 1 (2945), - right allpass (277), - right delay 2 (1578); outputB mirrored.
constexpr int tapSamplesA[7] = { 394, 4401, 2954, 2831, 2945, 277, 1578 };
constexpr int tapSamplesB[7] = { 522, 5368, 3956, 1817, 3124, 496, 179 };

float tapPosition (double rate, int samplesAt44k)
{
    // Position 394 is 8.934 ms, so at 48 kHz it becomes about 428.8 samples; the fraction is kept.
    return (float) rate * (float) (samplesAt44k / 44.1) * 0.001f;
}
} // namespace

DattorroPlateReverb::DattorroPlateReverb()
{
    highPass.coefficient = 0.9f;
    for (int i = 0; i < 4; ++i)
        diffusers[i].coefficient = diffuserCoefficients[i];
    leftModulated.coefficient = rightModulated.coefficient = 0.7f;
    leftAllpass.coefficient = rightAllpass.coefficient = 0.5f;
    // Sizes the lines at once, so the object has valid buffers before a host rate arrives.
    setSampleRate (44100.0);
}

void DattorroPlateReverb::setSampleRate (double newSampleRate)
{
    // Must come first, because everything below reads the sampleRate member it sets.
    ReverbBase::setSampleRate (newSampleRate);
    lfoIncrement = lfoRate / (float) sampleRate;

    const auto fixed = [this] (InterpolatedDelay& line, double ms)
    { prepareLine (line, sampleRate, ms, ms); };
    const auto modulated = [this] (InterpolatedDelay& line, double ms)
    {
        line.setSampleRate (sampleRate);
        // The length uses the depth of this moment. The extra 30 ms leaves room for lfoExcursion,
        // about 0.27 ms, and for a depth that grows later.
        line.setBufferLength ((int) (((ms + modulationDepth) * 0.001 + 0.03) * sampleRate) + 10);
        line.setDelay (modulationDepth + ms);
    };

    preDelay.setSampleRate (sampleRate);
    preDelay.setBufferLength ((int) (0.5 * sampleRate) + 10);
    for (int i = 0; i < 4; ++i)
        fixed (diffusers[i], diffuserMs[i]);
    modulated (leftModulated, leftModulatedMs);
    fixed (leftDelay1, leftDelay1Ms);
    fixed (leftAllpass, leftAllpassMs);
    fixed (leftDelay2, leftDelay2Ms);
    modulated (rightModulated, rightModulatedMs);
    fixed (rightDelay1, rightDelay1Ms);
    fixed (rightAllpass, rightAllpassMs);
    fixed (rightDelay2, rightDelay2Ms);

    for (int i = 0; i < 7; ++i)
    {
        tapsA[i] = tapPosition (sampleRate, tapSamplesA[i]);
        tapsB[i] = tapPosition (sampleRate, tapSamplesB[i]);
    }
    reset();
}

void DattorroPlateReverb::reset()
{
    lfoPhase = 0.0f;
    // Each delay line of the plate has to be listed here, or its old tail would survive a reset.
    clearTank ({ &preDelay, &diffusers[0], &diffusers[1], &diffusers[2], &diffusers[3], &leftModulated,
                 &rightModulated, &leftAllpass, &rightAllpass, &leftDelay1, &leftDelay2, &rightDelay1,
                 &rightDelay2 });
}

void DattorroPlateReverb::process (float* left, float* right, int numSamples)
{
    const auto in = fetchInputs (numSamples);
    const double depth = modulationDepth + lfoExcursion;

    for (int i = 0; i < numSamples; ++i)
    {
        float k;
        float x = tankInput (in, i, left[i] + right[i], 0.01f, k);
        for (auto& d : diffusers)
            x = d.process (x);

        // Negative LFO values count as 0, so a modulated delay never falls below its base time.
        // With a modulationDepth of 0, an LFO value of 0.5 adds 6 / 44.1 ms, which is six samples
        // at 44.1 kHz.
        const double offset = juce::jmax (0.0, depth * (double) advanceLfo (lfoPhase, lfoIncrement));

        moveDelay (leftModulated, leftModulatedMs + offset);
        // The gain k that tankInput fills in scales what enters each half from the other side of
        // the loop, so it sets how quickly the tail dies away.
        float a = leftModulated.process (x + k * tankFeedback);
        a = leftDamping.lowPass (leftDelay1.process (a));
        const float y = leftDelay2.process (leftAllpass.process (a));

        runRightHalf (rightModulated, rightModulatedMs + offset, rightDelay1, rightAllpass, rightDelay2,
                      x + k * y);

        // The taps are read after both halves have moved on by this sample; reading them earlier
        // would shift them against the line positions.
        writeSevenTapOutput (left, right, i, leftDelay1, leftDelay2, leftAllpass, rightDelay1, rightDelay2,
                             rightAllpass, tapsA, tapsB);
    }
}
} // namespace tessan
