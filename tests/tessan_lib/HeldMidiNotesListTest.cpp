/*
 * Feeds a list of held keys with MIDI messages and checks what its listener hears. The listener is
 * told only when the count of held keys leaves zero and when a release brings it back to zero;
 * changes in between are silent.
 */
#include "dsp/HeldMidiNotesList.h"

#include <gtest/gtest.h>

namespace
{
class LoggingListener : public tessan::HeldMidiNotesList::Listener
{
public:
    void firstNoteTrigger (juce::MidiMessage& m) override
    {
        log.add ("first " + juce::String (m.getNoteNumber()));
    }
    void lastNoteTrigger (juce::MidiMessage& m) override
    {
        log.add ("last " + juce::String (m.getNoteNumber()));
    }

    juce::StringArray log;
};

struct NoteCase
{
    juce::MidiMessage message;
    const char* heard; // "" when the listener hears nothing
    int held;
};

TEST (HeldMidiNotesListTest, ListenerHearsTheFirstKeyDownAndTheLastKeyUp)
{
    // The rows form one sequence on a single list, so each builds on the keys left down by those
    // before it, and reordering them changes the expected counts. A key is identified by channel
    // and note together: note 60 on channels 1 and 2 counts as two.
    const NoteCase cases[] = {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "first 60", 1 },
        { juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), "", 2 }, // same key, other channel
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "", 2 }, // already down
        { juce::MidiMessage::noteOff (1, 64), "", 2 },                   // never down
        { juce::MidiMessage::controllerEvent (1, 64, 127), "", 2 },      // not a note
        { juce::MidiMessage::noteOff (2, 60), "", 1 },
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), "last 60", 0 }, // velocity 0 releases
        { juce::MidiMessage::noteOff (1, 60), "", 0 },
        { juce::MidiMessage::noteOn (16, 127, (juce::uint8) 1), "first 127", 1 },
    };

    tessan::HeldMidiNotesList list;
    LoggingListener listener;
    list.setListener (&listener);
    // Taken by value because the array is const, while the listener callbacks take a message they
    // may modify.
    for (auto c : cases)
    {
        listener.log.clear();
        list.handleNote (c.message);
        EXPECT_EQ (listener.log.joinIntoString (","), juce::String (c.heard)) << c.message.getDescription();
        EXPECT_EQ (list.getNumHeldNotes(), c.held) << c.message.getDescription();
    }
    // Channel 16 and note 127 are the highest MIDI allows, so this also covers the upper edge of
    // the storage.
    EXPECT_TRUE (list.isNoteHeld (16, 127));
    EXPECT_FALSE (list.isNoteHeld (1, 60));

    // Clearing tells nobody; the next key down is a first key again.
    listener.log.clear();
    list.clear();
    EXPECT_EQ (list.getNumHeldNotes(), 0);
    EXPECT_TRUE (listener.log.isEmpty());
    auto again = juce::MidiMessage::noteOn (16, 127, (juce::uint8) 1);
    list.handleNote (again);
    EXPECT_EQ (listener.log.joinIntoString (","), "first 127");
}
} // namespace
