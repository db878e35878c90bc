/*
 * Runs ostr::DownloadManager against a web server on this machine and checks the unpacked files,
 * the state of each download, the progress figure and the listener calls. A test registers answers
 * on the server and sets the list of archives; runPass then starts the download thread, runs the
 * message loop until that thread has ended and lets posted calls arrive, and only then are results
 * read. The stop tests start the thread themselves, because they must act while a transfer hangs.
 * Listener calls come from the download thread and the message thread into one log, so a mutex
 * guards it.
 */
#include "DownloadManager.h"
#include "ArchiveExtractor.h"
#include "ContentSettings.h"
#include "support/LoopbackServer.h"
#include "support/MessageLoop.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

using namespace tavori::test;

namespace
{
// Records every call with the thread it came on.
class RecordingListener : public ostr::DownloadManager::Listener
{
public:
    // Keeps references, so the log and the mutex must outlive the listener. Two listeners share
    // one log, which makes the order between them visible.
    RecordingListener (juce::String n, std::vector<juce::String>& sharedLog, std::mutex& m)
        : name (std::move (n))
        , log (sharedLog)
        , lock (m)
    {
    }

    void downloadSucceeded (ostr::DownloadManager*) override { record ("succeeded"); }
    void downloadSucceededUI (ostr::DownloadManager*) override { record ("succeededUI"); }
    void downloadFailed (ostr::DownloadManager*) override { record ("failed"); }
    void probablyNoInternetConnection (ostr::DownloadManager*) override { record ("noInternet"); }

    // Adds one entry in the form name:call@thread, for example second:succeeded@DownloadThread.
    // The expected lists in the tests compare this text exactly.
    void record (const juce::String& what)
    {
        // getCurrentThread returns null on threads that juce::Thread did not start, so the message
        // thread is asked for first; any other such thread is logged as ?.
        const bool onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        auto* thread = juce::Thread::getCurrentThread();
        const auto threadName = onMessageThread
                                    ? juce::String ("message")
                                    : (thread != nullptr ? thread->getThreadName() : juce::String ("?"));
        const std::lock_guard<std::mutex> g (lock);
        log.push_back (name + ":" + what + "@" + threadName);
    }

    const juce::String name;
    std::vector<juce::String>& log;
    std::mutex& lock;
};

// The name "keys soft" gives one entry, keys soft/1.wav, whose text repeats the folder name, so a
// test can tell which archive a file came from.
juce::MemoryBlock instrumentZip (const juce::String& folderName)
{
    juce::StringPairArray files (false);
    files.set (folderName + "/1.wav", "sample of " + folderName);
    return LoopbackServer::makeZip (files);
}

class DownloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.start());
        library().createDirectory();
        manager.downloadFolder = library();
        manager.progress = &progress;
        manager.timeoutMs = 2000;
        // The connection test is pointed at this server too, where it is answered unless a test
        // puts another address here.
        manager.connectionTestUrl = juce::URL (server.getAddress() + "alive");
        LoopbackServer::Answer alive;
        alive.body.append ("ok", 2);
        server.setAnswer ("/alive", alive);
        // The order of adding matters: the expected logs list second before first, the reverse of
        // this.
        manager.addListener (&first);
        manager.addListener (&second);
    }

    // Stops the thread before the listeners are removed, so no pass is running while the list of
    // listeners changes.
    void TearDown() override
    {
        manager.stopPass();
        manager.removeListener (&first);
        manager.removeListener (&second);
    }

    juce::File library() const { return temp.getChildFile ("library"); }
    juce::String base() const { return server.getAddress() + "Datastream/Tavori/"; }

    // One pass from start to end, then the posted calls.
    void runPass()
    {
        // Tests that read finishedCount afterwards see the figure of this pass alone.
        manager.finishedCount = 0;
        manager.startThread();
        // An ASSERT in a helper returns from the helper only; after a time-out of 30 seconds the
        // test still goes on with its own checks.
        ASSERT_TRUE (runMessageLoopUntil ([this] { return !manager.isThreadRunning(); }, 30000));
        // The thread may end with calls still queued for the message thread; without this pump the
        // succeededUI and noInternet entries could be missing from the log.
        pumpMessages (30);
    }

    // Empties the log as well as copying it, so each call returns the entries since the last one.
    std::vector<juce::String> takeLog()
    {
        const std::lock_guard<std::mutex> g (logLock);
        auto copy = log;
        log.clear();
        return copy;
    }

    TempFolder temp;
    LoopbackServer server;
    std::vector<juce::String> log;
    std::mutex logLock;
    RecordingListener first{ "first", log, logLock };
    RecordingListener second{ "second", log, logLock };
    std::atomic<double> progress{ 0.0 };
    // Declared last and so destroyed first, while the progress value, listeners, log and server it
    // works with still exist.
    ostr::DownloadManager manager;
};
} // namespace

