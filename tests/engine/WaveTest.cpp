/*
 * Loads generated, damaged and missing files into a Wave and checks what is left afterwards: the
 * sound, the stored path, the result, the warnings and the owner's suspension. Loads run on
 * another thread, so a test starts one, runs the message loop until the listener has been called
 * and the Wave is idle, and only then reads its fields. Where the order of events matters, a
 * BlockingFile holds a load in the middle until the test releases it. A TestProcessor set as owner
 * shows how many holders keep its processing suspended.
 */
#include "Wave.h"
#include "WavePlayer.h"

#include "support/BlockingFile.h"
#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "support/TempFolder.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <mutex>
#include <vector>

using namespace tavori::test;

namespace
{
constexpr int timeoutMs = eventTimeoutMs;

// Counts the calls and notes the thread of the latest one. The counters are atomic because a
// single-file load calls from the pool thread while the test polls from its own.
class RecordingListener : public Wave::Listener
{
public:
    // The list and the mutex belong to the caller and go together: with a list given, the mutex is
    // used without a null check.
    RecordingListener (std::vector<int>* orderToFill = nullptr, std::mutex* orderMutex = nullptr, int id = 0)
        : order (orderToFill)
        , mutex (orderMutex)
        , listenerId (id)
    {
    }

    void sampleFinishedLoading() override
    {
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        if (order != nullptr)
        {
            const std::lock_guard<std::mutex> lock (*mutex);
            order->push_back (listenerId);
        }
        // Counted last, so a test that sees the new count also sees the thread flag and the order
        // entry of that call.
        ++calls;
    }

    std::atomic<int> calls{ 0 };
    std::atomic<bool> onMessageThread{ false };

private:
    std::vector<int>* order;
    std::mutex* mutex;
    int listenerId;
};

// Returns true at count or more, so a test that wants an exact number has to compare calls itself
// afterwards. The message loop runs meanwhile because an instrument's call arrives on the message
// thread.
bool waitForCalls (const RecordingListener& listener, int count)
{
    return runMessageLoopUntil ([&] { return listener.calls.load() >= count; }, timeoutMs);
}

// A listener can be called before its job has ended, so tests wait for this as well before they
// look at the suspension or the order of calls. Returns false on a timeout.
bool waitUntilIdle (const Wave& wave)
{
    return runMessageLoopUntil ([&] { return !wave.isBusy(); }, timeoutMs);
}

void expectEmpty (const Wave& wave)
{
    EXPECT_EQ (wave.buffer, nullptr);
    EXPECT_EQ (wave.numSamples, 0);
    EXPECT_FALSE (wave.isLoading.load());
    EXPECT_FALSE (wave.isMultiSample.load());
}

// A WAV image of 32-bit floats.
juce::MemoryBlock floatWav (const std::vector<float>& samples)
{
    // Format 3 is IEEE float in a WAV header; one channel of 32 bits makes 4 bytes per frame and
    // 44100 x 4 bytes per second.
    auto data = makeWavHeader (3, 1, 44100, 44100 * 4, 4, 32, (int) (samples.size() * 4));
    // Writes over the tail of the block, so makeWavHeader() must have made room for the data: five
    // samples fill the last 20 bytes.
    std::memcpy (static_cast<char*> (data.getData()) + data.getSize() - samples.size() * 4, samples.data(),
                 samples.size() * 4);
    return data;
}

// An AIFF image with a "COMM" chunk of these fields and a small "SSND" chunk.
juce::MemoryBlock aiffHeader (int channels, int frames, int bits)
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // The size that follows "FORM": 4 for the type, 8 + 18 for "COMM", 8 + 8 for the head of
    // "SSND" and 64 of data, 110 in all.
    out.writeIntBigEndian (4 + 26 + 16 + 64);
    out.write ("AIFF", 4);
    out.write ("COMM", 4);
    // The body of "COMM": 2 bytes of channels, 4 of frames, 2 of bits and 10 of sample rate.
    out.writeIntBigEndian (18);
    out.writeShortBigEndian ((short) channels);
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian ((short) bits);
    // AIFF stores the rate as an 80-bit extended float, hence ten bytes.
    const juce::uint8 rate44100[] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    out.write (rate44100, sizeof (rate44100));
    out.write ("SSND", 4);
    // Two 4-byte fields, offset and block size, then the data. The 64 bytes stay the same whatever
    // the channels and frames above claim.
    out.writeIntBigEndian (8 + 64);
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    out.writeRepeatedByte (0, 64);
    return out.getMemoryBlock();
}

