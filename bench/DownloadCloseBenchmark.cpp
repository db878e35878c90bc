// Close-during-download benchmark: how long destroying the library downloader
// (what closing the window or quitting the program runs) takes while its
// transfer waits on a server that accepted the connection and never answers.
// The server is a socket on 127.0.0.1 that reads nothing and sends nothing.
// It prints each close and the longest, beside the transfer's time-out.
//   build/bench/DownloadCloseBenchmark [--runs N]
#include "LibraryDownloader.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Accepts every connection and holds it open without a word.
class SilentServer : public juce::Thread
{
public:
    SilentServer()
        : juce::Thread ("SilentServer")
    {
    }

    ~SilentServer() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread (5000);
    }

    bool start()
    {
        if (!listener.createListener (0, "127.0.0.1"))
            return false;
        startThread();
        return true;
    }

    int getPort() const { return listener.getBoundPort(); }
    int getConnections() const { return connections.load(); }

private:
    void run() override
    {
        while (!threadShouldExit())
        {
            if (listener.waitUntilReady (true, 50) != 1)
                continue;
            if (auto* client = listener.waitForNextConnection())
            {
                held.add (client);
                ++connections;
            }
        }
    }

    juce::StreamingSocket listener;
    juce::OwnedArray<juce::StreamingSocket> held;
    std::atomic<int> connections{ 0 };
};

bool runUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--runs")
            runs = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());

    juce::ScopedJuceInitialiser_GUI juce;
    SilentServer server;
    if (!server.start())
    {
        std::fprintf (stderr, "no port on 127.0.0.1\n");
        return 1;
    }

    const auto root = juce::File::createTempFile ("download-close");
    const auto data = root.getChildFile ("Tavori3");
    const auto library = root.getChildFile ("Tavori Instruments");
    data.createDirectory();
    library.createDirectory();
    const auto address = "http://127.0.0.1:" + juce::String (server.getPort()) + "/";
    juce::XmlElement settings ("Settings");
    settings.setAttribute ("ContentServer", address);
    settings.setAttribute ("ConnectionTest", address);
    settings.writeTo (data.getChildFile ("Settings.txt"));
    {
        juce::FileOutputStream list (data.getChildFile ("aInstruments.info"));
        list.writeString ("list");
        list.writeString ("stalled.zip");
    }

    std::vector<double> closes;
    for (int run = 0; run < runs; ++run)
    {
        const int before = server.getConnections();
        auto downloader = std::make_unique<LibraryDownloader> (library, data, true, true);
        if (!runUntil ([&] { return server.getConnections() > before; }, 20000))
        {
            std::fprintf (stderr, "the transfer never connected\n");
            return 1;
        }
        // The request is in flight and nothing will come back.
        runUntil ([] { return false; }, 200);
        const auto start = Clock::now();
        downloader.reset();
        const double ms = std::chrono::duration<double, std::milli> (Clock::now() - start).count();
        closes.push_back (ms);
        std::printf ("close %d: %.1f ms\n", run + 1, ms);
    }
    root.deleteRecursively();

    std::printf ("longest close: %.1f ms over %d runs (transfer time-out %d ms)\n",
                 *std::max_element (closes.begin(), closes.end()), runs, ostr::Download::defaultTimeoutMs);
    return 0;
}
