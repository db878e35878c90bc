#include "Wave.h"

#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "support/TempFolder.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace tavori::test;

namespace
{
// Reads a Wave the way a player does: inside a read bracket, never while it loads.
juce::int64 readLikeAPlayer (const Wave& wave, std::atomic<bool>& inconsistent)
{
    const Wave::ScopedRead read (wave);
    if (!read.canRead() || wave.isLoading.load())
        return 0;

    auto readBuffer = [&] (const Wave& w) -> juce::int64
    {
        if (w.buffer == nullptr)
            return 0;
        if (w.buffer->getNumChannels() != 2 || w.numSamples > w.buffer->getNumSamples())
            inconsistent = true;
        float sum = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* data = w.buffer->getReadPointer (ch);
            for (int i = 0; i < w.numSamples; ++i)
                sum += data[i];
        }
        if (!std::isfinite (sum))
            inconsistent = true;
        return w.numSamples;
    };

    if (wave.buffer != nullptr)
        return readBuffer (wave);

    juce::int64 frames = 0;
    if (wave.isMultiSample.load())
        for (auto* child : wave.children)
            frames += readBuffer (*child);
    return frames;
}
} // namespace

// A rendering thread against a loop of loads and clears: nothing may be freed
// or replaced under it (AddressSanitizer and ThreadSanitizer watch this).
TEST (WaveStress, RenderingNeverReadsASoundBeingReplaced)
{
    TempFolder folder;
    TestProcessor processor;
    Wave layer, instrument;
    layer.setOwner (&processor);

    juce::Array<juce::File> files, instruments;
    for (int i = 0; i < 3; ++i)
    {
        files.add (folder.getChildFile ("s" + juce::String (i) + ".wav"));
        ASSERT_TRUE (writeSampleFile (files.getLast(), SampleFormat::wav, 1 + i % 2, 8000.0, 1000 + 500 * i,
                                      i == 1 ? Signal::noise : Signal::sine));
        instruments.add (folder.getChildFile ("inst" + juce::String (i)));
        instruments.getLast().createDirectory();
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE (writeSampleFile (instruments.getLast().getChildFile (juce::String (n) + ".tessanx"),
                                          SampleFormat::flac, 1, 8000.0, 400 * n));
    }

    std::atomic<bool> stop{ false }, inconsistent{ false };
    std::atomic<juce::int64> framesRead{ 0 };
    std::thread render (
        [&]
        {
            while (!stop.load())
            {
                {
                    // The audio thread renders under the callback lock, and not at all while suspended.
                    const juce::ScopedLock sl (processor.getCallbackLock());
                    if (!processor.isSuspended())
                        framesRead += readLikeAPlayer (layer, inconsistent);
                    framesRead += readLikeAPlayer (instrument, inconsistent);
                }
                std::this_thread::yield();
            }
        });

    for (int i = 0; i < 200; ++i)
    {
        layer.loadSound (files[i % 3], false);
        instrument.loadMultiSample (instruments[i % 3], { 24 + i % 12, 3 });
        if (i % 4 == 1)
            layer.clear(); // as the pages do, outside the callback lock
        if (i % 6 == 2)
        {
            const juce::ScopedLock sl (processor.getCallbackLock());
            layer.clear();
            instrument.clear();
        }
        if (i % 7 == 3)
            instrument.clear();
        if (i % 10 == 9)
            runMessageLoopUntil ([&] { return !layer.isBusy() && !instrument.isBusy(); }, 20000);
        pumpMessages (1);
    }

    // A clear racing the last load may land on either side of it; end on a known load.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !layer.isBusy() && !instrument.isBusy(); }, 20000));
    layer.loadSound (files[0], false);
    instrument.loadMultiSample (instruments[0], { 24, 3 });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !layer.isBusy() && !instrument.isBusy(); }, 20000));
    const auto before = framesRead.load();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return framesRead.load() > before; }, 20000));
    stop = true;
    render.join();

    EXPECT_FALSE (inconsistent.load());
    EXPECT_FALSE (processor.isSuspended());
    EXPECT_EQ (processor.getSuspension().getNumHolders(), 0);
    EXPECT_NE (layer.buffer, nullptr);
    EXPECT_EQ (instrument.children.size(), 3);
}
