/*
 * Keeps the sounding MPE notes in a fixed array, in the order they started, and tells listeners
 * when one starts, changes or ends. A MIDI message enters through processNextMidiEvent; JUCE's
 * base parses it and calls back into the virtual handlers here, such as noteOn, pitchbend and
 * sustainPedal. These take the lock, copy the event to the display FIFO through mirror, edit the
 * array and call the listeners with the lock still held. The last value of each dimension and the
 * pedal flags are kept per channel, apart from the notes, and give a new note its starting state.
 * The private helpers below take no lock themselves and rely on their caller holding it.
 */
#include "synth/ZelFixedMPEInstrument.h"

namespace tessan
{
namespace
{
// What JUCE puts on a note that ends without a note-off of its own.
juce::MPEValue defaultNoteOffVelocity() noexcept
{
    // 64 is the centre of the 7-bit scale and becomes 8192 on the 14-bit one.
    return juce::MPEValue::from7BitInt (64);
}
} // namespace

ZelFixedMPEInstrument::ZelFixedMPEInstrument()
{
    resetLastReceivedValues();
}

ZelFixedMPEInstrument::~ZelFixedMPEInstrument() = default;

//==============================================================================
void ZelFixedMPEInstrument::resetLastReceivedValues() noexcept
{
    // Pressure starts at 0, the other dimensions at the centre.
    dimensions[pitchbendDimension].lastValueReceivedOnChannel.fill (juce::MPEValue::centreValue());
    // A default MPEValue is the centre, so without this fill a first note would start at half
    // pressure.
    dimensions[pressureDimension].lastValueReceivedOnChannel.fill (juce::MPEValue::minValue());
    dimensions[timbreDimension].lastValueReceivedOnChannel.fill (juce::MPEValue::centreValue());
}

// Returns a reference, so the same call serves to compare a dimension and to overwrite it.
juce::MPEValue& ZelFixedMPEInstrument::valueOf (juce::MPENote& note, DimensionIndex d) noexcept
{
    switch (d)
    {
        case pressureDimension:
            return note.pressure;
        case timbreDimension:
            return note.timbre;
        case pitchbendDimension:
        default:
            return note.pitchbend;
    }
}

// True while the key itself is pressed, with or without a pedal. A note that sounds on through the
// pedal alone (sustained) does not count, so the searches for a channel's held keys pass over it.
bool ZelFixedMPEInstrument::isKeyDown (const juce::MPENote& note) noexcept
{
    return note.keyState == juce::MPENote::keyDown || note.keyState == juce::MPENote::keyDownAndSustained;
}

//==============================================================================
void ZelFixedMPEInstrument::setZoneLayout (juce::MPEZoneLayout newLayout)
{
    // The notes end while the old layout is still in force, so listeners hear the releases before
    // zoneLayoutChanged.
    releaseAllNotes();

    const juce::ScopedLock sl (lock);
    // Compared before the base call, which overwrites the old layout. Listeners added here are not
    // in the base's own list, so they have to be told from here.
    const bool changed = juce::MPEInstrument::getZoneLayout() != newLayout;
    juce::MPEInstrument::setZoneLayout (newLayout);

    if (changed)
        callListeners ([] (Listener& l) { l.zoneLayoutChanged(); });
}

void ZelFixedMPEInstrument::enableLegacyMode (int pitchbendRange, juce::Range<int> channelRange)
{
    // With legacy mode already on, both arguments are ignored: a call with range 12 leaves a range
    // of 2 at 2. The two setters below change the settings in that state.
    if (isLegacyModeEnabled())
        return;

    releaseAllNotes();

    const juce::ScopedLock sl (lock);
    juce::MPEInstrument::enableLegacyMode (pitchbendRange, channelRange);
    callListeners ([] (Listener& l) { l.zoneLayoutChanged(); });
}

// The range is half-open, as juce::Range is: Range (1, 17) covers channels 1 to 16.
void ZelFixedMPEInstrument::setLegacyModeChannelRange (juce::Range<int> channelRange)
{
    releaseAllNotes();

    const juce::ScopedLock sl (lock);
    const bool changed = getLegacyModeChannelRange() != channelRange;
    juce::MPEInstrument::setLegacyModeChannelRange (channelRange);

    if (changed)
        callListeners ([] (Listener& l) { l.zoneLayoutChanged(); });
}

void ZelFixedMPEInstrument::setLegacyModePitchbendRange (int pitchbendRange)
{
    // The total bend stored in a note was worked out with the old range and is not recalculated
    // here, so the notes end first.
    releaseAllNotes();

    const juce::ScopedLock sl (lock);
    const bool changed = getLegacyModePitchbendRange() != pitchbendRange;
    juce::MPEInstrument::setLegacyModePitchbendRange (pitchbendRange);

    if (changed)
        callListeners ([] (Listener& l) { l.zoneLayoutChanged(); });
}

void ZelFixedMPEInstrument::setPressureTrackingMode (TrackingMode modeToUse)
{
    const juce::ScopedLock sl (lock);
    // Takes effect with the next pressure message on a member channel; notes already sounding keep
    // their values. The same goes for the two setters below.
    dimensions[pressureDimension].trackingMode = modeToUse;
}

void ZelFixedMPEInstrument::setPitchbendTrackingMode (TrackingMode modeToUse)
{
    const juce::ScopedLock sl (lock);
    dimensions[pitchbendDimension].trackingMode = modeToUse;
}

void ZelFixedMPEInstrument::setTimbreTrackingMode (TrackingMode modeToUse)
{
    const juce::ScopedLock sl (lock);
    dimensions[timbreDimension].trackingMode = modeToUse;
}

//==============================================================================
void ZelFixedMPEInstrument::processNextMidiEvent (const juce::MidiMessage& message)
{
    // The lock is re-entrant, which this relies on: the base calls the handlers below from inside
    // this call, and each of them takes the lock again.
    const juce::ScopedLock sl (lock);

    // JUCE's base follows the zone messages and the LSBs and calls the
    // handlers above; its own reset works on its empty list.
    juce::MPEInstrument::processNextMidiEvent (message);

    if (message.isResetAllControllers() || message.isAllNotesOff())
        resetChannel (message.getChannel());
}

// Ends notes and nothing more: the pedal flags and the last received values stay as they are. In
// MPE mode a reset on a member channel matches neither branch, so it changes nothing and is not
// mirrored.
void ZelFixedMPEInstrument::resetChannel (int midiChannel)
{
    // Legacy mode: per MIDI channel in the range. MPE: per zone, on its master channel.
    if (isLegacyModeEnabled() && getLegacyModeChannelRange().contains (midiChannel))
    {
        mirror (DisplayEvent::resetEvent, midiChannel, 0, 0);
        // Counts down because releaseAndRemove closes the gap by moving later notes one place
        // forward. Removing index 1 of A, B, C puts C at 1, and the loop goes on at 0 without
        // skipping a note.
        for (int i = numNotes; --i >= 0;)
            if (notes[(size_t) i].midiChannel == midiChannel)
                releaseAndRemove (i, defaultNoteOffVelocity());
    }
    else if (isMasterChannel (midiChannel))
    {
        mirror (DisplayEvent::resetEvent, midiChannel, 0, 0);
        const auto layout = juce::MPEInstrument::getZoneLayout();
        // A master channel is 1 for the lower zone or 16 for the upper one, so one comparison
        // picks the zone. isUsing includes the master channel, so notes played on it end too.
        const auto zone = midiChannel == 1 ? layout.getLowerZone() : layout.getUpperZone();

        for (int i = numNotes; --i >= 0;)
            if (zone.isUsing (notes[(size_t) i].midiChannel))
                releaseAndRemove (i, defaultNoteOffVelocity());
    }
}

// Listeners get the note in its final state while it is still in the list, so getNumPlayingNotes
// still counts it during the call. The removal comes last, because after it the slot, and the
// reference to it, may hold the next note.
void ZelFixedMPEInstrument::releaseAndRemove (int index, juce::MPEValue noteOffVelocity)
{
    auto& note = notes[(size_t) index];
    note.keyState = juce::MPENote::off;
    note.noteOffVelocity = noteOffVelocity;
    callListeners ([&] (Listener& l) { l.noteReleased (note); });
    removeNoteAt (index);
}

//==============================================================================
void ZelFixedMPEInstrument::noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue midiNoteOnVelocity)
{
    // Past this test midiChannel - 1 is within 0..15 and can index the per-channel arrays.
    if (!isValidChannel (midiChannel) || !isUsingChannel (midiChannel))
        return;

    const juce::ScopedLock sl (lock);
    mirror (DisplayEvent::noteOnEvent, midiChannel, midiNoteNumber, midiNoteOnVelocity.as14BitInt());

    // Built while an earlier note of the same key is still in the list. In MPE mode a held one
    // makes initialValueForNewNote return the defaults, so key 60 played again during a bend
    // starts unbent; with the release moved up, it would take over the channel's last bend.
    juce::MPENote newNote (midiChannel, midiNoteNumber, midiNoteOnVelocity,
                           initialValueForNewNote (midiChannel, pitchbendDimension),
                           initialValueForNewNote (midiChannel, pressureDimension),
                           initialValueForNewNote (midiChannel, timbreDimension),
                           isMemberChannelSustained[(size_t) midiChannel - 1]
                               ? juce::MPENote::keyDownAndSustained
                               : juce::MPENote::keyDown);
    // JUCE's note leaves it unset; a note in no active zone keeps no bend.
    newNote.totalPitchbendInSemitones = 0.0;
    // Brings in the bend range and, in a zone, the master channel's current bend, so that
    // listeners receive a finished total with noteAdded.
    updateNoteTotalPitchbend (newNote);

    // The same key again: the sounding one ends, and the new one starts.
    const int playing = findNote (midiChannel, midiNoteNumber);
    // Ending the old note first keeps each channel and key pair unique in the list. findNote and
    // the maxNotes bound of 16 * 128 = 2048 both depend on that.
    if (playing >= 0)
        releaseAndRemove (playing, defaultNoteOffVelocity());

    if (numNotes >= maxNotes)
    {
        // Only note numbers outside 0..127 get here.
        jassertfalse;
        return;
    }

    // Appending keeps the list in starting order, which the searches for the latest note rely on.
    // The note is counted before the listeners are called, so they already find it in the list.
    notes[(size_t) numNotes++] = newNote;
    callListeners ([&] (Listener& l) { l.noteAdded (newNote); });
}

