/*
 * Loads folders of numbered sample files into a wave and checks the children it builds. The tests
 * write audio files to a temporary folder, request a load, which runs as a background job, and run
 * the message loop until the listener has been told of the end. File numbers give the order and
 * the root notes of the children, and a lookup maps played notes to them. A missing folder is
 * ignored, while one without usable files reports failure and keeps what was loaded before.
 * Blocking files hold a job in mid-run where the order of requests matters.
 */
#include "MultiSampleLoader.h"
#include "Wave.h"

#include "support/BlockingFile.h"
#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>

using namespace tavori::test;

namespace
{
constexpr int timeoutMs = eventTimeoutMs;

class CountingListener : public Wave::Listener
{
public:
    void sampleFinishedLoading() override
    {
        // The flag is stored before the count goes up, so a test that has waited for the count
        // reads the thread of that call. Both are atomic since a wrongly placed callback would
        // come from another thread.
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        ++calls;
    }

    std::atomic<int> calls{ 0 };
    std::atomic<bool> onMessageThread{ false };
};

class MultiSampleTest : public ::testing::Test
{
protected:
    void SetUp() override { wave.addListener (&listener); }
    void TearDown() override { wave.removeListener (&listener); }

    juce::File instrumentFolder (const juce::String& name)
    {
        auto dir = folder.getChildFile (name);
        dir.createDirectory();
        return dir;
    }

    void addFile (const juce::File& dir, const juce::String& name, SampleFormat format, int frames = 100)
    {
        ASSERT_TRUE (writeSampleFile (dir.getChildFile (name), format, 1, 8000.0, frames));
    }

    // expectedCalls counts the notifications since the test began, so a second load passes 2. The
    // wait covers both the message and the end of the work, as isBusy must have dropped too.
    // Failed loads also notify, so true means finished, not loaded; a timeout gives false.
    bool loadAndWait (const juce::File& dir, MultiSampleInfo info, int expectedCalls = 1)
    {
        wave.loadMultiSample (dir, info);
        return runMessageLoopUntil ([&] { return listener.calls.load() >= expectedCalls && !wave.isBusy(); },
                                    timeoutMs);
    }

    juce::StringArray childNames() const
    {
        juce::StringArray names;
        for (auto* child : wave.children)
            names.add (child->getFile().getFileName());
        return names;
    }

    // Members are destroyed in reverse order, so the wave goes first, while the listener and the
    // folder it may still use exist.
    TempFolder folder;
    CountingListener listener;
    Wave wave;
};
} // namespace

