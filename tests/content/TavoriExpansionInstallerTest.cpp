/*
 * Runs the installer on small zip packages in a temporary folder, then checks the files on disk,
 * the listed errors and what the listener heard. Packages lie in the root beside the data and
 * instrument folders, so an entry that climbs out of its target turns up where a check can find
 * it. install() returns before the work is done: a pool thread does the copying and the report
 * arrives through the message loop. Tests therefore pump that loop, or wait for the pool's job,
 * before they look at results.
 */
#include "TavoriExpansionInstaller.h"
#include "ZipDirectory.h"
#include "support/FileSizeLimit.h"
#include "support/MessageLoop.h"
#include "support/RawZip.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <utility>
#include <vector>

using tavori::test::TempFolder;

namespace
{
using Entries = std::vector<std::pair<juce::String, juce::String>>;

// Collects the entries first and writes the archive in one go at the end. The file comes back as
// the result, so a call can stand directly in the argument of run() or install().
juce::File writePackage (const juce::File& file, const Entries& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
    {
        // The stream has to keep its own copy of the bytes (the true argument): data dies at the
        // end of each pass, but the builder reads its streams only in writeToStream. Level 0
        // stores the text uncompressed.
        juce::MemoryBlock data (text.toRawUTF8(), text.getNumBytesAsUTF8());
        builder.addEntry (new juce::MemoryInputStream (data, true), 0, name, juce::Time::getCurrentTime());
    }
    // A FileOutputStream on an existing file continues at its end, so a leftover package would
    // stay in front of the new one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    builder.writeToStream (out, nullptr);
    return file;
}

// Keeps one element per report in finished, errorFlags and progressAtReport, so the same index in
// all three describes the same run. The lists grow over several runs; tests use back() for the
// latest one.
struct Recorder : TavoriExpansionInstaller::Listener
{
    explicit Recorder (TavoriExpansionInstaller& i)
        : installer (i)
    {
    }
    void installStarted (juce::String name) override { started.add (name); }
    void installFinished (juce::String name, bool hadErrors) override
    {
        finished.add (name);
        errorFlags.push_back (hadErrors);
        // Has to be sampled inside the callback: the value returns to 0 after the report, and a
        // later read could no longer tell a complete run from one that stopped early.
        progressAtReport.push_back (installer.progress.load());
    }
    TavoriExpansionInstaller& installer;
    juce::StringArray started, finished;
    std::vector<bool> errorFlags;
    std::vector<double> progressAtReport;
};

class TavoriExpansionInstallerTest : public ::testing::Test
{
protected:
    // Both targets must exist and be empty at the start, since several tests count their children
    // to prove that nothing was installed or left over.
    void SetUp() override
    {
        ASSERT_TRUE (data().createDirectory());
        ASSERT_TRUE (instruments().createDirectory());
        installer.listener = &recorder;
    }

    juce::File root() const { return temp.getFolder(); }
    // Has the same name as the first component of data entries, but the installer gets it as a
    // path. "Tavori3/Presets/X" therefore lands in Presets/X below this folder, not in a second
    // Tavori3 inside it.
    juce::File data() const { return temp.getChildFile ("Tavori3"); }
    juce::File instruments() const { return temp.getChildFile ("Instruments"); }

    // Installs and waits for its report on the message thread.
    void run (const juce::File& package)
    {
        // Counting from the reports already present lets one test call run() repeatedly: the
        // second call waits for a second report instead of being satisfied by the first.
        const auto reports = recorder.finished.size();
        installer.install (package, instruments(), data());
        // A failed ASSERT here leaves only run(), not the calling test, which then goes on to its
        // own checks.
        ASSERT_TRUE (tavori::test::runMessageLoopUntil ([&] { return recorder.finished.size() > reports; }));
    }

    // The order of these members matters: recorder binds a reference to installer, so installer
    // must be constructed first. The folder comes before both and is removed after them.
    TempFolder temp;
    TavoriExpansionInstaller installer;
    Recorder recorder{ installer };
};
} // namespace