TEST_F (DownloadManagerTest, AddressesJoinWithOneSlashAndArchivesUnpackIntoTheLibrary)
{
    for (const auto* name : { "keys_soft", "pad", "bass" })
        server.setArchive (juce::String ("/Datastream/Tavori/") + name + ".zip",
                           instrumentZip (juce::String (name).replaceCharacter ('_', ' ')));

    // A base without its last "/" and entries with a leading "/"; one archive twice.
    const auto trimmedBase = base().dropLastCharacters (1);
    manager.setListOfRelativePathsAsStringArray (juce::URL (trimmedBase),
                                                 { "/keys_soft.zip", "pad.zip", "/bass.zip", "pad.zip" });
    // The repeated pad.zip keeps its own place in the list, so 4 entries stand for 3 archives.
    ASSERT_EQ (manager.getNumDownloads(), 4);
    EXPECT_EQ (manager.totalCount.load(), 4);
    EXPECT_EQ (manager.getDownload (0)->url.toString (false), base() + "keys_soft.zip");
    EXPECT_EQ (manager.getDownload (1)->url.toString (false), base() + "pad.zip");
    EXPECT_EQ (manager.getDownload (2)->url.toString (false), base() + "bass.zip");

    runPass();
    EXPECT_EQ (library().getChildFile ("keys soft/1.wav").loadFileAsString(), "sample of keys soft");
    EXPECT_TRUE (library().getChildFile ("pad/1.wav").existsAsFile());
    EXPECT_TRUE (library().getChildFile ("bass/1.wav").existsAsFile());
    // The archives go once unpacked.
    EXPECT_EQ (library().findChildFiles (juce::File::findFiles, false, "*.zip").size(), 0);
    EXPECT_EQ (manager.getFinishedNames(), juce::StringArray ({ "keys soft", "pad", "bass" }));
    EXPECT_EQ (progress.load(), 1.0);
    EXPECT_EQ (server.getRequestCount ("/Datastream/Tavori/pad.zip"), 1) << "the second entry finds it there";
    EXPECT_EQ (takeLog(), (std::vector<juce::String>{
                              "second:succeeded@DownloadThread", "first:succeeded@DownloadThread",
                              "second:succeededUI@message", "first:succeededUI@message" }));
}