TEST (MultiSampleLoader, FileNumberIsTheLeadingDecimalInteger)
{
    struct Case
    {
        const char* name;
        int number;
    };
    // Digits are read from the front until something else appears: "5.5" stops at the point, and a
    // minus sign ends the number before it starts. Values too large for an int stop at INT_MAX. No
    // file is created, since the name alone counts.
    const Case cases[] = {
        { "1.tessan", 1 },      { "10.tessanx", 10 }, { "007.tessan", 7 },
        { "12abc.tessan", 12 }, { "kick.tessan", 0 }, { "-3.tessan", 0 },
        { "0.tessan", 0 },      { "5.5.tessan", 5 },  { "99999999999999.tessan", INT_MAX },
        { ".tessan", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MultiSampleLoader::getFileNumber (juce::File ("/tmp").getChildFile (c.name)), c.number)
            << c.name;
}

TEST_F (MultiSampleTest, NumberedFilesBecomeSortedChildrenWithRootNotes)
{
    const auto dir = instrumentFolder ("piano");
    // Written out of order, and with a number that plain text sorting would put before 2. The
    // lengths of 100, 200 and 300 frames identify the files after sorting.
    addFile (dir, "10.tessan", SampleFormat::wav, 300);
    addFile (dir, "2.tessanx", SampleFormat::flac, 200);
    addFile (dir, "1.tessanx", SampleFormat::flac, 100);

    ASSERT_TRUE (loadAndWait (dir, { 36, 3 }));

    EXPECT_EQ (childNames(), (juce::StringArray{ "1.tessanx", "2.tessanx", "10.tessan" }));
    ASSERT_EQ (wave.children.size(), 3);
    // The root is firstNote + (number - 1) * noteStep, so file 10 gives 36 + 9 * 3 = 63. Gaps in
    // the numbering leave gaps in the notes.
    const double roots[] = { 36.0, 39.0, 63.0 };
    const int lengths[] = { 100, 200, 300 };
    for (int i = 0; i < 3; ++i)
    {
        const auto& child = *wave.children[i];
        EXPECT_EQ (child.rootNote, roots[i]);
        ASSERT_NE (child.buffer, nullptr);
        EXPECT_EQ (child.buffer->getNumChannels(), 2);
        EXPECT_EQ (child.numSamples, lengths[i]);
        EXPECT_EQ (child.sampleRate, 8000.0);
        EXPECT_FALSE (child.isLoading.load());
        EXPECT_FALSE (child.isMultiSample.load());
    }
    EXPECT_TRUE (wave.isMultiSample.load());
    EXPECT_FALSE (wave.isLoading.load());
    EXPECT_EQ (wave.buffer, nullptr);
    EXPECT_EQ (wave.getFile(), dir);
    EXPECT_EQ (wave.multiSampleInfo.load().firstNote, 36);
    EXPECT_EQ (tessan::PolledFloat::read (&wave.loadProgress), 1.0f);
    EXPECT_EQ (wave.getLoadResult(), Wave::LoadResult::loaded);
    EXPECT_EQ (listener.calls.load(), 1);
    EXPECT_TRUE (listener.onMessageThread.load());
}

TEST_F (MultiSampleTest, UnnumberedAndZeroFilesSoundAtTheFirstNote)
{
    const auto dir = instrumentFolder ("drums");
    addFile (dir, "3.tessan", SampleFormat::wav);
    addFile (dir, "kick.tessan", SampleFormat::wav);
    addFile (dir, "0.tessanx", SampleFormat::flac);

    ASSERT_TRUE (loadAndWait (dir, { 40, 2 }));
    ASSERT_EQ (wave.children.size(), 3);
    // By the formula number 0 would come out one step low, at 40 - 2 = 38, but it is held at the
    // first note. File 3 gives 40 + 2 * 2 = 44.
    EXPECT_EQ (wave.children[0]->rootNote, 40.0);
    EXPECT_EQ (wave.children[1]->rootNote, 40.0);
    EXPECT_EQ (wave.children[2]->rootNote, 44.0);
    EXPECT_EQ (wave.children[2]->getFile().getFileName(), "3.tessan");
}

TEST_F (MultiSampleTest, FolderWithoutMatchingFilesKeepsTheInstrumentAndReportsFailure)
{
    const auto good = instrumentFolder ("good");
    addFile (good, "1.tessan", SampleFormat::wav);
    ASSERT_TRUE (loadAndWait (good, {}));
    ASSERT_EQ (wave.children.size(), 1);

    // Only files of the folder itself, with the program's own extensions, count.
    const auto dir = instrumentFolder ("other");
    addFile (dir, "1.wav", SampleFormat::wav);
    addFile (dir, "2.aiff", SampleFormat::aiff);
    // The extension match is case-sensitive. Below, a folder named like a sample is not taken for
    // a file, and the search does not go into subfolders.
    addFile (dir, "3.TESSAN", SampleFormat::wav);
    dir.getChildFile ("4.tessan").createDirectory();
    dir.getChildFile ("sub").createDirectory();
    addFile (dir.getChildFile ("sub"), "1.tessan", SampleFormat::wav);

    ASSERT_TRUE (loadAndWait (dir, {}, 2));
    // The instrument loaded before plays on.
    ASSERT_EQ (wave.children.size(), 1);
    EXPECT_EQ (wave.children[0]->getFile(), good.getChildFile ("1.tessan"));
    EXPECT_FALSE (wave.isLoading.load());
    EXPECT_TRUE (wave.isMultiSample.load());
    EXPECT_EQ (wave.buffer, nullptr);
    EXPECT_EQ (wave.getLoadResult(), Wave::LoadResult::failed);
    EXPECT_EQ (tessan::PolledFloat::read (&wave.loadProgress), 1.0f);
    EXPECT_TRUE (listener.onMessageThread.load());
}

TEST_F (MultiSampleTest, FolderOfBrokenFilesKeepsTheInstrumentAndReportsFailure)
{
    const auto dir = instrumentFolder ("broken");
    dir.getChildFile ("1.tessan").replaceWithText ("not audio");
    addFile (dir, "2.tessanx", SampleFormat::wav); // WAV data where FLAC belongs

    // On an empty Wave nothing comes in.
    ASSERT_TRUE (loadAndWait (dir, {}));
    EXPECT_EQ (wave.children.size(), 0);
    EXPECT_FALSE (wave.isMultiSample.load());
    EXPECT_EQ (wave.getLoadResult(), Wave::LoadResult::failed);
    EXPECT_FALSE (wave.isLoading.load());

    // After a good instrument, the broken folder leaves it playing.
    const auto good = instrumentFolder ("good");
    addFile (good, "1.tessan", SampleFormat::wav, 120);
    addFile (good, "2.tessan", SampleFormat::wav, 130);
    ASSERT_TRUE (loadAndWait (good, { 40, 2 }, 2));
    ASSERT_EQ (wave.getLoadResult(), Wave::LoadResult::loaded);
    // Failed loads advance the count like good ones, hence 3. Unlike a folder with no match, this
    // one gives the job files to open, and the old children must outlast that attempt as well.
    ASSERT_TRUE (loadAndWait (dir, { 40, 2 }, 3));
    EXPECT_EQ (wave.getLoadResult(), Wave::LoadResult::failed);
    EXPECT_FALSE (wave.isLoading.load());
    EXPECT_TRUE (wave.isMultiSample.load());
    ASSERT_EQ (wave.children.size(), 2);
    EXPECT_EQ (wave.children[0]->numSamples, 120);
    EXPECT_EQ (wave.children[1]->numSamples, 130);
}

TEST_F (MultiSampleTest, MissingFolderChangesNothing)
{
    const auto dir = instrumentFolder ("good");
    addFile (dir, "1.tessan", SampleFormat::wav);
    ASSERT_TRUE (loadAndWait (dir, { 30, 1 }));

    // A missing folder and an empty path are turned down before a job is queued: the wave is not
    // busy right after, and the stored file and note settings stay those of the good load.
    wave.loadMultiSample (folder.getChildFile ("missing"), { 50, 5 });
    wave.loadMultiSample (juce::File(), { 50, 5 });
    EXPECT_FALSE (wave.isBusy());
    EXPECT_EQ (wave.getFile(), dir);
    EXPECT_EQ (wave.multiSampleInfo.load().firstNote, 30);
    EXPECT_EQ (wave.children.size(), 1);
}

TEST_F (MultiSampleTest, RequestFreesTheSingleSampleAtOnce)
{
    const auto single = folder.getChildFile ("single.wav");
    ASSERT_TRUE (writeSampleFile (single, SampleFormat::wav, 2, 8000.0, 100));
    wave.loadSound (single, false);
    ASSERT_TRUE (
        runMessageLoopUntil ([&] { return listener.calls.load() == 1 && !wave.isBusy(); }, timeoutMs));
    ASSERT_NE (wave.buffer, nullptr);

    const auto dir = instrumentFolder ("inst");
    addFile (dir, "1.tessan", SampleFormat::wav);
    // The buffer must be gone as soon as the request returns, before the message loop runs and
    // however far the job has come, so nothing of the old sample plays while the folder loads.
    wave.loadMultiSample (dir, {});
    {
        // The job may already run: read as the audio thread does.
        const Wave::ScopedRead read (wave);
        EXPECT_EQ (wave.buffer, nullptr);
    }
    ASSERT_TRUE (
        runMessageLoopUntil ([&] { return listener.calls.load() == 2 && !wave.isBusy(); }, timeoutMs));
    EXPECT_TRUE (wave.isMultiSample.load());

    // A single file afterwards plays its buffer again.
    wave.loadSound (single, false);
    ASSERT_TRUE (
        runMessageLoopUntil ([&] { return listener.calls.load() == 3 && !wave.isBusy(); }, timeoutMs));
    EXPECT_FALSE (wave.isMultiSample.load());
    EXPECT_NE (wave.buffer, nullptr);
}

TEST_F (MultiSampleTest, SecondRequestRunsAfterTheFirstCompletesAndNotifies)
{
    const auto first = instrumentFolder ("first");
    // A read of this file blocks until release, which holds the job at a known point. Without it
    // the first job might finish before the second request is made.
    BlockingFile firstPending (first.getChildFile ("1.tessan"));
    // The pipe reads as a broken file: a good one beside it makes the load count.
    addFile (first, "2.tessan", SampleFormat::wav, 110);
    const auto second = instrumentFolder ("second");
    addFile (second, "1.tessan", SampleFormat::wav, 150);
    BlockingFile secondPending (second.getChildFile ("2.tessan"));

    wave.loadMultiSample (first, { 20, 12 });
    ASSERT_TRUE (firstPending.waitForReader());
    EXPECT_TRUE (wave.isLoading.load());
    wave.loadMultiSample (second, { 48, 12 });

    // The running job is not interrupted: it ends and is heard on its own.
    ASSERT_TRUE (firstPending.release());
    // Waiting for isBusy to drop would time out here: the second job follows the first and blocks
    // on its own pipe until that is released below.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return listener.calls.load() == 1; }, timeoutMs));
    ASSERT_TRUE (secondPending.waitForReader());
    EXPECT_EQ (listener.calls.load(), 1);
    {
        const Wave::ScopedRead read (wave); // the second job runs
        ASSERT_TRUE (read.canRead());
        // The broken file still takes its place as a child, with root 20, and the good one follows
        // with its 110 frames. One readable file is enough for the folder to count as loaded.
        ASSERT_EQ (wave.children.size(), 2);
        EXPECT_EQ (wave.children[0]->rootNote, 20.0);
        EXPECT_EQ (wave.children[1]->numSamples, 110);
    }

    ASSERT_TRUE (secondPending.release());
    ASSERT_TRUE (
        runMessageLoopUntil ([&] { return listener.calls.load() == 2 && !wave.isBusy(); }, timeoutMs));
    ASSERT_EQ (wave.children.size(), 2);
    EXPECT_EQ (wave.children[0]->numSamples, 150);
    EXPECT_EQ (wave.children[1]->rootNote, 60.0);
    EXPECT_EQ (wave.getLoadResult(), Wave::LoadResult::loaded);
}

TEST_F (MultiSampleTest, ClearDeletesTheChildrenAndKeepsTheFlags)
{
    const auto dir = instrumentFolder ("inst");
    addFile (dir, "1.tessan", SampleFormat::wav);
    ASSERT_TRUE (loadAndWait (dir, {}));

    wave.clear();
    EXPECT_EQ (wave.children.size(), 0);
    EXPECT_TRUE (wave.isMultiSample.load());
    EXPECT_FALSE (wave.isLoading.load());
    EXPECT_EQ (wave.getFile(), dir);
}

TEST_F (MultiSampleTest, ChildForANoteIsClampedToTheChildren)
{
    EXPECT_EQ (wave.getChildIndexForNote (60), -1);
    const auto dir = instrumentFolder ("inst");
    for (int n = 1; n <= 4; ++n)
        addFile (dir, juce::String (n) + ".tessan", SampleFormat::wav);
    ASSERT_TRUE (loadAndWait (dir, { 36, 3 }));

    struct Case
    {
        MultiSampleInfo info;
        int note, index;
    };
    // The index is (note - firstNote) / noteStep, held to 0..3 here: 38 gives 2 / 3 = 0, 45 gives
    // 3, and 127 gives 30, cut to 3. A step of 0 or less gives child 0, and 0 must not reach the
    // division. The rows with INT_MIN need the difference in a wider type, because it does not fit
    // an int.
    const Case cases[] = {
        { { 36, 3 }, 36, 0 },           { { 36, 3 }, 38, 0 },  { { 36, 3 }, 39, 1 },
        { { 36, 3 }, 45, 3 },           { { 36, 3 }, 127, 3 }, { { 36, 3 }, 0, 0 },
        { { 36, 3 }, INT_MIN, 0 },      { { 36, 0 }, 80, 0 },  { { 36, -3 }, 80, 0 },
        { { INT_MIN, 1 }, INT_MAX, 3 },
    };
    for (const auto& c : cases)
    {
        wave.multiSampleInfo = c.info;
        EXPECT_EQ (wave.getChildIndexForNote (c.note), c.index)
            << c.info.firstNote << "/" << c.info.noteStep << " note " << c.note;
    }
}
