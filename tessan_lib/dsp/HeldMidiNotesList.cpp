/*
 * Keeps one bit per key and a matching count, so the listener is called only when the count goes
 * from 0 to 1 or back to 0.
 */
#include "dsp/HeldMidiNotesList.h"

namespace tessan
{
void HeldMidiNotesList::handleNote (juce::MidiMessage& message)
{
    const bool down = message.isNoteOn();
    if (!down && !message.isNoteOff (true))
        return;

    // Channel 2, note 60 maps to bit 128 + 60 = 188.
    const auto key = (size_t) keyIndex (message.getChannel(), message.getNoteNumber());
    // Leaving here on a repeat keeps numHeld equal to the number of set bits.
    if (held[key] == down)
        return;

    held[key] = down;
    numHeld += down ? 1 : -1;

    if (listener == nullptr)
        return;
    if (down && numHeld == 1)
        listener->firstNoteTrigger (message);
    else if (!down && numHeld == 0)
        listener->lastNoteTrigger (message);
}

void HeldMidiNotesList::clear() noexcept
{
    held.reset();
    numHeld = 0;
}

bool HeldMidiNotesList::isNoteHeld (int channel, int note) const noexcept
{
    if (!juce::isPositiveAndNotGreaterThan (channel, 16) || !juce::isPositiveAndBelow (note, 128))
        return false;
    return held[(size_t) keyIndex (channel, note)];
}
} // namespace tessan
