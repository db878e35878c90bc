/*
 * Gathers absolute sample values into windows on the audio thread and reports their peaks from a
 * timer. A window may span several capture calls, because captureIndex carries over between them.
 */
#include "audio/LevelMeter.h"

namespace tessan
{
// A window length of 0 becomes 1 and 512 becomes 128, so a window fits displayBuffer. The timer
// starts last, once both buffers are ready.
LevelMeter::LevelMeter (const juce::String& meterName, int windowLength)
    : name (meterName)
    , blockLength (juce::jlimit (1, displayLength, windowLength))
    , displayBuffer (2, displayLength)
    , captureBuffer (2, blockLength)
{
    displayBuffer.clear();
    captureBuffer.clear();
    startTimer (timerIntervalMs);
}

LevelMeter::~LevelMeter()
{
    // Stopped before the buffers and the listener list go away.
    stopTimer();
}

void LevelMeter::addListener (Listener* listener)
{
    listeners.add (listener);
}

void LevelMeter::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void LevelMeter::capture (const float* left, const float* right, int numSamples) noexcept
{
    captureBuffer.setNotClear();
    auto* captureLeft = captureBuffer.getWritePointer (0);
    auto* captureRight = captureBuffer.getWritePointer (1);

    for (int j = 0; j < numSamples; ++j)
    {
        // A full window is handed over when the next sample arrives. With a window of 128 and
        // blocks of 100, the second call does so at j = 28 and ends with captureIndex at 72.
        if (captureIndex >= blockLength)
        {
            if (!levelsReady.load (std::memory_order_acquire))
            {
                juce::FloatVectorOperations::copy (displayBuffer.getWritePointer (0), captureLeft,
                                                   blockLength);
                juce::FloatVectorOperations::copy (displayBuffer.getWritePointer (1), captureRight,
                                                   blockLength);
                displayBuffer.setNotClear();
                levelsReady.store (true, std::memory_order_release);
            }
            captureIndex = 0;
        }
        captureLeft[captureIndex] = std::abs (left[j]);
        captureRight[captureIndex] = std::abs (right[j]);
        ++captureIndex;
    }
}

void LevelMeter::timerCallback()
{
    if (!levelsReady.load (std::memory_order_acquire))
        return;

    float left = 0.0f;
    float right = 0.0f;
    if (!displayBuffer.hasBeenCleared())
    {
        left = displayBuffer.getMagnitude (0, 0, blockLength);
        right = displayBuffer.getMagnitude (1, 0, blockLength);
    }
    // JUCE's listener list calls the last registered first.
    listeners.call ([left, right] (Listener& l) { l.updateLevelMetersUI (left, right); });
    // Cleared after the listeners return, so windows that fill up meanwhile are dropped.
    levelsReady.store (false, std::memory_order_release);
}
} // namespace tessan