// Uses no fixture, so that no listener is attached and the fields still hold what the constructor
// gave them.
TEST (TavoriExpansionInstaller, ConstructedIdleWithItsOwnPool)
{
    TavoriExpansionInstaller installer;
    EXPECT_EQ (installer.getJobName(), "Expansion Install TA3");
    EXPECT_EQ (installer.packageFile, juce::File());
    EXPECT_EQ (installer.dataFolder, juce::File());
    EXPECT_EQ (installer.instrumentFolder, juce::File());
    EXPECT_TRUE (installer.errors.isEmpty());
    EXPECT_TRUE (tavori::test::runMessageLoopUntil ([&] { return installer.progress.load() == 0.0; }))
        << "the bar stays up after the run";
    EXPECT_EQ (installer.listener, nullptr);
    // With a single thread two installs cannot overlap; requests made during a run depend on this
    // to be handled one after the other.
    EXPECT_EQ (installer.getPool().getNumThreads(), 1);
    EXPECT_EQ (installer.getPool().getNumJobs(), 0);
    EXPECT_FALSE (installer.isRunning());
}

// A package needs the right extension in either case, and it must be an existing file. The
// contents play no part in the differences here, because the three files are copies of one valid
// archive.
TEST_F (TavoriExpansionInstallerTest, OnlyExistingPackageFilesCount)
{
    const auto package = writePackage (root().getChildFile ("Pack.tavoriExp"), { { "a/b.txt", "b" } });
    const auto upper = root().getChildFile ("Pack2.TAVORIEXP");
    ASSERT_TRUE (package.copyFileTo (upper));
    const auto other = root().getChildFile ("Pack.zip");
    ASSERT_TRUE (package.copyFileTo (other));
    const auto folder = root().getChildFile ("Folder.tavoriExp");
    // A folder with the right extension passes a check of the name and of existence, so only a
    // test for a regular file turns it down.
    ASSERT_TRUE (folder.createDirectory());

    EXPECT_TRUE (TavoriExpansionInstaller::isPackageFile (package));
    EXPECT_TRUE (TavoriExpansionInstaller::isPackageFile (upper));
    EXPECT_FALSE (TavoriExpansionInstaller::isPackageFile (other));
    EXPECT_FALSE (TavoriExpansionInstaller::isPackageFile (folder));
    EXPECT_FALSE (TavoriExpansionInstaller::isPackageFile (root().getChildFile ("Missing.tavoriExp")));
}

TEST_F (TavoriExpansionInstallerTest, RoutesEntriesToTheDataAndInstrumentFolders)
{
    // An older file at the target shows that samples in the instrument folder are replaced: "old"
    // must read "new" after the run.
    instruments().getChildFile ("keys/old.wav").create();
    instruments().getChildFile ("keys/old.wav").replaceWithText ("old");
    const auto package = writePackage (root().getChildFile ("Winter Pack.tavoriExp"),
                                       {
                                           { "Tavori3/Presets/X/a.tavoriPreset", "preset" },
                                           { "__MACOSX/Tavori3/._a.tavoriPreset", "junk" },
                                           { "keys/old.wav", "new" },
                                           { "keys/sub/b.wav", "b" },
                                           { "x/Tavori3/c.txt", "c" },
                                       });
    // A stale error must be gone as soon as install() returns; otherwise it would be counted as a
    // failure of the new run.
    installer.errors.add ("left from before");
    installer.install (package, instruments(), data());
    // Started at once, with its inputs, the old errors gone.
    EXPECT_EQ (recorder.started, juce::StringArray ("Winter Pack"));
    EXPECT_TRUE (installer.errors.isEmpty());
    // Calls install() directly instead of run(), because these fields are checked between the
    // start and the report.
    EXPECT_EQ (installer.packageFile, package);
    EXPECT_EQ (installer.instrumentFolder, instruments());
    EXPECT_EQ (installer.dataFolder, data());
    ASSERT_TRUE (tavori::test::runMessageLoopUntil ([&] { return recorder.finished.size() == 1; }));

    EXPECT_EQ (recorder.finished, juce::StringArray ("Winter Pack"));
    EXPECT_FALSE (recorder.errorFlags[0]);
    EXPECT_EQ (recorder.progressAtReport[0], 1.0);
    EXPECT_TRUE (tavori::test::runMessageLoopUntil ([&] { return installer.progress.load() == 0.0; }))
        << "the bar stays up after the run";
    // The leading "Tavori3" selects the data folder and is dropped from the path, while
    // "keys/sub/b.wav" keeps all its components below the instrument folder.
    EXPECT_EQ (data().getChildFile ("Presets/X/a.tavoriPreset").loadFileAsString(), "preset");
    EXPECT_EQ (instruments().getChildFile ("keys/old.wav").loadFileAsString(), "new");
    EXPECT_EQ (instruments().getChildFile ("keys/sub/b.wav").loadFileAsString(), "b");
    // Only the first component routes: the rest stays below the instrument folder.
    EXPECT_EQ (instruments().getChildFile ("x/Tavori3/c.txt").loadFileAsString(), "c");
    // The junk entry has Tavori3 as its second component, so both targets are checked: it must be
    // skipped, neither routed to the data folder nor unpacked as an instrument file.
    EXPECT_FALSE (data().getChildFile ("__MACOSX").exists());
    EXPECT_FALSE (instruments().getChildFile ("__MACOSX").exists());
}