class WaveTest : public ::testing::Test
{
protected:
    // A failed write is reported but does not stop the test, and the file is returned either way.
    // Several tests count on the default of 1000 frames.
    juce::File makeFile (const juce::String& name, SampleFormat format, int channels = 2, int frames = 1000,
                         double rate = 48000.0)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (writeSampleFile (file, format, channels, rate, frames));
        return file;
    }

    // Loads and waits for the single-file listener call.
    Wave::LoadResult load (Wave& wave, const juce::File& file)
    {
        // The file has to exist: a missing path makes no listener call, so the wait below would
        // run into its timeout.
        RecordingListener listener;
        wave.addListener (&listener);
        wave.loadSound (file, false);
        EXPECT_TRUE (waitForCalls (listener, 1)) << file.getFileName();
        // The call comes from inside the job, so the job may still be finishing when the count
        // goes up.
        EXPECT_TRUE (waitUntilIdle (wave));
        // The listener lives on this stack frame and must be gone from the Wave before the return.
        wave.removeListener (&listener);
        return wave.getLoadResult();
    }

    // A member of the fixture, so the files outlast the Waves that are locals of a test body.
    TempFolder folder;
};
// Read under the callback lock, as the audio callback reads it: the loader
// thread changes it under that lock.
bool suspended (juce::AudioProcessor& processor)
{
    const juce::ScopedLock sl (processor.getCallbackLock());
    return processor.isSuspended();
}
} // namespace

TEST_F (WaveTest, ConstructionValues)
{
    Wave wave;
    expectEmpty (wave);
    EXPECT_EQ (wave.sampleRate, 44100.0);
    EXPECT_EQ (wave.rootNote, 60.0);
    EXPECT_EQ (wave.multiSampleInfo.load().firstNote, 24);
    EXPECT_EQ (wave.multiSampleInfo.load().noteStep, 3);
    // Progress rests at 1, the value of a finished load, not at 0.
    EXPECT_EQ (tessan::PolledFloat::read (&wave.loadProgress), 1.0f);
    EXPECT_EQ (wave.getLoadResult(), Wave::LoadResult::none);
    EXPECT_EQ (wave.children.size(), 0);
    EXPECT_EQ (wave.getOwner(), nullptr);
    EXPECT_FALSE (wave.isBusy());
}

TEST_F (WaveTest, ReaderIsChosenByTheExactExtension)
{
    // Loaded before each case, so that a refused file has a sound to leave untouched.
    const auto good = makeFile ("good.wav", SampleFormat::wav);
    struct Case
    {
        const char* name;
        SampleFormat format;
        bool loads;
    };
    // The extension alone picks the reader, and its case counts. A known extension over the wrong
    // content fails too: b.tessanx holds WAV data and goes to the FLAC reader. The content does
    // not rescue an unknown extension, as a.flac shows.
    const Case cases[] = {
        { "a.wav", SampleFormat::wav, true },        { "a.tessan", SampleFormat::wav, true },
        { "a.tessanx", SampleFormat::flac, true },   { "a.aif", SampleFormat::aiff, true },
        { "a.aiff", SampleFormat::aiff, true },      { "a.WAV", SampleFormat::wav, false },
        { "a.Tessan", SampleFormat::wav, false },    { "a.TESSANX", SampleFormat::flac, false },
        { "a.flac", SampleFormat::flac, false },     { "b.tessanx", SampleFormat::wav, false },
        { "b.tessan", SampleFormat::flac, false },   { "b.wav", SampleFormat::aiff, false },
        { "noextension", SampleFormat::wav, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = makeFile (c.name, c.format, 2, 1000, 48000.0);
        Wave wave;
        ASSERT_EQ (load (wave, good), Wave::LoadResult::loaded);

        const auto result = load (wave, file);
        // The path is that of the latest request, even when the load failed and the older sound
        // stays.
        EXPECT_EQ (wave.getFile(), file);
        if (!c.loads)
        {
            // The sample loaded before plays on.
            EXPECT_EQ (result, Wave::LoadResult::failed);
            ASSERT_NE (wave.buffer, nullptr);
            EXPECT_EQ (wave.numSamples, 1000);
            EXPECT_FALSE (wave.isLoading.load());
            continue;
        }

        EXPECT_EQ (result, Wave::LoadResult::loaded);
        ASSERT_NE (wave.buffer, nullptr);
        EXPECT_EQ (wave.buffer->getNumChannels(), 2);
        EXPECT_EQ (wave.numSamples, 1000);
        EXPECT_EQ (wave.buffer->getNumSamples(), 1000);
        // Differs from the 44100 a new Wave starts with, so the rate must have come from the file.
        EXPECT_EQ (wave.sampleRate, 48000.0);
        EXPECT_FALSE (wave.isLoading.load());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1000; i += 37)
                ASSERT_NEAR (wave.buffer->getSample (ch, i), signalValue (Signal::sine, ch, i, 48000.0),
                             1.0e-3);
    }
}

