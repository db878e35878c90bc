/*
 * Wraps the base instrument's note-on and note-off with a list of held keys in press order, from
 * which it works out where a glide starts and which key a mono line falls back to. A press updates
 * the list and the glide fields before the base starts the note, because the voice choice and the
 * voices read those fields. Both handlers hold the lock from start to end.
 */
#include "synth/ZelMPEInstrument.h"

namespace tessan
{
ZelMPEInstrument::ZelMPEInstrument() = default;

// Outside MPE mode a press on channel 5 becomes one on channel 1, and its release is folded the
// same way, so the two still match.
int ZelMPEInstrument::foldChannel (int midiChannel) const noexcept
{
    if (midiChannel == 1)
        return 1;
    return mpeMode ? midiChannel : 1;
}

bool ZelMPEInstrument::isHeld (int note) const noexcept
{
    for (int i = 0; i < numHeldNotes; ++i)
        if (heldNotes[(size_t) i] == note)
            return true;
    return false;
}

void ZelMPEInstrument::addHeldNote (int note) noexcept
{
    // A key pressed again keeps its first place, so the list stays ordered from oldest to newest.
    if (numHeldNotes < maxHeldNotes && !isHeld (note))
        heldNotes[(size_t) numHeldNotes++] = note;
}

void ZelMPEInstrument::removeHeldNote (int note) noexcept
{
    // Compacts in place and keeps the order, so the last entry is still the newest key: 60, 64, 67
    // without 64 becomes 60, 67.
    int kept = 0;
    for (int i = 0; i < numHeldNotes; ++i)
        if (heldNotes[(size_t) i] != note)
            heldNotes[(size_t) kept++] = heldNotes[(size_t) i];
    numHeldNotes = kept;
}

void ZelMPEInstrument::setGlideStart (int note) noexcept
{
    // Zero means no reference yet; the note then glides from itself, which is no glide. Callers
    // run this before they replace referenceNote.
    glideFromNote = referenceNote != 0 ? referenceNote : note;
}

void ZelMPEInstrument::resetNoteTracking() noexcept
{
    const juce::ScopedLock sl (lock);
    noteHeld = false;
    numHeldNotes = 0;
}

void ZelMPEInstrument::noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue midiNoteOnVelocity)
{
    const juce::ScopedLock sl (lock);
    const int channel = foldChannel (midiChannel);

    returnToHeldNote = false;
    addHeldNote (midiNoteNumber);
    lastNoteNumber = midiNoteNumber;

    if (!mono)
    {
        setGlideStart (midiNoteNumber);
        // In poly mode the oldest held key is the reference: with 60 held, 64 and then 67 both
        // glide from 60.
        referenceNote = numHeldNotes > 0 ? heldNotes[0] : 0;
    }
    else
    {
        if (!mpeMode)
        {
            monoRetriggerVelocity = midiNoteOnVelocity;

            if (numHeldNotes > 1)
            {
                returnToHeldNote = samplesSinceNoteStart >= legatoReturnSamples;
                // Releases the key one below the newest held one, when it sounds.
                ZelFixedMPEInstrument::noteOff (channel, heldNotes[(size_t) numHeldNotes - 1] - 1,
                                                juce::MPEValue::from7BitInt (64));
            }
        }

        setGlideStart (midiNoteNumber);
        referenceNote = midiNoteNumber;
    }

    if (noteListener != nullptr)
        noteListener->noteStarted (numHeldNotes);

    ZelFixedMPEInstrument::noteOn (channel, midiNoteNumber, midiNoteOnVelocity);
    // Set after the base call, so that a voice starting inside it can tell whether an earlier key
    // was already down.
    noteHeld = true;
}

void ZelMPEInstrument::noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue midiNoteOffVelocity)
{
    const juce::ScopedLock sl (lock);
    const int channel = foldChannel (midiChannel);

    if (!mono || mpeMode)
    {
        removeHeldNote (midiNoteNumber);
        if (numHeldNotes == 0)
        {
            noteHeld = false;
            returnToHeldNote = false;
        }
        ZelFixedMPEInstrument::noteOff (channel, midiNoteNumber, midiNoteOffVelocity);
    }
    else
    {
        ZelFixedMPEInstrument::noteOff (channel, midiNoteNumber, midiNoteOffVelocity);
        removeHeldNote (midiNoteNumber);

        if (numHeldNotes > 0)
        {
            if (returnToHeldNote)
            {
                const int back = heldNotes[(size_t) numHeldNotes - 1];
                // With 60 held and 64 played legato, releasing 64 restarts 60. Releasing 60
                // instead leaves 64, which is the reference and already sounds, so nothing
                // restarts.
                if (back != midiNoteNumber && back != referenceNote)
                {
                    lastNoteNumber = back;
                    ZelFixedMPEInstrument::noteOn (channel, back, monoRetriggerVelocity);
                }
            }
        }
        else
        {
            noteHeld = false;
            returnToHeldNote = false;
        }
    }

    if (noteListener != nullptr)
        noteListener->noteEnded (numHeldNotes);
}
} // namespace tessan
