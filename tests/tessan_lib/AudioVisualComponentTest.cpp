/*
 * Checks the hand-over of audio blocks from audioCallback() to the timer's drawing in
 * tessan::AudioVisualComponent. Samples gather in the collect arrays, and a full block is copied
 * to the published arrays and flagged by blockReady. timerCallback() draws it and clears the flag,
 * but only while the component is showing. While the flag is set the published block stays
 * untouched, which lets the two threads share it. Tests that need a showing component are skipped,
 * wholly or in part, without a display.
 */
#include "ui/AudioVisualComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
// Counts the frames the timer draws; the base drawing stays reachable.
class CountingVisual : public tessan::AudioVisualComponent
{
public:
    void drawVisual() override
    {
        ++frames;
        sum = 0.0f;
        for (float v : publishedLeft)
            sum += v;
        // Meaningful only for blocks of one repeated value, as in the threaded test. The ramp
        // blocks also raise this count, and the tests using them ignore it.
        if (sum != publishedLeft[0] * (float) blockLength)
            ++tornBlocks;
        if (callBase)
            tessan::AudioVisualComponent::drawVisual();
    }

    int frames = 0;
    float sum = 0.0f;
    int tornBlocks = 0;
    bool callBase = false;
};

// A stereo block whose samples count up from first: left k, right -k.
juce::AudioBuffer<float> rampBlock (int length, int first)
{
    juce::AudioBuffer<float> buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        buffer.setSample (0, i, (float) (first + i));
        buffer.setSample (1, i, (float) -(first + i));
    }
    return buffer;
}

bool haveDisplay()
{
    // Looks only at whether the variable is set, not at whether the display can be opened.
    return std::getenv ("DISPLAY") != nullptr;
}

// The component on the desktop, so that isShowing() holds.
class ShownWindow
{
public:
    explicit ShownWindow (juce::Component& c)
        : component (c)
    {
        // Setting the size first gives the component its image before the timer can draw into it.
        component.setBounds (0, 0, 300, 100);
        component.addToDesktop (0);
        component.setVisible (true);
    }
    // Holds only a reference, so declare it after the component: it is then destroyed first and
    // takes a live component off the desktop.
    ~ShownWindow() { component.removeFromDesktop(); }

private:
    juce::Component& component;
};
} // namespace

TEST (AudioVisualComponentTest, CollectsBlocksOf512AndPassesOneOverOnTheNextSample)
{
    CountingVisual v;
    juce::AudioBuffer<float> empty (2, 0);
    v.audioCallback (empty);
    EXPECT_EQ (v.collectIndex, 0) << "an empty block changes nothing";
    EXPECT_FALSE (v.blockReady.load());

    v.audioCallback (rampBlock (300, 0));
    v.audioCallback (rampBlock (212, 300));
    // 300 + 212 fills the block exactly, across two callbacks. The hand-over waits for the next
    // sample, so the index rests at 512 rather than returning to 0.
    EXPECT_EQ (v.collectIndex, 512);
    EXPECT_FALSE (v.blockReady.load()) << "512 samples pass nothing yet";

    v.audioCallback (rampBlock (1, 512));
    ASSERT_TRUE (v.blockReady.load()) << "the 513th sample passes the block";
    EXPECT_EQ (v.collectIndex, 1);
    EXPECT_EQ (v.collectLeft[0], 512.0f) << "and starts the next block";
    EXPECT_EQ (v.publishedLeft[0], 0.0f);
    EXPECT_EQ (v.publishedLeft[511], 511.0f);
    EXPECT_EQ (v.publishedRight[511], -511.0f);

    // While the block waits, further full blocks are dropped.
    v.audioCallback (rampBlock (2048, 1000));
    EXPECT_TRUE (v.blockReady.load());
    EXPECT_EQ (v.publishedLeft[511], 511.0f) << "the published block is kept";
    // One sample was already collected and 1 + 2048 = 4 * 512 + 1, so collecting wraps as usual
    // and ends with one sample in the new block. That is the last one sent, 1000 + 2047 = 3047.
    EXPECT_EQ (v.collectIndex, 1);
    EXPECT_EQ (v.collectLeft[0], 3047.0f);
}

TEST (AudioVisualComponentTest, AOneChannelBlockFeedsBothSidesAndNoChannelsNothing)
{
    CountingVisual v;
    // 513 samples, because the 513th is what passes the first 512 over.
    juce::AudioBuffer<float> mono (1, 513);
    for (int i = 0; i < 513; ++i)
        mono.setSample (0, i, 0.25f);
    v.audioCallback (mono);
    ASSERT_TRUE (v.blockReady.load());
    EXPECT_EQ (v.publishedLeft[100], 0.25f);
    EXPECT_EQ (v.publishedRight[100], 0.25f);

    CountingVisual none;
    juce::AudioBuffer<float> noChannels (0, 600);
    none.audioCallback (noChannels);
    EXPECT_EQ (none.collectIndex, 0);
}

