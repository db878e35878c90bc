/*
 * Compares the project's MPE instruments with JUCE's own by feeding both the same pseudo-random
 * steps. After each step the recorded listener calls and the answers of the getters are turned
 * into text and compared, and the first difference is returned as a report. Recorders are attached
 * before the layout is set, so the calls made during setup count too. Separate tests check that a
 * full keyboard allocates nothing and that the display FIFO serves one reader at a time.
 */
#include "synth/ZelFixedMPEInstrument.h"
#include "synth/ZelMPEInstrument.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
// JUCE leaves a note's total bend unset when it starts on a channel that lies
// in no active zone (the master channel of a zone without members), until a
// bend reaches it inside a zone. Each side's listener keeps the notes whose
// total is unset by that rule, and totals are compared only where they are set.
bool isInActiveZone (const juce::MPEInstrument& instrument, int channel)
{
    // Legacy mode has no zones, and JUCE works out the total bend there for every note it starts.
    if (instrument.isLegacyModeEnabled())
        return true;
    const auto layout = instrument.getZoneLayout();
    // isUsing alone is not enough: a zone without members still claims its master channel, and
    // that is just the case to be told apart here.
    return (layout.getLowerZone().isActive() && layout.getLowerZone().isUsing (channel)) ||
           (layout.getUpperZone().isActive() && layout.getUpperZone().isUsing (channel));
}

using UnsetTotals = std::set<juce::uint16>;

// Writes a note as text that is equal only if the compared fields are equal. Controller values are
// given as 14-bit integers, so no rounding hides a difference.
std::string describe (const juce::MPENote& n, const UnsetTotals& unset)
{
    if (!n.isValid())
        return "none";
    // Stays 0 for a note whose total is unset, so that an indeterminate value never reaches the
    // comparison.
    juce::uint64 bend = 0;
    // Copies the bits of the double, because std::to_string would print only six decimals and let
    // tiny differences through.
    if (unset.count (n.noteID) == 0)
        std::memcpy (&bend, &n.totalPitchbendInSemitones, sizeof (bend));
    return "id" + std::to_string (n.noteID) + " ch" + std::to_string (n.midiChannel) + " n" +
           std::to_string (n.initialNote) + " v" + std::to_string (n.noteOnVelocity.as14BitInt()) + " pb" +
           std::to_string (n.pitchbend.as14BitInt()) + " pr" + std::to_string (n.pressure.as14BitInt()) +
           " tb" + std::to_string (n.timbre.as14BitInt()) + " tb0" +
           std::to_string (n.initialTimbre.as14BitInt()) + " off" +
           std::to_string (n.noteOffVelocity.as14BitInt()) + " total" + std::to_string (bend) + " key" +
           std::to_string ((int) n.keyState);
}

// Every listener call, with the whole note as the listener sees it.
struct CallRecorder : juce::MPEInstrument::Listener
{
    // Keeps a reference only, so the instrument must outlive its recorder.
    explicit CallRecorder (const juce::MPEInstrument& i)
        : instrument (i)
    {
    }

    void noteAdded (juce::MPENote n) override
    {
        // The set is updated before the note is described, since describe consults it. The erase
        // also covers a note ID that was used before by a note with an unset total.
        if (isInActiveZone (instrument, n.midiChannel))
            unset.erase (n.noteID);
        else
            unset.insert (n.noteID);
        add ("added ", n);
    }
    void notePressureChanged (juce::MPENote n) override { add ("pressure ", n); }
    void notePitchbendChanged (juce::MPENote n) override
    {
        // A bend inside an active zone gives the note a real total from here on. Outside one the
        // note keeps the state it had.
        if (isInActiveZone (instrument, n.midiChannel))
            unset.erase (n.noteID);
        add ("pitchbend ", n);
    }
    void noteTimbreChanged (juce::MPENote n) override { add ("timbre ", n); }
    void noteKeyStateChanged (juce::MPENote n) override { add ("key ", n); }
    void noteReleased (juce::MPENote n) override { add ("released ", n); }
    void zoneLayoutChanged() override { calls.push_back ("layout"); }

