/*
 * Fetches a web resource with a curl multi handle that is driven on the caller's own thread.
 * open() uses a fresh easy handle for each hop until a final head arrives, and read() goes on
 * driving the last one. Both wait in pumpUntil(), and curl calls onHeader() and onBody() from
 * inside it, so the head fields and the `pending` buffer need no lock. A failure stays in `failed`
 * and `error` until the next open().
 */
#include "WebTransfer.h"

#include <curl/curl.h>

#include <cstring>

namespace ostr
{
namespace
{
// How long one wait lasts at most, so a stall is noticed soon after its time-out.
constexpr int longestWaitMs = 100;

// The language guards a function-local static, so transfers built at once on several threads still
// make a single call.
void initialiseCurlOnce()
{
    // Once per process and never undone: JUCE shares the library.
    static const bool initialised = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    juce::ignoreUnused (initialised);
}

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

CURL* asEasy (void* p)
{
    return static_cast<CURL*> (p);
}

CURLM* asMulti (void* p)
{
    return static_cast<CURLM*> (p);
}
} // namespace

WebTransfer::WebTransfer()
{
    initialiseCurlOnce();
    multi = curl_multi_init();
}

WebTransfer::~WebTransfer()
{
    close();
    if (multi != nullptr)
        curl_multi_cleanup (asMulti (multi));
}

void WebTransfer::wake()
{
    // Touches only the multi handle, which stays the same from constructor to destructor, so it
    // needs no lock against open() or read().
    if (multi != nullptr)
        curl_multi_wakeup (asMulti (multi));
}

bool WebTransfer::isWebAddress (const juce::URL& url)
{
    const auto scheme = url.toString (false).upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    return (scheme == "http" || scheme == "https") && url.getDomain().isNotEmpty();
}

void WebTransfer::close()
{
    if (easy != nullptr)
    {
        curl_multi_remove_handle (asMulti (multi), asEasy (easy));
        curl_easy_cleanup (asEasy (easy));
        easy = nullptr;
    }
    pending.reset();
    pendingStart = 0;
}

// Keeps the first reason given; the constant false lets a caller fail and return in one statement.
bool WebTransfer::fail (const juce::String& reason)
{
    failed = true;
    ended = true;
    if (error.isEmpty())
        error = reason;
    return false;
}

bool WebTransfer::open (const juce::URL& url, int timeoutMs, const AddressCheck& permitted,
                        const std::function<bool()>& stopRequested)
{
    close();
    // Curl takes a connect time-out of 0 as its own default, so 0 or less becomes 1 ms.
    timeout = juce::jmax (1, timeoutMs);
    // Kept as a member because read() asks it too while it waits.
    stop = stopRequested;
    statusCode = -1;
    totalLength = -1;
    ended = false;
    failed = false;
    error = {};

    if (multi == nullptr)
        return fail ("No transfer possible");

    auto address = url.toString (true);
    for (int hop = 0;; ++hop)
    {
        // The first address and every one a server sends us to pass the same check.
        if (!permitted || !permitted (juce::URL (address)))
            return fail ((hop == 0 ? "Refused address: " : "Refused redirect to ") + address);
        if (!startHop (address))
            return fail ("Cannot ask " + address);
        if (!pumpUntil ([this] { return headComplete; }))
            return fail ("No connection to " + address);
        if (!redirecting)
            return true;

        // The redirect's own body is not wanted; its target is known once it has ended.
        pumpUntil ([] { return false; });
        // pumpUntil() returns false here however the hop ended, so only `failed` tells a finished
        // redirect from a broken or stopped one.
        if (failed)
            return false;
        char* location = nullptr;
        if (curl_easy_getinfo (asEasy (easy), CURLINFO_REDIRECT_URL, &location) != CURLE_OK ||
            location == nullptr)
            return true; // an answer in the 300s without a target is the answer
        // Hops count from 0, so five redirects are followed and a sixth, met at hop 5, fails.
        if (hop >= maximumRedirects)
            return fail ("Too many redirects from " + url.toString (true));
        // Curl's text belongs to the easy handle, so it is copied before startHop() closes that
        // handle.
        address = juce::String::fromUTF8 (location);
    }
}

bool WebTransfer::startHop (const juce::String& address)
{
    close();
    currentAddress = address;
    headComplete = false;
    redirecting = false;
    // Draining a redirect has set this; left true, it would make pumpUntil() give up before the
    // new hop is driven.
    ended = false;
    statusCode = -1;
    totalLength = -1;

    auto* handle = curl_easy_init();
    if (handle == nullptr)
        return false;
    easy = handle;
    static const juce::String agent = juce::String ("curl/") + curl_version_info (CURLVERSION_NOW)->version;
    // A trickle of under 100 bytes a second for the time-out fails as well.
    const auto timeoutSeconds = (long) (timeout + 999) / 1000;
    // Curl's own redirect following is off so that each target comes back to open() for its check.
    // The seconds above are rounded up: 2500 ms gives 3, and 1 ms gives 1 and not 0, which would
    // switch the low-speed rule off.
    const bool ok = curl_easy_setopt (handle, CURLOPT_URL, address.toRawUTF8()) == CURLE_OK &&
                    curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                    curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
#if LIBCURL_VERSION_NUM >= 0x075500
                    curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
#endif
                    curl_easy_setopt (handle, CURLOPT_USERAGENT, agent.toRawUTF8()) == CURLE_OK &&
                    curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, (long) timeout) == CURLE_OK &&
                    curl_easy_setopt (handle, CURLOPT_LOW_SPEED_LIMIT, 100L) == CURLE_OK &&
                    curl_easy_setopt (handle, CURLOPT_LOW_SPEED_TIME, timeoutSeconds) == CURLE_OK &&
                    curl_easy_setopt (handle, CURLOPT_HEADERFUNCTION, &WebTransfer::onHeader) == CURLE_OK &&
                    curl_easy_setopt (handle, CURLOPT_HEADERDATA, this) == CURLE_OK &&
                    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, &WebTransfer::onBody) == CURLE_OK &&
                    curl_easy_setopt (handle, CURLOPT_WRITEDATA, this) == CURLE_OK &&
                    curl_multi_add_handle (asMulti (multi), handle) == CURLM_OK;
    // Joining the multi handle is the last step of the chain, so a handle that fails here was not
    // added and needs only its own cleanup.
    if (!ok)
    {
        curl_easy_cleanup (handle);
        easy = nullptr;
        return false;
    }
    lastActivityMs = nowMs();
    return true;
}

