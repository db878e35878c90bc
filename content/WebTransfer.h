#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ostr
{
// One HTTP(S) GET through libcurl, its body read in pieces by the caller.
// Redirects are followed by hand, one hop at a time, and every address, the
// first and each one a server redirects to, must pass the caller's check
// before it is asked. A server that sends nothing for the time-out (no
// connection, no answer, a stalled body), or under 100 bytes a second for
// that long, fails the transfer.
//
// Threads: open() and read() run on one thread; wake() may be called from
// any thread while the object lives and makes a waiting open() or read()
// look at its stop question at once, so a stop never waits for the time-out.
class WebTransfer
{
public:
    using AddressCheck = std::function<bool (const juce::URL&)>;

    WebTransfer();
    ~WebTransfer();

    // Connects and reads the head of the final answer. False when no answer
    // came: a refused address, no connection, too many redirects, the
    // time-out, or stopRequested answered true (checked between waits).
    bool open (const juce::URL& url, int timeoutMs, const AddressCheck& permitted,
               const std::function<bool()>& stopRequested = {});
    // Ends the current transfer; open() does so too.
    void close();

    int getStatusCode() const { return statusCode; }
    // As announced by the server; -1 when unknown.
    juce::int64 getTotalLength() const { return totalLength; }

    // Up to `size` bytes of the body; 0 once it has ended, -1 when it failed
    // or was stopped (isError()).
    int read (void* destination, int size);
    bool isExhausted() const { return ended && pendingStart >= pending.getSize(); }
    bool isError() const { return failed; }
    const juce::String& getError() const { return error; }

    // Any thread: the current wait, or the next one, returns at once.
    void wake();

    // Only http:// and https://, whatever the host.
    static bool isWebAddress (const juce::URL& url);

    static constexpr int maximumRedirects = 5;

private:
    bool startHop (const juce::String& address);
    // Lets curl work until ready() holds or the transfer ended or failed.
    bool pumpUntil (const std::function<bool()>& ready);
    bool fail (const juce::String& reason);
    void collectResult();

    static size_t onHeader (char* data, size_t size, size_t count, void* self);
    static size_t onBody (char* data, size_t size, size_t count, void* self);

    void* multi = nullptr;
    void* easy = nullptr;
    juce::String currentAddress;
    int timeout = 0;
    std::function<bool()> stop;
    double lastActivityMs = 0.0;

    int statusCode = -1;
    juce::int64 totalLength = -1;
    bool headComplete = false;
    bool redirecting = false;
    bool ended = false;
    bool failed = false;
    juce::String error;
    juce::MemoryBlock pending;
    size_t pendingStart = 0;

    JUCE_DECLARE_NON_COPYABLE (WebTransfer)
};
} // namespace ostr
