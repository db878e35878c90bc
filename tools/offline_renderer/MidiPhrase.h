#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tavori::render
{
// The events of a standard MIDI file, every track merged into one list in
// time order, with times in seconds. Tempo changes in any track apply to all
// of them. Meta events are not kept, but the last of them still counts for
// the phrase's length (the end-of-track marks where the music ends).
class MidiPhrase
{
public:
    struct Event
    {
        double seconds = 0.0;
        juce::MidiMessage message;
    };

    // Bigger files are refused unread: a phrase this program renders is small,
    // and a huge file is most likely not MIDI at all.
    static constexpr juce::int64 largestFileBytes = 16 * 1024 * 1024;

    // Fails with a message for a missing, unreadable, oversized or malformed file.
    juce::Result read (const juce::File& file);
    juce::Result read (const void* data, size_t numBytes);

    const std::vector<Event>& getEvents() const { return events; }
    double getLengthSeconds() const { return lengthSeconds; }

private:
    std::vector<Event> events;
    double lengthSeconds = 0.0;
};
} // namespace tavori::render
