#pragma once

// The JACK client library prints every failed attempt to reach a server; the
// stand-alone application probes for one at each start, so a machine without
// JACK got a screenful of errors. Until a JACK device opens (JUCE then sets
// its own error handler) the library's messages go nowhere.
class JackStartupQuiet
{
public:
    // Before JUCE first probes JACK. Does nothing where the library is absent.
    static void apply();

    // True once the library's handlers were replaced.
    static bool isApplied();
};