TEST_F (WaveTest, MonoIsDoubledIntoBothChannels)
{
    for (const auto* name : { "mono.wav", "mono.tessanx", "mono.aiff" })
    {
        SCOPED_TRACE (name);
        // The format follows from the end of the name: "x" gives FLAC, "aiff" gives AIFF, anything
        // else WAV.
        const auto format =
            juce::String (name).endsWith ("x")
                ? SampleFormat::flac
                : (juce::String (name).endsWith ("aiff") ? SampleFormat::aiff : SampleFormat::wav);
        Wave wave;
        ASSERT_EQ (load (wave, makeFile (name, format, 1, 500)), Wave::LoadResult::loaded);
        ASSERT_EQ (wave.buffer->getNumChannels(), 2);
        for (int i = 0; i < 500; ++i)
        {
            // The two channels must match exactly, while the comparison with the generated signal
            // allows for the rounding of the file format.
            ASSERT_EQ (wave.buffer->getSample (0, i), wave.buffer->getSample (1, i));
            ASSERT_NEAR (wave.buffer->getSample (0, i), signalValue (Signal::sine, 0, i, 48000.0), 1.0e-3);
        }
    }
}

TEST_F (WaveTest, AtMostSixtySecondsAreRead)
{
    struct Case
    {
        const char* name;
        SampleFormat format;
        double seconds;
        int expectedFrames;
    };
    // The limit counts seconds, not frames. At 8 kHz, 90 s are 720000 frames, of which 480000 are
    // kept; 30 s are 240000 frames and stay whole.
    const Case cases[] = {
        { "long.wav", SampleFormat::wav, 90.0, 60 * 8000 },
        { "long.tessanx", SampleFormat::flac, 90.0, 60 * 8000 },
        { "short.tessan", SampleFormat::wav, 30.0, 30 * 8000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Wave wave;
        ASSERT_EQ (load (wave, makeFile (c.name, c.format, 1, (int) (c.seconds * 8000), 8000.0)),
                   Wave::LoadResult::loaded);
        EXPECT_EQ (wave.numSamples, c.expectedFrames);
        EXPECT_EQ (wave.buffer->getNumSamples(), c.expectedFrames);
        // Checks the last frame kept, so that a buffer of the right length that was not filled to
        // its end is noticed.
        EXPECT_NEAR (wave.buffer->getSample (0, c.expectedFrames - 1),
                     signalValue (Signal::sine, 0, c.expectedFrames - 1, 8000.0), 1.0e-3);
    }
}

TEST_F (WaveTest, SamplesShorterThanTwoFramesAreEmpty)
{
    // The limit lies between 1 and 2 frames: a player's loop is length - 1 frames long, which
    // would be 0 for a single frame.
    for (const auto frames : { 0, 1, 2 })
    {
        SCOPED_TRACE (frames);
        Wave wave;
        const auto result =
            load (wave, makeFile ("n" + juce::String (frames) + ".wav", SampleFormat::wav, 2, frames));
        if (frames < 2)
        {
            EXPECT_EQ (result, Wave::LoadResult::failed);
            expectEmpty (wave);
        }
        else
        {
            EXPECT_EQ (result, Wave::LoadResult::loaded);
            EXPECT_EQ (wave.numSamples, 2);
        }
    }
}

TEST_F (WaveTest, BrokenHeadersFailWithoutReachingTheReaders)
{
    // Each of these crashes or hangs JUCE's own reader.
    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };
    // The first two give a negative rate and 65 bits, under both WAV extensions. The wide WAV is
    // consistent in itself, 2048 channels x 4 bytes = 8192 per frame, so it is the channel count
    // that must be refused. The AIFF pair exceeds the channels in one file and the bits in the
    // other.
    const Case cases[] = {
        { "fpe.wav", makeWavHeader (1, 2, -1, INT_MIN, 4, 65) },
        { "fpe.tessan", makeWavHeader (1, 2, -1, INT_MIN, 4, 65) },
        { "wide.wav", makeWavHeader (1, 2048, 44100, 0, 8192, 32) },
        { "wide.aiff", aiffHeader (3000, 16, 16) },
        { "bits.aif", aiffHeader (2, 16, 72) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.data.getData(), c.data.getSize()));
        Wave wave;
        // load() waits for a listener call, so this also shows that a refused header still ends
        // with one.
        EXPECT_EQ (load (wave, file), Wave::LoadResult::failed);
        expectEmpty (wave);
    }
}