void ZelFixedMPEInstrument::noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue midiNoteOffVelocity)
{
    const juce::ScopedLock sl (lock);

    // With no notes there is nothing to end, so the event is not mirrored either.
    if (numNotes == 0 || !isValidChannel (midiChannel) || !isUsingChannel (midiChannel))
        return;

    mirror (DisplayEvent::noteOffEvent, midiChannel, midiNoteNumber, midiNoteOffVelocity.as14BitInt());

    const int index = findNote (midiChannel, midiNoteNumber);
    if (index < 0)
        return;

    auto& note = notes[(size_t) index];
    // A note held by the pedal outlives its key: it becomes sustained and stays in the list until
    // handleSustainOrSostenuto sees the pedal go up.
    note.keyState =
        note.keyState == juce::MPENote::keyDownAndSustained ? juce::MPENote::sustained : juce::MPENote::off;
    note.noteOffVelocity = midiNoteOffVelocity;

    // In MPE mode a channel without a held key starts its next note from the defaults.
    if (!isLegacyModeEnabled() && findLastNotePlayed (midiChannel) < 0)
    {
        // The key state was changed above, so findLastNotePlayed no longer counts this key.
        // Without the reset, a bend left over at the release would pass to the channel's next note
        // through initialValueForNewNote. Legacy mode keeps the values, since there they belong to
        // the whole channel.
        const auto c = (size_t) midiChannel - 1;
        dimensions[pressureDimension].lastValueReceivedOnChannel[c] = juce::MPEValue::minValue();
        dimensions[pitchbendDimension].lastValueReceivedOnChannel[c] = juce::MPEValue::centreValue();
        dimensions[timbreDimension].lastValueReceivedOnChannel[c] = juce::MPEValue::centreValue();
    }

    if (note.keyState == juce::MPENote::off)
    {
        callListeners ([&] (Listener& l) { l.noteReleased (note); });
        removeNoteAt (index);
    }
    else
    {
        callListeners ([&] (Listener& l) { l.noteKeyStateChanged (note); });
    }
}

