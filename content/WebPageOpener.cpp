/*
 * Checks a web address against a strict pattern and hands it to a browser program as one argument;
 * open() asks isSafeAddress() first and starts nothing when it refuses.
 */
#include "WebPageOpener.h"

bool WebPageOpener::isSafeAddress (const juce::String& address)
{
    if (!address.startsWith ("https://") || address.length() > 2048)
        return false;
    const auto host = address.substring (8).upToFirstOccurrenceOf ("/", false, false);
    if (host.isEmpty() || host.startsWithChar ('-'))
        return false;
    static const juce::String allowed ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                       "-._~:/?#[]@!$&()*+,=%");
    for (auto p = address.getCharPointer(); !p.isEmpty(); ++p)
        if (!allowed.containsChar (*p))
            return false;
    return true;
}

bool WebPageOpener::open (const juce::String& address, const juce::String& program)
{
    if (!isSafeAddress (address))
        return false;
    // The child is left to run; the browser outlives this call.
    juce::ChildProcess process;
    juce::StringArray arguments;
    arguments.add (program);
    arguments.add (address);
    return process.start (arguments, 0);
}
