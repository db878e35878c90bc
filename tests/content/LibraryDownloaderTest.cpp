/*
 * Runs LibraryDownloader against a loopback server and checks what it requests, unpacks and
 * records. The fixture writes the settings file before a test body creates its downloader, which
 * then takes its archive names from a list file or, without one, from the instruments named in the
 * presets. A pass runs on the manager's thread while the tests run the message loop, so results
 * are waited for, not read straight after a start. The completion file tells the outcomes apart:
 * Done="1" for a whole library, Done="0" for a pass that ended with something missing.
 */
#include "LibraryDownloader.h"
#include "InstrumentNameScramble.h"
#include "support/LoopbackServer.h"
#include "support/MessageLoop.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
// A zip with one small text entry: "A b" gives "A b/1.wav" holding "sample of A b". The content
// need not be audio, as these tests only look for the file.
juce::MemoryBlock instrumentZip (const juce::String& folderName)
{
    juce::StringPairArray files (false);
    files.set (folderName + "/1.wav", "sample of " + folderName);
    return LoopbackServer::makeZip (files);
}

// Stores the instrument name scrambled in "intr", the form in which the downloader has to read it.
// The ASSERT leaves only this helper, so a failed write is reported but the calling test goes on.
void writePreset (const juce::File& file, const juce::String& instrument)
{
    juce::XmlElement xml ("PluginState");
    xml.setAttribute ("intr", InstrumentNameScramble::scramble (instrument));
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (xml.writeTo (file));
}

// Each test creates its downloader as a local, so it is destroyed before the server and the
// folders it uses.
class LibraryDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.start());
        data().createDirectory();
        library().createDirectory();
        LoopbackServer::Answer alive;
        alive.body.append ("ok", 2);
        server.setAnswer ("/alive", alive);
        // The content server without its last "/", and a working connection test.
        writeSettings (server.getAddress().dropLastCharacters (1), server.getAddress() + "alive");
    }

    // Replaces the whole settings file. Call it before creating the downloader that should see the
    // new addresses.
    void writeSettings (const juce::String& contentServer, const juce::String& connectionTest) const
    {
        juce::XmlElement settings ("Settings");
        settings.setAttribute ("ContentServer", contentServer);
        settings.setAttribute ("ConnectionTest", connectionTest);
        settings.writeTo (data().getChildFile ("Settings.txt"));
    }

    // Writes two strings, of which the second is the list, with names separated by ";".
    // FileOutputStream appends to an existing file, so delete the old one before writing a second
    // list in the same test.
    void writeArchiveList (const juce::String& list) const
    {
        juce::FileOutputStream out (data().getChildFile ("aInstruments.info"));
        out.writeString ("ignored header");
        out.writeString (list);
    }

    // The archive name and the folder inside it are separate: "A_b.zip" is what gets requested, "A
    // b" is what appears in the library.
    void serve (const juce::String& archiveName, const juce::String& folderName)
    {
        server.setArchive ("/Datastream/Tavori/" + archiveName, instrumentZip (folderName));
    }

    juce::String completionText() const
    {
        return data().getChildFile ("LibraryDownloadCompleted.xml").loadFileAsString();
    }

    // Waits for both conditions, because done may be set while the manager's thread is still
    // finishing. Call it after a start: a downloader that was never started can already report
    // done.
    bool waitUntilDone (LibraryDownloader& d, int timeoutMs = 20000)
    {
        return runMessageLoopUntil ([&d] { return d.done.load() && !d.manager.isThreadRunning(); },
                                    timeoutMs);
    }

    juce::File data() const { return temp.getChildFile ("Tavori3"); }
    juce::File library() const { return temp.getChildFile ("Tavori Instruments"); }

    TempFolder temp;
    LoopbackServer server;
};
} // namespace

