#include "ui/OstrelMPEKeyboardInstrument.h"
#include "synth/ZelMPEInstrument.h"
#include "ui/OstrelMPEKeyboardComponent.h"

#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "ui/MouseSimulation.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tavori::test;

namespace
{
struct NoteCounter : juce::MPEInstrument::Listener
{
    void noteAdded (juce::MPENote) override { ++added; }
    void noteReleased (juce::MPENote) override { ++released; }
    int added = 0, released = 0;
};

// The keyboard on the synthesiser's kind of instrument, in legacy mode (the
// processor's outside MPE mode) or with a lower zone of 15 (MPE mode).
class OstrelMPEKeyboardOnAudioInstrument : public ::testing::TestWithParam<bool>
{
protected:
    OstrelMPEKeyboardOnAudioInstrument()
    {
        const bool mpe = GetParam();
        audio.mono = false;
        audio.mpeMode = mpe;
        if (mpe)
        {
            juce::MPEZoneLayout layout;
            layout.setLowerZone (15);
            audio.setZoneLayout (layout);
        }
        else
        {
            audio.enableLegacyMode (48);
        }
        audio.addListener (&counter);
    }

    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "the keyboard needs a window";
        keyboard = makeKeyboard();
    }

    std::unique_ptr<tessan::OstrelMPEKeyboardComponent> makeKeyboard()
    {
        auto k = std::make_unique<tessan::OstrelMPEKeyboardComponent> (
            audio, juce::KeyboardComponentBase::horizontalKeyboard);
        k->setAvailableRange (48, 71);
        k->setBounds (0, 0, 14 * 30, 120);
        k->setKeyWidth (30.0f);
        k->setScrollButtonsVisible (false);
        // JUCE's keyboard hit-tests through its window: a real one (under Xvfb).
        k->addToDesktop (0);
        k->setVisible (true);
        return k;
    }

    juce::Point<float> keyPoint (int note, float fromBottom = 10.0f) const
    {
        const auto key = keyboard->getRectangleForKey (note);
        return { key.getCentreX(), key.getBottom() - fromBottom };
    }

    tessan::OstrelMPEKeyboardInstrument& own() { return *keyboard->getKeyboardInstrument(); }

    tessan::ZelMPEInstrument audio;
    NoteCounter counter;
    std::unique_ptr<tessan::OstrelMPEKeyboardComponent> keyboard;
};

// A key pressed with the mouse sounds on the audio instrument, follows the
// mouse there, and stops when the mouse comes up: nothing hangs, and the
// keyboard's own note is not shown a second time from the FIFO.
TEST_P (OstrelMPEKeyboardOnAudioInstrument, AMousePlayedNoteStartsAndStops)
{
    ASSERT_NE (keyboard->getKeyboardInstrument(), nullptr);
    // JUCE's timer adds a child component, the note's circle, for each sounding note.
    const int childrenWithoutNotes = keyboard->getNumChildComponents();
    mouseDownAt (*keyboard, keyPoint (60));
    ASSERT_EQ (audio.getNumPlayingNotes(), 1);
    EXPECT_EQ (audio.getNote (0).initialNote, 60);
    EXPECT_EQ (counter.added, 1);
    ASSERT_EQ (own().getNumPlayingNotes(), 1);

    // Dragging up the key changes the timbre of the sounding note (once
    // JUCE's timer has made the note's circle, which the drag looks for).
    ASSERT_TRUE (
        runMessageLoopUntil ([&] { return keyboard->getNumChildComponents() > childrenWithoutNotes; }, 60000))
        << "the note's circle never came";
    const auto timbreBefore = audio.getNote (0).timbre;
    keyboard->mouseDrag (mouseEventAt (*keyboard, keyPoint (60, 100.0f)));
    EXPECT_NE (audio.getNote (0).timbre, timbreBefore);
    EXPECT_EQ (audio.getNote (0).timbre, own().getNote (0).timbre);

    own().showIncomingNotes();
    EXPECT_EQ (own().getNumPlayingNotes(), 1);

    mouseUpAt (*keyboard, keyPoint (60, 100.0f));
    EXPECT_EQ (audio.getNumPlayingNotes(), 0);
    EXPECT_EQ (counter.released, 1);
    EXPECT_EQ (own().getNumPlayingNotes(), 0);

    // The next key, pressed and released again, once the first circle has gone.
    ASSERT_TRUE (runMessageLoopUntil (
        [&] { return keyboard->getNumChildComponents() == childrenWithoutNotes; }, 60000))
        << "the note's circle never went";
    mouseDownAt (*keyboard, keyPoint (62));
    EXPECT_EQ (audio.getNumPlayingNotes(), 1);
    mouseUpAt (*keyboard, keyPoint (62));
    EXPECT_EQ (audio.getNumPlayingNotes(), 0) << "no key stays down on the audio instrument";
}

