/*
 * Checks the step pattern of a sequencer: how it is edited, written to and read from XML and
 * files, and handed to the audio side. Tests change the pattern through addStep, deleteStep or a
 * load and then look at its public list of steps. The audio side sees that list only through
 * acquireStepsForBlock, which takes a copy published by the editing side; the later tests pin down
 * when that copy changes. Loading notifies listeners, and a shared log of tags shows how often and
 * in which order. A failed load has to leave pattern, audio copy and listeners untouched.
 */
#include "state/SequencerSteps.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace
{
// Appends its tag to a log it does not own, so several listeners can share one log and the order
// of tags gives the order of calls. The log has to outlive the listener because only a reference
// is held.
class CountingListener : public tessan::SequencerSteps::Listener
{
public:
    CountingListener (juce::StringArray& logToUse, const juce::String& tagToUse)
        : log (logToUse)
        , tag (tagToUse)
    {
    }
    void stepsChanged() override { log.add (tag); }

private:
    juce::StringArray& log;
    juce::String tag;
};

// Builds an element as the reader expects it. A null version leaves the Version attribute out
// altogether, which lets a test exercise the reader's fallback.
std::unique_ptr<juce::XmlElement> seqElement (const juce::String& seq, const char* version = nullptr)
{
    auto e = std::make_unique<juce::XmlElement> ("SeqPreset");
    if (version != nullptr)
        e->setAttribute ("Version", version);
    e->setAttribute ("Seq", seq);
    return e;
}

class SequencerStepsTest : public ::testing::Test
{
protected:
    juce::File folder()
    {
        auto f = tavori::test::TestEnvironment::getDataHome().getChildFile ("Sequencer");
        f.createDirectory();
        return f;
    }

    tessan::SequencerSteps steps;
    juce::StringArray log;
};

TEST_F (SequencerStepsTest, NewPatternIsEmptyWithDefaults)
{
    EXPECT_TRUE (steps.steps.isEmpty());
    EXPECT_EQ (steps.numSteps, 16);
    EXPECT_EQ (steps.arpMode, 0);
    EXPECT_EQ (steps.speed, 0.0);
    EXPECT_EQ (steps.name, "---");
    EXPECT_FALSE (steps.human);
    EXPECT_EQ (steps.version, 2);
    EXPECT_EQ (steps.acquireStepsForBlock().size(), 0);
}

TEST_F (SequencerStepsTest, AddStepAppendsAndDeleteStepIgnoresIndicesOutsideTheList)
{
    CountingListener listener (log, "L");
    steps.addListener (&listener);

    steps.addStep (3, 24, 0.75f, false);
    steps.addStep (1, 10, 0.5f, true);
    steps.addStep (7, 0, 1.0f, false);
    ASSERT_EQ (steps.steps.size(), 3);
    const auto* s = steps.steps[1];
    EXPECT_EQ (s->step, 1);
    EXPECT_EQ (s->row, 10);
    EXPECT_EQ (s->length, 0.5f);
    EXPECT_TRUE (s->reverse);
    EXPECT_EQ (s->velocity, 1.0f);
    EXPECT_EQ (s->note, 0);

    for (int index : { -1, 3, 100 })
    {
        steps.deleteStep (index);
        EXPECT_EQ (steps.steps.size(), 3) << index;
    }
    steps.deleteStep (1);
    ASSERT_EQ (steps.steps.size(), 2);
    EXPECT_EQ (steps.steps[0]->step, 3);
    EXPECT_EQ (steps.steps[1]->step, 7);
    EXPECT_TRUE (log.isEmpty());
}

TEST_F (SequencerStepsTest, WritesSeqPresetInVersionTwo)
{
    steps.addStep (3, 24, 0.5f, false);
    steps.addStep (31, 48, 0.123456f, true);
    steps.speed = 0.25;
    steps.numSteps = 12;
    steps.arpMode = 3;
    steps.name = "Bouncy";
    steps.human = true;
    // Set to 1 so that the test can tell that writing the XML also moves the pattern object itself
    // to version 2.
    steps.version = 1;

    const auto xml = steps.getStateAsXML();
    EXPECT_EQ (steps.version, 2);
    EXPECT_EQ (xml->getTagName(), "SeqPreset");
    const juce::StringArray names{ "Version", "Seq", "Speed", "Steps", "ArpMode", "Name", "Human" };
    ASSERT_EQ (xml->getNumAttributes(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), names[i]);
    EXPECT_EQ (xml->getStringAttribute ("Version"), "2");
    // Each step becomes four values: step, row, length with five decimals, and reverse as 0 or 1.
    // So 0.123456 is written as 0.12346, and the shorter 0.5 is padded to 0.50000.
    EXPECT_EQ (xml->getStringAttribute ("Seq"), "3,24,0.50000,0,31,48,0.12346,1");
    EXPECT_EQ (xml->getStringAttribute ("Speed"), "0.25");
    EXPECT_EQ (xml->getStringAttribute ("Steps"), "12");
    EXPECT_EQ (xml->getStringAttribute ("ArpMode"), "3");
    EXPECT_EQ (xml->getStringAttribute ("Name"), "Bouncy");
    EXPECT_EQ (xml->getStringAttribute ("Human"), "1");
}

TEST_F (SequencerStepsTest, ReadsGroupsOfFourInVersionTwoAndOfThreeOtherwise)
{
    struct Case
    {
        const char* version;
        const char* seq;
        int expectedSteps;
        int expectedVersion;
    };
    // Only version 2 has groups of four; a missing version reads as 1, and 3 is kept as 3 but
    // still read in threes. Values that do not fill a group are dropped: seven values in version 2
    // make one step and leave three over. The same object serves for each case, so the counts also
    // show that a read replaces the old steps.
    for (auto c : { Case{ "2", "1,2,0.5,1,3,4,0.25,0", 2, 2 }, Case{ nullptr, "1,2,0.5,3,4,0.25", 2, 1 },
                    Case{ "1", "1,2,0.5,3,4,0.25", 2, 1 }, Case{ "3", "1,2,0.5,3,4,0.25", 2, 3 },
                    Case{ "2", "1,2,0.5,1,3,4,0.25", 1, 2 }, Case{ nullptr, "1,2,0.5,3", 1, 1 },
                    Case{ "2", "", 0, 2 }, Case{ "2", "1,2,0.5,1,", 1, 2 } })
    {
        steps.setStateFromXML (seqElement (c.seq, c.version).get());
        EXPECT_EQ (steps.steps.size(), c.expectedSteps) << c.seq;
        EXPECT_EQ (steps.version, c.expectedVersion) << c.seq;
    }

    steps.setStateFromXML (seqElement ("1,2,0.5,1,3,4,0.25,0", "2").get());
    EXPECT_TRUE (steps.steps[0]->reverse);
    EXPECT_FALSE (steps.steps[1]->reverse);
    steps.setStateFromXML (seqElement ("5,6,0.5,7,8,0.25").get());
    EXPECT_EQ (steps.steps[1]->step, 7);
    EXPECT_EQ (steps.steps[1]->row, 8);
    EXPECT_FALSE (steps.steps[0]->reverse);
}

TEST_F (SequencerStepsTest, ReaderIgnoresOtherElementsAndKeepsMissingFields)
{
    steps.addStep (1, 1, 0.5f, false);
    steps.speed = 0.5;
    steps.name = "Keep";
    steps.numSteps = 8;

    steps.setStateFromXML (nullptr);
    juce::XmlElement other ("Matrix");
    other.setAttribute ("Seq", "");
    steps.setStateFromXML (&other);
    EXPECT_EQ (steps.steps.size(), 1);

    // The tag matches whatever its case. Without Seq the step list is cleared and without Version
    // it falls back to 1, while Speed and Name keep the values set above.
    juce::XmlElement lower ("seqpreset");
    lower.setAttribute ("Steps", 4);
    steps.setStateFromXML (&lower);
    EXPECT_TRUE (steps.steps.isEmpty());
    EXPECT_EQ (steps.numSteps, 4);
    EXPECT_EQ (steps.speed, 0.5);
    EXPECT_EQ (steps.name, "Keep");
    EXPECT_EQ (steps.version, 1);
}

TEST_F (SequencerStepsTest, ReadingTellsTheListenersLastRegisteredFirst)
{
    CountingListener a (log, "A"), b (log, "B");
    steps.addListener (&a);
    steps.addListener (&b);
    steps.setStateFromXML (seqElement ("1,2,0.5,0", "2").get());
    // Listeners are called from the last one added to the first, so B logs before A. The log is
    // never cleared, which is why the later check still begins with these two entries.
    EXPECT_EQ (log, juce::StringArray ({ "B", "A" }));
    steps.removeListener (&b);
    steps.setStateFromXML (seqElement ("", "2").get());
    EXPECT_EQ (log, juce::StringArray ({ "B", "A", "A" }));
}

TEST_F (SequencerStepsTest, RoundTripKeepsOrderRowsLengthsAndReverseMarks)
{
    steps.addStep (9, 3, 0.333333f, true);
    steps.addStep (0, 48, 1.0f, false);
    steps.addStep (9, 0, 0.05f, true);
    steps.speed = 0.125;
    steps.human = true;

    tessan::SequencerSteps loaded;
    loaded.setStateFromXML (steps.getStateAsXML().get());
    ASSERT_EQ (loaded.steps.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (loaded.steps[i]->step, steps.steps[i]->step);
        EXPECT_EQ (loaded.steps[i]->row, steps.steps[i]->row);
        // Five decimals allow an error of half a unit in the last place: 0.333333 is written as
        // 0.33333 and comes back about 0.000003 lower.
        EXPECT_NEAR (loaded.steps[i]->length, steps.steps[i]->length, 0.000005);
        EXPECT_EQ (loaded.steps[i]->reverse, steps.steps[i]->reverse);
    }
    EXPECT_EQ (loaded.speed, 0.125);
    EXPECT_TRUE (loaded.human);
}

// Lengths become sample counts and rows transpose notes in the player.
TEST_F (SequencerStepsTest, MalformedNumbersReadAsSafeValues)
{
    struct Case
    {
        const char* seq;
        int step;
        int row;
        float length;
    };
    // Half of the int range, 1073741823, so that two such rows can still be added without
    // overflow.
    const int rowLimit = std::numeric_limits<int>::max() / 2;
    // Lengths that are not finite or are negative read as 0, and larger ones are capped at 32,
    // which itself passes. 1e999 is too large for a double and counts as infinite. Text that is no
    // number reads as 0. Rows beyond the limit are clamped to it on either side, so -2147483648
    // becomes -1073741823.
    for (auto c :
         { Case{ "1,2,nan,0", 1, 2, 0.0f }, Case{ "1,2,inf,0", 1, 2, 0.0f }, Case{ "1,2,-inf,0", 1, 2, 0.0f },
           Case{ "1,2,1e999,0", 1, 2, 0.0f }, Case{ "1,2,-0.5,0", 1, 2, 0.0f },
           Case{ "1,2,1e9,0", 1, 2, 32.0f }, Case{ "1,2,32,0", 1, 2, 32.0f },
           Case{ "abc,2,0.5,0", 0, 2, 0.5f }, Case{ "1,99999999999,0.5,0", 1, rowLimit, 0.5f },
           Case{ "1,-2147483648,0.5,0", 1, -rowLimit, 0.5f } })
    {
        steps.setStateFromXML (seqElement (c.seq, "2").get());
        ASSERT_EQ (steps.steps.size(), 1) << c.seq;
        EXPECT_EQ (steps.steps[0]->step, c.step) << c.seq;
        EXPECT_EQ (steps.steps[0]->row, c.row) << c.seq;
        EXPECT_EQ (steps.steps[0]->length, c.length) << c.seq;
    }

    auto e = seqElement ("", "2");
    e->setAttribute ("Speed", "nan");
    steps.setStateFromXML (e.get());
    EXPECT_EQ (steps.speed, 0.0);
}

//==============================================================================
TEST_F (SequencerStepsTest, SaveAndLoadSequenceFiles)
{
    steps.addStep (2, 20, 0.25f, true);
    steps.name = "Saved";
    const auto file = folder().getChildFile ("Pattern.seq");
    ASSERT_TRUE (steps.saveSequence (file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.contains ("<!DOCTYPE"));

    tessan::SequencerSteps loaded;
    CountingListener listener (log, "L");
    loaded.addListener (&listener);
    // This step must be gone after the load, which shows that loading replaces the list. Only the
    // load, not this call, may reach the listener, hence the single log entry.
    loaded.addStep (1, 1, 0.5f, false);
    EXPECT_TRUE (loaded.loadSequence (file));
    ASSERT_EQ (loaded.steps.size(), 1);
    EXPECT_EQ (loaded.steps[0]->row, 20);
    EXPECT_TRUE (loaded.steps[0]->reverse);
    EXPECT_EQ (loaded.name, "Saved");
    EXPECT_EQ (log.size(), 1);
}

TEST_F (SequencerStepsTest, FailedLoadsKeepThePatternAndSayTheyFailed)
{
    const auto garbage = folder().getChildFile ("Broken.seq");
    garbage.replaceWithText ("<SeqPreset Seq=\"1,2,0.5");
    const auto text = folder().getChildFile ("Text.seq");
    text.replaceWithText ("not a sequence");
    const auto wrongRoot = folder().getChildFile ("Other.seq");
    wrongRoot.replaceWithText ("<Other Seq=\"1,2,0.5,0\"/>");

    CountingListener listener (log, "L");
    steps.addListener (&listener);
    const auto empty = folder().getChildFile ("Empty.seq");
    empty.create();
    steps.addStep (1, 1, 0.5f, false);
    steps.addStep (3, 20, 2.0f, true);
    steps.name = "Before";
    steps.speed = 0.5;
    // Covers a file object without a path, a missing file, a folder, an empty file, broken XML,
    // plain text and well-formed XML with another root. acquireStepsForBlock runs in each round,
    // so a failed load that published an emptied list would show there.
    for (const auto& file :
         { juce::File(), folder().getChildFile ("Missing.seq"), folder(), empty, garbage, text, wrongRoot })
    {
        EXPECT_FALSE (steps.loadSequence (file)) << file.getFullPathName();
        ASSERT_EQ (steps.steps.size(), 2);
        EXPECT_EQ (steps.steps[1]->row, 20);
        EXPECT_EQ (steps.acquireStepsForBlock().size(), 2);
        EXPECT_EQ (steps.name, "Before");
        EXPECT_EQ (steps.speed, 0.5);
    }
    EXPECT_TRUE (log.isEmpty());
}

TEST_F (SequencerStepsTest, SaveReportsFailure)
{
    const auto blocker = folder().getChildFile ("NotAFolder");
    blocker.replaceWithText ("x");
    EXPECT_FALSE (steps.saveSequence (blocker.getChildFile ("Pattern.seq")));
    EXPECT_FALSE (steps.saveSequence (juce::File()));
}

//==============================================================================
TEST_F (SequencerStepsTest, AudioCopyChangesOnlyWhenTheAudioSideTakesIt)
{
    steps.addStep (0, 24, 0.5f, false);
    steps.addStep (1, 20, 0.5f, true);
    // addStep only makes a copy ready; nothing plays until the audio side asks for it.
    EXPECT_EQ (steps.getPlayingSteps().size(), 0);

    auto& playing = steps.acquireStepsForBlock();
    ASSERT_EQ (playing.size(), 2);
    EXPECT_EQ (playing[1].row, 20);
    EXPECT_TRUE (playing[1].reverse);

    // The player writes its fields into its own copy only.
    playing[0].note = 60;
    playing[0].offTime = 1000;
    EXPECT_EQ (steps.steps[0]->note, 0);

    // Edits never touch the copy being played.
    steps.deleteStep (0);
    // A field written directly reaches the audio side only through an explicit publishSteps.
    steps.steps[0]->reverse = false;
    steps.publishSteps();
    EXPECT_EQ (&steps.getPlayingSteps(), &playing);
    EXPECT_EQ (playing.size(), 2);
    EXPECT_EQ (playing[0].note, 60);

    auto& next = steps.acquireStepsForBlock();
    ASSERT_EQ (next.size(), 1);
    EXPECT_EQ (next[0].row, 20);
    EXPECT_FALSE (next[0].reverse);
    // With nothing new published, a further call returns the same list, so what the player wrote
    // there lasts from block to block.
    EXPECT_EQ (&steps.acquireStepsForBlock(), &next);
}

TEST_F (SequencerStepsTest, AudioSideTakesTheNewestOfSeveralEdits)
{
    for (int i = 0; i < 5; ++i)
        steps.addStep (i, i, 0.5f, false);
    auto& playing = steps.acquireStepsForBlock();
    ASSERT_EQ (playing.size(), 5);
    EXPECT_EQ (playing[4].step, 4);
}

TEST_F (SequencerStepsTest, StepsBeyondThePlayableCountAreKeptButNotPlayed)
{
    juce::StringArray values;
    // Ten steps more than the player takes. The limit applies to the audio copy only, so saving
    // and loading again must still give the full list.
    const int total = tessan::SequencerSteps::maxPlayableSteps + 10;
    for (int i = 0; i < total; ++i)
        values.addArray ({ juce::String (i % 32), "1", "0.5", "0" });
    steps.setStateFromXML (seqElement (values.joinIntoString (","), "2").get());

    EXPECT_EQ (steps.steps.size(), total);
    EXPECT_EQ (steps.acquireStepsForBlock().size(), tessan::SequencerSteps::maxPlayableSteps);
    tessan::SequencerSteps reloaded;
    reloaded.setStateFromXML (steps.getStateAsXML().get());
    EXPECT_EQ (reloaded.steps.size(), total);
}

// The editing side publishes patterns whose steps all carry the pattern's
// number and whose size follows from it; the audio side must never see a mix.
TEST_F (SequencerStepsTest, AudioSideNeverSeesAHalfWrittenPattern)
{
    constexpr int lastPattern = 3000;
    std::atomic<bool> torn{ false };
    std::thread audio (
        [&]
        {
            int seen = -1;
            // Ends when the last pattern has been taken. Patterns in between may be skipped, but
            // the last one stays available because nothing is published after it.
            while (seen != lastPattern)
            {
                auto& playing = steps.acquireStepsForBlock();
                if (playing.size() == 0)
                    continue;
                const int pattern = playing[0].step;
                // The size follows from the number: pattern 79 has 79 % 40 + 1 = 40 steps and
                // pattern 80 has one, so lists of neighbouring patterns differ in length.
                if (playing.size() != pattern % 40 + 1)
                    torn = true;
                for (auto& s : playing)
                {
                    if (s.step != pattern)
                        torn = true;
                    s.note = pattern; // the player's own writes
                }
                seen = pattern;
            }
        });

    for (int pattern = 1; pattern <= lastPattern; ++pattern)
    {
        const std::lock_guard<std::recursive_mutex> sl (steps.getLock());
        steps.steps.clear();
        for (int i = 0; i < pattern % 40 + 1; ++i)
            steps.steps.add (new tessan::SequencerStep{ 0, 0, 0, pattern, i, 0.5f, 1.0f, false });
        steps.publishSteps();
    }
    // The join comes before the result is read and before torn, which the thread uses by
    // reference, goes out of scope.
    audio.join();
    EXPECT_FALSE (torn.load());
}
} // namespace