    void add (const char* what, const juce::MPENote& n) { calls.push_back (what + describe (n, unset)); }
    // Hands over the calls and leaves the list empty, so each step is compared by its own calls.
    std::vector<std::string> take() { return std::exchange (calls, {}); }

    const juce::MPEInstrument& instrument;
    // Each recorder has its own set, fed by its own instrument's calls, so a missing call shows up
    // on one side only.
    UnsetTotals unset;
    std::vector<std::string> calls;
};

// What every getter answers, in one text.
template <typename Instrument>
std::string answers (const Instrument& instrument, const UnsetTotals& unset)
{
    // Hides the free function of the same name to pass the set along; the :: inside reaches the
    // free one and prevents a call to itself.
    const auto describe = [&] (const juce::MPENote& n) { return ::describe (n, unset); };
    std::string s = "playing " + std::to_string (instrument.getNumPlayingNotes()) + ":";
    for (int i = 0; i < instrument.getNumPlayingNotes(); ++i)
    {
        // Notes are fetched by index, so the order in which an instrument keeps them is part of
        // the comparison.
        const auto note = instrument.getNote (i);
        s += " [" + describe (note) + "]";
        s += " byKey " + describe (instrument.getNote (note.midiChannel, note.initialNote));
        s += " byID " + describe (instrument.getNoteWithID (note.noteID));
        s += " other " + describe (instrument.getMostRecentNoteOtherThan (note));
    }
    // One past the last note must give an invalid note, written as "none", and not an error.
    s += " | past end " + describe (instrument.getNote (instrument.getNumPlayingNotes()));
    for (int channel = 1; channel <= 16; ++channel)
        s += " recent" + std::to_string (channel) + " " + describe (instrument.getMostRecentNote (channel));
    s += " | member/master/using";
    for (int channel = 1; channel <= 16; ++channel)
        s += " " + std::to_string (instrument.isMemberChannel (channel)) +
             std::to_string (instrument.isMasterChannel (channel)) +
             std::to_string (instrument.isUsingChannel (channel));
    return s;
}

struct Layout
{
    const char* name;
    std::function<void (juce::MPEZoneLayout&)> zones; // empty: legacy mode
    // Read only when zones is empty, like the channel range.
    int legacyBend;
    // The end is exclusive, as in juce::Range: { 1, 17 } means channels 1 to 16 and { 3, 10 }
    // channels 3 to 9.
    juce::Range<int> legacyChannels;
};

using Mode = juce::MPEInstrument::TrackingMode;

// One step of a stream: a MIDI message, or a direct call on the instrument.
struct Step
{
    // Used only while call is 0; the direct calls take channel, note and value instead.
    juce::MidiMessage message;
    int call = 0; // 0 message, 1 releaseAllNotes, 2 noteOn, 3 noteOff, 4 pitchbend (direct calls)
    int channel = 1, note = 0, value = 0;

    std::string text() const
    {
        if (call == 0)
            return message.getDescription().toStdString();
        return "call " + std::to_string (call) + " ch" + std::to_string (channel) + " n" +
               std::to_string (note) + " v" + std::to_string (value);
    }
};