TEST_F (TavoriExpansionInstallerTest, EntriesNeverLeaveTheirTargets)
{
    // Sits next to the data folder, exactly where "Tavori3/../Tavori2/Settings.xml" leads once the
    // dots are resolved. Its text tells whether it was overwritten.
    const auto location = root().getChildFile ("Tavori2/Settings.xml");
    ASSERT_TRUE (location.create());
    ASSERT_TRUE (location.replaceWithText ("mine"));
    const auto elsewhere = root().getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    // The path "linked/x.txt" looks as if it stays below the instrument folder, and only following
    // the link shows that it ends in elsewhere. Comparing path text alone would let it through.
    ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(),
                        instruments().getChildFile ("linked").getFullPathName().toRawUTF8()),
               0);

    const auto package = writePackage (root().getChildFile ("Evil.tavoriExp"),
                                       {
                                           { "x/Tavori3/../../Tavori2/Settings.xml", "evil" },
                                           { "Tavori3/../Tavori2/Settings.xml", "evil" },
                                           { "../x.txt", "evil" },
                                           { "/tmp/abs-tavori-evil.txt", "evil" },
                                           { "a/../../x.txt", "evil" },
                                           { "linked/x.txt", "evil" },
                                           { "good/y.txt", "good" },
                                       });
    run (package);

    EXPECT_TRUE (recorder.errorFlags[0]);
    // Of the seven entries, five are refused: the second to the fifth leave through dots or an
    // absolute path, the sixth through the link. The first resolves to Tavori2/Settings.xml inside
    // the instrument folder, and the last is ordinary.
    EXPECT_EQ (installer.errors.size(), 5) << installer.errors.joinIntoString ("\n");
    EXPECT_EQ (location.loadFileAsString(), "mine");
    // The first entry is no data entry and stays inside the instrument folder,
    // so it is not among the errors; a package with refused entries installs nothing.
    for (const auto& e : installer.errors)
        EXPECT_FALSE (e.contains ("x/Tavori3")) << e;
    EXPECT_FALSE (instruments().getChildFile ("Tavori2/Settings.xml").exists());
    // Both "../x.txt" and "a/../../x.txt" resolve to this place, one level above the instrument
    // folder.
    EXPECT_FALSE (root().getChildFile ("x.txt").exists());
    EXPECT_FALSE (juce::File ("/tmp/abs-tavori-evil.txt").exists());
    EXPECT_FALSE (elsewhere.getChildFile ("x.txt").exists());
    EXPECT_FALSE (instruments().getChildFile ("good").exists());
}