//==============================================================================
void ZelFixedMPEInstrument::pitchbend (int midiChannel, juce::MPEValue value)
{
    const juce::ScopedLock sl (lock);
    // Mirrored even when nothing plays, because updateDimension stores the value for later notes
    // and a replaying instrument needs it as well.
    mirror (DisplayEvent::pitchbendEvent, midiChannel, 0, value.as14BitInt());
    updateDimension (midiChannel, pitchbendDimension, value);
}

void ZelFixedMPEInstrument::pressure (int midiChannel, juce::MPEValue value)
{
    const juce::ScopedLock sl (lock);
    mirror (DisplayEvent::pressureEvent, midiChannel, 0, value.as14BitInt());
    updateDimension (midiChannel, pressureDimension, value);
}

void ZelFixedMPEInstrument::timbre (int midiChannel, juce::MPEValue value)
{
    const juce::ScopedLock sl (lock);
    mirror (DisplayEvent::timbreEvent, midiChannel, 0, value.as14BitInt());
    updateDimension (midiChannel, timbreDimension, value);
}

void ZelFixedMPEInstrument::polyAftertouch (int midiChannel, int midiNoteNumber, juce::MPEValue value)
{
    const juce::ScopedLock sl (lock);
    mirror (DisplayEvent::polyAftertouchEvent, midiChannel, midiNoteNumber, value.as14BitInt());

    // Changes the pressure of the matching note alone and leaves the channel's last value
    // untouched, so a later note does not start from it. An unchanged value causes no callback.
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];

        if (note.midiChannel == midiChannel && note.initialNote == midiNoteNumber && note.pressure != value)
        {
            note.pressure = value;
            callDimensionChanged (note, pressureDimension);
        }
    }
}