// Seeded streams: notes on a few keys (so that keys repeat, pedals catch
// them and chords build up), velocity-0 note-offs, wheels, pressure, timbre
// with and without LSBs, pedals, poly aftertouch, resets, zone messages.
std::vector<Step> makeStream (juce::int64 seed, int length)
{
    // The stream is built once per run and given to both instruments. The order in which C++
    // evaluates call arguments is open, so another compiler may draw another stream from the same
    // seed, but both sides still get the same one.
    juce::Random random (seed);
    std::vector<Step> steps;
    const auto channel = [&] { return 1 + random.nextInt (16); };
    const auto key = [&] { return 48 + random.nextInt (24); };
    for (int i = 0; i < length; ++i)
    {
        Step s;
        // Cuts 0 to 99 into shares: 30 % note-ons, 20 % note-offs, 3 % note-ons with velocity 0,
        // and so on down to 4 % zone messages.
        const int kind = random.nextInt (100);
        if (kind < 30)
            s.message =
                juce::MidiMessage::noteOn (channel(), key(), (juce::uint8) (1 + random.nextInt (127)));
        else if (kind < 50)
            s.message = juce::MidiMessage::noteOff (channel(), key(), (juce::uint8) random.nextInt (128));
        else if (kind < 53)
            s.message = juce::MidiMessage::noteOn (channel(), key(), (juce::uint8) 0);
        else if (kind < 61)
            s.message = juce::MidiMessage::pitchWheel (channel(), random.nextInt (16384));
        else if (kind < 67)
            s.message = juce::MidiMessage::channelPressureChange (channel(), random.nextInt (128));
        else if (kind < 72)
            s.message = juce::MidiMessage::controllerEvent (channel(), 74, random.nextInt (128));
        else if (kind < 75)
            s.message = juce::MidiMessage::controllerEvent (channel(), 70, random.nextInt (128));
        else if (kind < 77)
            s.message = juce::MidiMessage::controllerEvent (channel(), random.nextBool() ? 102 : 106,
                                                            random.nextInt (128));
        else if (kind < 83)
            s.message = juce::MidiMessage::controllerEvent (channel(), 64, random.nextBool() ? 127 : 0);
        else if (kind < 86)
            s.message = juce::MidiMessage::controllerEvent (channel(), 66, random.nextBool() ? 127 : 0);
        else if (kind < 89)
            s.message = juce::MidiMessage::aftertouchChange (channel(), key(), random.nextInt (128));
        else if (kind < 91)
            s.message = juce::MidiMessage::allNotesOff (channel());
        else if (kind < 92)
            s.message = juce::MidiMessage::controllerEvent (channel(), 121, 0);
        else if (kind < 93)
            s.call = 1;
        else if (kind < 96)
        {
            // Gives 2, 3 or 4: noteOn, noteOff or pitchbend called directly, with 14-bit values
            // that a MIDI note velocity cannot carry.
            s.call = 2 + random.nextInt (3);
            s.channel = channel();
            s.note = key();
            s.value = random.nextInt (16384);
        }
        else
        {
            // A zone message as MIDI: the layout changes under held notes.
            const auto buffer = random.nextBool() ? juce::MPEMessages::setLowerZone (random.nextInt (16))
                                                  : juce::MPEMessages::setUpperZone (random.nextInt (16));
            // A zone message consists of several MIDI messages. Each becomes a step of its own, so
            // the instruments are also compared while the message is only partly received, and the
            // stream grows longer than length.
            for (const auto event : buffer)
            {
                Step z;
                z.message = event.getMessage();
                steps.push_back (z);
            }
            continue;
        }
        steps.push_back (s);
    }
    return steps;
}

// A template, so that calls go to the members of the concrete class even where JUCE's are not
// virtual. Call 4, pitchbend, lands in the default branch.
template <typename Instrument>
void apply (Instrument& instrument, const Step& s)
{
    switch (s.call)
    {
        case 0:
            instrument.processNextMidiEvent (s.message);
            break;
        case 1:
            instrument.releaseAllNotes();
            break;
        case 2:
            instrument.noteOn (s.channel, s.note, juce::MPEValue::from14BitInt (s.value));
            break;
        case 3:
            instrument.noteOff (s.channel, s.note, juce::MPEValue::from14BitInt (s.value));
            break;
        default:
            instrument.pitchbend (s.channel, juce::MPEValue::from14BitInt (s.value));
            break;
    }
}