TEST_F (DownloadManagerTest, APresentLibraryNeedsNoRequest)
{
    // The folders are named as the archives would unpack: b_c.zip is looked for as "b c". Empty
    // folders are enough to count as present.
    for (const auto* name : { "a", "b c" })
        library().getChildFile (name).createDirectory();
    manager.setListOfRelativePathsAsStringArray (juce::URL (base()), { "a.zip", "b_c.zip" });
    runPass();

    EXPECT_EQ (server.getTotalRequests(), 0);
    for (int i = 0; i < manager.getNumDownloads(); ++i)
    {
        EXPECT_TRUE (manager.getDownload (i)->succeeded);
        EXPECT_TRUE (manager.getDownload (i)->isFinished);
    }
    // Archives already present count as finished, 2, but not as work of this run, 0.
    EXPECT_EQ (manager.finishedThisRun.load(), 0);
    EXPECT_EQ (manager.finishedCount.load(), 2);
    EXPECT_EQ (progress.load(), 1.0);
    EXPECT_EQ (takeLog(), (std::vector<juce::String>{
                              "second:succeeded@DownloadThread", "first:succeeded@DownloadThread",
                              "second:succeededUI@message", "first:succeededUI@message" }));

    // Listeners are added once; null is ignored.
    manager.addListener (&first);
    manager.addListener (nullptr);
    manager.setListOfRelativePathsAsStringArray (juce::URL (base()), {});
    runPass();
    // An empty list still ends in success. The 4 entries are 2 listeners x 2 calls; adding first a
    // second time would have made 6.
    EXPECT_EQ (takeLog().size(), 4u);
}

TEST_F (DownloadManagerTest, PassesStopAfterSixtyUnpackedArchives)
{
    juce::StringArray list;
    for (int i = 0; i < 130; ++i)
    {
        const auto name = "inst_" + juce::String (i);
        list.add (name + ".zip");
        server.setArchive ("/Datastream/Tavori/" + name + ".zip", instrumentZip ("inst " + juce::String (i)));
    }
    // Two present at the start of the list do not count toward the limit.
    library().getChildFile ("inst 0").createDirectory();
    library().getChildFile ("inst 1").createDirectory();
    manager.setListOfRelativePathsAsStringArray (juce::URL (base()), list);

    // The running total: 130 entries less 2 already present make 128 downloads, taken 60, 60 and 8
    // at a time. The total would also include a connection test, so it shows that none is made.
    const int expectedRequests[] = { 60, 120, 128 };
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE (pass);
        runPass();
        EXPECT_EQ (server.getTotalRequests(), expectedRequests[pass]);
        EXPECT_LE (progress.load(), 1.0);
        if (pass < 2)
        {
            // Reads and clears the request in one step; the loop itself then starts the next pass,
            // with the same list.
            EXPECT_TRUE (manager.restartRequested.exchange (false));
            EXPECT_EQ (manager.finishedThisRun.load(), 0);
            EXPECT_TRUE (takeLog().empty()) << "a stop at the limit calls no listener";
            // The 2 present folders count here though not toward the limit: 62/130 after the first
            // pass, 122/130 after the second.
            EXPECT_EQ (progress.load(), (2.0 + 60.0 * (pass + 1)) / 130.0);
        }
    }
    EXPECT_FALSE (manager.restartRequested.load());
    EXPECT_EQ (progress.load(), 1.0);
    EXPECT_EQ (manager.finishedThisRun.load(), 8);
    EXPECT_EQ (manager.getFinishedNames().size(), 130);
    EXPECT_EQ (takeLog().size(), 4u);
}