// ready() is asked before `ended`, so a head or body bytes that arrive together with the end of
// the transfer, even a failed one, still reach the caller.
bool WebTransfer::pumpUntil (const std::function<bool()>& ready)
{
    for (;;)
    {
        if (ready())
            return true;
        if (ended)
            return false;
        if (stop && stop())
            return fail ("Stopped");

        int running = 0;
        const auto code = curl_multi_perform (asMulti (multi), &running);
        if (code != CURLM_OK)
            return fail (juce::String ("Transfer error: ") + curl_multi_strerror (code));
        collectResult();
        if (ready())
            return true;
        if (ended)
            return false;
        // Curl has just run, so bytes that arrived while the caller was busy between two reads
        // have already renewed the activity time.
        if (nowMs() - lastActivityMs > (double) timeout)
            return fail ("Nothing from " + currentAddress + " for " + juce::String (timeout) + " ms");

        // Returns early on activity or wake().
        curl_multi_poll (asMulti (multi), nullptr, 0, juce::jmin (longestWaitMs, timeout), nullptr);
    }
}

void WebTransfer::collectResult()
{
    int left = 0;
    while (auto* message = curl_multi_info_read (asMulti (multi), &left))
    {
        if (message->msg != CURLMSG_DONE || message->easy_handle != easy)
            continue;
        ended = true;
        const auto result = message->data.result;
        if (result != CURLE_OK)
        {
            failed = true;
            error =
                (headComplete ? "The transfer broke off: " : "No connection to " + currentAddress + ": ") +
                curl_easy_strerror (result);
        }
    }
}

int WebTransfer::read (void* destination, int size)
{
    if (size <= 0)
        return 0;
    if (pendingStart >= pending.getSize())
    {
        if (ended)
            return failed ? -1 : 0;
        if (!pumpUntil ([this] { return pendingStart < pending.getSize(); }))
            return failed ? -1 : 0;
    }
    const auto n = juce::jmin ((size_t) size, pending.getSize() - pendingStart);
    std::memcpy (destination, static_cast<const char*> (pending.getData()) + pendingStart, n);
    pendingStart += n;
    // With 10 bytes waiting and a size of 4, three calls return 4, 4 and 2. The buffer is then
    // emptied, so a long body does not pile up in memory.
    if (pendingStart >= pending.getSize())
    {
        pending.setSize (0);
        pendingStart = 0;
    }
    return (int) n;
}

size_t WebTransfer::onHeader (char* data, size_t size, size_t count, void* self)
{
    auto& t = *static_cast<WebTransfer*> (self);
    const auto n = size * count;
    t.lastActivityMs = nowMs();
    if (n >= 5 && std::memcmp (data, "HTTP/", 5) == 0)
    {
        // A new answer begins (after a "100 Continue", say).
        t.headComplete = false;
        return n;
    }
    const bool blank = n == 0 || (n <= 2 && (data[0] == '\r' || data[0] == '\n'));
    if (!blank)
        return n;

    // An interim answer such as 100 ends in a blank line of its own, so codes below 200 leave the
    // head open.
    long code = 0;
    curl_easy_getinfo (asEasy (t.easy), CURLINFO_RESPONSE_CODE, &code);
    if (code < 200)
        return n;
    curl_off_t length = -1;
    curl_easy_getinfo (asEasy (t.easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t.statusCode = (int) code;
    t.totalLength = length >= 0 ? (juce::int64) length : -1;
    t.redirecting = code >= 300 && code < 400;
    t.headComplete = true;
    return n;
}

size_t WebTransfer::onBody (char* data, size_t size, size_t count, void* self)
{
    auto& t = *static_cast<WebTransfer*> (self);
    const auto n = size * count;
    t.lastActivityMs = nowMs();
    // A redirect's body is dropped yet reported as taken, because returning another count makes
    // curl abort the transfer.
    if (!t.redirecting)
        t.pending.append (data, n);
    return n;
}
} // namespace ostr