TEST_F (WaveTest, NonFiniteSamplesBecomeSilence)
{
    const auto file = folder.getChildFile ("nan.wav");
    // The bad values stand between two ordinary ones, which must come through unchanged.
    const auto data = floatWav ({ 0.5f, std::nanf (""), INFINITY, -INFINITY, -0.25f });
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    Wave wave;
    ASSERT_EQ (load (wave, file), Wave::LoadResult::loaded);
    const float expected[] = { 0.5f, 0.0f, 0.0f, 0.0f, -0.25f };
    // The file is mono, so the replaced values have to reach both channels.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (wave.buffer->getSample (ch, i), expected[i]) << i;
}

TEST_F (WaveTest, MissingPathIsStoredButKeepsTheSample)
{
    Wave wave;
    RecordingListener listener;
    ASSERT_EQ (load (wave, makeFile ("good.wav", SampleFormat::wav)), Wave::LoadResult::loaded);
    // Added after the first load, so that its count covers just the two requests below.
    wave.addListener (&listener);

    const auto missing = folder.getChildFile ("missing.wav");
    wave.loadSound (missing, false);
    EXPECT_EQ (wave.getFile(), missing);
    // No job is queued for a path that does not exist, so the Wave is idle as soon as the call
    // returns.
    EXPECT_FALSE (wave.isBusy());
    ASSERT_NE (wave.buffer, nullptr);
    EXPECT_EQ (wave.numSamples, 1000);

    // An empty File is treated like a missing one: it becomes the stored path and the sound stays.
    wave.loadSound (juce::File(), false);
    EXPECT_EQ (wave.getFile(), juce::File());
    EXPECT_FALSE (wave.isBusy());
    EXPECT_NE (wave.buffer, nullptr);
    // Gives a call that might have been posted the chance to arrive before the count is checked.
    pumpMessages();
    EXPECT_EQ (listener.calls.load(), 0);
    wave.removeListener (&listener);
}

