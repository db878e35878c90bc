#include "pages/sound/StepSequencerUI.h"

#include "Identifiers.h"
#include "processor/ProcessorFixture.h"
#include "support/MessageLoop.h"
#include "support/RepaintCounter.h"
#include "ui/ScriptedMenuPresenter.h"
#include "ui/TessanDefaultLookAndFeel.h"
#include "window/FileChooserPresenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace tavori::test;

namespace
{
// Installs itself as the file chooser on construction and uninstalls on destruction, so it must
// stay in scope for each click on the save button that a test makes.
class SaveChooser : public FileChooserPresenter
{
public:
    SaveChooser() { FileChooserPresenter::set (this); }
    ~SaveChooser() override { FileChooserPresenter::set (nullptr); }

    // An empty File is the answer a cancelled dialog gives, so folder requests end without a
    // choice.
    void chooseFolder (const juce::String&, const juce::File&,
                       std::function<void (const juce::File&)> done) override
    {
        done (juce::File());
    }

    // Records what was asked before answering, and answers inside the call, so a test can check
    // both the request and its effect as soon as the click has been handled.
    void chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& patterns,
                           std::function<void (const juce::File&)> done) override
    {
        titles.add (title + " " + patterns);
        starts.add (start);
        done (answer);
    }

    // Left empty it means cancel; a test sets it to a path to confirm the dialog.
    juce::File answer;
    juce::StringArray titles;
    juce::Array<juce::File> starts;
};

// Separates changes that notify listeners from changes made silently to the list.
struct CountingStepsListener : tessan::SequencerSteps::Listener
{
    void stepsChanged() override { ++calls; }
    int calls = 0;
};

// The page is a member of the derived class, so it is destroyed before the base fixture and the
// processor state it points into.
class StepSequencerUITest : public ProcessorFixture
{
protected:
    StepSequencerUITest()
    {
        // Has to come first, because the look and feel set on the next line belongs to the
        // processor's state.
        build();
        page.setLookAndFeel (&processor->state.getLookAndFeel());
    }

    // JUCE components keep a plain pointer to their look and feel, so it is detached before either
    // side is torn down.
    ~StepSequencerUITest() override { page.setLookAndFeel (nullptr); }

    // What the main window does after adding the page to its centre screen.
    void connect()
    {
        auto& state = processor->state;
        page.state = &state;
        page.processor = processor.get();
        // Shows the processor's flag without a notification, so wiring the page does not count as
        // the user pressing the lock.
        page.lockButton.setToggleState (processor->sequencerLocked, juce::dontSendNotification);
        page.steps = &state.sequencerSteps;
        page.display.steps = &state.sequencerSteps;
        page.display.state = &state;
        page.display.stepsSlider = &page.stepsKnob;
        page.display.addListener (&page);
        // The page listens in two directions: to the grid for dragged notes and to the step list
        // for loaded sequences.
        state.sequencerSteps.addListener (&page);
        state.bind (SEQ_ON, &page.sequencerOnButton);
        state.bind (SEQ_SPEED, &page.speedKnob);
        state.bind (SEQ_STEPS, &page.stepsKnob);
        state.bind (SEQ_ARP_MODE, &page.arpModeBox);
        state.bind (SEQ_RETRIG, &page.retrigButton);
        state.bind (SEQ_HUMANIZE, &page.humanizeButton);
        // The folder is read at this point. Files written after connect() stay out of presetFiles
        // until something lists the folder again, as a save does.
        page.createSequencerPresetFileList();
        page.sequenceFolder = sequenceFolder();
        page.setSequenceName (state.sequencerSteps.name);
    }

    static juce::File sequenceFolder() { return dataFolder().getChildFile ("Sequencer"); }

    // A sequence whose one note sits on row `row`.
    static juce::File writeSequence (const juce::String& name, int row)
    {
        tessan::SequencerSteps s;
        s.addStep (0, row, 1.0f, false);
        // The stored name differs from the file name on purpose of comparison: a button reading
        // "B" rather than "Named B" shows that the arrows and the menu label a sequence by its
        // file.
        s.name = "Named " + name;
        sequenceFolder().createDirectory();
        const auto file = sequenceFolder().getChildFile (name + ".seq");
        EXPECT_TRUE (s.saveSequence (file));
        return file;
    }

