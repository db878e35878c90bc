#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>

namespace tavori::test
{
// A small HTTP/1.1 server on 127.0.0.1 at an ephemeral port, started by a
// test: it reads each request up to its blank line and sends the answer
// scripted for that path (anything else: 404), one connection at a time,
// closing after each. Every wait is bounded and it stops with its owner.
class LoopbackServer : private juce::Thread
{
public:
    struct Answer
    {
        enum class Kind
        {
            sized,     // Content-Length and the whole body
            shortBody, // Content-Length of the body, then only sendBytes of it
            unsized,   // no Content-Length; the body, then the connection closes
            stalled,   // Content-Length and sendBytes of the body, then silence until stalledMs pass
            silent     // no answer at all until stalledMs pass
        };
        int status = 200;
        juce::MemoryBlock body;
        Kind kind = Kind::sized;
        int sendBytes = 0;
        int stalledMs = 4000;
        // Sent as "Location" when not empty (with a status such as 302).
        juce::String location;
    };

    LoopbackServer();
    ~LoopbackServer() override;

    // False when no port could be had.
    bool start();
    int getPort() const { return port; }
    // "http://127.0.0.1:<port>/"
    juce::String getAddress() const;

    void setAnswer (const juce::String& path, Answer answer);
    void setArchive (const juce::String& path, const juce::MemoryBlock& zip);
    int getRequestCount (const juce::String& path) const;
    int getTotalRequests() const { return totalRequests.load(); }
    juce::StringArray getRequestedPaths() const;

    // A ZIP archive of (entry name, content) pairs made by JUCE's builder.
    static juce::MemoryBlock makeZip (const juce::StringPairArray& entries);
    // A ZIP of the files below `folder`, stored with paths relative to its parent.
    static juce::MemoryBlock zipFolder (const juce::File& folder);

    // A port on 127.0.0.1 that nobody listens on (taken and released at once).
    static int findClosedPort();

    static constexpr int maximumConnections = 2000;

private:
    void run() override;
    void serve (juce::StreamingSocket& client);
    void waitInSilence (juce::StreamingSocket& client, int milliseconds);

    juce::StreamingSocket listener;
    int port = 0;
    mutable juce::CriticalSection lock;
    std::map<juce::String, Answer> answers;
    std::map<juce::String, int> counts;
    juce::StringArray requestedPaths;
    std::atomic<int> totalRequests{ 0 };
};
} // namespace tavori::test
