/*
 * Keeps two note lists in step: the one in JUCE's base, which the on-screen keyboard draws from,
 * and the audio instrument's. A key or controller move made here goes to the base first and then,
 * through callUnmirrored, to the audio instrument. In the other direction showIncomingNotes drains
 * the display events and replay feeds them to the base alone, so nothing goes round in a circle.
 * keysDown links the two paths: it records what this keyboard still owes a note-off.
 */
#include "ui/OstrelMPEKeyboardInstrument.h"

#include <algorithm>
#include <array>

namespace tessan
{
OstrelMPEKeyboardInstrument::OstrelMPEKeyboardInstrument (ZelFixedMPEInstrument& audioInstrument)
    : audio (audioInstrument)
{
    audio.callUnmirrored (
        [this]
        {
            // JUCE's enableLegacyMode clears the zones and its setZoneLayout switches legacy mode
            // off, so just one of them may run; after both, the later call would win.
            if (audio.isLegacyModeEnabled())
                enableLegacyMode (audio.getLegacyModePitchbendRange(), audio.getLegacyModeChannelRange());
            else
                setZoneLayout (audio.getZoneLayout());

            setPressureTrackingMode (audio.getPressureTrackingMode());
            setPitchbendTrackingMode (audio.getPitchbendTrackingMode());
            setTimbreTrackingMode (audio.getTimbreTrackingMode());
        });

    // If attaching fails no timer runs: the keyboard still plays, but shows nothing except its own
    // keys.
    attached = audio.attachDisplay();
    if (attached)
        startTimerHz (30);
}

OstrelMPEKeyboardInstrument::~OstrelMPEKeyboardInstrument()
{
    // The timer stops first, so no callback can read events once the display is detached.
    stopTimer();
    if (attached)
        audio.detachDisplay();

    // A key held while the keyboard goes (the window closes) must not hang.
    for (const auto& [channel, note] : keysDown)
        audio.callUnmirrored ([&, c = channel, n = note]
                              { audio.noteOff (c, n, juce::MPEValue::from7BitInt (64)); });
}

void OstrelMPEKeyboardInstrument::noteOn (int midiChannel, int midiNoteNumber,
                                          juce::MPEValue midiNoteOnVelocity)
{
    juce::MPEInstrument::noteOn (midiChannel, midiNoteNumber, midiNoteOnVelocity);

    const std::pair<int, int> key (midiChannel, midiNoteNumber);
    // A key struck twice without a release is listed once, so the destructor sends a single
    // note-off for it.
    if (std::find (keysDown.begin(), keysDown.end(), key) == keysDown.end())
        keysDown.push_back (key);

    audio.callUnmirrored ([&] { audio.noteOn (midiChannel, midiNoteNumber, midiNoteOnVelocity); });
}

void OstrelMPEKeyboardInstrument::noteOff (int midiChannel, int midiNoteNumber,
                                           juce::MPEValue midiNoteOffVelocity)
{
    juce::MPEInstrument::noteOff (midiChannel, midiNoteNumber, midiNoteOffVelocity);

    // For a key that is not listed, remove returns end() and nothing is erased; the note-off is
    // passed on all the same.
    keysDown.erase (
        std::remove (keysDown.begin(), keysDown.end(), std::pair<int, int> (midiChannel, midiNoteNumber)),
        keysDown.end());

    audio.callUnmirrored ([&] { audio.noteOff (midiChannel, midiNoteNumber, midiNoteOffVelocity); });
}

void OstrelMPEKeyboardInstrument::pitchbend (int midiChannel, juce::MPEValue value)
{
    juce::MPEInstrument::pitchbend (midiChannel, value);
    audio.callUnmirrored ([&] { audio.pitchbend (midiChannel, value); });
}

void OstrelMPEKeyboardInstrument::pressure (int midiChannel, juce::MPEValue value)
{
    juce::MPEInstrument::pressure (midiChannel, value);
    audio.callUnmirrored ([&] { audio.pressure (midiChannel, value); });
}

void OstrelMPEKeyboardInstrument::timbre (int midiChannel, juce::MPEValue value)
{
    juce::MPEInstrument::timbre (midiChannel, value);
    audio.callUnmirrored ([&] { audio.timbre (midiChannel, value); });
}

void OstrelMPEKeyboardInstrument::showIncomingNotes()
{
    // Unattached, the events belong to another display, and reading them here would take them from
    // it.
    if (!attached)
        return;

    // A full batch may mean that more is waiting, a shorter one ends the loop: 300 events are read
    // as 128, 128 and 44, while exactly 256 need a third, empty read.
    std::array<ZelFixedMPEInstrument::DisplayEvent, 128> events;
    for (;;)
    {
        const int n = audio.readDisplayEvents (events.data(), (int) events.size());
        for (int i = 0; i < n; ++i)
            replay (events[(size_t) i]);
        if (n < (int) events.size())
            break;
    }
}

void OstrelMPEKeyboardInstrument::replay (const ZelFixedMPEInstrument::DisplayEvent& event)
{
    using Event = ZelFixedMPEInstrument::DisplayEvent;
    // Straight to JUCE's base: these notes already sound, nothing is passed on.
    const int channel = event.channel;
    const auto value = juce::MPEValue::from14BitInt (event.value);

    switch (event.kind)
    {
        case Event::noteOnEvent:
            // Replayed notes stay out of keysDown, so closing the keyboard does not release notes
            // that were not played on it.
            juce::MPEInstrument::noteOn (channel, event.note, value);
            break;
        case Event::noteOffEvent:
            juce::MPEInstrument::noteOff (channel, event.note, value);
            break;
        case Event::pitchbendEvent:
            juce::MPEInstrument::pitchbend (channel, value);
            break;
        case Event::pressureEvent:
            juce::MPEInstrument::pressure (channel, value);
            break;
        case Event::timbreEvent:
            juce::MPEInstrument::timbre (channel, value);
            break;
        case Event::polyAftertouchEvent:
            juce::MPEInstrument::polyAftertouch (channel, event.note, value);
            break;
        case Event::sustainEvent:
            juce::MPEInstrument::sustainPedal (channel, event.value != 0);
            break;
        case Event::sostenutoEvent:
            juce::MPEInstrument::sostenutoPedal (channel, event.value != 0);
            break;
        case Event::resetEvent:
            // Sent through the base's MIDI parser so that JUCE picks the notes: in legacy mode
            // those on this channel, with zones the whole zone if this is its master channel.
            juce::MPEInstrument::processNextMidiEvent (juce::MidiMessage::allNotesOff (channel));
            break;
        case Event::releaseAllEvent:
            releaseAllNotes();
            // Everything has been released, so the destructor owes no note-offs for the keys
            // listed until now.
            keysDown.clear();
            break;
    }
}
} // namespace tessan
