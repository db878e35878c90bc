#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

using namespace tavori::test;

// A stopped download hangs up in the middle of an answer. The server's next
// write then meets a closed connection, which must fail that answer only and
// never end the test process (SIGPIPE).
TEST (LoopbackServer, AClientHangingUpDuringAnAnswerLeavesTheServerServing)
{
    LoopbackServer server;
    ASSERT_TRUE (server.start());
    LoopbackServer::Answer big;
    // Far more than the sockets' buffers hold, so the server is still writing.
    big.body.setSize (16 * 1024 * 1024, true);
    server.setAnswer ("/big.zip", big);
    LoopbackServer::Answer small;
    small.body.append ("ok", 2);
    server.setAnswer ("/small.zip", small);

    const auto ask = [&] (juce::StreamingSocket& client, const char* path)
    {
        const juce::String request = juce::String ("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        return client.connect ("127.0.0.1", server.getPort(), 5000) &&
               client.write (request.toRawUTF8(), (int) request.getNumBytesAsUTF8()) ==
                   (int) request.getNumBytesAsUTF8();
    };
    // Hung up at once: the server answers a closed connection. Its first
    // write still goes out and is refused; the next one used to raise SIGPIPE.
    for (int k = 0; k < 20; ++k)
    {
        juce::StreamingSocket client;
        ASSERT_TRUE (ask (client, "/big.zip"));
        client.close();
    }
    // Hung up after the first bytes of the answer.
    for (int k = 0; k < 3; ++k)
    {
        juce::StreamingSocket client;
        ASSERT_TRUE (ask (client, "/big.zip"));
        char some[4096];
        ASSERT_GT (client.read (some, sizeof (some), true), 0);
        client.close();
    }

    juce::StreamingSocket client;
    ASSERT_TRUE (ask (client, "/small.zip"));
    juce::MemoryOutputStream answer;
    char buffer[1024];
    // Until the server closes the connection.
    while (client.waitUntilReady (true, 20000) == 1)
    {
        const int n = client.read (buffer, sizeof (buffer), false);
        if (n <= 0)
            break;
        answer.write (buffer, (size_t) n);
    }
    EXPECT_TRUE (answer.toString().startsWith ("HTTP/1.1 200"));
    EXPECT_TRUE (answer.toString().endsWith ("\r\n\r\nok"));
}