// Needs a channel within 1..16, which noteOn has checked by the time it calls this.
juce::MPEValue ZelFixedMPEInstrument::initialValueForNewNote (int midiChannel,
                                                              DimensionIndex d) const noexcept
{
    // In MPE mode a second note on a channel starts from the defaults.
    if (!isLegacyModeEnabled() && findLastNotePlayed (midiChannel) >= 0)
        return d == pressureDimension ? juce::MPEValue::minValue() : juce::MPEValue::centreValue();

    // This is how a bend, pressure or timbre sent just before the note-on reaches the note. In
    // legacy mode it applies with other keys held as well, so a new note joins them at the current
    // bend.
    return dimensions[(size_t) d].lastValueReceivedOnChannel[(size_t) midiChannel - 1];
}

void ZelFixedMPEInstrument::updateDimension (int midiChannel, DimensionIndex d, juce::MPEValue value)
{
    if (!isValidChannel (midiChannel))
        return;

    auto& dimension = dimensions[(size_t) d];
    // Stored before any note is touched and before the early return. A master bend reaches the
    // notes by way of updateNoteTotalPitchbend, which reads it from this array, and a note started
    // later takes its first value from here.
    dimension.lastValueReceivedOnChannel[(size_t) midiChannel - 1] = value;

    if (numNotes == 0)
        return;

    // In legacy mode every channel in the range counts as a member channel and there is no master
    // channel.
    if (isMemberChannel (midiChannel))
    {
        // This mode also reaches notes held by the pedal alone. The other modes go through
        // findNote, which looks at held keys, so a sustained note keeps its last value there.
        if (dimension.trackingMode == allNotesOnChannel)
        {
            for (int i = numNotes; --i >= 0;)
                if (notes[(size_t) i].midiChannel == midiChannel)
                    updateDimensionForNote (notes[(size_t) i], d, value);
        }
        else
        {
            const int index = findNote (midiChannel, dimension.trackingMode);
            if (index >= 0)
                updateDimensionForNote (notes[(size_t) index], d, value);
        }
    }
    else if (isMasterChannel (midiChannel))
    {
        updateDimensionMaster (midiChannel == 1, d, value);
    }
}

