// An HTTPS server on 127.0.0.1 with a certificate nobody trusts (made by
// Debian's openssl for this test): the archive transfer must refuse it.
#include "DownloadManager.h"
#include "support/LoopbackServer.h"
#include "support/MessageLoop.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace tavori::test;

namespace
{
// Used twice, to make the certificate and to serve it. Without a file at this path the test is
// skipped, not failed.
const juce::File openssl ("/usr/bin/openssl");

juce::StringArray args (std::initializer_list<juce::String> list)
{
    juce::StringArray result;
    for (const auto& a : list)
        result.add (a);
    return result;
}

// True only if the process started, ended within timeoutMs and returned 0. The stream flags of 0
// capture no output, so there is no pipe to drain while waiting.
bool runToEnd (const juce::StringArray& arguments, int timeoutMs)
{
    juce::ChildProcess process;
    if (!process.start (arguments, 0))
        return false;
    if (!process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        return false;
    }
    return process.getExitCode() == 0;
}

// A plain TCP connect without a TLS handshake: true means that the port is listening and says
// nothing about the certificate.
bool acceptsConnections (int port)
{
    juce::StreamingSocket probe;
    return probe.connect ("127.0.0.1", port, 200);
}

class NullListener : public ostr::DownloadManager::Listener
{
public:
    void downloadSucceeded (ostr::DownloadManager*) override {}
    void downloadSucceededUI (ostr::DownloadManager*) override {}
    void downloadFailed (ostr::DownloadManager*) override {}
};
} // namespace

TEST (HttpsVerification, ASelfSignedServerOnThisMachineFailsTheTransfer)
{
    if (!openssl.existsAsFile())
        GTEST_SKIP() << "openssl is not installed";

    TempFolder temp;
    const auto key = temp.getChildFile ("key.pem");
    const auto certificate = temp.getChildFile ("cert.pem");
    // The subject alternative name holds the very address the manager asks for, so the host name
    // matches and the missing trust is what is left to refuse.
    const auto request =
        args ({ openssl.getFullPathName(), "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                key.getFullPathName(), "-out", certificate.getFullPathName(), "-days", "1", "-subj",
                "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1" });
    ASSERT_TRUE (runToEnd (request, 60000));

    // The port is chosen before the server exists because s_server takes it as an argument.
    const int port = LoopbackServer::findClosedPort();
    juce::ChildProcess server;
    const auto serve =
        args ({ openssl.getFullPathName(), "s_server", "-accept", "127.0.0.1:" + juce::String (port), "-cert",
                certificate.getFullPathName(), "-key", key.getFullPathName(), "-www", "-quiet" });
    ASSERT_TRUE (server.start (serve, 0));
    const auto ready = runMessageLoopUntil ([port] { return acceptsConnections (port); });
    if (!ready)
    {
        // FAIL returns from the test at once, so the server has to be killed before it.
        server.kill();
        FAIL() << "the HTTPS server did not start";
    }

    const auto library = temp.getChildFile ("library");
    library.createDirectory();
    // Declared before the manager and so destroyed after it, even when an ASSERT below returns
    // before removeListener.
    NullListener listener;
    ostr::DownloadManager manager;
    manager.addListener (&listener);
    manager.downloadFolder = library;
    manager.timeoutMs = 3000;
    manager.connectionTestUrl =
        juce::URL ("http://127.0.0.1:" + juce::String (LoopbackServer::findClosedPort()) + "/");
    manager.setListOfRelativePathsAsStringArray (
        juce::URL ("https://127.0.0.1:" + juce::String (port) + "/Datastream/Tavori/"), { "inst.zip" });
    manager.startThread();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return !manager.isThreadRunning(); }, 20000));
    // Also reached when the wait above ran out, so the pass is ended before its download is read.
    manager.stopPass();
    pumpMessages (30);
    server.kill();

    const auto* download = manager.getDownload (0);
    ASSERT_NE (download, nullptr);
    EXPECT_FALSE (download->succeeded);
    // Refused by the transport, not by the address check.
    EXPECT_TRUE (download->lastError.startsWith ("No connection")) << download->lastError;
    // Neither the unpacked folder nor a leftover of the archive may remain: the library stays
    // empty.
    EXPECT_FALSE (library.getChildFile ("inst").exists());
    EXPECT_EQ (library.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
    manager.removeListener (&listener);
}
