/*
 * Feeds MIDI to its own instrument and picks the voice for each new note. A message first updates
 * the instrument's MPE flag, then reaches the wheel, controller or program hooks, and finally the
 * instrument. The voice choice takes an idle voice if there is one and otherwise steals, working
 * from note-on times, key states and the retrigger flags left by earlier steals. Voices see the
 * mono flag, glide start and held-key flag through pointers that addVoice hands out.
 */
#include "synth/ZelMPESynthesiser.h"

namespace tessan
{
ZelMPESynthesiser::ZelMPESynthesiser()
    : juce::MPESynthesiser (ownedInstrument)
    , instrument (ownedInstrument)
{
    // JUCE's base registered with the base's list, which our instrument never calls.
    instrument.juce::MPEInstrument::removeListener (this);
    instrument.addListener (this);
    instrument.noteListener = this;
}

ZelMPESynthesiser::~ZelMPESynthesiser()
{
    // The instrument sits in the first base class and outlives this body, so both links are cut
    // here, before it could call a partly destroyed object.
    instrument.noteListener = nullptr;
    instrument.removeListener (this);
}

void ZelMPESynthesiser::setCurrentPlaybackSampleRate (double newRate)
{
    // As JUCE's base does with its own list (which stays empty here); the
    // instrument's lock keeps the release apart from the block's MIDI.
    if (getSampleRate() != newRate)
        instrument.releaseAllNotes();
    juce::MPESynthesiser::setCurrentPlaybackSampleRate (newRate);
}

void ZelMPESynthesiser::turnOffAllVoices (bool allowTailOff)
{
    juce::MPESynthesiser::turnOffAllVoices (allowTailOff);
    instrument.releaseAllNotes();
}

void ZelMPESynthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    // Copied before the message is processed, since the instrument folds channels by this flag.
    // Relaxed order is enough because no other data travels with it.
    const bool mpe = mpeMode.load (std::memory_order_relaxed);
    instrument.mpeMode = mpe;

    if (!mpe && message.isPitchWheel())
        pitchWheelUpdated (message.getPitchWheelValue());

    // Polyphonic aftertouch is dropped before anything sees it.
    if (message.isAftertouch())
        return;

    // Controllers and program changes go to their hooks and still continue to the instrument
    // below.
    if (message.isController())
        handleController (message.getChannel(), message.getControllerNumber(), message.getControllerValue());
    else if (message.isProgramChange())
        handleProgramChange (message.getChannel(), message.getProgramChangeNumber());

    instrument.processNextMidiEvent (message);
}

void ZelMPESynthesiser::modWheel (int value, int)
{
    // Keeps the voice list from being cleared while the wheel value goes round.
    const juce::ScopedLock sl (voiceChoiceLock);
    const float wheel = (float) value / 127.0f;

    for (auto* voice : voices)
        static_cast<ZelMPESynthesiserVoice*> (voice)->modWheelChanged (wheel);
}

void ZelMPESynthesiser::addVoice (ZelMPESynthesiserVoice* voice)
{
    juce::MPESynthesiser::addVoice (voice);

    const juce::ScopedLock sl (voiceChoiceLock);
    stealOrder.ensureStorageAllocated (voices.size());
    // The voice gets addresses, not values, so adding a second voice also switches the first one
    // out of mono.
    voice->mono = &mono;
    voice->glideFromNote = &instrument.glideFromNote;
    voice->noteHeld = &instrument.noteHeld;
    mono = voices.size() < 2;
    instrument.mono = mono;
}

void ZelMPESynthesiser::clearVoices()
{
    const juce::ScopedLock sl (voiceChoiceLock);
    // The base deletes the voices, so the raw pointers to them are dropped first. The steal list
    // keeps its storage.
    lastAssignedVoice = nullptr;
    stealOrder.clearQuick();
    juce::MPESynthesiser::clearVoices();
}

ZelMPESynthesiserVoice* ZelMPESynthesiser::getZelVoice (int index) const
{
    return static_cast<ZelMPESynthesiserVoice*> (getVoice (index));
}