void ZelFixedMPEInstrument::updateDimensionMaster (bool isLowerZone, DimensionIndex d, juce::MPEValue value)
{
    const auto layout = juce::MPEInstrument::getZoneLayout();
    const auto zone = isLowerZone ? layout.getLowerZone() : layout.getUpperZone();

    if (!zone.isActive())
        return;

    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];

        if (!zone.isUsing (note.midiChannel))
            continue;

        // The value is not used for a bend: it is already stored, and the total is rebuilt from
        // the stored one. Pressure and timbre work differently, in that the master's value
        // replaces the note's own until the next message for either.
        if (d == pitchbendDimension)
        {
            // The master bend leaves the note's own bend and changes its total.
            updateNoteTotalPitchbend (note);
            callListeners ([&] (Listener& l) { l.notePitchbendChanged (note); });
        }
        else if (valueOf (note, d) != value)
        {
            valueOf (note, d) = value;
            callDimensionChanged (note, d);
        }
    }
}

void ZelFixedMPEInstrument::updateDimensionForNote (juce::MPENote& note, DimensionIndex d,
                                                    juce::MPEValue value)
{
    if (valueOf (note, d) == value)
        return;

    valueOf (note, d) = value;
    // The total has to follow before the callback, because listeners are handed the note with both
    // figures in it.
    if (d == pitchbendDimension)
        updateNoteTotalPitchbend (note);

    callDimensionChanged (note, d);
}

void ZelFixedMPEInstrument::callDimensionChanged (const juce::MPENote& note, DimensionIndex d)
{
    switch (d)
    {
        case pressureDimension:
            callListeners ([&] (Listener& l) { l.notePressureChanged (note); });
            break;
        case timbreDimension:
            callListeners ([&] (Listener& l) { l.noteTimbreChanged (note); });
            break;
        case pitchbendDimension:
            callListeners ([&] (Listener& l) { l.notePitchbendChanged (note); });
            break;
    }
}

// Legacy mode scales the note's own bend, from -1 to 1, by a single range: full bend up with a
// range of 2 gives +2 semitones.
void ZelFixedMPEInstrument::updateNoteTotalPitchbend (juce::MPENote& note) const noexcept
{
    if (isLegacyModeEnabled())
    {
        note.totalPitchbendInSemitones =
            note.pitchbend.asSignedFloat() * (float) getLegacyModePitchbendRange();
        return;
    }

    const auto layout = juce::MPEInstrument::getZoneLayout();
    auto zone = layout.getLowerZone();

    if (!zone.isActive() || !zone.isUsing (note.midiChannel))
    {
        const auto upper = layout.getUpperZone();
        if (!upper.isActive() || !upper.isUsing (note.midiChannel))
            return; // in no zone

        zone = upper;
    }

    // A note played on the master channel itself has no bend of its own, so the master's bend is
    // not added to it twice.
    auto notePitchbendInSemitones = 0.0f;
    if (zone.isUsingChannelAsMemberChannel (note.midiChannel))
        notePitchbendInSemitones = note.pitchbend.asSignedFloat() * (float) zone.perNotePitchbendRange;

    const auto& master =
        dimensions[pitchbendDimension].lastValueReceivedOnChannel[(size_t) zone.getMasterChannel() - 1];
    const auto masterPitchbendInSemitones = master.asSignedFloat() * (float) zone.masterPitchbendRange;

    // With a per-note range of 48 and a master range of 2, a note bent fully up under a master
    // bent fully down gets 48 - 2 = 46 semitones.
    note.totalPitchbendInSemitones = notePitchbendInSemitones + masterPitchbendInSemitones;
}

