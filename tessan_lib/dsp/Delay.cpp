/*
 * A stereo delay with feedback, in which each channel has its own line and filters. Setters store
 * single values in atomics; process loads them once per block and adds the modulation buffers
 * sample by sample. The input is high-passed, joined by the echo read from the line, damped,
 * scaled by the feedback and written back, while the output is the dry input plus the echo times
 * the mix. The lines are sized in prepare, which the constructor already calls, and process does
 * nothing if their sizes disagree.
 */
#include "dsp/Delay.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace tessan
{
namespace
{
const float* destinationBuffer (float* const* table, int destination)
{
    // A negative destination means that the parameter is not modulated; callers test for the null
    // pointer.
    return table != nullptr && destination >= 0 ? table[destination] : nullptr;
}

// The fast reciprocal estimate refined by one Newton step.
inline float reciprocal (float x) noexcept
{
#if defined(__SSE__) || defined(_M_X64)
    // The step squares the relative error: for x = 4, an estimate of 0.2499 becomes 0.24999996. x
    // must not be 0, which the limits in process ensure.
    const float r = _mm_cvtss_f32 (_mm_rcp_ss (_mm_set_ss (x)));
    return r * (2.0f - x * r);
#else
    return 1.0f / x;
#endif
}

void storeIfFinite (std::atomic<float>& field, float value)
{
    // NaN and infinity leave the previous value in place. Relaxed order is enough because each
    // field is used by itself.
    if (std::isfinite (value))
        field.store (value, std::memory_order_relaxed);
}
} // namespace

Delay::Delay()
{
    name = "Delay";
    prepare (sampleRate, samplesPerBlock, numChannels);
}

void Delay::setSpeedLeft (float hertz)
{
    storeIfFinite (speedLeft, hertz);
}

void Delay::setSpeedRight (float hertz)
{
    storeIfFinite (speedRight, hertz);
}

void Delay::setFeedbackLeft (float amount)
{
    storeIfFinite (feedbackLeft, amount);
}

void Delay::setFeedbackRight (float amount)
{
    storeIfFinite (feedbackRight, amount);
}

void Delay::setDamping (float value)
{
    // At a coefficient of 1 the damping filter would hold its state and ignore new input, so a
    // full setting of 1 is stored as 0.95.
    storeIfFinite (damping, 0.95f * value);
}

void Delay::setMix (float value)
{
    storeIfFinite (mix, value);
}

void Delay::setModulationDepth (float value)
{
    storeIfFinite (modulationDepth, value);
}

void Delay::setLowCut (float hertz)
{
    storeIfFinite (lowCutFrequency, hertz);
}

void Delay::prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels)
{
    AudioComponent::prepare (newSampleRate, newSamplesPerBlock, newNumChannels);
    // At least 2, so that half the capacity, the longest delay, is never 0. The vectors are
    // reallocated only when the capacity changes, otherwise they are just cleared.
    const int capacity = std::max (2, (int) (lineSeconds * newSampleRate));
    if (capacity != lineCapacity)
    {
        lineLeft.assign ((size_t) capacity, 0.0f);
        lineRight.assign ((size_t) capacity, 0.0f);
        lineCapacity = capacity;
    }
    clearRunningState();
}

void Delay::setSampleRate (double newSampleRate)
{
    AudioComponent::setSampleRate (newSampleRate);
    // The lines keep their size here; only prepare changes it.
    mixRamp.setLength (0.03, newSampleRate);
}

void Delay::clearRunningState()
{
    std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill (lineRight.begin(), lineRight.end(), 0.0f);
    dampingStateLeft = dampingStateRight = 0.0f;
    lowCutStateLeft = lowCutStateRight = 0.0f;
    indexLeft = indexRight = 0;
}

int Delay::lengthFor (float hertz) const noexcept
{
    const int longest = lineCapacity / 2;
    // Written as a negation so that NaN takes this branch along with zero and negative rates.
    if (!(hertz > 0.0f))
        return longest;
    // Rounded: a rate in single precision puts whole lengths just below the integer.
    const double samples = sampleRate * (1.0 / (double) hertz) + 0.5;
    // Compared as doubles before the cast, so a tiny rate cannot overflow the int. At 44100 Hz, 3
    // Hz gives 14700 samples, and 100000 Hz would give 0 but is raised to 1.
    return samples >= (double) longest ? longest : std::max (1, (int) samples);
}

