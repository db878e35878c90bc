/*
 * Feeds ArchiveExtractor whole, cut, damaged and out-of-folder archives and looks at what is left
 * on disk. The fixture gives each of its tests a temporary folder with a library folder inside; a
 * test writes an archive, extracts it, then reads the files back or calls expectNothingLeft.
 * Well-formed archives come from LoopbackServer::makeZip, ones whose records disagree with their
 * contents from RawZip, and the link archive from JUCE's own builder. Names, single entries and
 * free space are checked through ArchiveExtractor's smaller functions.
 */
#include "ArchiveExtractor.h"
#include "support/LoopbackServer.h"
#include "support/RawZip.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

using tavori::test::LoopbackServer;
using tavori::test::RawZip;
using tavori::test::TempFolder;

namespace
{
// Overwrites what is there, so a loop can reuse one archive name. Given zero bytes, JUCE's
// replaceWithData deletes the file instead, so an empty block leaves no archive at that path.
juce::File writeArchive (const juce::File& file, const juce::MemoryBlock& data)
{
    file.replaceWithData (data.getData(), data.getSize());
    return file;
}

juce::StringPairArray entries (std::initializer_list<std::pair<const char*, const char*>> list)
{
    // False makes the keys case-sensitive, so entries differing only in case stay separate. A
    // repeated name replaces the earlier content, so this helper cannot build duplicate entries.
    juce::StringPairArray result (false);
    for (const auto& [name, content] : list)
        result.set (name, content);
    return result;
}

class ArchiveExtractorTest : public ::testing::Test
{
protected:
    juce::File library() const { return temp.getChildFile ("library"); }
    // Where an entry that climbs out of the library would land: from temp/library, both ../x and
    // a/../../x resolve to temp/x.
    juce::File outside() const { return temp.getChildFile ("x"); }

    void SetUp() override { library().createDirectory(); }

    // Every failed extraction: no instrument folder, no staging left, nothing written outside.
    void expectNothingLeft (const juce::String& folderName)
    {
        EXPECT_FALSE (library().getChildFile (folderName).exists());
        EXPECT_FALSE (ArchiveExtractor::stagingFolderFor (library(), folderName).exists());
        EXPECT_FALSE (outside().exists());
        EXPECT_FALSE (juce::File ("/abs/x").exists());
        for (const auto& f : library().findChildFiles (
                 juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*"))
            EXPECT_EQ (f.getFileExtension(), ".zip") << "only the archive itself: " << f.getFullPathName();
        // Unlike the loop above, this count includes hidden folders. A test that calls this must
        // not keep folders of its own in the library.
        EXPECT_EQ (library().findChildFiles (juce::File::findDirectories, false, "*").size(), 0);
    }

    TempFolder temp;
};
} // namespace

TEST_F (ArchiveExtractorTest, AWholeArchiveMovesItsFolderIntoPlace)
{
    const auto zip = writeArchive (library().getChildFile ("keys_soft.zip"),
                                   LoopbackServer::makeZip (entries (
                                       { { "keys soft/1.wav", "one" }, { "keys soft/sub/2.wav", "two" } })));
    const auto result = ArchiveExtractor::extractFolder (zip, library(), "keys soft");
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (library().getChildFile ("keys soft/1.wav").loadFileAsString(), "one");
    EXPECT_EQ (library().getChildFile ("keys soft/sub/2.wav").loadFileAsString(), "two");
    EXPECT_FALSE (ArchiveExtractor::stagingFolderFor (library(), "keys soft").exists());
}

TEST_F (ArchiveExtractorTest, EntriesOutsideTheFolderOrBrokenArchivesLeaveNothing)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };
    // The repeated text is a temporary that lasts to the end of the statement; entries copies it
    // into a juce::String before that.
    juce::MemoryBlock whole = LoopbackServer::makeZip (entries (
        { { "inst/a.wav", juce::String::repeatedString ("abc", 4000).toRawUTF8() }, { "inst/b.wav", "b" } }));
    juce::MemoryBlock truncated (whole.getData(), whole.getSize() / 2);
    juce::MemoryBlock garbage;
    // 5000 x 8 = 40,000 bytes in which each block opens with a local-header signature but no
    // directory follows.
    for (int i = 0; i < 5000; ++i)
        garbage.append ("\x50\x4b\x03\x04junk", 8);