//==============================================================================
void ZelFixedMPEInstrument::sustainPedal (int midiChannel, bool isDown)
{
    const juce::ScopedLock sl (lock);
    mirror (DisplayEvent::sustainEvent, midiChannel, 0, isDown ? 1 : 0);
    handleSustainOrSostenuto (midiChannel, isDown, false);
}

void ZelFixedMPEInstrument::sostenutoPedal (int midiChannel, bool isDown)
{
    const juce::ScopedLock sl (lock);
    mirror (DisplayEvent::sostenutoEvent, midiChannel, 0, isDown ? 1 : 0);
    handleSustainOrSostenuto (midiChannel, isDown, true);
}

void ZelFixedMPEInstrument::handleSustainOrSostenuto (int midiChannel, bool isDown, bool isSostenuto)
{
    // Legacy mode: per MIDI channel in the range. MPE: per zone, on its master channel.
    const bool legacy = isLegacyModeEnabled();
    // In MPE mode a pedal message on a member channel stops here and leaves notes and flags alone.
    if (!isValidChannel (midiChannel) ||
        (legacy ? !getLegacyModeChannelRange().contains (midiChannel) : !isMasterChannel (midiChannel)))
        return;

    const auto layout = juce::MPEInstrument::getZoneLayout();
    const auto zone = midiChannel == 1 ? layout.getLowerZone() : layout.getUpperZone();

    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];

        if (legacy ? note.midiChannel != midiChannel : !zone.isUsing (note.midiChannel))
            continue;

        // One press runs through these states: key down, then pedal down gives
        // keyDownAndSustained; noteOff turns that into sustained; pedal up makes it off, and the
        // note is released below. If the pedal goes up first, the note returns to keyDown and
        // waits for its note-off.
        if (note.keyState == juce::MPENote::keyDown && isDown)
            note.keyState = juce::MPENote::keyDownAndSustained;
        else if (note.keyState == juce::MPENote::sustained && !isDown)
            note.keyState = juce::MPENote::off;
        else if (note.keyState == juce::MPENote::keyDownAndSustained && !isDown)
            note.keyState = juce::MPENote::keyDown;

        if (note.keyState == juce::MPENote::off)
        {
            callListeners ([&] (Listener& l) { l.noteReleased (note); });
            removeNoteAt (i);
        }
        else
        {
            // Called for every remaining note of the channel or zone, even when its state did not
            // change, as on a repeated pedal-down.
            callListeners ([&] (Listener& l) { l.noteKeyStateChanged (note); });
        }
    }

    // Sostenuto holds the notes that are down when it is pressed, so it must not mark the channels
    // for notes still to come.
    if (isSostenuto)
        return;

    // Notes started later on these channels start sustained.
    isMemberChannelSustained[(size_t) midiChannel - 1] = isDown;

    if (legacy)
        return;

    // Member channels count up from 2 in the lower zone and down from 15 in the upper one. With
    // five members these are 2 to 6 and 15 to 11, hence the two loop directions.
    if (zone.isLowerZone())
    {
        for (int c = zone.getFirstMemberChannel(); c <= zone.getLastMemberChannel(); ++c)
            isMemberChannelSustained[(size_t) c - 1] = isDown;
    }
    else
    {
        for (int c = zone.getFirstMemberChannel(); c >= zone.getLastMemberChannel(); --c)
            isMemberChannelSustained[(size_t) c - 1] = isDown;
    }
}

//==============================================================================
void ZelFixedMPEInstrument::releaseAllNotes()
{
    const juce::ScopedLock sl (lock);
    // Channel 0 stands for no particular channel, as the event concerns the whole list.
    mirror (DisplayEvent::releaseAllEvent, 0, 0, 0);

    // Every listener hears each release while the whole list still stands, as with JUCE.
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];
        note.keyState = juce::MPENote::off;
        note.noteOffVelocity = defaultNoteOffVelocity();
        callListeners ([&] (Listener& l) { l.noteReleased (note); });
    }

    // Resetting the count is enough: the old entries stay in the array, but each search stops at
    // numNotes. Pedal flags and last received values are kept.
    numNotes = 0;
}