TEST_F (LibraryDownloaderTest, TheArchiveListFileNamesTheArchivesOnTheServer)
{
    // The doubled ";" makes an empty entry. It stays in the built list but must cause no request,
    // so three entries lead to two requests.
    writeArchiveList ("A_b.zip;;C.zip");
    serve ("A_b.zip", "A b");
    serve ("C.zip", "C");

    // Declared before the downloader, which is given its address, so that it outlives it.
    std::atomic<double> progress{ 0.0 };
    LibraryDownloader d (library(), data(), true, false);
    EXPECT_TRUE (d.done.load()) << "known but not started: nothing to do";
    EXPECT_EQ (d.buildArchiveList(), juce::StringArray ({ "A_b.zip", "", "C.zip" }));
    // The settings hold the address without its last "/", so this also checks that the slash is
    // put back before the path is added.
    EXPECT_EQ (d.baseUrl.toString (false), server.getAddress() + "Datastream/Tavori/");
    d.setProgressTarget (&progress);

    d.startDownloadLibrary();
    ASSERT_TRUE (waitUntilDone (d));
    EXPECT_EQ (server.getRequestedPaths(),
               juce::StringArray ({ "/Datastream/Tavori/A_b.zip", "/Datastream/Tavori/C.zip" }));
    EXPECT_TRUE (library().getChildFile ("A b/1.wav").existsAsFile());
    EXPECT_TRUE (library().getChildFile ("C/1.wav").existsAsFile());
    EXPECT_EQ (progress.load(), 1.0);

    // A complete pass: the completion file, and the lists and pool are gone.
    EXPECT_EQ (completionText(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<DownloadProgress Done=\"1\"/>\r\n");
    EXPECT_FALSE (d.manager.hasFinishedNames());
    EXPECT_EQ (d.manager.getNumDownloads(), 0);
    // The pool may go a little later than the end of the pass, so this waits instead of checking
    // once.
    EXPECT_TRUE (runMessageLoopUntil ([&d] { return d.getPool() == nullptr; }));

    // Nothing more is started by the timer.
    pumpMessages (600);
    EXPECT_FALSE (d.manager.isThreadRunning());
    EXPECT_EQ (server.getTotalRequests(), 2);
}

TEST_F (LibraryDownloaderTest, WithoutTheListThePresetsNameTheArchivesOnce)
{
    const auto all = data().getChildFile ("Presets/ALL");
    writePreset (all.getChildFile ("Keys/Soft.tavoriPreset"), "keys soft tines");
    writePreset (all.getChildFile ("Keys/Chorus.tavoriPreset"), "keys soft tines");
    writePreset (all.getChildFile ("Keys/Deep/Bright.tavoriPreset"), "keys soft tines");
    writePreset (all.getChildFile ("Pads/Haze.tavoriPreset"), "pad");
    // Neither the broken XML nor the file with another extension may add an archive. The three
    // presets of "keys soft tines" add one between them, with spaces turned into underscores.
    all.getChildFile ("Pads/Broken.tavoriPreset").replaceWithText ("<PluginState intr=");
    all.getChildFile ("Pads/Other.txt").replaceWithText ("<PluginState/>");

    LibraryDownloader d (library(), data(), false, false);
    auto list = d.buildArchiveList();
    // Sorted because the order in which a folder scan finds the presets is not fixed.
    list.sort (true);
    EXPECT_EQ (list, juce::StringArray ({ "keys_soft_tines.zip", "pad.zip" }));
}

TEST_F (LibraryDownloaderTest, AnUnknownLocationStartsNothingAndTwoStartJobsBuildTheListOnce)
{
    writeArchiveList ("one.zip;two.zip");
    serve ("one.zip", "one");
    serve ("two.zip", "two");

    // The last argument asks for a start, but the one before it says the location is not known,
    // and that must win.
    LibraryDownloader d (library(), data(), false, true);
    pumpMessages (600);
    EXPECT_EQ (d.getPool(), nullptr);
    EXPECT_FALSE (d.done.load());
    EXPECT_EQ (server.getTotalRequests(), 0);

    d.startDownloadLibrary();
    ASSERT_NE (d.getPool(), nullptr);
    // With two threads the job added below can really run at the same time as the first.
    EXPECT_EQ (d.getPool()->getNumThreads(), 2);
    // A second start job queued beside the first.
    d.getPool()->addJob (std::function<juce::ThreadPoolJob::JobStatus()> (
        [&d]
        {
            d.startdownloadInternalJob();
            return juce::ThreadPoolJob::jobHasFinished;
        }));
    ASSERT_TRUE (waitUntilDone (d));
    // One request for each archive shows that the second job did not start a pass of its own.
    EXPECT_EQ (server.getRequestCount ("/Datastream/Tavori/one.zip"), 1);
    EXPECT_EQ (server.getRequestCount ("/Datastream/Tavori/two.zip"), 1);
}

TEST_F (LibraryDownloaderTest, AnEmptyListOrMissingArchivesAreFailuresNeverACompleteLibrary)
{
    {
        // No list file and no presets.
        LibraryDownloader d (library(), data(), true, true);
        ASSERT_TRUE (runMessageLoopUntil ([this] { return completionText().isNotEmpty(); }));
        EXPECT_TRUE (completionText().contains ("Done=\"0\""));
        EXPECT_FALSE (d.done.load());
    }

    writeArchiveList ("here.zip;missing.zip");
    serve ("here.zip", "here");
    // The first half left Done="0" in this file, which would satisfy the wait below before the new
    // pass had ended.
    data().getChildFile ("LibraryDownloadCompleted.xml").deleteFile();
    LibraryDownloader d (library(), data(), true, true);
    // The end of the pass: the failure is recorded.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return completionText().contains ("Done=\"0\""); }, 20000));
    ASSERT_TRUE (runMessageLoopUntil ([&d] { return !d.manager.isThreadRunning(); }));
    // Gives calls posted at the end of the pass time to arrive, so the checks below would notice
    // one that overwrote the failure.
    pumpMessages (50);
    EXPECT_TRUE (completionText().contains ("Done=\"0\""));
    EXPECT_FALSE (d.done.load());
    // The finished names carry no ".zip", and they and the pool outlive an incomplete pass,
    // whereas a complete one clears both.
    EXPECT_EQ (d.manager.getFinishedNames(), juce::StringArray ({ "here" }));
    EXPECT_NE (d.getPool(), nullptr);
}

TEST_F (LibraryDownloaderTest, TheTimerRestartsAPassStoppedAtTheLimitOncePerStop)
{
    writeArchiveList ("a.zip");
    serve ("a.zip", "a");
    LibraryDownloader d (library(), data(), false, false);
    d.stopTimer(); // ticks come from the test
    // No start job runs in this test, so the folder and the list it would have supplied are set by
    // hand.
    d.manager.downloadFolder = library();
    d.manager.setListOfRelativePathsAsStringArray (d.baseUrl, { "a.zip" });

    d.timerCallback();
    EXPECT_FALSE (d.manager.isThreadRunning()) << "no stop at the limit";

    d.manager.restartRequested = true;
    // A leftover count: with one archive the restarted pass must end at 1, not at 6.
    d.manager.finishedCount = 5;
    d.timerCallback();
    EXPECT_FALSE (d.manager.restartRequested.load());
    ASSERT_TRUE (runMessageLoopUntil ([&d] { return !d.manager.isThreadRunning(); }, 10000));
    EXPECT_EQ (d.manager.finishedCount.load(), 1) << "counted from 0 again";
    d.timerCallback();
    EXPECT_EQ (server.getRequestCount ("/Datastream/Tavori/a.zip"), 1);
}

TEST_F (LibraryDownloaderTest, AvailablePresetsAreThoseWhoseInstrumentArrivedSortedIgnoringCase)
{
    writeArchiveList ("keys_soft.zip;pad.zip");
    serve ("keys_soft.zip", "keys soft");
    const auto bank = data().getChildFile ("Presets/ALL/Keys");
    writePreset (bank.getChildFile ("soft.tavoriPreset"), "keys soft");
    writePreset (bank.getChildFile ("Chorus.tavoriPreset"), "keys soft");
    writePreset (bank.getChildFile ("Haze.tavoriPreset"), "pad");
    // "keys" is the beginning of the finished name "keys soft", so a prefix or substring match
    // would wrongly let this preset in.
    writePreset (bank.getChildFile ("Keys.tavoriPreset"), "keys"); // part of a name is not the name
    writePreset (bank.getChildFile ("Nothing.tavoriPreset"), "");
    bank.getChildFile ("Broken.tavoriPreset").replaceWithText ("<PluginState");

    LibraryDownloader d (library(), data(), true, true);
    // "pad" is missing while the server answers: an incomplete pass keeps the finished names.
    // The end of the pass: the failure is recorded.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return completionText().contains ("Done=\"0\""); }, 20000));
    ASSERT_TRUE (runMessageLoopUntil ([&d] { return !d.manager.isThreadRunning(); }));
    pumpMessages (50);
    ASSERT_EQ (d.manager.getFinishedNames(), juce::StringArray ({ "keys soft" }));

    juce::StringArray received;
    int calls = 0;
    ASSERT_TRUE (d.queueAvailablePresets (bank,
                                          [&] (juce::StringArray& list)
                                          {
                                              // Copied because the list arrives by reference and
                                              // is compared after the callback has returned.
                                              received = list;
                                              ++calls;
                                          }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return calls == 1; }));
    EXPECT_EQ (received, juce::StringArray ({ "Chorus", "soft" }));

    // Asked to stop before it gets anywhere, the job posts nothing.
    d.availablePresetsFolder = bank;
    d.onAvailablePresets = [&] (juce::StringArray&) { ++calls; };
    // runJob is called directly on this thread with the exit flag already set, so the early return
    // is tested without depending on the timing of the pool.
    d.signalJobShouldExit();
    EXPECT_EQ (d.runJob(), juce::ThreadPoolJob::jobHasFinished);
    pumpMessages (50);
    EXPECT_EQ (calls, 1);

    // A newer request replaces one that has not reported.
    const auto other = data().getChildFile ("Presets/ALL/Other");
    writePreset (other.getChildFile ("Alone.tavoriPreset"), "keys soft");
    juce::StringArray last;
    d.queueAvailablePresets (bank,
                             [&] (juce::StringArray& list)
                             {
                                 last = list;
                                 ++calls;
                             });
    d.queueAvailablePresets (other,
                             [&] (juce::StringArray& list)
                             {
                                 last = list;
                                 ++calls;
                             });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return last == juce::StringArray ({ "Alone" }); }));
    pumpMessages (50);
    // One call came from the first request. The replaced request may or may not have reported
    // before the newer one took over, so the total is 2 or 3.
    EXPECT_LE (calls, 3);
}