juce::MPESynthesiserVoice* ZelMPESynthesiser::findFreeVoice (juce::MPENote noteToFindVoiceFor,
                                                             bool stealIfNoneAvailable) const
{
    const juce::ScopedLock sl (voiceChoiceLock);
    // Filled in again only for the single voice or by a normal steal; it stays null when an idle
    // voice is handed out.
    lastAssignedVoice = nullptr;

    // One voice plays every note; a legato return moves it without a restart.
    if (voices.size() == 1)
    {
        auto* voice = static_cast<ZelMPESynthesiserVoice*> (voices.getUnchecked (0));
        voice->retriggerFlag = !instrument.returnToHeldNote;
        lastAssignedVoice = voice;
        return voice;
    }

    for (auto* voice : voices)
        if (!voice->isActive())
            return voice;

    if (stealIfNoneAvailable)
        return findVoiceToSteal (noteToFindVoiceFor);

    return nullptr;
}

juce::MPESynthesiserVoice* ZelMPESynthesiser::findVoiceToSteal (juce::MPENote noteToStealVoiceFor) const
{
    const juce::ScopedLock sl (voiceChoiceLock);

    if (voices.isEmpty())
        return nullptr;

    // Held or sustained notes are protected: the lowest, and the highest when it is another voice.
    ZelMPESynthesiserVoice* low = nullptr;
    ZelMPESynthesiserVoice* top = nullptr;

    stealOrder.clearQuick();
    for (auto* v : voices)
    {
        auto* voice = static_cast<ZelMPESynthesiserVoice*> (v);

        // Oldest first; equal times keep voice order.
        int index = stealOrder.size();
        // Insertion sort: note-on times 5, 3, 5 end up as 3, 5, 5, with the two fives in the order
        // the voices were added.
        while (index > 0 && stealOrder.getUnchecked (index - 1)->noteOnTime > voice->noteOnTime)
            --index;
        stealOrder.insert (index, voice);

        if (!voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote().initialNote;
            if (low == nullptr || note < low->getCurrentlyPlayingNote().initialNote)
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote().initialNote)
                top = voice;
        }
    }

    // A single held voice is both lowest and highest; it then counts as the lowest only.
    if (top == low)
        top = nullptr;

    // The flag asks the voice's players to restart, and while it is set the searches that use
    // unprotected pass the voice over.
    const auto take = [this] (ZelMPESynthesiserVoice* voice)
    {
        voice->retriggerFlag = true;
        lastAssignedVoice = voice;
        return voice;
    };
    const auto unprotected = [&] (const ZelMPESynthesiserVoice* voice)
    { return voice != low && voice != top && !voice->retriggerFlag; };

    // A voice already on the same pitch goes first, even a protected one, so a repeated key reuses
    // its own voice. An invalid note, the default argument, skips this search.
    if (noteToStealVoiceFor.isValid())
        for (auto* voice : stealOrder)
            if (voice->getCurrentlyPlayingNote().initialNote == noteToStealVoiceFor.initialNote)
                return take (voice);

    for (auto* voice : stealOrder)
        if (unprotected (voice) && voice->isPlayingButReleased())
            return take (voice);

    // Next come voices whose key is up but which the sustain pedal still holds.
    for (auto* voice : stealOrder)
    {
        const auto keyState = voice->getCurrentlyPlayingNote().keyState;
        if (unprotected (voice) && keyState != juce::MPENote::keyDown &&
            keyState != juce::MPENote::keyDownAndSustained)
            return take (voice);
    }

    // Then the oldest held voice between the outer two: with 48, 60 and 72 held, 60 goes.
    for (auto* voice : stealOrder)
        if (unprotected (voice))
            return take (voice);

    // The lowest note is given up last: of 48 and 72, the voice on 72 goes. The result is null
    // when no voice is held and every one is already flagged for a restart.
    return top != nullptr ? top : low;
}
} // namespace tessan
