// MIDI files as the offline renderer reads its phrase.
#include "offline_renderer/MidiPhrase.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    tavori::render::MidiPhrase phrase;
    phrase.read (data, size);
    return 0;
}