TEST (LibraryDownloaderScramble, DecryptIsItsOwnInverse)
{
    const std::string key = InstrumentNameScramble::key();
    const std::string name = "bass blakk rims 808";
    const auto scrambled = LibraryDownloader::decrypt (name, key);
    // Without this check a function that returned its input unchanged would pass the test.
    EXPECT_NE (scrambled, name);
    EXPECT_EQ (LibraryDownloader::decrypt (scrambled, key), name);
}

TEST_F (LibraryDownloaderTest, AnExplicitStartDuringAPassStopsItAndWaitsBeforeTheListIsRebuilt)
{
    writeArchiveList ("slow.zip");
    LoopbackServer::Answer stalled;
    stalled.body = instrumentZip ("slow");
    stalled.kind = LoopbackServer::Answer::Kind::stalled;
    stalled.sendBytes = 10;
    // The stall of 8000 ms is longer than the 1000 ms time-out set below, so the first pass cannot
    // finish this archive.
    stalled.stalledMs = 8000;
    server.setAnswer ("/Datastream/Tavori/slow.zip", stalled);

    LibraryDownloader d (library(), data(), false, false);
    d.manager.timeoutMs = 1000;
    d.startDownloadLibrary();
    ASSERT_TRUE (runMessageLoopUntil (
        [this] { return server.getRequestCount ("/Datastream/Tavori/slow.zip") == 1; }, 10000));
    // The second start has to meet a running pass, otherwise the test would not cover the stop and
    // the wait.
    ASSERT_TRUE (d.manager.isThreadRunning());

    // The server mends; the restart stops the stalled pass and starts over.
    serve ("slow.zip", "slow");
    d.startDownloadLibrary();
    ASSERT_TRUE (waitUntilDone (d));
    // One request from the stopped pass and one from the restart.
    EXPECT_EQ (server.getRequestCount ("/Datastream/Tavori/slow.zip"), 2);
    EXPECT_TRUE (library().getChildFile ("slow/1.wav").existsAsFile());
    EXPECT_TRUE (completionText().contains ("Done=\"1\""));
}

