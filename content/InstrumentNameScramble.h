#pragma once

#include <juce_core/juce_core.h>

#include <string>

// The scramble of instrument names as presets store them (the string
// parameter INSTRUMENT_NAME). It is a fixed file-format constant shared by the
// processor, the settings page and the content library, not a secret: a
// repeating-key exclusive-or over the name's UTF-8 bytes, so the same call
// scrambles and descrambles.
class InstrumentNameScramble
{
public:
    // The one key every preset's instrument name is scrambled with.
    static const std::string& key();

    // Each byte i of text exclusive-or key[i mod key length]; an empty key
    // returns the text unchanged.
    static std::string apply (const std::string& text, const std::string& keyToUse);

    // Scrambles or descrambles a name with key(). The result's bytes may not
    // be valid UTF-8 (a scrambled name); such bytes are carried one to one as
    // the characters U+0000..U+00FF so that they survive a juce::String and a
    // preset's XML, and the same mapping is undone before descrambling.
    static juce::String scramble (const juce::String& plainName);
    static juce::String descramble (const juce::String& scrambledName);
};