TEST_F (WaveTest, AFileThatCannotBeReadLeavesThePlayingSampleSounding)
{
    Wave wave;
    ASSERT_EQ (load (wave, makeFile ("sine.wav", SampleFormat::wav, 2, 4000, 44100.0)),
               Wave::LoadResult::loaded);
    WavePlayer player;
    player.wave = &wave;
    player.followPitch = false;
    // Looping keeps the player sounding, so silence in the checks below would mean the sample was
    // lost.
    player.loop = true;
    player.restart();

    // Plays on from where it is, and checks the frames against the generated signal.
    const auto expectPlays = [&] (Signal signal)
    {
        // Taken from the player each time, so the checks follow on from one another: after a
        // failed load the play goes on from the same place.
        const auto start = (int) player.position;
        for (int i = 0; i < 200; ++i)
        {
            float l = 0.0f, r = 0.0f;
            player.process (l, r);
            // One sample frame per output frame, and a loop of 4000 - 1 = 3999 frames.
            ASSERT_NEAR (l, signalValue (signal, 0, (start + i) % 3999, 44100.0), 2.0e-3f) << i;
            ASSERT_NEAR (r, signalValue (signal, 1, (start + i) % 3999, 44100.0), 2.0e-3f) << i;
        }
    };
    expectPlays (Signal::sine);

    const auto damaged = folder.getChildFile ("damaged.wav");
    // Begins like a WAV file but has no usable header, so the load starts and then fails.
    ASSERT_TRUE (damaged.replaceWithText ("RIFF, but nothing a reader takes"));
    EXPECT_EQ (load (wave, damaged), Wave::LoadResult::failed); // the listeners hear it end
    expectPlays (Signal::sine);

    // Called directly instead of through load(), since no listener call follows for a missing
    // file.
    wave.loadSound (folder.getChildFile ("missing.wav"));
    EXPECT_EQ (wave.getLoadResult(), Wave::LoadResult::failed);
    expectPlays (Signal::sine);

    // As long as the sine, so the loop length of 3999 still holds in the check, but with other
    // values, so the exchange can be heard.
    const auto noise = folder.getChildFile ("noise.wav");
    ASSERT_TRUE (writeSampleFile (noise, SampleFormat::wav, 2, 44100.0, 4000, Signal::noise));
    EXPECT_EQ (load (wave, noise), Wave::LoadResult::loaded);
    expectPlays (Signal::noise);
}

TEST_F (WaveTest, SingleLoadListenersRunOnThePoolThreadLastRegisteredFirst)
{
    std::vector<int> order;
    std::mutex mutex;
    // Both write into the same list, each with its own number, under the shared mutex.
    RecordingListener first (&order, &mutex, 1), second (&order, &mutex, 2);
    Wave wave;
    wave.addListener (&first);
    wave.addListener (&second);
    wave.loadSound (makeFile ("good.wav", SampleFormat::wav), false);
    // The listener registered first is called last, so once it has counted, the other has too.
    // With the Wave idle as well, the list can be read without the mutex.
    ASSERT_TRUE (waitForCalls (first, 1));
    ASSERT_TRUE (waitUntilIdle (wave));
    EXPECT_EQ (order, (std::vector<int>{ 2, 1 }));
    EXPECT_FALSE (first.onMessageThread.load());
    EXPECT_FALSE (second.onMessageThread.load());
    wave.removeListener (&first);
    wave.removeListener (&second);
}

TEST_F (WaveTest, OwnerProcessingIsSuspendedFromRequestToJobEnd)
{
    TestProcessor processor;
    Wave wave;
    wave.setOwner (&processor);
    // Keeps the job waiting inside its read until release(), which gives the test a fixed point in
    // the middle of a load.
    BlockingFile pending (folder.getChildFile ("pending.wav"));

    wave.loadSound (pending.getFile(), false);
    // Suspended as soon as loadSound() returns, whether or not the job has started; otherwise the
    // audio callback could run in between.
    EXPECT_TRUE (suspended (processor));
    ASSERT_TRUE (pending.waitForReader());
    EXPECT_TRUE (suspended (processor));
    EXPECT_TRUE (wave.isLoading.load());

    ASSERT_TRUE (pending.release());
    ASSERT_TRUE (waitUntilIdle (wave));
    EXPECT_FALSE (suspended (processor));
    // The flag and the count are checked separately: a holder left behind would keep later loads
    // from ever ending the suspension.
    EXPECT_EQ (processor.getSuspension().getNumHolders(), 0);

    // A successful load ends the same way.
    ASSERT_EQ (load (wave, makeFile ("good.wav", SampleFormat::wav)), Wave::LoadResult::loaded);
    EXPECT_FALSE (suspended (processor));
}