// Brings an instrument to its starting state. The modes are given in the order pitchbend,
// pressure, timbre, and are set after the layout for both instruments.
template <typename Instrument>
void setUp (Instrument& instrument, const Layout& layout, const std::array<Mode, 3>& modes)
{
    if (layout.zones)
    {
        juce::MPEZoneLayout zones;
        layout.zones (zones);
        instrument.setZoneLayout (zones);
    }
    else
    {
        instrument.enableLegacyMode (layout.legacyBend, layout.legacyChannels);
    }
    instrument.setPitchbendTrackingMode (modes[0]);
    instrument.setPressureTrackingMode (modes[1]);
    instrument.setTimbreTrackingMode (modes[2]);
}

const std::vector<Layout>& layouts()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static const std::vector<Layout> all{
        { "legacy, all channels", {}, 2, { 1, 17 } },
        { "legacy, channels 3-9, bend 48", {}, 48, { 3, 10 } },
        { "lower zone of 15", [] (juce::MPEZoneLayout& z) { z.setLowerZone (15, 48, 2); }, 0, {} },
        { "lower 7 and upper 7",
          [] (juce::MPEZoneLayout& z)
          {
              // Seven members and a master on each side take up all 16 channels. The zone of 5
              // below leaves channels 1 to 10 outside any zone, which exercises notes that belong
              // to none.
              z.setLowerZone (7, 24, 12);
              z.setUpperZone (7, 48, 2);
          },
          0,
          {} },
        { "upper zone of 5", [] (juce::MPEZoneLayout& z) { z.setUpperZone (5, 96, 0); }, 0, {} },
    };
    return all;
}

// Feeds one stream into JUCE's instrument and into ours, and returns the
// first difference in listener calls or getter answers, or "".
template <typename Ours>
std::string firstDifference (const Layout& layout, const std::array<Mode, 3>& modes, juce::int64 seed,
                             Ours& ours)
{
    juce::MPEInstrument reference;
    CallRecorder referenceCalls (reference), ourCalls (ours);
    // Listening starts before setUp, so the calls it causes are compared together with those of
    // the first step.
    reference.addListener (&referenceCalls);
    ours.addListener (&ourCalls);
    setUp (reference, layout, modes);
    setUp (ours, layout, modes);

#ifdef TAVORI_SANITIZER_BUILD
    // A shorter stream, because sanitizer builds run much slower and the text of all the getters
    // is built after every step.
    const auto stream = makeStream (seed, 300);
#else
    const auto stream = makeStream (seed, 1000);
#endif
    // Runs one round more than there are steps; that round has no message to apply.
    for (size_t i = 0; i <= stream.size(); ++i)
    {
        // The last round changes the layout with notes held.
        if (i == stream.size())
        {
            juce::MPEZoneLayout zones;
            zones.setLowerZone (3);
            reference.setZoneLayout (zones);
            ours.setZoneLayout (zones);
        }
        else
        {
            apply (reference, stream[i]);
            apply (ours, stream[i]);
        }

        // Both lists are emptied on every round, even when they match, so calls never spill into
        // the next step.
        const auto expectedCalls = referenceCalls.take();
        const auto calls = ourCalls.take();
        const auto at =
            "step " + std::to_string (i) + " (" + (i < stream.size() ? stream[i].text() : "layout") + ")";
        // Calls are compared before getters, and the first difference ends the run: once the two
        // states have parted, later differences would only be consequences.
        if (calls != expectedCalls)
        {
            std::string text = at + ": JUCE called";
            for (const auto& c : expectedCalls)
                text += "\n  " + c;
            text += "\nours called";
            for (const auto& c : calls)
                text += "\n  " + c;
            return text;
        }
        const auto expected = answers (reference, referenceCalls.unset);
        const auto got = answers (ours, ourCalls.unset);
        if (got != expected)
            return at + ":\nJUCE answers " + expected + "\nours answer  " + got;
    }
    ours.removeListener (&ourCalls);
    return {};
}

