/*
 * Serves scripted HTTP answers from one background thread. run() accepts a connection, serve()
 * reads the request, looks up the answer and sends it, and run() closes the client. Tests may set
 * answers and query requests meanwhile, because answers, counts and requestedPaths share one lock
 * and totalRequests is atomic. start() must succeed before getAddress() gives a usable port.
 */
#include "support/LoopbackServer.h"

#include <sys/socket.h>

namespace tavori::test
{
namespace
{
constexpr int readTimeoutMs = 2000;
constexpr int maximumRequestBytes = 16384;

// Not StreamingSocket::write: a client that has hung up (a stopped transfer)
// would raise SIGPIPE, and end the whole test process, at the next write.
bool sendAll (juce::StreamingSocket& socket, const void* data, int size)
{
    // send() may accept only part of the data, so the loop goes on from the first byte not yet
    // taken.
    int sent = 0;
    while (sent < size)
    {
        const auto n = ::send (socket.getRawSocketHandle(), static_cast<const char*> (data) + sent,
                               (size_t) (size - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += (int) n;
    }
    return true;
}

juce::String reasonFor (int status)
{
    switch (status)
    {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}
} // namespace

LoopbackServer::LoopbackServer()
    : juce::Thread ("LoopbackServer")
{
}

LoopbackServer::~LoopbackServer()
{
    // The flag comes first, so that the loops in run(), serve() and waitInSilence() find it after
    // their current short wait. The thread has to end before the members it uses are destroyed.
    signalThreadShouldExit();
    listener.close();
    stopThread (10000);
}

bool LoopbackServer::start()
{
    // Port 0 lets the system choose a free port, which is then read back for getPort() and
    // getAddress().
    if (!listener.createListener (0, "127.0.0.1"))
        return false;
    port = listener.getBoundPort();
    startThread();
    return port > 0;
}

juce::String LoopbackServer::getAddress() const
{
    return "http://127.0.0.1:" + juce::String (port) + "/";
}

void LoopbackServer::setAnswer (const juce::String& path, Answer answer)
{
    const juce::ScopedLock sl (lock);
    // serve() works on its own copy, so replacing an answer affects later requests and not one
    // being sent.
    answers[path] = std::move (answer);
}

void LoopbackServer::setArchive (const juce::String& path, const juce::MemoryBlock& zip)
{
    Answer answer;
    answer.body = zip;
    setAnswer (path, std::move (answer));
}

int LoopbackServer::getRequestCount (const juce::String& path) const
{
    const juce::ScopedLock sl (lock);
    const auto it = counts.find (path);
    return it == counts.end() ? 0 : it->second;
}

juce::StringArray LoopbackServer::getRequestedPaths() const
{
    const juce::ScopedLock sl (lock);
    return requestedPaths;
}

void LoopbackServer::run()
{
    // Only accepted connections count towards the limit; a wait that times out just leads to
    // another look at the exit flag.
    for (int connections = 0; connections < maximumConnections && !threadShouldExit();)
    {
        if (listener.waitUntilReady (true, 100) != 1)
            continue;
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
        if (client == nullptr)
            continue;
        ++connections;
        serve (*client);
        client->close();
    }
}

void LoopbackServer::serve (juce::StreamingSocket& client)
{
    // The request line and headers, up to the blank line.
    juce::MemoryOutputStream request;
    // One deadline for the whole request, so a client that sends a byte now and then cannot keep
    // the only thread busy.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) readTimeoutMs;
    while (!request.toString().contains ("\r\n\r\n"))
    {
        // Checked before each read, so the size can pass the limit by one buffer: 16384 bytes
        // still allow a read of 1024 more. A request given up here is not counted.
        if (threadShouldExit() || juce::Time::getMillisecondCounter() > deadline ||
            request.getDataSize() > (size_t) maximumRequestBytes)
            return;
        if (client.waitUntilReady (true, 50) != 1)
            continue;
        char buffer[1024];
        const int n = client.read (buffer, (int) sizeof (buffer), false);
        if (n <= 0)
            return;
        request.write (buffer, (size_t) n);
    }

    const auto firstLine = request.toString().upToFirstOccurrenceOf ("\r\n", false, false);
    // Takes the text between the first two spaces: "GET /a%20b.zip HTTP/1.1" gives "/a%20b.zip",
    // then "/a b.zip" once unescaped. Paths given to setAnswer() must have that unescaped form,
    // and a query string stays part of the path.
    auto path = firstLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
    path = juce::URL::removeEscapeChars (path);

    Answer answer;
    answer.status = 404;
    {
        // The request is counted before anything is sent, so a client that has its answer finds it
        // in the counts. Copying the answer lets the lock go before the slow sending and waiting.
        const juce::ScopedLock sl (lock);
        ++counts[path];
        requestedPaths.add (path);
        const auto it = answers.find (path);
        if (it != answers.end())
            answer = it->second;
    }
    ++totalRequests;

    if (answer.kind == Answer::Kind::silent)
    {
        waitInSilence (client, answer.stalledMs);
        return;
    }

    juce::String head;
    head << "HTTP/1.1 " << answer.status << " " << reasonFor (answer.status) << "\r\n";
    // Without a length the client takes the closing of the connection as the end of the body.
    if (answer.kind != Answer::Kind::unsized)
        head << "Content-Length: " << (int) answer.body.getSize() << "\r\n";
    if (answer.location.isNotEmpty())
        head << "Location: " << answer.location << "\r\n";
    head << "Content-Type: application/zip\r\nConnection: close\r\n\r\n";
    if (!sendAll (client, head.toRawUTF8(), (int) head.getNumBytesAsUTF8()))
        return;

    // The header has already promised the full size: a body of 100 bytes with sendBytes 40
    // announces 100 and sends 40. A sendBytes beyond the body sends just the body.
    int bodyBytes = (int) answer.body.getSize();
    if (answer.kind == Answer::Kind::shortBody || answer.kind == Answer::Kind::stalled)
        bodyBytes = juce::jmin (bodyBytes, answer.sendBytes);
    if (bodyBytes > 0 && !sendAll (client, answer.body.getData(), bodyBytes))
        return;

    if (answer.kind == Answer::Kind::stalled)
        waitInSilence (client, answer.stalledMs);
}

void LoopbackServer::waitInSilence (juce::StreamingSocket& client, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    // Silence until the time is up, the client hangs up or the server stops.
    while (!threadShouldExit() && juce::Time::getMillisecondCounter() < end)
    {
        // A socket becomes readable both for data and for a hang-up, and only the read tells them
        // apart. Stray bytes are dropped; a result of 0 or less ends the wait.
        if (client.waitUntilReady (true, 20) == 1)
        {
            char byte;
            if (client.read (&byte, 1, false) <= 0)
                return;
        }
    }
}

juce::MemoryBlock LoopbackServer::makeZip (const juce::StringPairArray& entries)
{
    juce::ZipFile::Builder builder;
    for (int i = 0; i < entries.size(); ++i)
    {
        const auto content = entries.getAllValues()[i];
        // The builder owns the stream and reads it only in writeToStream(), after content is gone,
        // so the stream is told to keep its own copy.
        builder.addEntry (
            new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true), 6,
            entries.getAllKeys()[i], juce::Time::getCurrentTime());
    }
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

juce::MemoryBlock LoopbackServer::zipFolder (const juce::File& folder)
{
    juce::ZipFile::Builder builder;
    // Relative to the parent, so the folder's own name leads each entry: a/b.wav below "set"
    // becomes "set/a/b.wav".
    const auto base = folder.getParentDirectory();
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
        builder.addFile (f, 6, f.getRelativePathFrom (base).replaceCharacter ('\\', '/'));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

int LoopbackServer::findClosedPort()
{
    juce::StreamingSocket probe;
    if (!probe.createListener (0, "127.0.0.1"))
        return 1;
    const int p = probe.getBoundPort();
    probe.close();
    return p;
}
} // namespace tavori::test