TEST (AudioVisualComponentTest, PaintBeforeResizedDrawsNothingAndAfterItCopiesTheImage)
{
    CountingVisual unsized;
    juce::Image target (juce::Image::ARGB, 40, 20, true);
    {
        // The inner scope ends the Graphics object before the pixels are read.
        juce::Graphics g (target);
        unsized.paint (g);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (target.getPixelAt (x, y).getAlpha(), 0);

    CountingVisual v;
    v.setSize (40, 20);
    ASSERT_TRUE (v.image.isValid());
    EXPECT_EQ (v.visualWidth, 40);
    // Written straight into the component's image, so finding it in the target shows that paint()
    // copies the image and does not redraw it.
    v.image.setPixelAt (5, 7, juce::Colours::lime);
    {
        juce::Graphics g (target);
        v.paint (g);
    }
    EXPECT_EQ (target.getPixelAt (5, 7), juce::Colours::lime);
}

TEST (AudioVisualComponentTest, TheBaseDrawingStaysInsideTheBlockWhenWideAndTurnsRedAtThePeak)
{
    CountingVisual v;
    v.callBase = true;
    v.setSize (1500, 60); // wider than 512 and than 256: reads must stop at the block
    for (int i = 0; i < 512; ++i)
        v.publishedLeft[i] = 0.5f;
    // The qualified call skips the override, so the base drawing runs without the timer, a display
    // or a waiting block.
    v.tessan::AudioVisualComponent::drawVisual();
    // A bar at x = 0 from the middle down to 0.5 * 30 + 30 = 45, in dark grey.
    const auto bar = v.image.getPixelAt (0, 40);
    EXPECT_EQ (bar.withAlpha (1.0f), juce::Colours::darkgrey);

    // One sample at index 3 is enough to recolour the bar at x = 0, whose own sample is still 0.5.
    // The colour follows a peak over several samples, not the single value at index 0.
    v.publishedLeft[3] = 1.0f;
    v.tessan::AudioVisualComponent::drawVisual();
    EXPECT_EQ (v.image.getPixelAt (0, 40).withAlpha (1.0f), juce::Colours::red) << "peak 0.999 or more";
    // Beyond the block no bar is drawn.
    for (int y = 0; y < 60; ++y)
        EXPECT_EQ (v.image.getPixelAt (1200, y).getAlpha(), 0);
}

TEST (AudioVisualComponentTest, HiddenDrawsNothingAndKeepsTheFlagThenDrawsTheWaitingBlockWhenShown)
{
    CountingVisual v;
    v.setSize (300, 100);
    v.audioCallback (rampBlock (513, 0));
    ASSERT_TRUE (v.blockReady.load());
    v.timerCallback(); // not on the desktop: not showing
    EXPECT_EQ (v.frames, 0);
    EXPECT_TRUE (v.blockReady.load());

    // The skip comes after the hidden half, so that part is still checked on a machine without a
    // display.
    if (!haveDisplay())
        GTEST_SKIP() << "showing the component needs a display";
    ShownWindow shown (v);
    ASSERT_TRUE (v.isShowing());
    v.audioCallback (rampBlock (1024, 5000)); // dropped while the first one waits
    v.timerCallback();
    EXPECT_EQ (v.frames, 1);
    // The samples 0 to 511 add up to 130816, which a float holds exactly. A block from the ramp
    // starting at 5000 would give a far larger sum.
    EXPECT_FLOAT_EQ (v.sum, 511.0f * 512.0f / 2.0f) << "the waiting block, not a later one";
    EXPECT_FALSE (v.blockReady.load());
    v.timerCallback();
    EXPECT_EQ (v.frames, 1) << "no new block, no drawing";
}

TEST (AudioVisualComponentTest, BlocksFedFromAnotherThreadWhileTheTimerDrawsStayWhole)
{
    if (!haveDisplay())
        GTEST_SKIP() << "the timer draws only while showing, which needs a display";
    CountingVisual v;
    v.callBase = true;
    ShownWindow shown (v);

    std::atomic<bool> done{ false };
    std::thread audio (
        [&]
        {
            // Every sample of a block carries the block's number, so a torn
            // block shows as a sum that is not 512 times one value.
            juce::AudioBuffer<float> buffer (2, 128);
            // Four buffers of 128 fill one block of 512, so the value changes only every fourth
            // buffer. Collecting starts at index 0, which keeps these groups in line with the
            // block borders.
            for (int block = 0; !done.load(); ++block)
            {
                buffer.clear();
                for (int i = 0; i < 128; ++i)
                {
                    buffer.setSample (0, i, (float) ((block / 4) % 50));
                    buffer.setSample (1, i, (float) ((block / 4) % 50));
                }
                v.audioCallback (buffer);
            }
        });
    // Runs at least 400 ticks and goes on until three frames were drawn, with a cap so that a
    // missing hand-over fails the test instead of hanging it.
    for (int tick = 0; tick < 200000 && (tick < 400 || v.frames < 3); ++tick)
    {
        v.timerCallback();
        std::this_thread::yield();
    }
    // Must come before join(), since the audio thread loops until it sees this flag.
    done = true;
    audio.join();
    EXPECT_GE (v.frames, 3);
    // No lock is needed for these counters: drawVisual() changes them from timerCallback(), which
    // was called on this thread.
    EXPECT_EQ (v.tornBlocks, 0);
}
