/*
 * Passes sample blocks from the audio thread to the message thread without a lock and draws them
 * as two traces. One atomic flag decides who may touch the incoming arrays: the audio side while
 * it is clear, the message side while it is set. The shown arrays belong to the message thread, so
 * paint needs no synchronisation.
 */
#include "StereoScope.h"

#include "ui/TessanDefaultLookAndFeel.h"

StereoScope::StereoScope()
{
    startTimer (timerIntervalMs);
}

StereoScope::~StereoScope()
{
    stopTimer();
}

void StereoScope::audioCallback (const juce::AudioBuffer<float>& buffer)
{
    // A block that arrives before the last one was taken is dropped.
    if (blockWaiting.load (std::memory_order_acquire))
        return;

    const int n = juce::jmin (blockLength, buffer.getNumSamples());
    const int channels = buffer.getNumChannels();
    for (int i = 0; i < n; ++i)
    {
        incomingLeft[(size_t) i] = channels > 0 ? buffer.getSample (0, i) : 0.0f;
        // A mono buffer shows the same trace on both sides, and one without channels shows
        // silence.
        incomingRight[(size_t) i] = channels > 1 ? buffer.getSample (1, i) : incomingLeft[(size_t) i];
    }
    incomingLength = n;
    blockWaiting.store (true, std::memory_order_release);
}

bool StereoScope::takeWaitingBlock()
{
    if (!blockWaiting.load (std::memory_order_acquire))
        return false;
    shownLeft = incomingLeft;
    shownRight = incomingRight;
    shownLength = incomingLength;
    // Cleared only after the copies, as the audio thread may overwrite the arrays from here on.
    blockWaiting.store (false, std::memory_order_release);
    return true;
}

void StereoScope::timerCallback()
{
    // The block is taken even while hidden, so the scope does not reopen on an old one.
    if (takeWaitingBlock() && isShowing())
        repaint();
}

void StereoScope::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto colour = findColour (tessan::TessanDefaultLookAndFeel::mainColourId);

    // Frame and zero line, so the scope is seen before any sound arrives.
    g.setColour (colour.withAlpha (0.25f));
    g.drawRect (getLocalBounds(), 1);
    g.drawHorizontalLine (getHeight() / 2, 0.0f, w);

    auto trace = [&] (const std::array<float, blockLength>& samples, juce::Colour c)
    {
        juce::Path path;
        path.startNewSubPath (0.0f, h * 0.5f);
        for (int i = 0; i < shownLength; ++i)
        {
            const auto v = juce::jlimit (-1.0f, 1.0f, samples[(size_t) i]);
            // With h at 100, a sample of 0.5 lands at y 75. The jmax avoids dividing by zero for a
            // single sample.
            path.lineTo (w * (float) i / (float) juce::jmax (1, shownLength - 1), (v * 0.5f + 0.5f) * h);
        }
        g.setColour (c);
        g.strokePath (path, juce::PathStrokeType (1.5f));
    };
    trace (shownLeft, colour.withRotatedHue (0.33333334f));
    trace (shownRight, colour);
}