TEST_F (WaveTest, OneWaveFinishingWhileAnotherLoadsKeepsProcessingSuspended)
{
    TestProcessor processor;
    Wave slow, quick;
    slow.setOwner (&processor);
    quick.setOwner (&processor);
    BlockingFile pending (folder.getChildFile ("pending.tessan"));

    slow.loadSound (pending.getFile(), false);
    ASSERT_TRUE (pending.waitForReader());
    // This load runs to its end while the other Wave's job is still blocked, so one slow file must
    // not hold up the rest.
    ASSERT_EQ (load (quick, makeFile ("good.wav", SampleFormat::wav)), Wave::LoadResult::loaded);
    EXPECT_TRUE (suspended (processor));
    // The holder that is left is the slow Wave. Were the suspension a plain on/off switch, the end
    // of the quick load would have let processing resume during the slow one.
    EXPECT_EQ (processor.getSuspension().getNumHolders(), 1);

    ASSERT_TRUE (pending.release());
    ASSERT_TRUE (waitUntilIdle (slow));
    EXPECT_FALSE (suspended (processor));
    EXPECT_EQ (processor.getSuspension().getNumHolders(), 0);
}

TEST_F (WaveTest, RequestWhileTheSingleLoadRunsIsNotQueuedAgain)
{
    Wave wave;
    RecordingListener listener;
    wave.addListener (&listener);
    BlockingFile pending (folder.getChildFile ("pending.wav"));
    const auto good = makeFile ("good.wav", SampleFormat::wav);

    wave.loadSound (pending.getFile(), false);
    ASSERT_TRUE (pending.waitForReader());
    // Arrives while the job is inside its read: the stored path changes, but no second job
    // follows.
    wave.loadSound (good, false);
    EXPECT_EQ (wave.getFile(), good);

    ASSERT_TRUE (pending.release());
    ASSERT_TRUE (waitForCalls (listener, 1));
    ASSERT_TRUE (waitUntilIdle (wave));
    // The running job had read its file name before the second request.
    EXPECT_EQ (listener.calls.load(), 1);
    // The result and the empty buffer belong to the blocked file, although getFile() already names
    // the good one.
    EXPECT_EQ (wave.getLoadResult(), Wave::LoadResult::failed);
    EXPECT_EQ (wave.buffer, nullptr);
    wave.removeListener (&listener);
}

TEST_F (WaveTest, QueuedJobReplacedBeforeItRunsKeepsTheSuspensionUntilTheLastEnds)
{
    TestProcessor processor;
    Wave wave;
    wave.setOwner (&processor);
    RecordingListener listener;
    wave.addListener (&listener);
    BlockingFile pending (folder.getChildFile ("pending.wav"));
    folder.getChildFile ("a").createDirectory();
    folder.getChildFile ("b").createDirectory();
    // 100 frames in "a" and 200 in "b", so that the length tells which folder was loaded.
    writeSampleFile (folder.getChildFile ("a/1.tessan"), SampleFormat::wav, 1, 8000.0, 100);
    writeSampleFile (folder.getChildFile ("b/1.tessan"), SampleFormat::wav, 1, 8000.0, 200);

    wave.loadSound (pending.getFile(), false);
    ASSERT_TRUE (pending.waitForReader());
    // Waits behind the blocked job, and is replaced by the next request before it gets to run.
    wave.loadMultiSample (folder.getChildFile ("a"), { 30, 2 });
    wave.loadMultiSample (folder.getChildFile ("b"), { 40, 2 });
    // One holder for three requests: the count goes by Wave and not by job.
    EXPECT_EQ (processor.getSuspension().getNumHolders(), 1);

    ASSERT_TRUE (pending.release());
    // One call for the blocked single file and one for folder "b".
    ASSERT_TRUE (waitForCalls (listener, 2));
    ASSERT_TRUE (waitUntilIdle (wave));
    EXPECT_FALSE (suspended (processor));
    EXPECT_EQ (processor.getSuspension().getNumHolders(), 0);
    EXPECT_TRUE (listener.onMessageThread.load()); // the instrument's call came last
    ASSERT_EQ (wave.children.size(), 1);
    EXPECT_EQ (wave.children[0]->numSamples, 200);
    // The first child takes the first note of the { 40, 2 } sent with "b"; { 30, 2 } would have
    // given 30.
    EXPECT_EQ (wave.children[0]->rootNote, 40.0);
    pumpMessages();
    EXPECT_EQ (listener.calls.load(), 2); // folder "a" never loaded
    wave.removeListener (&listener);
}

