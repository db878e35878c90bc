#pragma once

#include <juce_core/juce_core.h>

// Opens a web page of the maker (support, expansions, manual) in the
// default browser. Only https:// addresses made of a safe set of characters
// are opened, and the opener program gets the address as its one argument
// through juce::ChildProcess, never through a shell.
class WebPageOpener
{
public:
    // https://, a host, and only letters, digits and "-._~:/?#[]@!$&'()*+,;=%".
    // No blanks, quotes, back-slashes or control characters.
    static bool isSafeAddress (const juce::String& address);

    // Starts `program` with the address; false (nothing started) for an
    // address that is not safe or a program that cannot start.
    static bool open (const juce::String& address, const juce::String& program = "xdg-open");
};