TEST_F (LibraryDownloaderTest, AnEndedPassEndsTheStatusAtOnceAndSaysHowItEnded)
{
    using Status = LibraryDownloader::Status;
    const auto closed = "http://127.0.0.1:" + juce::String (LoopbackServer::findClosedPort()) + "/";
    // Only here.zip is served, so the first case misses gone.zip and lost.zip, 2 of 3. The second
    // case also asks for an archive that is not there, but its connection test goes to a closed
    // port, and that turns failed into noConnection.
    const struct
    {
        const char* what;
        const char* list; // null: no list file and no presets
        bool connectionWorks;
        Status status;
        const char* text;
    } cases[] = {
        { "missing archives", "here.zip;gone.zip;lost.zip", true, Status::failed,
          "Library download failed: 2 of 3 instruments missing" },
        { "no connection", "gone.zip", false, Status::noConnection,
          "Library download failed: no internet connection" },
        { "an empty list", nullptr, true, Status::nothingToFetch,
          "Library download failed: no instruments listed" },
    };
    serve ("here.zip", "here");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Needed for the case without a list, and because writeArchiveList would append to the
        // list of the case before.
        data().getChildFile ("aInstruments.info").deleteFile();
        if (c.list != nullptr)
            writeArchiveList (c.list);
        writeSettings (server.getAddress(), c.connectionWorks ? server.getAddress() + "alive" : closed);

        LibraryDownloader d (library(), data(), false, false);
        d.stopTimer(); // the end must not need the timer
        d.startDownloadLibrary();
        // The end is recorded on the thread that found it, before any posted call.
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        // Sleeps instead of running the message loop, so posted calls stay undelivered and the
        // status cannot have come from one of them.
        while (d.isInstalling() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (2);
        EXPECT_EQ (d.getStatus(), c.status);
        EXPECT_EQ (d.getStatusText(), c.text);
        EXPECT_FALSE (d.done.load()) << "an ended pass is no complete library";
        ASSERT_TRUE (runMessageLoopUntil ([&d] { return !d.manager.isThreadRunning(); }));
        pumpMessages (30);
    }
}