    // The first three cases put a good entry before the bad one, so a file written before the
    // refusal and not removed again would show.
    const Case cases[] = {
        { "parent", LoopbackServer::makeZip (entries ({ { "inst/a.wav", "a" }, { "../x", "evil" } })) },
        { "absolute", LoopbackServer::makeZip (entries ({ { "inst/a.wav", "a" }, { "/abs/x", "evil" } })) },
        { "up and out",
          LoopbackServer::makeZip (entries ({ { "inst/a.wav", "a" }, { "a/../../x", "evil" } })) },
        { "no folder", LoopbackServer::makeZip (entries ({ { "other/a.wav", "a" } })) },
        { "truncated", truncated },
        { "not a zip", garbage },
        { "empty file", juce::MemoryBlock() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto zip = writeArchive (library().getChildFile ("inst.zip"), c.data);
        const auto result = ArchiveExtractor::extractFolder (zip, library(), "inst");
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        expectNothingLeft ("inst");
    }
}

TEST_F (ArchiveExtractorTest, ALinkInTheArchiveIsRefusedAndNotFollowed)
{
    // A real link stored by JUCE's builder as a link entry, then a file "through" it.
    const auto source = temp.getChildFile ("source");
    source.getChildFile ("inst").createDirectory();
    const auto link = source.getChildFile ("inst/link");
    // The link points at the temp folder, so following it for inst/link/x would write temp/x, the
    // path expectNothingLeft looks for.
    ASSERT_EQ (::symlink (temp.getFolder().getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()),
               0);
    juce::ZipFile::Builder builder;
    builder.addFile (link, 0, "inst/link");
    const juce::String evil ("evil");
    // The builder takes ownership of the stream, and true makes the stream keep its own copy of
    // the 4 bytes.
    builder.addEntry (new juce::MemoryInputStream (evil.toRawUTF8(), 4, true), 0, "inst/link/x", {});
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    const auto zip = writeArchive (library().getChildFile ("inst.zip"), out.getMemoryBlock());

    EXPECT_TRUE (ArchiveExtractor::extractFolder (zip, library(), "inst").failed());
    expectNothingLeft ("inst");
}

TEST_F (ArchiveExtractorTest, ALeftoverStagingFolderIsClearedAndAStopLeavesNothing)
{
    const auto zip =
        writeArchive (library().getChildFile ("inst.zip"),
                      LoopbackServer::makeZip (entries ({ { "inst/a.wav", "a" }, { "inst/b.wav", "b" } })));
    // What an interrupted attempt left behind.
    const auto staging = ArchiveExtractor::stagingFolderFor (library(), "inst");
    // create() also makes the missing parent folders, so the staging folder exists before the
    // first attempt.
    staging.getChildFile ("inst/half.wav").create();

    // Lets the work begin and then stops it: the first question gives 1 > 1, false, the second 2 >
    // 1, true.
    int asked = 0;
    EXPECT_TRUE (
        ArchiveExtractor::extractFolder (zip, library(), "inst", [&] { return ++asked > 1; }).failed());
    expectNothingLeft ("inst");

    ASSERT_TRUE (ArchiveExtractor::extractFolder (zip, library(), "inst").wasOk());
    EXPECT_FALSE (library().getChildFile ("inst/half.wav").exists());
    EXPECT_TRUE (library().getChildFile ("inst/b.wav").existsAsFile());
}

// Dots are refused only as the complete name, so ..x passes while .. does not. The suite has a
// name of its own because googletest does not allow TEST and TEST_F in one suite.
TEST (ArchiveExtractorNames, OnlyPlainNamesAreFolderNames)
{
    for (const auto* name : { "bass blakk rims 808", "a.b", "..x" })
        EXPECT_TRUE (ArchiveExtractor::isPlainName (name)) << name;
    for (const auto* name : { "", ".", "..", " ", "a/b", "a\\b", "../x", "c:x", "a\nb" })
        EXPECT_FALSE (ArchiveExtractor::isPlainName (name)) << name;
}

TEST_F (ArchiveExtractorTest, HostileArchivesAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* name;
        RawZip zip;
        const char* error;
    };
    // Starts each archive with the good entry inst/a.wav, so the refusal comes from what is added
    // or altered afterwards.
    const auto archive = [] (std::initializer_list<const char*> names)
    {
        RawZip zip;
        zip.add ("inst/a.wav", juce::String ("a"));
        for (const auto* n : names)
            zip.add (n, juce::String ("x"));
        return zip;
    };
    auto changedByte = archive ({});
    changedByte.entries[0].crcChange = 1;
    auto lyingCount = archive ({ "inst/b.wav", "inst/c.wav" });
    // Three entries less 2 leave a recorded count of 1.
    lyingCount.countChange = -2;
    auto hugeClaim = archive ({});
    hugeClaim.entries[0].claimedSize = 0x7fffffff;
    RawZip tooMany;
    // The <= adds one entry more than the limit: numbers 0 to 65,535 are 65,536 entries.
    for (int i = 0; i <= ZipDirectory::maxEntries; ++i)
        tooMany.add (("inst/" + juce::String (i)).toRawUTF8(), juce::MemoryBlock());
    // The end record counts 65,535: JUCE reads those and stops.
    tooMany.countChange = -1;