// An install is all or nothing. It is made to fail in two ways, by a refused entry and by a write
// that is cut short, and existing files must keep their text both times.
TEST_F (TavoriExpansionInstallerTest, AFailedInstallChangesNoFile)
{
    const auto sample = instruments().getChildFile ("keys/1.wav");
    const auto preset = data().getChildFile ("Presets/ALL/Keys/Soft.tavoriPreset");
    for (const auto& f : { sample, preset })
    {
        ASSERT_TRUE (f.create());
        ASSERT_TRUE (f.replaceWithText ("the user's"));
    }
    // The repeated text has 11 characters, so the first sample is 110000 bytes, well over the
    // 50000 allowed below, while the other two entries fit easily.
    const Entries installable{ { "keys/1.wav", juce::String::repeatedString ("new sample ", 10000) },
                               { "Tavori3/Presets/ALL/Keys/Soft.tavoriPreset", "new preset" },
                               { "keys/2.wav", "new" } };
    auto refused = installable;
    // The refused entry comes last, so an installer that wrote each entry as it met it would
    // already have replaced the three before it.
    refused.push_back ({ "../outside.txt", "x" });

    const auto unchanged = [&]
    {
        EXPECT_TRUE (recorder.errorFlags.back());
        EXPECT_EQ (sample.loadFileAsString(), "the user's");
        EXPECT_EQ (preset.loadFileAsString(), "the user's");
        EXPECT_FALSE (instruments().getChildFile ("keys/2.wav").exists());
        // No staging folder is left behind.
        EXPECT_EQ (instruments().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        // Each count is 1 because only the top level is counted: "keys" in the instrument folder
        // and "Presets" in the data folder.
        EXPECT_EQ (data().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    };
    run (writePackage (root().getChildFile ("Refused.tavoriExp"), refused));
    unchanged();

    // A full disk cuts the large sample short.
    const auto package = writePackage (root().getChildFile ("Large.tavoriExp"), installable);
    {
        // The limit covers only the run. The package is written before it, being larger than 50000
        // bytes itself, and the limit ends with the block so that the checks and the next run work
        // normally.
        const tavori::test::FileSizeLimit full (50000);
        run (package);
    }
    unchanged();
    EXPECT_TRUE (installer.errors.joinIntoString (" ").contains ("keys/1.wav"))
        << installer.errors.joinIntoString ("\n");

    // The same package now succeeds, which shows that the limit caused the failure and that the
    // failed attempt left nothing behind to block a retry.
    run (package);
    EXPECT_FALSE (recorder.errorFlags.back()) << installer.errors.joinIntoString ("\n");
    EXPECT_EQ (preset.loadFileAsString(), "new preset");
    EXPECT_EQ (sample.getSize(), 110000);
    EXPECT_EQ (instruments().getChildFile ("keys/2.wav").loadFileAsString(), "new");
}

// Files already present below Presets/CUSTOM and Presets/Favorites are left alone and listed in
// keptFiles, which does not count as an error. An entry for CUSTOM with no file in its place is
// installed as usual.
TEST_F (TavoriExpansionInstallerTest, TheUsersOwnPresetsAreKeptAndReported)
{
    const auto mine = data().getChildFile ("Presets/CUSTOM/Leads/Mine.tavoriPreset");
    const auto favourite = data().getChildFile ("Presets/Favorites/Fav.tavoriPreset");
    // Has the same file name as the preset in CUSTOM, so the folder, not the name, must decide
    // between keeping and replacing.
    const auto shipped = data().getChildFile ("Presets/ALL/Leads/Mine.tavoriPreset");
    for (const auto& f : { mine, favourite, shipped })
    {
        ASSERT_TRUE (f.create());
        ASSERT_TRUE (f.replaceWithText ("old"));
    }
    run (writePackage (root().getChildFile ("Leads.tavoriExp"),
                       { { "Tavori3/Presets/CUSTOM/Leads/Mine.tavoriPreset", "theirs" },
                         { "Tavori3/Presets/Favorites/Fav.tavoriPreset", "theirs" },
                         { "Tavori3/Presets/CUSTOM/Leads/New.tavoriPreset", "new" },
                         { "Tavori3/Presets/ALL/Leads/Mine.tavoriPreset", "theirs" } }));

    EXPECT_FALSE (recorder.errorFlags.back()) << installer.errors.joinIntoString ("\n");
    EXPECT_EQ (mine.loadFileAsString(), "old");
    EXPECT_EQ (favourite.loadFileAsString(), "old");
    EXPECT_EQ (shipped.loadFileAsString(), "theirs") << "the library's own presets are updated";
    EXPECT_EQ (data().getChildFile ("Presets/CUSTOM/Leads/New.tavoriPreset").loadFileAsString(), "new");
    // Sorts a copy, so the check does not depend on the order in which the entries were handled.
    // CUSTOM sorts before Favorites, which gives the expected order.
    auto kept = installer.keptFiles;
    kept.sort (false);
    EXPECT_EQ (kept, (juce::StringArray{ mine.getFullPathName(), favourite.getFullPathName() }));
}

TEST_F (TavoriExpansionInstallerTest, StopsAfterTheEleventhFailure)
{
    // Twelve bad entries and one good one make 13. The run gives up at the eleventh error, so the
    // twelfth never adds its own and the good one is never installed.
    Entries entries;
    for (int i = 0; i < 12; ++i)
        entries.push_back ({ "../fail" + juce::String (i) + ".txt", "x" });
    entries.push_back ({ "late/after.txt", "late" });
    run (writePackage (root().getChildFile ("Broken.tavoriExp"), entries));

    EXPECT_TRUE (recorder.errorFlags[0]);
    EXPECT_EQ (installer.errors.size(), 11);
    // Progress at the report lies strictly between 0 and 1: some entries were handled, but the run
    // ended before the rest, so it must not look complete.
    EXPECT_LT (recorder.progressAtReport[0], 1.0);
    EXPECT_GT (recorder.progressAtReport[0], 0.0);
    EXPECT_FALSE (instruments().getChildFile ("late").exists());
    EXPECT_TRUE (tavori::test::runMessageLoopUntil ([&] { return installer.progress.load() == 0.0; }))
        << "the bar stays up after the run";
}

// With nothing to install a run still has to end, report and reach full progress. An archive
// without entries offers no count to divide by, so the 1.0 cannot come from adding up steps.
TEST_F (TavoriExpansionInstallerTest, PackagesWithoutEntriesToInstall)
{
    struct Case
    {
        const char* name;
        juce::File package;
        bool hadErrors;
    };
    const auto junk = root().getChildFile ("Junk.tavoriExp");
    // Starts with the signature of a zip entry but has no directory at the end, so a look at the
    // first bytes alone would take it for an archive.
    ASSERT_TRUE (junk.replaceWithText (juce::String::repeatedString ("PK\x03\x04 not a zip ", 500)));
    const Case cases[] = {
        { "only __MACOSX",
          writePackage (root().getChildFile ("Mac.tavoriExp"),
                        { { "__MACOSX/a", "a" }, { "__MACOSX/b", "b" } }),
          false },
        { "empty archive", writePackage (root().getChildFile ("Empty.tavoriExp"), {}), false },
        { "not a zip", junk, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        run (c.package);
        EXPECT_EQ (recorder.errorFlags.back(), c.hadErrors);
        EXPECT_EQ (recorder.progressAtReport.back(), 1.0);
        EXPECT_EQ (installer.errors.isEmpty(), !c.hadErrors);
    }
    EXPECT_EQ (instruments().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (TavoriExpansionInstallerTest, ProgressStepsStayWithinOne)
{
    // Three entries: each adds a third and the value never passes 1.
    std::vector<double> seen;
    struct Watcher : TavoriExpansionInstaller::Listener
    {
        void installStarted (juce::String) override {}
        void installFinished (juce::String, bool) override { done = true; }
        bool done = false;
    } watcher;
    // Replaces the fixture's recorder, which now hears nothing. run() would wait for it in vain,
    // so install() is called directly and the loop waits for the watcher.
    installer.listener = &watcher;
    Entries entries;
    for (int i = 0; i < 3; ++i)
        entries.push_back ({ "p/" + juce::String (i) + ".bin", juce::String::repeatedString ("z", 200000) });
    installer.install (writePackage (root().getChildFile ("Three.tavoriExp"), entries), instruments(),
                       data());
    ASSERT_TRUE (tavori::test::runMessageLoopUntil (
        [&]
        {
            // Sampled before the flag is tested, so the value at the moment of the report is among
            // those checked.
            seen.push_back (installer.progress.load());
            return watcher.done;
        }));
    for (auto v : seen)
    {
        EXPECT_GE (v, 0.0);
        EXPECT_LE (v, 1.0);
    }
}

TEST_F (TavoriExpansionInstallerTest, RequestsDuringARunAreInstalledAfterIt)
{
    Entries big;
    // Forty files of 100000 bytes make about 4 MB, enough work that the second request normally
    // arrives while the first is still running.
    for (int i = 0; i < 40; ++i)
        big.push_back ({ "first/" + juce::String (i) + ".bin", juce::String::repeatedString ("q", 100000) });
    const auto first = writePackage (root().getChildFile ("First.tavoriExp"), big);
    const auto second = writePackage (root().getChildFile ("Second.tavoriExp"), { { "second/a.txt", "a" } });
    installer.install (first, instruments(), data());
    installer.install (second, instruments(), data());
    // The inputs were copied: changing the fields does not redirect the runs.
    installer.instrumentFolder = root().getChildFile ("nowhere");
    ASSERT_TRUE (tavori::test::runMessageLoopUntil ([&] { return recorder.finished.size() == 2; }));

    // Both names must appear once and in the order of the requests: the second is neither dropped
    // nor merged into the first.
    EXPECT_EQ (recorder.started, juce::StringArray ("First", "Second"));
    EXPECT_EQ (recorder.finished, juce::StringArray ("First", "Second"));
    EXPECT_EQ (recorder.errorFlags, (std::vector<bool>{ false, false }));
    EXPECT_EQ (instruments().getChildFile ("first").getNumberOfChildFiles (juce::File::findFiles), 40);
    EXPECT_EQ (instruments().getChildFile ("second/a.txt").loadFileAsString(), "a");
    EXPECT_FALSE (root().getChildFile ("nowhere").exists());
}

TEST_F (TavoriExpansionInstallerTest, AClearedListenerHearsNothing)
{
    // Lives on the heap so that it can be destroyed while the run is still pending. A report
    // delivered after that would reach a dead object.
    auto late = std::make_unique<Recorder> (installer);
    installer.listener = late.get();
    installer.install (writePackage (root().getChildFile ("Late.tavoriExp"), { { "l/a.txt", "a" } }),
                       instruments(), data());
    // The pointer must be cleared before the recorder is destroyed; the installer does not own its
    // listener.
    installer.listener = nullptr;
    late.reset();
    // No report will come, so the pool's job itself is waited for. Messages it posted are still
    // queued at this point, and the pumping below delivers them.
    ASSERT_TRUE (installer.getPool().waitForJobToFinish (&installer, tavori::test::eventTimeoutMs));
    tavori::test::pumpMessages (50);
    EXPECT_EQ (instruments().getChildFile ("l/a.txt").loadFileAsString(), "a");
    EXPECT_EQ (installer.progress.load(), 0.0);
}

TEST_F (TavoriExpansionInstallerTest, HostilePackagesInstallNothing)
{
    using tavori::test::RawZip;
    struct Case
    {
        const char* name;
        RawZip zip;
        const char* error;
    };
    // Two ordinary entries go in front of the odd one, which makes it entries[2] and shows whether
    // good entries are held back when a later one is refused.
    const auto package = [] (const char* odd, const juce::String& content = "x")
    {
        RawZip zip;
        zip.add ("keys/a.wav", juce::String ("a"));
        zip.add ("Tavori3/Presets/X/a.tavoriPreset", juce::String ("<PluginState/>"));
        zip.add (odd, content);
        return zip;
    };
    auto changedByte = package ("keys/b.wav");
    // The recorded checksum no longer matches the content, while names and sizes stay plausible.
    changedByte.entries[2].crcChange = 0x80;
    RawZip tooMany;
    // The <= adds one entry more than maxEntries, the smallest number that is too many.
    for (int i = 0; i <= ZipDirectory::maxEntries; ++i)
        tooMany.add (("keys/" + juce::String (i)).toRawUTF8(), juce::MemoryBlock());
    // The end record counts 65,535: JUCE reads those and stops.
    tooMany.countChange = -1;

    // In "Caf\xe9.wav" the byte E9 announces a longer UTF-8 sequence but a dot follows; "\xc3"
    // ends right after its lead byte. The last case nests 30000 elements without closing one. The
    // third field is a part of the expected error text.
    const Case cases[] = {
        { "Latin-1 name", package ("keys/Caf\xe9.wav"), "not UTF-8" },
        { "lone lead byte", package ("\xc3"), "not UTF-8" },
        { "dots", package ("keys/.../x.wav"), "only of dots" },
        { "changed byte", changedByte, "damaged" },
        { "65,536 entries", tooMany, "65,535" },
        { "nested Init preset",
          package ("Tavori3/Presets/Init.tessan", juce::String::repeatedString ("<a>", 30000)),
          "Init.tessan is damaged" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        run (c.zip.writeTo (root().getChildFile ("Odd.tavoriExp")));
        EXPECT_TRUE (recorder.errorFlags.back());
        EXPECT_TRUE (installer.errors.joinIntoString ("\n").contains (c.error))
            << installer.errors.joinIntoString ("\n");
        // A wrong checksum shows only when the content is read, later than the checks on names and
        // counts, so the empty folders are not demanded for that case.
        if (juce::String (c.name) != "changed byte")
        {
            // Refused before anything was written.
            EXPECT_EQ (instruments().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
            EXPECT_EQ (data().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        }
        EXPECT_FALSE (instruments().getChildFile ("keys/b.wav").exists());
        // The folders are deleted and made again so that leftovers of one case cannot fail or hide
        // the next; deleteRecursively removes the folder itself as well.
        instruments().deleteRecursively();
        data().deleteRecursively();
        instruments().createDirectory();
        data().createDirectory();
    }
}
