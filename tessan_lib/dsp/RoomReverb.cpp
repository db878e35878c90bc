/*
 * Feeds a mono sum of the input through two diffusers into a loop of two halves and reads the
 * stereo output from taps inside that loop. The constructor fixes the allpass coefficients, then
 * setSampleRate turns the times in milliseconds into line lengths and tap positions and ends by
 * clearing the tank. In process the left half runs first and its result enters the right half
 * within the same sample, while tankFeedback enters the left half.
 */
#include "dsp/RoomReverb.h"

namespace tessan
{
namespace
{
// The plate's times of the same roles.
constexpr double diffuser1Ms = 4.761904761904762, diffuser2Ms = 3.582766439909297;
constexpr double leftDelay1Ms = 141.51927437641723, leftAllpassMs = 89.13832199546485,
                 leftDelay2Ms = 105.23809523809524;
constexpr double rightDelay1Ms = 149.4331065759637, rightAllpassMs = 60.40816326530612,
                 rightDelay2Ms = 124.82993197278911;

// Counted in samples at 44.1 kHz, hence the division by 44.1 in setSampleRate.
constexpr int tapSamplesA[7] = { 394, 4401, 2954, 2831, 2945, 277, 1578 };
constexpr int tapSamplesB[7] = { 522, 5368, 3956, 1817, 3124, 496, 179 };
} // namespace

RoomReverb::RoomReverb()
{
    diffuser1.coefficient = diffuser2.coefficient = 0.7f;
    leftAllpass.coefficient = rightAllpass.coefficient = 0.4f;
    rightModulated.coefficient = 0.5f;
    setSampleRate (44100.0);
}

void RoomReverb::setSampleRate (double newSampleRate)
{
    ReverbBase::setSampleRate (newSampleRate);
    // Cycles per sample: 0.8 Hz at 44100 gives about 0.000018, one full swing in 55125 samples.
    lfoIncrement = lfoRate / (float) sampleRate;
    const double s = sizeScale;

    // Each line's buffer is sized for the plate's time, its delay is the room's.
    const auto line = [this] (InterpolatedDelay& l, double bufferMs, double ms)
    { prepareLine (l, sampleRate, bufferMs, ms); };
    preDelay.setSampleRate (sampleRate);
    preDelay.setBufferLength ((int) (0.5 * sampleRate) + 10);
    preDelay.setDelay (preDelay.delayMilliseconds);
    line (diffuser1, diffuser1Ms, s * diffuser1Ms);
    // Not scaled: at half size diffuser1 drops to about 2.38 ms while this one stays at 3.58 ms.
    line (diffuser2, diffuser2Ms, diffuser2Ms);
    line (leftDelay1, leftDelay1Ms, s * leftDelay1Ms);
    line (leftAllpass, leftAllpassMs, s * leftAllpassMs);
    line (leftDelay2, leftDelay2Ms, s * leftDelay2Ms);
    rightModulated.setSampleRate (sampleRate);
    // The extra 30 ms leaves room for the swing in process, which goes beyond modulationDepth by
    // lfoExcursion, about 0.136 ms.
    rightModulated.setBufferLength (
        (int) (((rightModulatedMs + modulationDepth) * 0.001 + 0.03) * sampleRate) + 10);
    rightModulated.setDelay (rightModulatedMs + modulationDepth);
    line (rightDelay1, rightDelay1Ms, 0.75 * rightDelay1Ms);
    line (rightAllpass, rightAllpassMs, s * rightAllpassMs);
    line (rightDelay2, rightDelay2Ms, 0.75 * rightDelay2Ms);

    for (int i = 0; i < 7; ++i)
    {
        // Goes through milliseconds so that the taps keep their times at any rate: 394 becomes
        // 4.47 ms at half size, which is sample 197 at 44100 and about 214.4 at 48000. The
        // fraction is kept.
        tapsA[i] = (float) (s * tapSamplesA[i] / 44.1) * (float) sampleRate * 0.001f;
        tapsB[i] = (float) (s * tapSamplesB[i] / 44.1) * (float) sampleRate * 0.001f;
    }
    reset();
}

void RoomReverb::reset()
{
    // lfoPhase is not touched, so the modulation carries on from where it was.
    clearTank ({ &diffuser1, &diffuser2, &leftAllpass, &rightModulated, &rightAllpass, &leftDelay1,
                 &leftDelay2, &rightDelay1, &rightDelay2 });
}

void RoomReverb::process (float* left, float* right, int numSamples)
{
    const auto in = fetchInputs (numSamples);
    const double depth = modulationDepth + lfoExcursion;

    for (int i = 0; i < numSamples; ++i)
    {
        float k;
        // The room's coefficients may fall to 0, plate's and AR1's to 0.01.
        float x = tankInput (in, i, left[i] + right[i], 0.0f, k);
        x = diffuser2.process (diffuser1.process (x));

        // Not clamped: the allpass also shortens below its nominal time.
        const double offset = depth * (double) advanceLfo (lfoPhase, lfoIncrement);

        // k scales both the feedback entering this half and the left result passed to the right
        // half, so it governs how much sound each crossing keeps.
        float a = leftDamping.lowPass (leftDelay1.process (x + k * tankFeedback));
        const float y = leftDelay2.process (leftAllpass.process (a));

        runRightHalf (rightModulated, rightModulatedMs + offset, rightDelay1, rightAllpass, rightDelay2,
                      x + k * y);

        writeSevenTapOutput (left, right, i, leftDelay1, leftDelay2, leftAllpass, rightDelay1, rightDelay2,
                             rightAllpass, tapsA, tapsB);
    }
}
} // namespace tessan
