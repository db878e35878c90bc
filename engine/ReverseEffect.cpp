/*
 * Records the input in segments aligned to the host's timeline and plays each finished segment
 * backwards while the next one is recorded. Both process forms end in processChannels, which works
 * in place: a sample is recorded before it is replaced, and the input passes through until a first
 * segment is complete. copySegmentWithFades moves a full recording to the playback buffer, so
 * recording can go on without disturbing what is heard. A new speed only raises a flag, which the
 * next block turns into a restart.
 */
#include "ReverseEffect.h"

#include <cmath>

namespace
{
juce::int64 floorModulo (juce::int64 value, juce::int64 divisor)
{
    const auto r = value % divisor;
    return r < 0 ? r + divisor : r;
}
} // namespace

ReverseEffect::ReverseEffect()
    : recording (2, 44100 * bufferSeconds)
    , playback (2, 44100 * bufferSeconds)
{
    name = "Reverse";
    recording.clear();
    playback.clear();
    segmentLength = segmentLengthFor (sampleRate, speed.load(), getBufferLength());
    readIndex = segmentLength;
}

int ReverseEffect::segmentLengthFor (double rate, float hertz, int bufferLength)
{
    // The cast below truncates, so the addend rounds to the nearest sample: 44100 Hz at 8 Hz gives
    // 5512.5, which becomes 5512. The negated comparison also catches infinity from a speed of 0
    // and NaN. The result is at least 1, so it can serve as a divisor.
    const double samples = rate / (double) hertz + 0.4999000132083893;
    // A long note at a slow tempo would outgrow the buffers.
    if (!(samples < (double) bufferLength))
        return juce::jmax (1, bufferLength);
    return samples >= 1.0 ? (int) samples : 1;
}

void ReverseEffect::prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels)
{
    AudioComponent::prepare (newSampleRate, newSamplesPerBlock, newNumChannels);
    // Two channels whatever the count: the stereo form writes both.
    const int length = juce::jmax (1, (int) newSampleRate * bufferSeconds);
    recording.setSize (2, length);
    playback.setSize (2, length);
    recording.clear();
    playback.clear();
    restartPending.store (false);
    restart();
}

void ReverseEffect::setSpeed (float hertz)
{
    speed.store (hertz);
    // Set after the speed, so a block that sees the flag also reads the new value.
    restartPending.store (true);
}

void ReverseEffect::setFade (float fade)
{
    // The fade is shared between both ends of a segment: 0.2 gives each ramp a tenth of the
    // length.
    fadeHalf.store (fade * 0.5f);
}

void ReverseEffect::restart()
{
    segmentLength = segmentLengthFor (sampleRate, speed.load(), getBufferLength());
    readIndex = segmentLength;
    writeIndex = 0;
    segmentReady = false;
}

void ReverseEffect::applyPendingRestart()
{
    if (restartPending.exchange (false))
        restart();
}

void ReverseEffect::process (float* left, float* right, int numSamples)
{
    processChannels (left, right, numSamples, true);
}

void ReverseEffect::process (float* samples, int numSamples)
{
    processChannels (samples, nullptr, numSamples, false);
}

void ReverseEffect::copySegmentWithFades (int channels, bool raiseShortFade)
{
    const int n = segmentLength;
    int fadeLength = (int) (fadeHalf.load() * (float) n);
    if (raiseShortFade && fadeLength < 5)
        fadeLength = 4;
    // In double: over a fade of many seconds single-precision steps would
    // stop short of full level.
    const double step = 1.0 / (double) fadeLength;

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = recording.getReadPointer (ch);
        float* out = playback.getWritePointer (ch);
        // The gain rises from the recorded start and falls towards its end; played backwards, the
        // falling ramp is heard first. For 100 samples and a fade of 10, sample 0 is silent, 5 is
        // at half level, 10 to 90 are full and 99 is at 0.1. A fade length of 0 makes the step
        // infinite, so only sample 0 is muted.
        double g = 0.0;
        for (int j = 0; j < n; ++j)
        {
            out[j] = (float) ((double) in[j] * g);
            if (j <= fadeLength)
                g = juce::jmin (g + step, 1.0);
            else if (j >= n - fadeLength)
                g = juce::jmax (g - step, 0.0);
        }
    }
}

void ReverseEffect::processChannels (float* left, float* right, int numSamples, bool raiseShortFade)
{
    applyPendingRestart();

    const auto* position = hostPosition;
    if (position == nullptr)
        return;
    if (!position->isPlaying)
    {
        // Makes the next start of playback align the write position to the timeline again.
        wasPlaying = false;
        return;
    }

    const int n = segmentLength;
    const juce::int64 start = position->timeInSamples;
    if (!wasPlaying)
    {
        // Floored on the 64-bit position: the grid holds before 0 and after 2^31.
        writeIndex = (int) floorModulo (start, n);
        readIndex = n;
        segmentReady = false;
    }

    const int channels = right != nullptr ? 2 : 1;
    float* recordLeft = recording.getWritePointer (0);
    float* recordRight = recording.getWritePointer (1);
    const float* playLeft = playback.getReadPointer (0);
    const float* playRight = playback.getReadPointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        // Also realigns recording after a restart in the middle of a segment or a jump of the host
        // position.
        if (floorModulo (start + i, n) == 0)
            writeIndex = 0;

        recordLeft[writeIndex] = left[i];
        if (right != nullptr)
            recordRight[writeIndex] = right[i];
        ++writeIndex;

        if (writeIndex >= n)
        {
            segmentReady = true;
            // Runs on the segment's last sample, so that sample is already replaced by the last
            // one of the playback buffer. With a length of 4 the indices heard are 3, 2, 1, 0, and
            // then the next segment takes over.
            copySegmentWithFades (channels, raiseShortFade);
            writeIndex = 0;
            readIndex = n;
        }

        if (segmentReady)
        {
            // Backwards, holding the first sample once index 0 is reached.
            readIndex = juce::jmax (readIndex, 1) - 1;
            left[i] = playLeft[readIndex];
            if (right != nullptr)
                right[i] = playRight[readIndex];
        }
    }

    wasPlaying = true;
}