    const Case cases[] = {
        { "Latin-1 name", archive ({ "inst/Caf\xe9.wav" }), "not UTF-8" },
        { "lone lead byte", archive ({ "inst/\xc3" }), "not UTF-8" },
        { "overlong slash", archive ({ "inst/\xc0\xaf" }), "not UTF-8" },
        { "dots only", archive ({ "inst/..." }), "only of dots" },
        { "dots folder", archive ({ "inst/..../x.wav" }), "only of dots" },
        { "changed byte", changedByte, "damaged" },
        { "count of one", lyingCount, "damaged" },
        { "claims 2 GB", hugeClaim, "can hold" },
        { "65,536 entries", tooMany, "65,535" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto zip = c.zip.writeTo (library().getChildFile ("inst.zip"));
        const auto result = ArchiveExtractor::extractFolder (zip, library(), "inst");
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (c.error)) << result.getErrorMessage();
        expectNothingLeft ("inst");
    }

    // The same archives, whole, go in.
    const auto whole =
        archive ({ "inst/Caf\xc3\xa9.wav", "inst/b.wav" }).writeTo (library().getChildFile ("inst.zip"));
    const auto result = ArchiveExtractor::extractFolder (whole, library(), "inst");
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    // JUCE expects ASCII behind a plain char pointer, so the name's UTF-8 bytes need the explicit
    // wrapper.
    EXPECT_EQ (library().getChildFile (juce::CharPointer_UTF8 ("inst/Caf\xc3\xa9.wav")).loadFileAsString(),
               "x");
}

TEST_F (ArchiveExtractorTest, AChangedByteInAnExtractedEntryRemovesIt)
{
    RawZip zip;
    zip.add ("inst/a.wav", juce::String ("aaaa"));
    zip.entries[0].crcChange = 0x10;
    const auto file = zip.writeTo (temp.getChildFile ("a.zip"));
    juce::ZipFile reader (file);
    ZipDirectory directory;
    // checkArchive comes first because directory is handed on to extractEntry. It accepts this
    // archive, so the damage has to be found by extractEntry itself.
    ASSERT_TRUE (ArchiveExtractor::checkArchive (file, reader, library(), directory).wasOk());
    const auto result = ArchiveExtractor::extractEntry (reader, directory, 0, "a.wav", library(), true);
    EXPECT_TRUE (result.getErrorMessage().contains ("damaged")) << result.getErrorMessage();
    EXPECT_FALSE (library().getChildFile ("a.wav").exists());
}

TEST (ArchiveExtractorSpace, TooLittleFreeSpaceIsSaid)
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("not-there/below");
    // Two parents up from not-there/below is the temp folder itself, which exists, so its volume
    // can be asked.
    const auto free = folder.getParentDirectory().getParentDirectory().getBytesFreeOnVolume();
    // Asking for 1 GiB more than was free leaves room for the free space changing between the two
    // readings.
    const auto refused = ArchiveExtractor::checkFreeSpace (folder, free + 1024 * 1024 * 1024);
    EXPECT_TRUE (refused.getErrorMessage().startsWith ("Not enough free disk space"))
        << refused.getErrorMessage();
    EXPECT_TRUE (ArchiveExtractor::checkFreeSpace (folder, 1024).wasOk());
    // A 2 MB archive may not claim 2 GB.
    EXPECT_LT (ArchiveExtractor::maxUnpackedSize (2 * 1024 * 1024), (juce::int64) 2 * 1024 * 1024 * 1024);
}
