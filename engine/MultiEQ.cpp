/*
 * Turns band settings into biquad coefficients and runs the audio through the bands in place. A
 * setter changes one setting under the writers' lock, then updateBand() recomputes the band and
 * copies the result into its left and right filters. process() holds a filter's lock for its whole
 * run over the block, so one run uses one set of coefficients. A band is bypassed until a setter
 * first reaches it.
 */
#include "MultiEQ.h"

#include <cmath>

void MultiEQ::setSampleRate (double newSampleRate)
{
    const std::lock_guard<std::mutex> sl (writerLock);
    // The base class comes first, as getCoeffs() works from sampleRate.
    AudioComponent::setSampleRate (newSampleRate);
    // updateBand() also switches a band on, so bands that no setter has reached are skipped and
    // stay bypassed.
    for (int b = 0; b < numBands; ++b)
        if (bandDelivered[b])
            updateBand (b);
}

MultiEQ::Coefficients MultiEQ::getCoeffs (int filterType, float frequency, float q, float gainFactor) const
{
    const double fs = sampleRate;
    // At 48000 Hz the limit is 23520 Hz. At half the rate the tangents below would run off to
    // infinity.
    const double f = juce::jmin ((double) frequency, 0.49 * fs);
    const double qd = (double) q;
    const double pi = juce::MathConstants<double>::pi;

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    switch (filterType)
    {
        case lowpass:
        {
            // At a quarter of the rate v is 1; with q = 1, t is 1/3, giving b = 1/3, 2/3, 1/3, a1
            // = 0 and a2 = 1/3. The gain at 0 Hz is then (4/3) / (4/3) = 1.
            const double v = 1.0 / std::tan (pi * f / fs);
            const double t = 1.0 / (v * v + 1.0 + v / qd);
            b0 = t;
            b1 = 2.0 * t;
            b2 = t;
            a1 = 2.0 * t * (1.0 - v * v);
            a2 = t * (1.0 - v / qd + v * v);
            break;
        }
        case highpass:
        {
            // Uses the tangent itself where the lowpass uses its inverse. b0 + b1 + b2 is 0, so a
            // constant input is blocked.
            const double k = std::tan (pi * f / fs);
            const double u = 1.0 / (1.0 + k * k + k / qd);
            b0 = u;
            b1 = -2.0 * u;
            b2 = u;
            a1 = u * (2.0 * k * k - 2.0);
            a2 = u * (1.0 - k / qd + k * k);
            break;
        }
        case peak:
        {
            // The floor of 2 Hz keeps w off zero, where alpha would vanish and both poles would
            // land on the unit circle.
            const double w = 2.0 * pi * juce::jmax (f, 2.0) / fs;
            const double alpha = std::sin (w) * 0.5 / qd;
            // The root is used once in the numerator and once in the denominator, so the gain at
            // the centre is gainFactor itself. A factor of 1 makes b0 = 1, b1 = a1 and b2 = a2,
            // which passes the signal unchanged.
            const double a = juce::jmax (0.0, std::sqrt ((double) gainFactor));
            const double n = 1.0 / (1.0 + alpha / a);
            b0 = (1.0 + alpha * a) * n;
            b1 = -2.0 * std::cos (w) * n;
            b2 = (1.0 - alpha * a) * n;
            a1 = b1;
            a2 = (1.0 - alpha / a) * n;
            break;
        }
        case bandpass:
        {
            const double v = 1.0 / std::tan (pi * f / fs);
            const double t = 1.0 / (v / qd + 1.0 + v * v);
            // The v / qd in the numerator makes the gain 1 at the centre whatever the q.
            b0 = (v / qd) * t;
            b1 = 0.0;
            b2 = -(v / qd) * t;
            a1 = (2.0 - 2.0 * v * v) * t;
            a2 = (1.0 - v / qd + v * v) * t;
            break;
        }
        case notch:
        {
            const double v = 1.0 / std::tan (pi * f / fs);
            const double tt = v * v + 1.0;
            const double u = 1.0 / (tt + v / qd);
            // b0 equals b2, which puts the zeros on the unit circle at the notch frequency, while
            // 0 Hz keeps a gain of 1.
            b0 = tt * u;
            b1 = (2.0 - 2.0 * v * v) * u;
            b2 = tt * u;
            a1 = (2.0 - 2.0 * v * v) * u;
            a2 = (tt - v / qd) * u;
            break;
        }
        case highShelf:
        case lowShelf:
        {
            const double w = 2.0 * pi * juce::jmax (f, 2.0) / fs;
            const double a = std::sqrt ((double) gainFactor);
            const double beta = std::sqrt (a) * std::sin (w) / qd;
            const double c = std::cos (w);
            // The two shelves mirror each other through the sign of the cosine terms. Each reaches
            // gainFactor at its own end of the spectrum and 1 at the other.
            if (filterType == highShelf)
            {
                const double v = 1.0 / ((a + 1.0) - (a - 1.0) * c + beta);
                b0 = a * v * ((a + 1.0) + (a - 1.0) * c + beta);
                b1 = -2.0 * a * v * ((a - 1.0) + (a + 1.0) * c);
                b2 = a * v * ((a + 1.0) + (a - 1.0) * c - beta);
                a1 = 2.0 * v * ((a - 1.0) - (a + 1.0) * c);
                a2 = v * ((a + 1.0) - (a - 1.0) * c - beta);
            }
            else
            {
                const double v = 1.0 / ((a + 1.0) + (a - 1.0) * c + beta);
                b0 = a * v * ((a + 1.0) - (a - 1.0) * c + beta);
                b1 = 2.0 * a * v * ((a - 1.0) - (a + 1.0) * c);
                b2 = a * v * ((a + 1.0) - (a - 1.0) * c - beta);
                a1 = -2.0 * v * ((a + 1.0) * c + (a - 1.0));
                a2 = v * ((a + 1.0) + (a - 1.0) * c - beta);
            }
            break;
        }
        default:
            // Silencing the band, as all-zero coefficients would, helps nobody.
            break;
    }
    // Kept in double up to here because at low frequencies the terms nearly cancel.
    return { (float) b0, (float) b1, (float) b2, (float) a1, (float) a2 };
}