//==============================================================================
int ZelFixedMPEInstrument::getNumPlayingNotes() const noexcept
{
    const juce::ScopedLock sl (lock);
    return numNotes;
}

// Index 0 is the note that started first. The result is a copy, so it stays usable after the lock
// is released but does not follow later changes. Since the list can shrink between
// getNumPlayingNotes and this call, an index past the end returns an empty note.
juce::MPENote ZelFixedMPEInstrument::getNote (int index) const noexcept
{
    const juce::ScopedLock sl (lock);
    if (index < 0 || index >= numNotes)
        return {};
    return notes[(size_t) index];
}

juce::MPENote ZelFixedMPEInstrument::getNote (int midiChannel, int midiNoteNumber) const noexcept
{
    const juce::ScopedLock sl (lock);
    const int index = findNote (midiChannel, midiNoteNumber);
    return index >= 0 ? notes[(size_t) index] : juce::MPENote();
}

juce::MPENote ZelFixedMPEInstrument::getNoteWithID (juce::uint16 noteID) const noexcept
{
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < numNotes; ++i)
        if (notes[(size_t) i].noteID == noteID)
            return notes[(size_t) i];
    return {};
}

juce::MPENote ZelFixedMPEInstrument::getMostRecentNote (int midiChannel) const noexcept
{
    const juce::ScopedLock sl (lock);
    // Looks at held keys on this one channel; a note left to the pedal is not returned.
    const int index = findLastNotePlayed (midiChannel);
    return index >= 0 ? notes[(size_t) index] : juce::MPENote();
}

juce::MPENote
ZelFixedMPEInstrument::getMostRecentNoteOtherThan (juce::MPENote otherThanThisNote) const noexcept
{
    const juce::ScopedLock sl (lock);
    // Unlike getMostRecentNote, this covers all channels and includes notes held by the pedal
    // alone. MPENote compares by note ID, so an older copy of the note still matches.
    for (int i = numNotes; --i >= 0;)
        if (notes[(size_t) i] != otherThanThisNote)
            return notes[(size_t) i];
    return {};
}

//==============================================================================
int ZelFixedMPEInstrument::findNote (int midiChannel, int midiNoteNumber) const noexcept
{
    // Sustained notes match too, which is how noteOn finds and ends a pedal-held note when its key
    // is struck again.
    for (int i = 0; i < numNotes; ++i)
        if (notes[(size_t) i].midiChannel == midiChannel && notes[(size_t) i].initialNote == midiNoteNumber)
            return i;
    return -1;
}

int ZelFixedMPEInstrument::findNote (int midiChannel, TrackingMode mode) const noexcept
{
    if (mode == lastNotePlayedOnChannel)
        return findLastNotePlayed (midiChannel);

    if (mode != lowestNoteOnChannel && mode != highestNoteOnChannel)
        return -1;

    // Among the held keys, within 0..127; on a tie the one added last wins, as with JUCE.
    const bool lowest = mode == lowestNoteOnChannel;
    // Both starting values lie outside 0..127, so the first held key found replaces them. With 64,
    // 60 and 67 held in that order, the lowest search goes 67, then 60, passes over 64 and returns
    // index 1.
    int best = lowest ? 128 : -1;
    int result = -1;
    for (int i = numNotes; --i >= 0;)
    {
        const auto& note = notes[(size_t) i];
        if (note.midiChannel != midiChannel || !isKeyDown (note))
            continue;

        if (lowest ? note.initialNote < best : note.initialNote > best)
        {
            result = i;
            best = note.initialNote;
        }
    }
    return result;
}

int ZelFixedMPEInstrument::findLastNotePlayed (int midiChannel) const noexcept
{
    for (int i = numNotes; --i >= 0;)
        if (notes[(size_t) i].midiChannel == midiChannel && isKeyDown (notes[(size_t) i]))
            return i;
    return -1;
}