TEST_F (DownloadManagerTest, ShortBodiesErrorPagesAndRefusedAddressesStoreNothing)
{
    LoopbackServer::Answer shortBody;
    shortBody.body.setSize (1000, true);
    shortBody.kind = LoopbackServer::Answer::Kind::shortBody;
    // Sends 800 of the 1000 bytes; bytesDownloaded below keeps the 800 that came.
    shortBody.sendBytes = 800;
    server.setAnswer ("/Datastream/Tavori/short.zip", shortBody);

    LoopbackServer::Answer unsized;
    unsized.body = instrumentZip ("unsized");
    unsized.kind = LoopbackServer::Answer::Kind::unsized;
    server.setAnswer ("/Datastream/Tavori/unsized.zip", unsized);

    // The body is a valid archive, so nothing but the 404 status can be the reason for refusing
    // it.
    LoopbackServer::Answer errorPage;
    errorPage.status = 404;
    errorPage.body = instrumentZip ("error page");
    server.setAnswer ("/Datastream/Tavori/error_page.zip", errorPage);

    server.setArchive ("/Datastream/Tavori/broken.zip", juce::MemoryBlock ("PK\x03\x04 not really", 16));

    manager.setListOfRelativePathsAsStringArray (
        juce::URL (base()), { "short.zip", "unsized.zip", "error_page.zip", "broken.zip", "..", "../x.zip" });
    runPass();

    EXPECT_FALSE (manager.getDownload (0)->succeeded);
    EXPECT_TRUE (manager.getDownload (0)->failed);
    EXPECT_EQ (manager.getDownload (0)->bytesDownloaded, 800);
    EXPECT_TRUE (manager.getDownload (1)->succeeded) << manager.getDownload (1)->lastError;
    EXPECT_TRUE (library().getChildFile ("unsized/1.wav").existsAsFile());
    EXPECT_FALSE (manager.getDownload (2)->succeeded);
    EXPECT_FALSE (library().getChildFile ("error page").exists());
    EXPECT_FALSE (manager.getDownload (3)->succeeded) << "an archive that does not unpack is no success";
    EXPECT_FALSE (manager.getDownload (4)->succeeded);
    EXPECT_FALSE (manager.getDownload (5)->succeeded);
    EXPECT_EQ (manager.getFinishedNames(), juce::StringArray ({ "unsized" }));
    EXPECT_EQ (progress.load(), 1.0 / 6.0);
    // Only the unpacked folder is left: no archive, no partial body, no staging folder.
    EXPECT_EQ (library().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_FALSE (temp.getChildFile ("x.zip").exists());

    // The server works, so the missing archives are a failure. The posted
    // calls and the download thread's report may arrive in either order.
    auto calls = takeLog();
    // Moves the @message entries to the front and keeps the order inside both groups, so each can
    // be compared exactly however the two threads interleaved. The iterator returned is where the
    // second group starts.
    const auto onDownloadThread = std::stable_partition (
        calls.begin(), calls.end(), [] (const juce::String& c) { return c.endsWith ("@message"); });
    // downloadSucceededUI comes even though five of the six entries failed, so it does not tell
    // that a pass went well.
    EXPECT_EQ (std::vector<juce::String> (calls.begin(), onDownloadThread),
               (std::vector<juce::String>{ "second:succeededUI@message", "first:succeededUI@message" }));
    EXPECT_EQ (std::vector<juce::String> (onDownloadThread, calls.end()),
               (std::vector<juce::String>{ "second:failed@DownloadThread", "first:failed@DownloadThread" }));

    // Plain http to another machine is refused without a request.
    const int before = server.getTotalRequests();
    // The host is from the range reserved for documentation, so no real machine is meant to answer
    // even if the refusal failed.
    manager.setListOfRelativePathsAsStringArray (juce::URL ("http://192.0.2.1/Datastream/Tavori/"),
                                                 { "remote.zip" });
    manager.connectionTestUrl = juce::URL (server.getAddress() + "alive");
    runPass();
    EXPECT_FALSE (manager.getDownload (0)->succeeded);
    EXPECT_TRUE (manager.getDownload (0)->lastError.startsWith ("Refused"));
    EXPECT_EQ (server.getTotalRequests(), before + 1) << "only the connection test";
}

TEST_F (DownloadManagerTest, WithoutAConnectionThePassEndsWithNoInternet)
{
    // Nothing listens on this port, so the connection test fails, and the pass must report
    // noInternet instead of failed.
    manager.connectionTestUrl =
        juce::URL ("http://127.0.0.1:" + juce::String (LoopbackServer::findClosedPort()) + "/");
    manager.setListOfRelativePathsAsStringArray (juce::URL (base()), { "missing.zip" });
    runPass();
    EXPECT_EQ (takeLog(),
               (std::vector<juce::String>{ "second:succeededUI@message", "first:succeededUI@message",
                                           "second:noInternet@message", "first:noInternet@message" }));
    EXPECT_TRUE (manager.getFinishedNames().isEmpty());
    EXPECT_EQ (progress.load(), 0.0);
}

TEST_F (DownloadManagerTest, AStalledTransferTimesOutAndAStopEndsThePassQuietly)
{
    LoopbackServer::Answer stalled;
    stalled.body = instrumentZip ("slow");
    stalled.kind = LoopbackServer::Answer::Kind::stalled;
    stalled.sendBytes = 10;
    // Silent for longer than any wait of this test: only the client's own
    // time-out can end the first pass.
    stalled.stalledMs = 10 * 60 * 1000;
    server.setAnswer ("/Datastream/Tavori/slow.zip", stalled);
    // With the connection test failing, a verdict made after the stop would show as noInternet,
    // which the last loop looks for.
    manager.connectionTestUrl =
        juce::URL ("http://127.0.0.1:" + juce::String (LoopbackServer::findClosedPort()) + "/");
    manager.timeoutMs = 1000;

    // Left alone, the stalled body fails within the time-out.
    manager.setListOfRelativePathsAsStringArray (juce::URL (base()), { "slow.zip" });
    runPass();
    EXPECT_FALSE (manager.getDownload (0)->succeeded);
    EXPECT_FALSE (library().getChildFile ("slow").exists());
    takeLog();

    // Asked to stop during the transfer: the thread ends by itself and no
    // connection verdict follows.
    manager.finishedCount = 0;
    // Started directly, since runPass would wait for the pass to end. The wait below is for
    // request 2: the first pass made request 1.
    manager.startThread();
    ASSERT_TRUE (
        runMessageLoopUntil ([this] { return server.getRequestCount ("/Datastream/Tavori/slow.zip") == 2; }));
    manager.stopPass();
    EXPECT_FALSE (manager.isThreadRunning());
    // Gives a verdict already posted the chance to arrive; without it the check of the log would
    // prove little.
    pumpMessages (50);
    for (const auto& entry : takeLog())
        EXPECT_FALSE (entry.contains ("noInternet")) << entry;
    EXPECT_FALSE (ArchiveExtractor::stagingFolderFor (library(), "slow").exists());
}

namespace
{
// Records how each pass ended.
class PassEndRecorder : public ostr::DownloadManager::Listener
{
public:
    using PassEnd = ostr::DownloadManager::Listener::PassEnd;
    void downloadSucceeded (ostr::DownloadManager*) override {}
    void downloadSucceededUI (ostr::DownloadManager*) override {}
    void downloadFailed (ostr::DownloadManager*) override {}
    // Locked because the call may come on another thread than the one that reads the result with
    // take().
    void passEnded (ostr::DownloadManager*, PassEnd how) override
    {
        const std::lock_guard<std::mutex> g (lock);
        ends.push_back (how);
    }
    std::vector<PassEnd> take()
    {
        const std::lock_guard<std::mutex> g (lock);
        auto copy = ends;
        ends.clear();
        return copy;
    }

private:
    std::mutex lock;
    std::vector<PassEnd> ends;
};
} // namespace

TEST (ContentAddresses, ArchivesComeOverHttpsOrPlainHttpOnlyFromThisMachine)
{
    // The permitted plain-http rows are this machine by its IPv4 address, its name and its IPv6
    // address, with or without a port. A user name before the host or a neighbouring loopback
    // address is enough for refusal.
    const struct
    {
        const char* address;
        bool permitted;
    } cases[] = {
        { "https://content.ostrelaudio.com/Datastream/Tavori/a.zip", true },
        { "http://content.ostrelaudio.com/Datastream/Tavori/a.zip", false }, // the downgrade of the one above
        { "http://127.0.0.1:8080/a.zip", true },
        { "http://localhost/a.zip", true },
        { "http://[::1]:8080/a.zip", true },
        { "http://127.0.0.2/a.zip", false },
        { "http://user@127.0.0.1/a.zip", false },
        { "ftp://127.0.0.1/a.zip", false },
        { "file:///etc/hostname", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ContentSettings::isPermittedServer (juce::URL (c.address)), c.permitted) << c.address;
}

TEST_F (DownloadManagerTest, EveryRedirectIsCheckedLikeTheFirstAddress)
{
    // Answers with status 302 and a new location, plus a body of its own so that storing the
    // redirect page itself would be noticed.
    const auto redirect = [this] (const juce::String& from, const juce::String& to)
    {
        LoopbackServer::Answer answer;
        answer.status = 302;
        answer.location = to;
        answer.body.append ("elsewhere", 9); // never stored
        server.setAnswer ("/Datastream/Tavori/" + from, answer);
    };
    // The refused http and ftp targets carry this server's port as well, so only host or scheme
    // sets them apart from a permitted address.
    const auto port = juce::String (server.getPort());
    // Followed: to this machine, absolute or relative.
    redirect ("moved.zip", base() + "store/moved.zip");
    server.setArchive ("/Datastream/Tavori/store/moved.zip", instrumentZip ("moved"));
    redirect ("relative.zip", "/Datastream/Tavori/store/relative.zip");
    server.setArchive ("/Datastream/Tavori/store/relative.zip", instrumentZip ("relative"));
    // Refused before any request: plain http elsewhere, other schemes, and a loop.
    redirect ("elsewhere.zip", "http://127.0.0.2:" + port + "/Datastream/Tavori/store/moved.zip");
    redirect ("ftp.zip", "ftp://127.0.0.1:" + port + "/moved.zip");
    redirect ("file.zip", "file:///etc/hostname");
    redirect ("loop.zip", "/Datastream/Tavori/loop.zip");

    // The order matters: entries 2 to 5 are matched with refused[0] to refused[3] below.
    manager.setListOfRelativePathsAsStringArray (
        juce::URL (base()),
        { "moved.zip", "relative.zip", "elsewhere.zip", "ftp.zip", "file.zip", "loop.zip" });
    runPass();

    EXPECT_TRUE (library().getChildFile ("moved/1.wav").existsAsFile()) << manager.getDownload (0)->lastError;
    EXPECT_TRUE (library().getChildFile ("relative/1.wav").existsAsFile())
        << manager.getDownload (1)->lastError;
    const char* const refused[] = { "Refused redirect to http://127.0.0.2:", "Refused redirect to ftp://",
                                    "Refused redirect to file://", "Too many redirects" };
    for (int i = 0; i < 4; ++i)
    {
        const auto* download = manager.getDownload (2 + i);
        EXPECT_FALSE (download->succeeded);
        EXPECT_TRUE (download->lastError.startsWith (refused[i])) << download->lastError;
        EXPECT_FALSE (download->targetFolder.exists());
    }
    // One first request plus maximumRedirects followed ones; the next redirect is refused without
    // being asked.
    EXPECT_EQ (server.getRequestCount ("/Datastream/Tavori/loop.zip"),
               ostr::WebTransfer::maximumRedirects + 1);
    EXPECT_EQ (server.getRequestCount ("/Datastream/Tavori/store/moved.zip"), 1) << "only the permitted hop";
    EXPECT_EQ (library().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

TEST_F (DownloadManagerTest, ListEntriesArePlainNamesAndNothingOutsideTheArchiveFolderIsAsked)
{
    server.setArchive ("/Datastream/Tavori/good.zip", instrumentZip ("good"));
    // Lies where ../../x.zip leads from Datastream/Tavori/, so an entry that climbed out would
    // find a real archive and leave a trace.
    server.setArchive ("/x.zip", instrumentZip ("x"));
    const juce::StringArray hostile{ "../../x.zip", "..%2F..%2Fx.zip", "%2e%2e",
                                     "sub/x.zip",   "..\\x.zip",       ".." };
    auto list = hostile;
    list.add ("/good.zip");
    manager.setListOfRelativePathsAsStringArray (juce::URL (base()), list);
    runPass();

    for (int i = 0; i < hostile.size(); ++i)
    {
        const auto* download = manager.getDownload (i);
        EXPECT_FALSE (download->succeeded) << hostile[i];
        EXPECT_TRUE (download->lastError.startsWith ("Not a plain archive name")) << hostile[i];
    }
    EXPECT_TRUE (manager.getDownload (hostile.size())->succeeded);
    // Besides the one good archive only the connection test is asked, which follows because other
    // entries failed.
    EXPECT_EQ (server.getRequestedPaths(), juce::StringArray ({ "/Datastream/Tavori/good.zip", "/alive" }));
    EXPECT_FALSE (temp.getChildFile ("x").exists());
    EXPECT_EQ (library().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (DownloadManagerTest, AStopWakesAWaitingTransferWithoutWaitingForItsTimeOut)
{
    // The time-out is far longer than any stop may take, so a stop that
    // waited for it would show; the figure itself comes from the close benchmark.
    constexpr int timeoutMs = 120000;
    manager.timeoutMs = timeoutMs;
    PassEndRecorder ends;
    manager.addListener (&ends);

    LoopbackServer::Answer silent;
    silent.kind = LoopbackServer::Answer::Kind::silent;
    silent.stalledMs = timeoutMs;
    silent.body.append ("never sent", 10);
    // Sends 10 bytes and then nothing, so the pass waits inside the body, whereas silent keeps it
    // waiting for an answer.
    LoopbackServer::Answer stalledBody;
    stalledBody.body = instrumentZip ("slow");
    stalledBody.kind = LoopbackServer::Answer::Kind::stalled;
    stalledBody.sendBytes = 10;
    stalledBody.stalledMs = timeoutMs;
    server.setAnswer ("/Datastream/Tavori/silent.zip", silent);
    server.setAnswer ("/Datastream/Tavori/slow.zip", stalledBody);
    server.setAnswer ("/silent-test", silent);

    // Three places where a pass waits on the network. No answer is registered for missing.zip, so
    // its download fails and the pass moves on to the connection test, which then hangs.
    const struct
    {
        const char* phase;
        const char* entry;
        const char* waitedFor; // the request that shows the pass is waiting
    } cases[] = {
        { "no answer", "silent.zip", "/Datastream/Tavori/silent.zip" },
        { "a stalled body", "slow.zip", "/Datastream/Tavori/slow.zip" },
        { "the connection test", "missing.zip", "/silent-test" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.phase);
        manager.connectionTestUrl = juce::URL (server.getAddress() + "silent-test");
        manager.setListOfRelativePathsAsStringArray (juce::URL (base()), { c.entry });
        // Counts build up across the cases, so the wait is for one request more than before.
        const int before = server.getRequestCount (c.waitedFor);
        manager.finishedCount = 0;
        manager.startThread();
        ASSERT_TRUE (
            runMessageLoopUntil ([&] { return server.getRequestCount (c.waitedFor) > before; }, 20000));

        const auto start = juce::Time::getMillisecondCounter();
        manager.stopPass();
        // The bound is 120,000 / 4 = 30,000 ms: generous for a slow machine, yet far below the
        // time-out. Unsigned subtraction also holds when the millisecond counter wraps.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) timeoutMs / 4);
        EXPECT_FALSE (manager.isThreadRunning());
        // Exactly one end per pass: the comparison fails on a second entry as well as on another
        // kind.
        EXPECT_EQ (ends.take(), std::vector<PassEndRecorder::PassEnd>{ PassEndRecorder::PassEnd::stopped });
        EXPECT_FALSE (manager.getDownload (0)->succeeded);
    }
    pumpMessages (30);
    // Looks at the log of all three cases together, as nothing has emptied it since the start.
    for (const auto& entry : takeLog())
        EXPECT_FALSE (entry.contains ("noInternet") || entry.contains ("failed")) << entry;
    manager.removeListener (&ends);
}
