#include "offline_renderer/MidiPhrase.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tavori::render
{
namespace
{
struct TickEvent
{
    double ticks;
    const juce::MidiMessage* message;
};

// Microseconds per quarter note in three bytes. JUCE's own reader takes the
// three bytes whatever length the event declares; a damaged, shorter tempo
// event is ignored here instead of read past its end.
std::optional<double> getTempoSecondsPerQuarter (const juce::MidiMessage& m)
{
    if (m.getMetaEventType() != 0x51 || m.getMetaEventLength() < 3)
        return std::nullopt;
    const auto* d = m.getMetaEventData();
    return (double) (((unsigned int) d[0] << 16) | ((unsigned int) d[1] << 8) | (unsigned int) d[2]) / 1.0e6;
}
} // namespace

juce::Result MidiPhrase::read (const juce::File& file)
{
    if (!file.existsAsFile())
        return juce::Result::fail ("There is no MIDI file " + file.getFullPathName() + ".");
    if (file.getSize() > largestFileBytes)
        return juce::Result::fail (file.getFullPathName() + " is too large for a MIDI phrase.");
    juce::MemoryBlock data;
    if (!file.loadFileAsData (data))
        return juce::Result::fail ("Could not read " + file.getFullPathName() + ".");
    const auto result = read (data.getData(), data.getSize());
    if (result.failed())
        return juce::Result::fail (file.getFullPathName() + ": " + result.getErrorMessage());
    return result;
}

juce::Result MidiPhrase::read (const void* data, size_t numBytes)
{
    events.clear();
    lengthSeconds = 0.0;
    if (numBytes > (size_t) largestFileBytes)
        return juce::Result::fail ("too large for a MIDI phrase.");

    juce::MidiFile file;
    juce::MemoryInputStream stream (data, numBytes, false);
    if (!file.readFrom (stream, false))
        return juce::Result::fail ("not a standard MIDI file, or a damaged one.");

    const int format = file.getTimeFormat();
    // Ticks per quarter note, or SMPTE frames per second and ticks per frame.
    if (format == 0 || (format < 0 && (format & 0xff) == 0))
        return juce::Result::fail ("the file's time division is zero.");

    // One list in tick order; the sort is stable, so events at one tick keep
    // their order within a track (note-offs first) and the tracks' order.
    std::vector<TickEvent> ticks;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack (t))
            ticks.push_back ({ holder->message.getTimeStamp(), &holder->message });
    std::stable_sort (ticks.begin(), ticks.end(),
                      [] (const TickEvent& a, const TickEvent& b) { return a.ticks < b.ticks; });

    // One pass through the tempo map: linear in the number of events, however
    // many tempo changes a file holds.
    const bool smpte = format < 0;
    const double ticksPerQuarter = smpte ? 1.0 : (double) (format & 0x7fff);
    const double smpteTicksPerSecond = smpte ? (double) (-(format >> 8) * (format & 0xff)) : 1.0;
    double secondsPerTick = smpte ? 1.0 / smpteTicksPerSecond : 0.5 / ticksPerQuarter; // 120 BPM
    double tempoTick = 0.0, tempoSeconds = 0.0;

    events.reserve (ticks.size());
    for (const auto& e : ticks)
    {
        const auto seconds = tempoSeconds + (e.ticks - tempoTick) * secondsPerTick;
        if (!std::isfinite (seconds))
            return juce::Result::fail ("the file's event times are out of range.");
        lengthSeconds = juce::jmax (lengthSeconds, seconds);

        const auto& m = *e.message;
        if (const auto tempo = getTempoSecondsPerQuarter (m); tempo && !smpte)
        {
            tempoTick = e.ticks;
            tempoSeconds = seconds;
            secondsPerTick = *tempo / ticksPerQuarter;
        }
        if (!m.isMetaEvent())
            events.push_back ({ seconds, m });
    }
    return juce::Result::ok();
}
} // namespace tavori::render
