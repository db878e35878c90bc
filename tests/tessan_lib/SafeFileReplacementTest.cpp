/*
 * Checks that a file is replaced as a whole or not at all. SafeFileReplacement writes into a
 * hidden temporary next to the target, and commit() puts it in the target's place; a failed or
 * abandoned write leaves the target as it was and removes the temporary. The tests bring about
 * failures with a file size limit, a missing folder and a missing source, then look at the target
 * and the folder's *.saving files.
 */
#include "platform/SafeFileReplacement.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <unistd.h>

using tavori::test::FileSizeLimit;
using tavori::test::TempFolder;
using tessan::SafeFileReplacement;

namespace
{
// Finds names with a leading dot too, because the flags do not include ignoreHiddenFiles.
juce::Array<juce::File> temporariesIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, "*.saving");
}

TEST (SafeFileReplacement, AShortWriteKeepsTheOldFileAndSaysSo)
{
    TempFolder temp;
    const auto target = temp.getChildFile ("Settings.txt");
    ASSERT_TRUE (target.replaceWithText ("old"));
    const auto text = juce::String::repeatedString ("0123456789", 100);

    // The one write of this file is cut short, and JUCE's stream reports no error for it.
    juce::Result result = juce::Result::ok();
    {
        // The text is 1000 bytes against a limit of 600. The block ends the limit before the
        // checks, and the successful write further down depends on it being lifted.
        const FileSizeLimit full (600);
        result = SafeFileReplacement::writeText (target, text);
    }
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("disk is full")) << result.getErrorMessage();
    EXPECT_TRUE (result.getErrorMessage().contains (target.getFullPathName()));
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_TRUE (temporariesIn (temp.getFolder()).isEmpty());

    // Writes refused outright, past the first buffer, are caught as well.
    const auto large = juce::String::repeatedString ("0123456789", 5000);
    {
        // 50000 bytes against 20000, so the limit is met after some data has already been written.
        const FileSizeLimit full (20000);
        result = SafeFileReplacement::writeText (target, large);
    }
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_TRUE (temporariesIn (temp.getFolder()).isEmpty());

    ASSERT_TRUE (SafeFileReplacement::writeText (target, large).wasOk());
    EXPECT_EQ (target.loadFileAsString(), large);
}

TEST (SafeFileReplacement, TargetsThatCannotBeWrittenFail)
{
    TempFolder temp;
    const auto folder = temp.getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory());
    // In turn: a parent that does not exist, a folder in the target's place, and an empty path.
    for (const auto& target : { temp.getChildFile ("missing/a.txt"), folder, juce::File() })
    {
        SCOPED_TRACE (target.getFullPathName());
        EXPECT_TRUE (SafeFileReplacement::writeText (target, "x").failed());
    }
    EXPECT_TRUE (folder.isDirectory());
    const auto source = temp.getChildFile ("source.wav");
    const auto target = temp.getChildFile ("copy.wav");
    ASSERT_TRUE (target.replaceWithText ("kept"));
    EXPECT_TRUE (SafeFileReplacement::copyFile (source, target).failed()) << "no source";
    EXPECT_EQ (target.loadFileAsString(), "kept");
    ASSERT_TRUE (source.replaceWithText ("copied"));
    ASSERT_TRUE (SafeFileReplacement::copyFile (source, target).wasOk());
    EXPECT_EQ (target.loadFileAsString(), "copied");
}

TEST (SafeFileReplacement, TemporariesAreHiddenFromListingsAndStaleOnesGo)
{
    TempFolder temp;
    const auto target = temp.getChildFile ("Bright.tessan");
    const auto pid = juce::String ((int) getpid());
    // Left by a crash of this process' predecessor, by a running process, and a file of the user's.
    const auto stale = temp.getChildFile (".Old.tessan." + pid + "-1a2b.saving");
    // The number before the dash is a process id. 1 belongs to a process that is running, while
    // stale carries our own id although this process has no such save open.
    const auto running = temp.getChildFile (".Other.tessan.1-1a2b.saving");
    const auto own = temp.getChildFile (".notes.saving");
    for (const auto& f : { stale, running, own })
        ASSERT_TRUE (f.replaceWithText ("x"));

    {
        // Constructing it creates the temporary and clears stale ones in the folder.
        SafeFileReplacement replacement (target);
        const auto temporary = replacement.getTemporaryFile();
        ASSERT_TRUE (temporary.existsAsFile());
        EXPECT_TRUE (SafeFileReplacement::isTemporaryFile (temporary));
        EXPECT_TRUE (temporary.getFileName().startsWithChar ('.'));
        for (const auto* pattern : { "*.tessan", "*.tavoriPreset", "*.seq", "*.wav", "*.txt", "*.xml" })
            EXPECT_FALSE (temporary.getFileName().matchesWildcard (pattern, true)) << pattern;
        EXPECT_FALSE (stale.exists()) << "the folder's next write removes what a crash left";
        EXPECT_TRUE (running.exists());
        EXPECT_TRUE (own.exists());

        // A second save in the folder leaves the first one's temporary alone.
        ASSERT_TRUE (SafeFileReplacement::writeText (temp.getChildFile ("Other.tessan"), "other").wasOk());
        EXPECT_TRUE (temporary.existsAsFile());
        replacement.getStream()->writeText ("bright", false, false, nullptr);
        ASSERT_TRUE (replacement.commit().wasOk());
        EXPECT_FALSE (temporary.exists());
    }
    EXPECT_EQ (target.loadFileAsString(), "bright");

    // Abandoned without a commit: the target stays absent.
    const auto abandoned = temp.getChildFile ("Abandoned.tessan");
    {
        // No commit() follows, so the destructor has to drop the temporary.
        SafeFileReplacement replacement (abandoned);
        replacement.getStream()->writeText ("half", false, false, nullptr);
    }
    EXPECT_FALSE (abandoned.exists());
    EXPECT_EQ (temporariesIn (temp.getFolder()).size(), 2) << "only the running and the user's own";
}

TEST (SafeFileReplacement, AWriterThatSeeksAndOwnsItsStream)
{
    TempFolder temp;
    const auto target = temp.getChildFile ("shape.wav");
    const auto write = [&target] (int frames)
    {
        SafeFileReplacement replacement (target);
        std::vector<float> samples ((size_t) frames, 0.25f);
        {
            // The writer deletes its stream, so it gets an object of its own and the replacement
            // can still commit afterwards.
            auto stream = replacement.createStreamAlias();
            std::unique_ptr<juce::AudioFormatWriter> writer (
                juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 1, 24, {}, 0));
            // ASSERT_NE only works in a function returning void, so the null case is returned by
            // hand.
            EXPECT_NE (writer, nullptr);
            if (writer == nullptr)
                return juce::Result::fail ("no writer");
            // createWriterFor() takes over the stream only when it succeeds, so it is released
            // here, after the null check: earlier it would leak on failure, and without this it
            // would be deleted twice.
            stream.release();
            const float* channels[] = { samples.data() };
            writer->writeFromFloatArrays (channels, 1, frames);
        } // the header is rewritten at the start when the writer goes
        return replacement.commit();
    };

    ASSERT_TRUE (write (1000).wasOk());
    const auto check = [&target] (int frames)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (target));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, frames);
    };
    check (1000);
    {
        // 4000 frames of 3 bytes come to 12000, well past the limit; the old file with 1000 frames
        // must still be readable afterwards.
        const FileSizeLimit full (2000);
        EXPECT_TRUE (write (4000).failed());
    }
    check (1000);
}
} // namespace