void MultiEQ::updateBand (int band)
{
    const auto& settings = bands[band];
    const auto c = getCoeffs (settings.type, settings.frequency, settings.q, settings.gainFactor);
    pendingCoefficients[band] = c;
    bandDelivered[band] = true;
    // The computing is done before any filter lock is taken, so the audio thread waits for a few
    // copies at most. The filter states are left alone, so the sound carries on through the
    // change.
    for (int channel = 0; channel < 2; ++channel)
    {
        auto& f = filters[2 * band + channel];
        const juce::SpinLock::ScopedLockType sl (f.lock);
        f.b0 = c.b0;
        f.b1 = c.b1;
        f.b2 = c.b2;
        f.a1 = c.a1;
        f.a2 = c.a2;
        f.active = true;
    }
}

void MultiEQ::setFrequency (int band, float hertz)
{
    if (!juce::isPositiveAndBelow (band, numBands))
        return;
    const std::lock_guard<std::mutex> sl (writerLock);
    bands[band].frequency = hertz;
    updateBand (band);
}

void MultiEQ::setBandwidth (int band, float bandwidth)
{
    if (!juce::isPositiveAndBelow (band, numBands))
        return;
    const std::lock_guard<std::mutex> sl (writerLock);
    // 0 gives 0.01 and 1 gives 5.01; the offset keeps q off zero, as getCoeffs() divides by it.
    bands[band].q = 5.0f * bandwidth * bandwidth + 0.01f;
    updateBand (band);
}

void MultiEQ::setGain (int band, float decibels)
{
    if (!juce::isPositiveAndBelow (band, numBands))
        return;
    const std::lock_guard<std::mutex> sl (writerLock);
    // A setting of 5 becomes 20 dB, a factor of 10.
    bands[band].gainFactor = (float) std::pow (10.0, 0.05 * 4.0 * (double) decibels);
    updateBand (band);
}

// Item 3 gives 2, peak, and so does 3.9. NaN, infinities and sizes from a million up become -1
// before the cast could overflow.
void MultiEQ::setType (int band, float itemNumber)
{
    if (!juce::isPositiveAndBelow (band, numBands))
        return;
    const std::lock_guard<std::mutex> sl (writerLock);
    // Cut towards zero; anything that is not a type gives the identity.
    bands[band].type =
        std::isfinite (itemNumber) && std::abs (itemNumber) < 1.0e6f ? (int) (itemNumber - 1.0f) : -1;
    updateBand (band);
}

void MultiEQ::clearRunningState()
{
    for (auto& f : filters)
    {
        const juce::SpinLock::ScopedLockType sl (f.lock);
        f.state1 = 0.0f;
        f.state2 = 0.0f;
    }
}

void MultiEQ::process (float* left, float* right, int numSamples)
{
    for (int k = 0; k < numFilters; ++k)
    {
        auto& f = filters[k];
        // Even filters are left, odd ones right: k = 5 is the right channel of the third band.
        // Each reads what the band before it wrote.
        float* samples = (k % 2 == 0) ? left : right;
        const juce::SpinLock::ScopedLockType sl (f.lock);
        if (!f.active)
            continue;

        const float b0 = f.b0, b1 = f.b1, b2 = f.b2, a1 = f.a1, a2 = f.a2;
        float s1 = f.state1, s2 = f.state2;
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            const float y = b0 * x + s1;
            // Needs the old s2, so it has to come before s2 is replaced.
            s1 = b1 * x + s2 - a1 * y;
            s2 = b2 * x - a2 * y;
            samples[i] = y;
        }
        // Tiny states would otherwise decay into denormals.
        f.state1 = (s1 < -1.0e-8f || s1 > 1.0e-8f) ? s1 : 0.0f;
        // NaN fails both comparisons and becomes 0, so it does not stay in the state beyond the
        // block.
        f.state2 = (s2 < -1.0e-8f || s2 > 1.0e-8f) ? s2 : 0.0f;
    }
}