TEST_F (WaveTest, ClearFreesTheSoundAndKeepsTheRest)
{
    TestProcessor processor;
    Wave wave;
    wave.setOwner (&processor);
    const auto good = makeFile ("good.wav", SampleFormat::wav);
    ASSERT_EQ (load (wave, good), Wave::LoadResult::loaded);
    // Different from the initial 60, so that a clear() that reset it would be noticed.
    wave.rootNote = 50.0;

    wave.clear();
    // Checked straight after the call, without a wait: clear() has freed the sound by the time it
    // returns.
    EXPECT_EQ (wave.buffer, nullptr);
    EXPECT_EQ (wave.numSamples, 0);
    EXPECT_EQ (wave.getFile(), good);
    EXPECT_EQ (wave.rootNote, 50.0);
    EXPECT_FALSE (suspended (processor));

    // Cleared under the callback lock, as the processor's preset reaction does.
    ASSERT_EQ (load (wave, good), Wave::LoadResult::loaded);
    {
        // JUCE's lock can be taken again by the thread that holds it. A clear() that waited here
        // for another thread needing this lock would hang the test.
        const juce::ScopedLock sl (processor.getCallbackLock());
        wave.clear();
    }
    EXPECT_EQ (wave.buffer, nullptr);
}

TEST_F (WaveTest, DestroyingALoadingWaveStopsItsJobAndReleasesTheOwner)
{
    TestProcessor processor;
    // A full minute in stereo, 2880000 frames, so that the load is likely to be still running when
    // the Wave is destroyed.
    const auto big = makeFile ("big.wav", SampleFormat::wav, 2, 60 * 48000);
    for (int i = 0; i < 3; ++i)
    {
        auto wave = std::make_unique<Wave>();
        wave->setOwner (&processor);
        wave->loadSound (big, false);
        // Adds an instrument request to the single load, so the destructor meets both kinds.
        wave->loadMultiSample (folder.getFolder(), {});
        // The destructor must have stopped the work and given up the suspension when it returns,
        // since the checks below do not wait.
        wave.reset();
        EXPECT_EQ (processor.getSuspension().getNumHolders(), 0);
        EXPECT_FALSE (suspended (processor));
    }
    pumpMessages(); // no update may arrive for a Wave that is gone
}

