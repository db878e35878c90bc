/*
 * Collects audio into fixed blocks, hands one at a time to the message thread and draws it as a
 * waveform into an image that paint only copies to the screen. The flag blockReady decides who may
 * touch the published arrays: the audio side fills them while it is clear, the timer reads them
 * while it is set. Audio never waits for drawing, so blocks that arrive while one is pending are
 * lost.
 */
#include "ui/AudioVisualComponent.h"

#include <cstring>

namespace tessan
{
AudioVisualComponent::AudioVisualComponent()
{
    startTimer (timerIntervalMs);
}

AudioVisualComponent::~AudioVisualComponent()
{
    // Stopped first, so that no tick can draw into an image that is going away.
    stopTimer();
    image = juce::Image();
}

void AudioVisualComponent::audioCallback (const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    if (n <= 0 || channels <= 0)
        return;

    const float* left = buffer.getReadPointer (0);
    const float* right = channels > 1 ? buffer.getReadPointer (1) : left;

    for (int i = 0; i < n; ++i)
    {
        // A block just filled is passed over when the next sample arrives.
        if (collectIndex == blockLength)
        {
            // The acquire pairs with the timer's exchange, so its reads of the old block are over
            // before the copy overwrites it. At 48 kHz a block lasts about 10.7 ms against a 50 ms
            // timer, so roughly four in five are dropped.
            if (!blockReady.load (std::memory_order_acquire))
            {
                std::memcpy (publishedLeft, collectLeft, sizeof (publishedLeft));
                std::memcpy (publishedRight, collectRight, sizeof (publishedRight));
                // The release half makes both copies visible to the timer before it can see the
                // flag.
                blockReady.exchange (true, std::memory_order_acq_rel);
            }
            // Otherwise the block is dropped: the waiting one is kept.
            collectIndex = 0;
        }
        collectLeft[collectIndex] = left[i];
        collectRight[collectIndex] = right[i];
        ++collectIndex;
    }
}

void AudioVisualComponent::timerCallback()
{
    // While hidden the waiting block is kept, so the first picture after showing again is that
    // older block.
    if (!isShowing())
        return;
    if (!blockReady.load (std::memory_order_acquire))
        return;
    // Not laid out yet: the block waits for the first image.
    if (!image.isValid())
        return;
    drawVisual();
    // Cleared only after drawing, because from here on the audio thread may overwrite the
    // published arrays.
    blockReady.exchange (false, std::memory_order_acq_rel);
    repaint();
}

void AudioVisualComponent::resized()
{
    visualWidth = getWidth();
    // At least 1 x 1, as an image without area is not valid. It starts out transparent and stays
    // blank until the next tick that finds a block.
    image = juce::Image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
}

void AudioVisualComponent::paint (juce::Graphics& g)
{
    if (image.isNull())
        return;
    float sx = 1.0f;
    float sy = 1.0f;
    if (image.getWidth() >= 1 && image.getHeight() >= 1)
    {
        sx = (float) getWidth() / (float) image.getWidth();
        sy = (float) getHeight() / (float) image.getHeight();
    }
    if (!g.isClipEmpty())
        g.drawImageTransformed (image, juce::AffineTransform::scale (sx, sy), false);
}

void AudioVisualComponent::drawVisual()
{
    const int w = visualWidth;
    const float h = (float) getHeight();
    // The block holds 512 samples; a wider component reads no further.
    const int scanned = juce::jlimit (0, blockLength, w);

    // Only the peak decides anything: it turns the bars red.
    const float highest =
        scanned > 0 ? juce::FloatVectorOperations::findMaximum (publishedLeft, scanned) : 0.0f;

    image.clear ({ 0, 0, w, getHeight() });
    juce::Graphics g (image);

    const auto barColour = highest >= 0.999f ? juce::Colours::red : juce::Colours::darkgrey;
    const int middle = getHeight() / 2;

    juce::Path path;
    path.preallocateSpace (4 * juce::jmax (0, w));
    path.startNewSubPath (0.0f, publishedLeft[0] * h * 0.5f + h * 0.5f);
    // Every fourth pixel reads every eighth sample: x = 4 takes sample 9. The last step is x = 252
    // with sample 505, so the curve ends there in a wider component.
    for (int x = 0; x < w && 1 + 2 * x < blockLength; x += 4)
    {
        // Maps -1 to the top edge, 0 to the middle and 1 to the bottom: at height 100 a sample of
        // 0.5 lands on 75.
        const float y = publishedLeft[1 + 2 * x] * h * 0.5f + h * 0.5f;
        path.lineTo ((float) x, y);
        const float top = juce::jmin ((float) middle, y);
        const float bottom = juce::jmax ((float) middle, y);
        if (bottom > top)
        {
            g.setColour (barColour);
            g.fillRect (juce::Rectangle<float> ((float) x, top, 1.0f, bottom - top));
        }
    }
    g.setColour (juce::Colour (0xCCFF0000));
    g.strokePath (path,
                  juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace tessan