void Delay::process (float* left, float* right, int numSamples)
{
    // Sized in prepare; the lines can never be read outside.
    if (lineCapacity < 2 || (int) lineLeft.size() != lineCapacity || (int) lineRight.size() != lineCapacity)
        return;

    lengthLeft = lengthFor (speedLeft.load (std::memory_order_relaxed));
    lengthRight = lengthFor (speedRight.load (std::memory_order_relaxed));
    // The pole of a one-pole low-pass: 20 Hz at 48 kHz gives 1 - 20 / 24000, about 0.99917. It
    // reaches 0 at half the sample rate.
    lowCut = (float) (1.0 + (double) lowCutFrequency.load (std::memory_order_relaxed) / (-0.5 * sampleRate));
    const float dampingBase = damping.load (std::memory_order_relaxed);
    mixRamp.setTarget (mix.load (std::memory_order_relaxed));
    const float feedbackBaseLeft = feedbackLeft.load (std::memory_order_relaxed);
    const float feedbackBaseRight = feedbackRight.load (std::memory_order_relaxed);
    const float speedBaseLeft = speedLeft.load (std::memory_order_relaxed);
    const float speedBaseRight = speedRight.load (std::memory_order_relaxed);
    // Starts each block from the plain settings, so modulation from the block before does not
    // linger.
    lowCutLeft = lowCutRight = lowCut;
    dampingLeft = dampingRight = dampingBase;

    const float* speedModulation = destinationBuffer (modulationBuffers, speedDestination);
    const float* feedbackModulation = destinationBuffer (modulationBuffers, feedbackDestination);
    const float* dampingModulation = destinationBuffer (modulationBuffers, dampingDestination);
    const float* mixModulation = destinationBuffer (modulationBuffers, mixDestination);
    const float* lowCutModulation = destinationBuffer (modulationBuffers, lowCutDestination);
    // Decided once from the unmodulated value. With a coefficient of 0 the low-pass would equal
    // the input and the subtraction would leave nothing for the line, so the filter is skipped.
    const bool highPassOn = lowCut > 0.0f;
    const int longest = lineCapacity / 2;
    const auto rate = (float) sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        // Taken on every sample, even where modulation changes the result, so the ramp keeps its
        // timing.
        float h = mixRamp.getNextValue();
        float fL = feedbackBaseLeft, fR = feedbackBaseRight;
        int nL = lengthLeft, nR = lengthRight;

        if (speedModulation != nullptr && std::isfinite (speedModulation[i]))
        {
            const float m = speedModulation[i];
            // The limits apply to the modulated rate and keep the divisor away from 0. A base of 2
            // Hz with modulation of 1 gives 3 Hz, or 16000 samples at 48 kHz.
            const float rL = juce::jlimit (0.4f, 60.0f, speedBaseLeft + m);
            const float rR = juce::jlimit (0.4f, 60.0f, speedBaseRight + m);
            nL = std::min ((int) (rate * reciprocal (rL) + 0.5f), longest);
            nR = std::min ((int) (rate * reciprocal (rR) + 0.5f), longest);
        }
        if (feedbackModulation != nullptr && std::isfinite (feedbackModulation[i]))
        {
            fL = juce::jlimit (0.0f, 1.0f, fL + feedbackModulation[i]);
            fR = juce::jlimit (0.0f, 1.0f, fR + feedbackModulation[i]);
        }
        // A non-finite modulation sample is skipped, so the damping keeps the value of the sample
        // before; feedback and length fall back to their settings instead.
        if (dampingModulation != nullptr && std::isfinite (dampingModulation[i]))
            dampingLeft = dampingRight = juce::jlimit (0.0001f, 0.9999f, dampingModulation[i] + dampingBase);
        if (mixModulation != nullptr && std::isfinite (mixModulation[i]))
            h = juce::jlimit (0.0f, 1.0f, h + mixModulation[i]);
        if (lowCutModulation != nullptr && std::isfinite (lowCutModulation[i]))
            lowCutLeft = lowCutRight = juce::jlimit (0.0f, 1.0f, lowCutModulation[i] + lowCut);

        const float xL = left[i], xR = right[i];
        float inL = xL, inR = xR;
        if (highPassOn)
        {
            // pL follows the low frequencies, and subtracting it leaves the highs. Only the signal
            // entering the line is filtered; the dry output uses xL.
            const float pL = xL + (lowCutStateLeft - xL) * lowCutLeft;
            lowCutStateLeft = pL;
            inL = xL - pL;
            const float pR = xR + (lowCutStateRight - xR) * lowCutRight;
            lowCutStateRight = pR;
            inR = xR - pR;
        }

        // Read before the same slot is overwritten below, which makes the delay equal to the
        // number of slots in use.
        const float yL = lineLeft[(size_t) indexLeft];
        const float yR = lineRight[(size_t) indexRight];
        left[i] = xL + h * yL;
        right[i] = xR + h * yR;

        const float uL = inL + yL;
        dampingStateLeft = (dampingStateLeft - uL) * dampingLeft + uL;
        // Feedback is applied on writing, so it scales the first echo too. With both filters
        // neutral and a feedback of 0.5, an impulse of 1 returns as 0.5, then 0.25; at 0 there is
        // no echo.
        lineLeft[(size_t) indexLeft] = dampingStateLeft * fL;
        const float uR = inR + yR;
        dampingStateRight = (dampingStateRight - uR) * dampingRight + uR;
        lineRight[(size_t) indexRight] = dampingStateRight * fR;

        // The test is >= because modulation can shorten the length below the current index, which
        // then wraps at once. Lengths stay within half the capacity, so the index never leaves the
        // line.
        if (++indexLeft >= std::max (1, nL))
            indexLeft = 0;
        if (++indexRight >= std::max (1, nR))
            indexRight = 0;
    }

    // A broken input must not stay in the feedback path for good.
    if (!std::isfinite (dampingStateLeft) || !std::isfinite (dampingStateRight) ||
        !std::isfinite (lowCutStateLeft) || !std::isfinite (lowCutStateRight))
        clearRunningState();
}
} // namespace tessan