TEST_F (WaveTest, ShortOrLyingFilesAreReportedByName)
{
    // One second of sound, then copies that lie about it or lost most of it.
    const auto whole = makeFile ("whole.tessanx", SampleFormat::flac, 2, 44100, 44100.0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    // Puts the given bytes into the test's folder and returns the file; the size may be smaller
    // than the data, which is how the cut copies are made.
    const auto write = [this] (const char* name, const void* data, size_t size)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (data, size));
        return file;
    };
    // STREAMINFO's 36-bit total after "fLaC" and the block header: all ones.
    auto lying = bytes;
    // Skips the 4 bytes of "fLaC" and the 4 of the block header.
    auto* info = static_cast<juce::uint8*> (lying.getData()) + 8;
    // The total is the low half of this byte and the four bytes after it, 4 + 32 = 36 bits. The
    // high half belongs to the bit depth, so it is kept by the OR.
    info[13] |= 0x0f;
    info[14] = info[15] = info[16] = info[17] = 0xff;
    const auto lyingFile = write ("lying.tessanx", lying.getData(), lying.getSize());
    // A tenth of the file keeps the header whole and loses most of the sound; 100 bytes, as in the
    // next one, leave hardly more than the header.
    const auto cutFile = write ("cut.tessanx", bytes.getData(), bytes.getSize() / 10);
    const auto tinyFile = write ("tiny.tessanx", bytes.getData(), 100);
    const auto wav = makeFile ("whole.wav", SampleFormat::wav, 2, 44100, 44100.0);
    juce::MemoryBlock wavBytes;
    ASSERT_TRUE (wav.loadFileAsData (wavBytes));
    const auto cutWav = write ("cut.wav", wavBytes.getData(), wavBytes.getSize() / 10);

    struct Case
    {
        juce::File file;
        Wave::LoadResult result;
        const char* problem; // empty: none
    };
    // A file that is merely short still loads and carries a warning. One that claims more than its
    // size can hold, or has no sound to give, fails.
    const Case cases[] = {
        { whole, Wave::LoadResult::loaded, "" },
        { wav, Wave::LoadResult::loaded, "" },
        { lyingFile, Wave::LoadResult::failed, "more than its" },
        { cutFile, Wave::LoadResult::loaded, "holds less sound than its header says" },
        { cutWav, Wave::LoadResult::loaded, "holds less sound than its header says" },
        { tinyFile, Wave::LoadResult::failed, "cannot be loaded" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        Wave wave;
        EXPECT_EQ (load (wave, c.file), c.result);
        const auto warnings = wave.getLoadWarnings();
        if (juce::String (c.problem).isEmpty())
        {
            EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
            continue;
        }
        // One warning per damaged file, with its full path, so that the user can find it.
        ASSERT_EQ (warnings.size(), 1);
        EXPECT_TRUE (warnings[0].contains (c.file.getFullPathName())) << warnings[0];
        EXPECT_TRUE (warnings[0].contains (c.problem)) << warnings[0];
    }

    // The lying header allocates nothing for its claim; what a file may claim
    // grows with its size only.
    double rate = 0.0;
    juce::String problem;
    // readFile() wants a pool job as its controller. This one is never put into a pool; it is just
    // there to be passed in, as the call runs on the test's own thread.
    struct Idle : juce::ThreadPoolJob
    {
        Idle()
            : juce::ThreadPoolJob ("idle")
        {
        }
        JobStatus runJob() override { return jobHasFinished; }
    } controller;
    // Refused with a null result and the reason in problem, which names the actual size of the
    // file in bytes.
    EXPECT_EQ (SampleLoader::readFile (lyingFile, rate, controller, problem), nullptr);
    EXPECT_TRUE (problem.contains ("more than its " + juce::String (lyingFile.getSize()) + " bytes can hold"))
        << problem;
}

TEST_F (WaveTest, AnInstrumentNamesEachDamagedFile)
{
    const auto instrument = folder.getChildFile ("inst");
    ASSERT_TRUE (instrument.createDirectory());
    ASSERT_TRUE (
        writeSampleFile (instrument.getChildFile ("1.tessanx"), SampleFormat::flac, 1, 44100.0, 44100));
    ASSERT_TRUE (
        writeSampleFile (instrument.getChildFile ("2.tessanx"), SampleFormat::flac, 1, 44100.0, 44100));
    // Cuts the second file to a tenth of its size once it has been written whole, so its header
    // still promises the full second.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (instrument.getChildFile ("2.tessanx").loadFileAsData (bytes));
    ASSERT_TRUE (
        instrument.getChildFile ("2.tessanx").replaceWithData (bytes.getData(), bytes.getSize() / 10));

    Wave wave;
    wave.loadMultiSample (instrument, {});
    // No listener is registered here, so the test waits on the state of the Wave itself.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !wave.isBusy() && !wave.isLoading.load(); }, timeoutMs));
    // One damaged file does not fail the instrument: the load succeeds, and the single warning
    // names 2.tessanx and not its intact neighbour.
    EXPECT_EQ (wave.getLoadResult(), Wave::LoadResult::loaded);
    const auto warnings = wave.getLoadWarnings();
    ASSERT_EQ (warnings.size(), 1) << warnings.joinIntoString ("\n");
    EXPECT_TRUE (warnings[0].contains (instrument.getChildFile ("2.tessanx").getFullPathName()))
        << warnings[0];
}
