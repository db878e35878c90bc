/*
 * Runs a reverb tank of two halves that feed each other. process() sums both channels to mono,
 * smears the sum through six diffusers in series and sends it into both halves; the left one is
 * written out there, the right one runs through runRightHalf(). Each output is a signed sum of
 * taps from both halves. setSampleRate() sizes the lines and scales the taps, so it has to come
 * before process().
 */
#include "AR1Reverb.h"

namespace
{
// The times are whole sample counts at 44.1 kHz: 4.7619 ms is 210 samples and 3.5828 ms is 158.
constexpr double diffuserMs[6] = { 4.761904761904762, 3.582766439909297, 12.72108843537415,
                                   9.297052154195011, 2.380952380952381, 1.746031746031746 };
constexpr float diffuserCoefficients[6] = { 0.75f, 0.75f, 0.625f, 0.625f, 0.35f, 0.35f };
// Each tap below is shorter than the line it reads, for instance 5368 of the 6590 samples in right
// delay 1; keep that when changing a length.
constexpr double leftDelay1Ms = 141.51927437641723, leftAllpassMs = 89.13832199546485,
                 leftDelay2Ms = 105.23809523809524;
constexpr double rightDelay1Ms = 149.4331065759637, rightAllpassMs = 60.40816326530612,
                 rightDelay2Ms = 124.82993197278911;

// outputA: + left delay 1 (394, 4401), + left delay 2 (2954, 2253), - left allpass (2831),
// - right delay 1 (2945), - right allpass (277), - right delay 2 (1578); outputB mirrored.
constexpr int tapSamplesA[8] = { 394, 4401, 2954, 2253, 2831, 2945, 277, 1578 };
constexpr int tapSamplesB[8] = { 522, 5368, 3956, 3753, 1817, 3124, 496, 179 };
} // namespace

AR1Reverb::AR1Reverb()
{
    for (int i = 0; i < 6; ++i)
        diffusers[i].coefficient = diffuserCoefficients[i];
    leftModulated.coefficient = rightModulated.coefficient = 0.6f;
    leftAllpass.coefficient = rightAllpass.coefficient = 0.5f;
    // Leaves a new object ready to process, with its lines sized and its taps set.
    setSampleRate (44100.0);
}

void AR1Reverb::setSampleRate (double newSampleRate)
{
    ReverbBase::setSampleRate (newSampleRate);
    // The base call comes first because everything below reads the member `sampleRate`, not the
    // argument.
    lfo.setSampleRate (sampleRate);
    lfo.frequency = lfoRate;
    lfo.updateIncrement();

    const auto fixed = [this] (tessan::InterpolatedDelay& line, double ms)
    { prepareLine (line, sampleRate, ms, ms); };
    const auto modulated = [this] (tessan::InterpolatedDelay& line, double ms)
    {
        line.setSampleRate (sampleRate);
        // Leaves 30 ms beyond the base time and modulationDepth. The sweep in process() adds
        // lfoExcursion to that depth, by default 24 samples at 44.1 kHz, or about 0.54 ms.
        line.setBufferLength ((int) ((ms + 30.0 + modulationDepth) * 0.001 * sampleRate) + 10);
        line.setDelay (modulationDepth + ms);
    };

    preDelay.setSampleRate (sampleRate);
    preDelay.setBufferLength ((int) (0.5 * sampleRate) + 10);
    for (int i = 0; i < 6; ++i)
        fixed (diffusers[i], diffuserMs[i]);
    modulated (leftModulated, leftModulatedMs);
    fixed (leftDelay1, leftDelay1Ms);
    fixed (leftAllpass, leftAllpassMs);
    fixed (leftDelay2, leftDelay2Ms);
    modulated (rightModulated, rightModulatedMs);
    fixed (rightDelay1, rightDelay1Ms);
    fixed (rightAllpass, rightAllpassMs);
    fixed (rightDelay2, rightDelay2Ms);

    for (int i = 0; i < 8; ++i)
    {
        // Tap positions keep their time at other rates: 4401 samples at 44.1 kHz become about 4790
        // at 48 kHz.
        tapsA[i] = (float) sampleRate * (float) (tapSamplesA[i] / 44.1) * 0.001f;
        tapsB[i] = (float) sampleRate * (float) (tapSamplesB[i] / 44.1) * 0.001f;
    }
    reset();
}

void AR1Reverb::reset()
{
    lfo.phase = 0.0f;
    clearTank ({ &preDelay, &diffusers[0], &diffusers[1], &diffusers[2], &diffusers[3], &leftModulated,
                 &rightModulated, &leftAllpass, &rightAllpass, &leftDelay1, &leftDelay2, &rightDelay1,
                 &rightDelay2 });
}

void AR1Reverb::process (float* left, float* right, int numSamples)
{
    const auto in = fetchInputs (numSamples);
    const double depth = modulationDepth + lfoExcursion;

    for (int i = 0; i < numSamples; ++i)
    {
        float k;
        float x = tankInput (in, i, left[i] + right[i], 0.01f, k);
        for (auto& d : diffusers)
            x = d.process (x);

        // The negative half of the sine is cut to 0, so the delays rest at their base time and
        // only ever grow longer: a depth of 2 ms gives 1 ms at +0.5 and 0 at -0.5.
        const double offset = juce::jmax (0.0, depth * (double) lfo.process());

        moveDelay (leftModulated, leftModulatedMs + offset);
        float a = leftModulated.process (x + k * tankFeedback);
        a = leftDamping.lowPass (leftDelay1.process (a));
        const float y = leftDelay2.process (leftAllpass.process (a));

        // The left half's result, scaled by k, enters the right half within the same sample.
        runRightHalf (rightModulated, rightModulatedMs + offset, rightDelay1, rightAllpass, rightDelay2,
                      x + k * y);

        // Taps are read after both halves have run, so they see this sample's input on either
        // side.
        const float sumA = tapWithin (leftDelay1, tapsA[0]) + tapWithin (leftDelay1, tapsA[1]) +
                           tapWithin (leftDelay2, tapsA[2]) + tapWithin (leftDelay2, tapsA[3]) -
                           tapWithin (leftAllpass, tapsA[4]) - tapWithin (rightDelay1, tapsA[5]) -
                           tapWithin (rightAllpass, tapsA[6]) - tapWithin (rightDelay2, tapsA[7]);
        const float sumB = tapWithin (rightDelay1, tapsB[0]) + tapWithin (rightDelay1, tapsB[1]) +
                           tapWithin (rightDelay2, tapsB[2]) + tapWithin (rightDelay2, tapsB[3]) -
                           tapWithin (rightAllpass, tapsB[4]) - tapWithin (leftDelay1, tapsB[5]) -
                           tapWithin (leftAllpass, tapsB[6]) - tapWithin (leftDelay2, tapsB[7]);
        writeOutput (left, right, i, outputLowPassA.lowPass (0.6f * sumA),
                     outputLowPassB.lowPass (0.6f * sumB));
    }
}