    // Gives -1 unless the list holds exactly one note. A load that added to the old pattern
    // instead of replacing it would leave two notes and so also read -1.
    int loadedRow() const
    {
        const auto& list = processor->state.sequencerSteps.steps;
        return list.size() == 1 ? list[0]->row : -1;
    }

    // triggerClick() only posts a message, so without the pumping the button's handler would not
    // have run when the caller checks its effect.
    void click (juce::Button& b)
    {
        b.triggerClick();
        pumpMessages (5);
    }

    StepSequencerUI page;
};
} // namespace

TEST_F (StepSequencerUITest, LaysOutTheGridInAScrollingViewportAndTheControlStrip)
{
    connect();
    page.setBounds (0, 0, 1000, 500);

    // Of the 500 pixels of height the viewport takes 440 and leaves 60 for the controls; the grid
    // below it is twice the viewport's height, 880, so there are 440 pixels to scroll.
    EXPECT_EQ (page.viewport->getBounds(), juce::Rectangle<int> (0, 0, 1000, 440));
    EXPECT_EQ (page.viewport->getScrollBarThickness(), 12);
    EXPECT_TRUE (page.viewport->isVerticalScrollBarShown());
    EXPECT_FALSE (page.viewport->isHorizontalScrollBarShown());
    EXPECT_EQ (page.viewport->getViewedComponent(), &page.display);
    EXPECT_EQ (page.display.getWidth(), 996);
    EXPECT_EQ (page.display.getHeight(), 880);
    EXPECT_EQ (page.autoScrollSpeed, 35.0f);                                 // trunc (880 / 25)
    EXPECT_EQ (page.viewport->getViewPosition(), juce::Point<int> (0, 213)); // 48.5 % of 440
    EXPECT_EQ (page.sequencerOnButton.getBounds(), juce::Rectangle<int> (1, 442, 90, 33));
    EXPECT_EQ (page.stepsKnob.getBounds(), juce::Rectangle<int> (870, 442, 105, 32));
    EXPECT_FALSE (page.stepsKnob.getBounds().intersects (page.stepsLabel.getBounds()));
    EXPECT_EQ (page.presetButton.getButtonText(), "---");
    // Both start as the opposite of what is expected, so the checks fail if the call leaves them
    // untouched.
    bool takesClicks = true, childrenTakeClicks = false;
    page.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_TRUE (childrenTakeClicks);
    EXPECT_EQ (page.speedKnob.getName(), "Speed");
    EXPECT_EQ (page.stepsKnob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (page.clearButton.getClickingTogglesState(), false);
    EXPECT_EQ (page.arpModeBox.getNumItems(), 5); // the parameter's choices, from the binding
    EXPECT_TRUE (page.humanizeButton.getTooltip().startsWith ("Adds variation to the timing"));
    EXPECT_TRUE (page.lockButton.getTooltip().endsWith ("change the sound only. "));

    // A note dragged below the visible rows scrolls by at most autoScrollSpeed per event.
    const auto below = juce::Point<float> (100.0f, (float) (page.viewport->getViewPositionY() + 440 + 200));
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent drag (juce::Desktop::getInstance().getMainMouseSource(), below,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &page.display, &page.display, now, below, now, 1, true);
    // The event lies at y = 213 + 440 + 200 = 853 in grid coordinates, 200 pixels under the
    // visible part. The step limit turns that into 35, giving 248. The step pointer is null, so
    // the scrolling has to work from the event alone.
    page.stepMoved (nullptr, drag);
    EXPECT_EQ (page.viewport->getViewPositionY(), 213 + 35);
}

TEST_F (StepSequencerUITest, TheOnSwitchReadsOnOrOffAfterTheParameterFromAnywhere)
{
    // Set before connect(), so the "On" below proves that binding pushes the current value into
    // the button and does not wait for a change.
    setNormalised (SEQ_ON, 1.0f);
    connect();
    EXPECT_EQ (page.sequencerOnButton.getButtonText(), "On");
    setNormalised (SEQ_ON, 0.0f);
    // The parameter was changed behind the page's back, so the text follows only once the message
    // loop has delivered the update.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page.sequencerOnButton.getButtonText() == "Off"; }));
    click (page.sequencerOnButton);
    EXPECT_EQ (parameter (SEQ_ON).getValue(), 1.0f);
    EXPECT_EQ (page.sequencerOnButton.getButtonText(), "On");
}

TEST_F (StepSequencerUITest, ArrowsAndMenuStepThroughTheSequenceFiles)
{
    // Rows 10 to 14 stand for files A to E, which lets loadedRow() tell which file is in the list.
    const char* names[] = { "A", "B", "C", "D", "E" };
    for (int i = 0; i < 5; ++i)
        writeSequence (names[i], 10 + i);
    // writeSequence() creates only the sequence folder itself, so the subfolder must exist first.
    // Its file must not be listed, which keeps the count at 5.
    sequenceFolder().getChildFile ("deeper").createDirectory();
    writeSequence ("deeper/Hidden", 40);
    connect();
    ASSERT_EQ (page.presetFiles.size(), 5);

    // Before any choice "<" does nothing and ">" loads the second file.
    processor->state.sequencerSteps.addStep (3, 3, 1.0f, false);
    // The note on row 3 is a marker: as long as loadedRow() gives 3, no file has replaced the
    // pattern.
    click (page.previousButton);
    EXPECT_EQ (loadedRow(), 3);
    click (page.nextButton);
    EXPECT_EQ (loadedRow(), 11);
    EXPECT_EQ (page.presetButton.getButtonText(), "B");

    ScriptedMenuPresenter menu (3);
    const auto chooseThird = [&]
    {
        // Menu results count from 1 and 0 means dismissed, so 3 picks the file at index 2, which
        // is C on row 12.
        menu.answer = [] (const juce::PopupMenu&) { return 3; };
        click (page.presetButton);
        // A fatal assertion returns from the lambda only, so after a failure here the test body
        // carries on.
        ASSERT_EQ (loadedRow(), 12);
        EXPECT_EQ (page.currentPresetName, "C");
        EXPECT_EQ (page.presetButton.getButtonText(), "C");
    };
    chooseThird();
    click (page.previousButton);
    EXPECT_EQ (loadedRow(), 11);
    chooseThird();
    click (page.nextButton);
    EXPECT_EQ (loadedRow(), 13);
    click (page.nextButton);
    EXPECT_EQ (loadedRow(), 14);
    // The index stops at 4, the last of five files, and does not wrap round to A.
    click (page.nextButton); // the last: nothing
    EXPECT_EQ (loadedRow(), 14);
    EXPECT_EQ (page.presetIndex, 4);

    // The menu lists the files directly in the folder and ticks the one last chosen.
    menu.answer = [] (const juce::PopupMenu&) { return 0; };
    click (page.presetButton);
    juce::StringArray items;
    // Flattens the menu into one string with an asterisk after ticked entries, so order, content
    // and tick are compared at once.
    for (juce::PopupMenu::MenuItemIterator it (menu.lastMenu); it.next();)
        items.add (it.getItem().text + (it.getItem().isTicked ? "*" : ""));
    EXPECT_EQ (items.joinIntoString (","), "A,B,C,D,E*");
    EXPECT_EQ (menu.lastTarget, &page.presetButton);
    EXPECT_EQ (loadedRow(), 14); // dismissed: nothing
}

TEST_F (StepSequencerUITest, ADamagedSequenceKeepsThePatternAndTheName)
{
    writeSequence ("A", 10);
    // The text ends inside an attribute, so it is not well-formed XML and the load has to fail.
    sequenceFolder().getChildFile ("B.seq").replaceWithText ("<SeqPreset Seq=\"1,2");
    writeSequence ("C", 12);
    connect();
    // The index starts at A. This click moves it to B, whose load fails, and the next one moves it
    // to C, which loads row 12.
    click (page.nextButton);
    EXPECT_EQ (loadedRow(), -1); // the empty list is still the pattern
    EXPECT_EQ (page.presetButton.getButtonText(), "---");
    // The position moved, so the arrows get past the damaged file.
    click (page.nextButton);
    EXPECT_EQ (loadedRow(), 12);
    EXPECT_EQ (page.presetButton.getButtonText(), "C");
}

TEST_F (StepSequencerUITest, SaveStartsAtTheShownNameWritesAndRelists)
{
    writeSequence ("A", 10);
    connect();
    // Its answer is still empty here, so the first save is a cancelled one.
    SaveChooser chooser;

    // Cancelled: nothing.
    click (page.saveButton);
    ASSERT_EQ (chooser.starts.size(), 1);
    EXPECT_EQ (chooser.starts[0], sequenceFolder());
    EXPECT_EQ (chooser.titles[0], "Save... *.seq");
    EXPECT_EQ (page.presetFiles.size(), 1);
    EXPECT_EQ (page.presetButton.getButtonText(), "---");

    processor->state.sequencerSteps.addStep (5, 30, 2.0f, true);
    chooser.answer = sequenceFolder().getChildFile ("Mine.seq");
    click (page.saveButton);
    ASSERT_TRUE (chooser.answer.existsAsFile());
    EXPECT_EQ (page.presetFiles.size(), 2);
    EXPECT_EQ (page.presetButton.getButtonText(), "Mine");
    // Reading into a separate object checks what was written to disk, not the live list that still
    // holds the same note.
    tessan::SequencerSteps reread;
    ASSERT_TRUE (reread.loadSequence (chooser.answer));
    ASSERT_EQ (reread.steps.size(), 1);
    EXPECT_EQ (reread.steps[0]->row, 30);

    // The next save starts at the shown name; the menu still ticks only a chosen sequence.
    chooser.answer = juce::File();
    click (page.saveButton);
    ASSERT_EQ (chooser.starts.size(), 3);
    // The second save also began at the bare folder, because the button still read "---" when it
    // was clicked; only the third has the name "Mine" to start from.
    EXPECT_EQ (chooser.starts[1], sequenceFolder());
    EXPECT_EQ (chooser.starts[2], sequenceFolder().getChildFile ("Mine.seq"));
    ScriptedMenuPresenter menu (0);
    click (page.presetButton);
    for (juce::PopupMenu::MenuItemIterator it (menu.lastMenu); it.next();)
        EXPECT_FALSE (it.getItem().isTicked) << it.getItem().text;
}

TEST_F (StepSequencerUITest, ClearNotesEmptiesTheListForThePlayerAndLeavesTheRest)
{
    connect();
    auto& steps = processor->state.sequencerSteps;
    steps.addStep (0, 24, 1.0f, false);
    steps.addStep (2, 20, 1.0f, true);
    setRanged (SEQ_STEPS, 8.0f);
    setNormalised (SEQ_ON, 1.0f);
    // Lets the knob and the switch take over the new parameter values before the click, so later
    // checks compare against a settled page.
    pumpMessages (20);
    page.presetButton.setButtonText ("Kept");
    // Added after the two notes, so it counts only what the clear itself sends. It is a local
    // object and has to be removed before the test ends.
    CountingStepsListener listener;
    steps.addListener (&listener);

    click (page.clearButton);
    EXPECT_TRUE (steps.steps.isEmpty());
    // This is the list the player reads for a block. Finding it empty shows that the clear reached
    // the audio side as well as the editable list.
    EXPECT_EQ (steps.acquireStepsForBlock().size(), 0);
    // A notification makes the page copy the stored name and settings into its controls, as the
    // next test checks. None is sent here, and the knob and label stay as they were.
    EXPECT_EQ (listener.calls, 0);
    EXPECT_FALSE (page.clearButton.getToggleState());
    EXPECT_EQ (page.stepsKnob.getValue(), 8.0);
    EXPECT_EQ (page.presetButton.getButtonText(), "Kept");
    EXPECT_EQ (page.sequencerOnButton.getButtonText(), "On");
    steps.removeListener (&listener);
}

TEST_F (StepSequencerUITest, StepsChangedPushesTheSequenceIntoTheControls)
{
    connect();
    tessan::SequencerSteps s;
    s.addStep (1, 5, 1.0f, false);
    s.numSteps = 12;
    s.arpMode = 3;
    s.human = true;
    s.name = "Groove";
    // The sequence stores the speed in the parameter's own range, so the normalised 0.6 is
    // converted first.
    s.speed = parameter (SEQ_SPEED).getRange().convertFrom0to1 (0.6f);
    sequenceFolder().createDirectory();
    const auto file = sequenceFolder().getChildFile ("G.seq");
    ASSERT_TRUE (s.saveSequence (file));

    ASSERT_TRUE (processor->state.sequencerSteps.loadSequence (file));
    // Checked before any message is pumped, so the label and the humanize button have to change
    // during loadSequence() itself. The label is the name stored in G.seq, not the file name.
    EXPECT_EQ (page.presetButton.getButtonText(), "Groove");
    EXPECT_TRUE (page.humanizeButton.getToggleState());
    pumpMessages (50);
    EXPECT_EQ (page.stepsKnob.getValue(), 12.0);
    // The box's item ids match the parameter's values, so mode 3 is id 3 and ranged value 3.
    EXPECT_EQ (page.arpModeBox.getSelectedId(), 3);
    EXPECT_FLOAT_EQ (parameter (SEQ_STEPS).getRangedValue(), 12.0f);
    EXPECT_FLOAT_EQ (parameter (SEQ_ARP_MODE).getRangedValue(), 3.0f);
    EXPECT_EQ (parameter (SEQ_HUMANIZE).getValue(), 1.0f);
    EXPECT_NEAR (page.speedKnob.getValue(), s.speed, 1e-6);
}

TEST_F (StepSequencerUITest, TheLockKeepsTheSequencerAcrossAPresetLoad)
{
    connect();
    auto& state = processor->state;
    const auto preset = settingsRoot().getChildFile ("Other.tessan");
    state.sequencerSteps.addStep (7, 7, 1.0f, false);
    setNormalised (SEQ_ON, 1.0f);
    setNormalised (SEQ_SPEED, 0.8f);
    setRanged (SEQ_STEPS, 5.0f);
    setRanged (SEQ_ARP_MODE, 4.0f);
    ASSERT_TRUE (state.savePreset (preset));

    // From here each sequencer value differs from the saved preset, so one that slipped past the
    // lock would show: row 30 against 7, speed 0.3 against 0.8, 20 steps against 5, mode 2 against
    // 4.
    state.sequencerSteps.deleteStep (0);
    state.sequencerSteps.addStep (1, 30, 2.0f, false);
    setNormalised (SEQ_ON, 0.0f);
    setNormalised (SEQ_SPEED, 0.3f);
    setRanged (SEQ_STEPS, 20.0f);
    setRanged (SEQ_ARP_MODE, 2.0f);
    pumpMessages (20);

    click (page.lockButton);
    // The lock is held in two places, the state and the processor, and one click has to change
    // both.
    EXPECT_TRUE (state.sequenceLocked);
    EXPECT_TRUE (processor->sequencerLocked);
    ASSERT_TRUE (state.loadPreset (preset));
    pumpMessages (50);
    ASSERT_EQ (state.sequencerSteps.steps.size(), 1);
    EXPECT_EQ (state.sequencerSteps.steps[0]->row, 30);
    EXPECT_EQ (parameter (SEQ_ON).getValue(), 0.0f);
    EXPECT_FLOAT_EQ (parameter (SEQ_SPEED).getValue(), 0.3f);
    EXPECT_FLOAT_EQ (parameter (SEQ_STEPS).getRangedValue(), 20.0f);
    EXPECT_FLOAT_EQ (parameter (SEQ_ARP_MODE).getRangedValue(), 2.0f);
    EXPECT_EQ (page.sequencerOnButton.getButtonText(), "Off");

    click (page.lockButton);
    EXPECT_FALSE (state.sequenceLocked);
    EXPECT_FALSE (processor->sequencerLocked);
    // The same preset now replaces everything, which proves that the first load was held back by
    // the lock and not by a preset lacking these values.
    ASSERT_TRUE (state.loadPreset (preset));
    pumpMessages (50);
    ASSERT_EQ (state.sequencerSteps.steps.size(), 1);
    EXPECT_EQ (state.sequencerSteps.steps[0]->row, 7);
    EXPECT_FLOAT_EQ (parameter (SEQ_STEPS).getRangedValue(), 5.0f);
    EXPECT_EQ (page.sequencerOnButton.getButtonText(), "On");
}

TEST_F (StepSequencerUITest, TheTimerRepaintsOnlyWhenTheRunningStepMoves)
{
    connect();
    page.setBounds (0, 0, 800, 400);
    // JUCE drops repaint requests for an invisible component, so the counter would stay at 0
    // without this.
    page.setVisible (true);
    auto& counter = RepaintCounter::attachTo (page);
    // The callback is called by hand and no messages are pumped, which keeps the count exact.
    page.timerCallback();
    EXPECT_EQ (counter.count, 0);
    processor->state.currentSequencerStep = 5;
    page.timerCallback();
    EXPECT_EQ (counter.count, 1);
    EXPECT_EQ (page.lastShownStep, 5);
    page.timerCallback();
    EXPECT_EQ (counter.count, 1);
}

TEST_F (StepSequencerUITest, EditsWhileTheSequencerPlaysReachThePlayerWithoutARace)
{
    for (int i = 0; i < 3; ++i)
        writeSequence (juce::String::charToString ((juce::juce_wchar) ('A' + i)), 20 + i);
    connect();
    page.setBounds (0, 0, 32 * 20 + 16, 600);
    // Preparation is finished before the audio thread exists, and the block size matches the
    // 256-sample buffers it renders.
    processor->prepareToPlay (44100.0, 256);
    setNormalised (SEQ_ON, 1.0f);
    setRanged (SEQ_STEPS, 8.0f);

    std::atomic<bool> stop{ false };
    // Only the audio thread writes this, and it is read after the join, so the separate load and
    // store in the loop lose no update.
    std::atomic<bool> finite{ true };
    // Nothing between here and join() may return early: destroying a joinable std::thread
    // terminates the program, so ASSERT macros do not belong in that stretch.
    std::thread audio (
        [&]
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            while (!stop.load())
            {
                juce::AudioBuffer<float> buffer (2, 256);
                {
                    const juce::ScopedLock lock (processor->getCallbackLock());
                    processor->processBlock (buffer, midi);
                }
                // The note-on goes into the first block only; with no note-off following, the key
                // stays held for the whole run.
                midi.clear();
                for (int i = 0; i < 256; ++i)
                    finite = finite && std::isfinite (buffer.getSample (0, i));
            }
        });

    auto& grid = page.display;
    // The event counts as a drag when its position differs from the point where the button went
    // down.
    const auto event = [&] (juce::Point<float> at, juce::Point<float> from, bool right)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (right ? juce::ModifierKeys::rightButtonModifier
                                                           : juce::ModifierKeys::leftButtonModifier),
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &grid, &grid, now, from, now, 1, at != from);
    };
    ScriptedMenuPresenter menu (2); // "Reverse"
    // Columns repeat every 8 rounds and rows every 5, so the 40 rounds aim at 40 different cells,
    // rows 20 to 24 in each of 8 columns.
    for (int round = 0; round < 40; ++round)
    {
        const auto column = round % 8;
        const juce::Point<float> cell ((column + 0.5f) * grid.columnWidth,
                                       (20.5f + round % 5) * grid.rowHeight);
        grid.mouseDown (event (cell, cell, false)); // adds a note
        grid.mouseUp (event (cell, cell, false));
        // Two pixels inside the right edge of the note's column, where a press takes hold of its
        // end instead of adding another note.
        const juce::Point<float> end ((column + 1) * grid.columnWidth - 2.0f, cell.y);
        grid.mouseDown (event (end, end, false)); // its grip: lengthen it
        grid.mouseDrag (event (end + juce::Point<float> (15.0f, 0.0f), end, false));
        grid.mouseUp (event (end, end, false));
        grid.mouseDown (event (cell, cell, true)); // reverse it
        if (round % 5 == 4)
            click (page.clearButton);
        // Loads fall in rounds 3, 10, 17, 24, 31 and 38, odd ones going back and even ones
        // forward, so whole-list replacement is mixed in with single edits.
        if (round % 7 == 3)
            click (round % 2 == 0 ? page.nextButton : page.previousButton);
        // Runs from 4 up to 23 and drops back to 4 in round 20, so the pattern also gets shorter
        // while it is playing.
        page.stepsKnob.setValue (4 + round % 20, juce::sendNotificationSync);
        juce::Thread::sleep (1);
    }
    stop = true;
    audio.join();
    EXPECT_TRUE (finite.load());
    // The player's copy is the list as the page left it.
    const auto& list = processor->state.sequencerSteps.steps;
    // This is normally the player's call, so it is made here only after the audio thread has been
    // joined.
    auto& playing = processor->state.sequencerSteps.acquireStepsForBlock();
    ASSERT_EQ (playing.size(), list.size());
    for (int i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (playing[i].length, list[i]->length);
        EXPECT_EQ (playing[i].reverse, list[i]->reverse);
    }
}