// Each row is one run's pitchbend, pressure and timbre mode. The pitchbend column goes through all
// four modes, while the other two vary against it.
const std::array<std::array<Mode, 3>, 4> trackingModes{ {
    { juce::MPEInstrument::lastNotePlayedOnChannel, juce::MPEInstrument::lastNotePlayedOnChannel,
      juce::MPEInstrument::lastNotePlayedOnChannel },
    { juce::MPEInstrument::allNotesOnChannel, juce::MPEInstrument::lastNotePlayedOnChannel,
      juce::MPEInstrument::allNotesOnChannel },
    { juce::MPEInstrument::lowestNoteOnChannel, juce::MPEInstrument::highestNoteOnChannel,
      juce::MPEInstrument::allNotesOnChannel },
    { juce::MPEInstrument::highestNoteOnChannel, juce::MPEInstrument::allNotesOnChannel,
      juce::MPEInstrument::lowestNoteOnChannel },
} };

// The same seeded streams into JUCE's instrument and ours, every layout with
// every mix of tracking modes: the same listener calls with the same notes,
// and the same answers from every getter, after every step.
TEST (ZelFixedMPEInstrument, AnswersAsJUCEsInstrumentDoesForRandomStreams)
{
    juce::int64 seed = 1;
    for (const auto& layout : layouts())
        for (const auto& modes : trackingModes)
        {
            SCOPED_TRACE (std::string (layout.name) + ", modes " + std::to_string ((int) modes[0]) +
                          std::to_string ((int) modes[1]) + std::to_string ((int) modes[2]) + ", seed " +
                          std::to_string (seed));
            // A new instrument for each of the 5 * 4 = 20 runs, so no notes or modes carry over.
            // The seed rises with each run and stands in the trace, so a failing run can be
            // repeated alone.
            tessan::ZelFixedMPEInstrument ours;
            EXPECT_EQ (firstDifference (layout, modes, seed, ours), "");
            ++seed;
        }
}

// The synthesiser's instrument in polyphonic MPE mode passes every note
// straight on, so it too answers as JUCE's does.
TEST (ZelFixedMPEInstrument, ThePolyphonicMPEInstrumentAnswersAsJUCEsDoes)
{
    // Starts away from the seeds 1 to 20 of the test above, so these layouts meet other streams.
    juce::int64 seed = 100;
    for (const auto& layout : layouts())
    {
        SCOPED_TRACE (std::string (layout.name) + ", seed " + std::to_string (seed));
        tessan::ZelMPEInstrument ours;
        // Both flags are needed for notes to pass straight on, and the comparison with JUCE holds
        // only then.
        ours.mono = false;
        ours.mpeMode = true;
        EXPECT_EQ (firstDifference (layout, trackingModes[1], seed, ours), "");
        ++seed;
    }
}