// Shifts the later notes instead of moving the last one into the gap, because the starting order
// must survive. The index must be within the list; a reference to that slot means a different note
// afterwards.
void ZelFixedMPEInstrument::removeNoteAt (int index) noexcept
{
    for (int i = index; i < numNotes - 1; ++i)
        notes[(size_t) i] = notes[(size_t) i + 1];
    --numNotes;
}

//==============================================================================
void ZelFixedMPEInstrument::addListener (Listener* listenerToAdd)
{
    const juce::ScopedLock sl (lock);
    // Null and repeated listeners are ignored, so one listener is called once per event. The array
    // holds plain pointers and owns nothing: a listener must be removed before it is destroyed.
    if (listenerToAdd == nullptr)
        return;
    for (int i = 0; i < numListeners; ++i)
        if (listeners[(size_t) i] == listenerToAdd)
            return;

    jassert (numListeners < maxListeners);
    if (numListeners < maxListeners)
        listeners[(size_t) numListeners++] = listenerToAdd;
}

// Packs the remaining listeners towards the front in their old order: A, B, C without B becomes A,
// C, null. Callbacks run under the same lock, so when this returns no other thread is still inside
// the removed listener.
void ZelFixedMPEInstrument::removeListener (Listener* listenerToRemove)
{
    const juce::ScopedLock sl (lock);
    int kept = 0;
    for (int i = 0; i < numListeners; ++i)
        if (listeners[(size_t) i] != listenerToRemove)
            listeners[(size_t) kept++] = listeners[(size_t) i];
    for (int i = kept; i < numListeners; ++i)
        listeners[(size_t) i] = nullptr;
    numListeners = kept;
}

//==============================================================================
bool ZelFixedMPEInstrument::attachDisplay()
{
    const juce::ScopedLock sl (lock);
    if (displayAttached.load())
        return false;

    // The reader's side: whatever is left from an earlier display goes.
    displayFifo.finishedRead (displayFifo.getNumReady());
    droppedDisplayEvents = 0;
    // The lock keeps mirror out until the flag is set, so the first event the new display reads
    // and the first drop it counts both come after this call.
    displayAttached = true;
    return true;
}

void ZelFixedMPEInstrument::detachDisplay()
{
    const juce::ScopedLock sl (lock);
    // Unread events stay in the FIFO until the next attachDisplay discards them.
    displayAttached = false;
}

int ZelFixedMPEInstrument::readDisplayEvents (DisplayEvent* destination, int maxEvents)
{
    // Takes no lock: the FIFO allows one reader beside one writer. The ring may wrap, hence two
    // blocks: 10 events from slot 1020 of 1024 come as 4 from 1020 and 6 from 0. The slots are
    // handed back when scope is destroyed, after the copies. The destination needs room for
    // maxEvents.
    const auto scope = displayFifo.read (maxEvents);
    int n = 0;
    for (int i = 0; i < scope.blockSize1; ++i)
        destination[n++] = displayEvents[(size_t) (scope.startIndex1 + i)];
    for (int i = 0; i < scope.blockSize2; ++i)
        destination[n++] = displayEvents[(size_t) (scope.startIndex2 + i)];
    return n;
}

void ZelFixedMPEInstrument::mirror (DisplayEvent::Kind kind, int channel, int note, int value) noexcept
{
    // Writers hold the instrument's lock, so there is one writer at a time.
    if (mirrorSuppressed || !displayAttached.load (std::memory_order_relaxed))
        return;

    const auto scope = displayFifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        // A full FIFO loses the new event instead of making the audio thread wait, and the counter
        // lets the display find out.
        droppedDisplayEvents.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    // One slot was asked for, so exactly one of the two blocks holds it. The reader can see the
    // event once scope is destroyed, by which time all fields are set.
    auto& event = displayEvents[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    event.kind = kind;
    // The limits keep each number within its narrow field; a note number of 200 is stored as 127.
    event.channel = (juce::uint8) juce::jlimit (0, 16, channel);
    event.note = (juce::uint8) juce::jlimit (0, 127, note);
    event.value = (juce::uint16) juce::jlimit (0, 16383, value);
}
} // namespace tessan