// The keyboard goes (the window closes, the mode changes) while a key is
// held: the audio instrument releases it.
TEST_P (OstrelMPEKeyboardOnAudioInstrument, AKeyHeldWhenTheKeyboardGoesIsReleased)
{
    mouseDownAt (*keyboard, keyPoint (65));
    ASSERT_EQ (audio.getNumPlayingNotes(), 1);
    keyboard.reset();
    EXPECT_EQ (audio.getNumPlayingNotes(), 0);
    EXPECT_EQ (counter.released, 1);
}

// Notes from MIDI reach the keyboard only through the FIFO, read on the
// message thread; the audio thread's part allocates nothing and calls no
// keyboard code.
TEST_P (OstrelMPEKeyboardOnAudioInstrument, IncomingNotesAreShownFromTheFifo)
{
    const bool mpe = GetParam();
    const int channel = mpe ? 2 : 1;
    AllocationCounter::reset();
    {
        const AllocationCounter::ScopedAudioThread audioThread;
        audio.processNextMidiEvent (juce::MidiMessage::noteOn (channel, 64, (juce::uint8) 90));
        audio.processNextMidiEvent (juce::MidiMessage::pitchWheel (channel, 12000));
        audio.processNextMidiEvent (juce::MidiMessage::noteOn (channel, 67, (juce::uint8) 90));
        audio.processNextMidiEvent (juce::MidiMessage::noteOff (channel, 67));
    }
    EXPECT_EQ (AllocationCounter::getCount(), 0) << AllocationCounter::describeFirst();
    EXPECT_EQ (own().getNumPlayingNotes(), 0) << "nothing reaches the keyboard before it reads";

    own().showIncomingNotes();
    ASSERT_EQ (own().getNumPlayingNotes(), 1);
    const auto shown = own().getNote (0);
    const auto sounding = audio.getNote (0);
    EXPECT_EQ (shown.initialNote, 64);
    EXPECT_EQ (shown.noteOnVelocity, sounding.noteOnVelocity);
    EXPECT_EQ (shown.pitchbend, sounding.pitchbend);
    EXPECT_FLOAT_EQ (shown.totalPitchbendInSemitones, sounding.totalPitchbendInSemitones);

    // A mouse note beside it; the incoming note ends, the mouse note stays.
    mouseDownAt (*keyboard, keyPoint (55));
    audio.processNextMidiEvent (juce::MidiMessage::noteOff (channel, 64));
    own().showIncomingNotes();
    ASSERT_EQ (own().getNumPlayingNotes(), 1);
    EXPECT_EQ (own().getNote (0).initialNote, 55);
    mouseUpAt (*keyboard, keyPoint (55));
    EXPECT_EQ (audio.getNumPlayingNotes(), 0);

    // Everything released on the audio side (a rate change, a mode change) is released here.
    audio.processNextMidiEvent (juce::MidiMessage::noteOn (channel, 70, (juce::uint8) 90));
    audio.releaseAllNotes();
    own().showIncomingNotes();
    EXPECT_EQ (own().getNumPlayingNotes(), 0);
}

// Only one keyboard reads the FIFO; a second still plays.
TEST_P (OstrelMPEKeyboardOnAudioInstrument, ASecondKeyboardPlaysButDoesNotRead)
{
    EXPECT_TRUE (own().showsIncomingNotes());
    auto second = makeKeyboard();
    EXPECT_FALSE (second->getKeyboardInstrument()->showsIncomingNotes());
    mouseDownAt (*second, keyPoint (60));
    EXPECT_EQ (audio.getNumPlayingNotes(), 1);
    mouseUpAt (*second, keyPoint (60));
    EXPECT_EQ (audio.getNumPlayingNotes(), 0);

    // Once the first goes, a new one reads.
    keyboard.reset();
    second.reset();
    keyboard = makeKeyboard();
    EXPECT_TRUE (own().showsIncomingNotes());
}

INSTANTIATE_TEST_SUITE_P (Modes, OstrelMPEKeyboardOnAudioInstrument, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "MPE" : "Legacy"; });
} // namespace