TEST_F (LibraryDownloaderTest, AStopDuringAStalledTransferEndsTheStatusLongBeforeTheTimeOut)
{
    // The time-out is far longer than a stop may take; the real figure comes
    // from the close benchmark.
    constexpr int timeoutMs = 120000;
    writeArchiveList ("here.zip;silent.zip");
    serve ("here.zip", "here");
    LoopbackServer::Answer silent;
    silent.kind = LoopbackServer::Answer::Kind::silent;
    silent.stalledMs = timeoutMs;
    silent.body.append ("never sent", 10);
    server.setAnswer ("/Datastream/Tavori/silent.zip", silent);

    // Both ways of ending a transfer are held to the same limit: an explicit stop and the
    // destructor.
    for (const bool destroy : { false, true })
    {
        SCOPED_TRACE (destroy ? "closing" : "stopping");
        // Removes what the first round unpacked, so both rounds begin with the same library.
        library().getChildFile ("here").deleteRecursively();
        // The server's count carries over from the first round, so the wait below looks for an
        // increase and not for a fixed number.
        const int before = server.getRequestCount ("/Datastream/Tavori/silent.zip");
        auto d = std::make_unique<LibraryDownloader> (library(), data(), false, false);
        d->manager.timeoutMs = timeoutMs;
        d->startDownloadLibrary();
        // here.zip stands first in the list, so once silent.zip is requested one of the two
        // instruments has finished, which gives the "1 of 2" below.
        ASSERT_TRUE (runMessageLoopUntil (
            [&] { return server.getRequestCount ("/Datastream/Tavori/silent.zip") > before; }, 20000));
        EXPECT_EQ (d->getStatusText(), "Installing Library...");

        const auto start = juce::Time::getMillisecondCounter();
        if (destroy)
        {
            // What closing the window or quitting runs.
            d.reset();
        }
        else
        {
            d->stopDownload();
            // Checked without running the message loop: the thread must have ended by the time
            // stopDownload returns.
            EXPECT_FALSE (d->manager.isThreadRunning());
            EXPECT_EQ (d->getStatus(), LibraryDownloader::Status::stopped);
            EXPECT_EQ (d->getStatusText(), "Library download stopped at 1 of 2 instruments");
            EXPECT_FALSE (d->isInstalling());
        }
        // The limit is 120000 / 4 = 30000 ms, generous for a slow machine yet far below what
        // waiting for the time-out would take.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) timeoutMs / 4);
        pumpMessages (30);
    }
}