// Every key of every channel held at once, pedals down and up, and all of it
// released: nothing allocates.
TEST (ZelFixedMPEInstrument, AFullKeyboardOnEveryChannelAllocatesNothing)
{
    using tavori::test::AllocationCounter;
    tessan::ZelFixedMPEInstrument instrument;
    instrument.enableLegacyMode (2);
    // With this mode one pressure message has to update all 128 notes held on its channel, not
    // just the last one. The setup comes before the counter is reset, so its own allocations are
    // not counted.
    instrument.setPressureTrackingMode (juce::MPEInstrument::allNotesOnChannel);

    AllocationCounter::reset();
    {
        const AllocationCounter::ScopedAudioThread audio;
        // The rounds differ in how they end, by releaseAllNotes or by an all-notes-off on each
        // channel. The second also shows that the storage can be filled again after a complete
        // release.
        for (int round = 0; round < 2; ++round)
        {
            // 16 * 128 = 2048 notes are held at once, the most that MIDI can address.
            for (int channel = 1; channel <= 16; ++channel)
                for (int note = 0; note < 128; ++note)
                    instrument.processNextMidiEvent (
                        juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100));
            for (int channel = 1; channel <= 16; ++channel)
            {
                instrument.processNextMidiEvent (juce::MidiMessage::channelPressureChange (channel, 90));
                instrument.processNextMidiEvent (juce::MidiMessage::controllerEvent (channel, 64, 127));
            }
            // Only the even keys are let go, while the pedal still holds them. Raising the pedal
            // then ends those 1024 notes and leaves the 1024 odd ones for the release in bulk
            // below.
            for (int channel = 1; channel <= 16; ++channel)
                for (int note = 0; note < 128; note += 2)
                    instrument.processNextMidiEvent (juce::MidiMessage::noteOff (channel, note));
            for (int channel = 1; channel <= 16; ++channel)
                instrument.processNextMidiEvent (juce::MidiMessage::controllerEvent (channel, 64, 0));
            if (round == 0)
                instrument.releaseAllNotes();
            else
                for (int channel = 1; channel <= 16; ++channel)
                    instrument.processNextMidiEvent (juce::MidiMessage::allNotesOff (channel));
        }
    }
    EXPECT_EQ (AllocationCounter::getCount(), 0) << AllocationCounter::describeFirst();
    EXPECT_EQ (instrument.getNumPlayingNotes(), 0);
}

// The display FIFO: the attached reader gets what happened since it
// attached, a second reader is refused, a call made unmirrored is left out,
// and a full FIFO drops rather than grows.
TEST (ZelFixedMPEInstrument, TheDisplayFifoMirrorsOnlyForItsOneReader)
{
    using Event = tessan::ZelFixedMPEInstrument::DisplayEvent;
    tessan::ZelFixedMPEInstrument instrument;
    instrument.enableLegacyMode (2);
    std::array<Event, 16> events;

    // Nobody attached: nothing is kept.
    instrument.processNextMidiEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    ASSERT_TRUE (instrument.attachDisplay());
    EXPECT_FALSE (instrument.attachDisplay());
    // The note started before attaching is still playing but was not recorded, so the reader
    // begins with an empty queue.
    EXPECT_EQ (instrument.readDisplayEvents (events.data(), 16), 0);

    instrument.processNextMidiEvent (juce::MidiMessage::pitchWheel (1, 0));
    // The note does start, but leaves no event: exactly two events are read below, the wheel
    // before it and the note-off after it.
    instrument.callUnmirrored ([&] { instrument.noteOn (1, 62, juce::MPEValue::from7BitInt (10)); });
    instrument.processNextMidiEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 20));
    ASSERT_EQ (instrument.readDisplayEvents (events.data(), 16), 2);
    EXPECT_EQ (events[0].kind, Event::pitchbendEvent);
    EXPECT_EQ (events[0].value, 0);
    EXPECT_EQ (events[1].kind, Event::noteOffEvent);
    EXPECT_EQ (events[1].note, 60);
    // A 7-bit velocity is stored as 14 bits, so the expected value goes through the same
    // conversion.
    EXPECT_EQ (events[1].value, juce::MPEValue::from7BitInt (20).as14BitInt());

    // Writes ten events more than the FIFO's size while nobody reads. The remainder keeps the
    // wheel value within its 14 bits. The check asks for some drops and not for an exact number.
    for (int i = 0; i < tessan::ZelFixedMPEInstrument::displayFifoSize + 10; ++i)
        instrument.processNextMidiEvent (juce::MidiMessage::pitchWheel (1, i % 16384));
    EXPECT_GT (instrument.getNumDroppedDisplayEvents(), 0);

    // Detaching frees the one place for a reader. The next one must find neither the events left
    // unread above nor the old count of drops.
    instrument.detachDisplay();
    ASSERT_TRUE (instrument.attachDisplay());
    EXPECT_EQ (instrument.readDisplayEvents (events.data(), 16), 0) << "an earlier reader's events are gone";
    EXPECT_EQ (instrument.getNumDroppedDisplayEvents(), 0);
}
} // namespace
