/*
 * Checks how parameter types turn a normalised value from 0 to 1 into a real value, its text and
 * its callbacks. A ZelAudioParameter takes over the type object handed to it and asks it for the
 * mapping: beat fractions to a rate, ranges with an optional step, or frequencies on a logarithmic
 * scale. Beat fractions also depend on a shared tempo object. A new tempo from setFromHost counts
 * at once for getRangedValue, but callbacks wait for the next timerCallback. The lifetime tests
 * destroy type and tempo object in either order.
 */
#include "state/BPMAndTimeSignature.h"
#include "state/BeatFractionParameterType.h"
#include "state/FrequencyParameterType.h"
#include "state/RangeParameterType.h"
#include "state/ZelAudioParameter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
using tessan::BeatFractionParameterType;
using tessan::BPMAndTimeSignature;
using tessan::ZelAudioParameter;

// One row of the reference table, with the length in whole notes. A D name is 1.5 times the plain
// length and a T name two thirds of it: "1/4" is 0.25, "1/4D" 0.375 and "1/4T" 1/6. Rows run from
// longest to shortest, and the tests use the row number as the expected index.
struct ExpectedLength
{
    const char* name;
    double wholeNotes;
};

// The note-length table, typed in again on its own.
const ExpectedLength expectedLengths[33] = {
    { "8/1D", 12 },        { "8/1", 8 },           { "4/1D", 6 },
    { "8/1T", 16.0 / 3 },  { "4/1", 4 },           { "2/1D", 3 },
    { "4/1T", 8.0 / 3 },   { "2/1", 2 },           { "1/1D", 1.5 },
    { "2/1T", 4.0 / 3 },   { "1/1", 1 },           { "1/2D", 0.75 },
    { "1/1T", 2.0 / 3 },   { "1/2", 0.5 },         { "1/4D", 0.375 },
    { "1/2T", 1.0 / 3 },   { "1/4", 0.25 },        { "1/8D", 0.1875 },
    { "1/4T", 1.0 / 6 },   { "1/8", 0.125 },       { "1/16D", 0.09375 },
    { "1/8T", 1.0 / 12 },  { "1/16", 0.0625 },     { "1/32D", 0.046875 },
    { "1/16T", 1.0 / 24 }, { "1/32", 0.03125 },    { "1/64D", 0.0234375 },
    { "1/32T", 1.0 / 48 }, { "1/64", 0.015625 },   { "1/128D", 0.01171875 },
    { "1/64T", 1.0 / 96 }, { "1/128", 0.0078125 }, { "1/256", 0.00390625 },
};

// Holds the tempo object that the beat-fraction types refer to. As a fixture member it outlives
// the parameters made inside a test body, so they can still unregister from it when they are
// destroyed.
class TempoTest : public ::testing::Test
{
protected:
    // The tests drive the notifier's tick themselves.
    void SetUp() override { tempo.stopTimer(); }

    // A parameter owning a beat-fraction type of the given mode.
    std::unique_ptr<ZelAudioParameter> beatParameter (int mode, float defaultValue = -1.0f,
                                                      bool listen = true)
    {
        return std::make_unique<ZelAudioParameter> (
            "speed", "Speed", new BeatFractionParameterType (mode, tempo, defaultValue, listen));
    }

    static BeatFractionParameterType& typeOf (ZelAudioParameter& p)
    {
        return *dynamic_cast<BeatFractionParameterType*> (p.getParameterType());
    }

    BPMAndTimeSignature tempo;
};

//==============================================================================
TEST_F (TempoTest, BeatFractionHoldsAllThirtyThreeLengths)
{
    BeatFractionParameterType type (1, tempo, -1.0f, false);
    // The sizes are asserted, not just expected, so that a short table ends the test before the
    // loop indexes past it.
    ASSERT_EQ (type.noteLengths.size(), 33);
    ASSERT_EQ (type.noteLengthNames.size(), 33);
    for (int i = 0; i < 33; ++i)
    {
        EXPECT_EQ (type.noteLengthNames[i], expectedLengths[i].name) << i;
        EXPECT_DOUBLE_EQ (type.noteLengths[i], expectedLengths[i].wholeNotes) << i;
    }
    EXPECT_EQ (type.mode, 1);
    EXPECT_EQ (type.tempo, &tempo);
}

TEST_F (TempoTest, ModeOneCoversEveryLength)
{
    auto p = beatParameter (1);
    for (int k = 0; k <= 32; ++k)
    {
        // Mode 1 spreads 33 entries over 32 equal steps, so k/32 lands exactly on entry k.
        p->setValue ((float) k / 32.0f);
        EXPECT_EQ (p->getText (0, 0), expectedLengths[k].name) << k;
        // 120 BPM in 4/4: bpm / (denominator * 60 * length).
        EXPECT_FLOAT_EQ (p->getRangedValue(), (float) (120.0 / (4.0 * 60.0 * expectedLengths[k].wholeNotes)))
            << k;
    }
}

TEST_F (TempoTest, ModeZeroCoversEightToTwentyEight)
{
    auto p = beatParameter (0);
    for (int k = 0; k <= 20; ++k)
    {
        // Mode 0 has 21 positions over 20 steps and starts at entry 8 of the same table, so k = 0
        // is "1/1D" and k = 20 is "1/64".
        p->setValue ((float) k / 20.0f);
        EXPECT_EQ (p->getText (0, 0), expectedLengths[8 + k].name) << k;
        EXPECT_FLOAT_EQ (p->getRangedValue(), (float) (120.0 / (240.0 * expectedLengths[8 + k].wholeNotes)))
            << k;
    }
}

TEST_F (TempoTest, BeatFractionEdgeNames)
{
    auto zero = beatParameter (0);
    zero->setValue (0.0f);
    EXPECT_EQ (zero->getText (0, 0), "1/1D");
    // 0.5 * 20 is 10, and 8 + 10 gives entry 18, "1/4T".
    zero->setValue (0.5f);
    EXPECT_EQ (zero->getText (0, 0), "1/4T");
    zero->setValue (1.0f);
    EXPECT_EQ (zero->getText (0, 0), "1/64");

    auto one = beatParameter (1);
    one->setValue (0.0f);
    EXPECT_EQ (one->getText (0, 0), "8/1D");
    one->setValue (1.0f);
    EXPECT_EQ (one->getText (0, 0), "1/256");
}

TEST_F (TempoTest, TableDefaultsSelectTheirQuotedFractions)
{
    // Defaults from the parameter tables.
    EXPECT_EQ (beatParameter (0, 0.42f)->getText (0, 0), "1/4");  // SEQ_SPEED
    EXPECT_EQ (beatParameter (0, 0.2f)->getText (0, 0), "1/1T");  // REVERSE_SPEED
    EXPECT_EQ (beatParameter (0, 0.3f)->getText (0, 0), "1/4D");  // DELAY_SPEED
    // Mode 1 multiplies by 32: 0.4 gives 12.8 and must round up to entry 13. Cutting it off would
    // give entry 12, "1/1T".
    EXPECT_EQ (beatParameter (1, 0.4f)->getText (0, 0), "1/2");   // PANNER_SPEED
    EXPECT_EQ (beatParameter (0, 0.45f)->getText (0, 0), "1/8D"); // TRANCE_GATE_SPEED
    EXPECT_EQ (beatParameter (0, 0.6f)->getText (0, 0), "1/16D"); // VIBRATO_SPEED
}

TEST_F (TempoTest, DefaultMinusOneGivesZero)
{
    // -1 stands for no default given and turns into 0, while other values are kept as passed.
    BeatFractionParameterType none (0, tempo, -1.0f, false);
    EXPECT_EQ (none.defaultValue, 0.0f);
    BeatFractionParameterType given (0, tempo, 0.42f, false);
    EXPECT_EQ (given.defaultValue, 0.42f);

    auto p = beatParameter (0, -1.0f);
    EXPECT_EQ (p->getDefaultValue(), 0.0f);
    EXPECT_EQ (p->getValue(), 0.0f);
    EXPECT_EQ (p->getText (0, 0), "1/1D");
}

TEST_F (TempoTest, UnknownModeGivesNothing)
{
    // A mode other than 0 or 1 selects no table entry, so the text is empty and the rate is 0 even
    // with a valid default.
    auto p = beatParameter (2, 0.5f);
    EXPECT_EQ (p->getText (0, 0), "");
    EXPECT_EQ (p->getRangedValue(), 0.0f);
}

TEST_F (TempoTest, RatesFollowTempoAndTimeSignature)
{
    auto quarter = beatParameter (0, 0.42f); // "1/4"
    auto whole = beatParameter (0, 0.1f);    // "1/1"
    ASSERT_EQ (whole->getText (0, 0), "1/1");

    // Before any host call the tempo is 120 BPM in 4/4, so a quarter gives 120 / (240 * 0.25) = 2.
    EXPECT_FLOAT_EQ (quarter->getRangedValue(), 2.0f);
    EXPECT_FLOAT_EQ (whole->getRangedValue(), 0.5f);

    // No tick is needed here, as the rate is worked out from the current tempo on reading. Only
    // the denominator enters the formula: 120 / (8 * 60 * 0.25) = 1, and the 6 plays no part.
    tempo.setFromHost (120.0, 6, 8);
    EXPECT_FLOAT_EQ (quarter->getRangedValue(), 1.0f);
    EXPECT_FLOAT_EQ (whole->getRangedValue(), 0.25f);

    tempo.setFromHost (90.0, 3, 4);
    EXPECT_FLOAT_EQ (quarter->getRangedValue(), 1.5f);
}

TEST_F (TempoTest, ListenFlagDecidesRegistration)
{
    // Registration happens in the constructor and needs no owning parameter.
    BeatFractionParameterType listening (0, tempo, -1.0f, true);
    BeatFractionParameterType deaf (0, tempo, -1.0f, false);
    EXPECT_TRUE (tempo.isListening (&listening));
    EXPECT_FALSE (tempo.isListening (&deaf));

    listening.removeAnyListeners();
    EXPECT_FALSE (tempo.isListening (&listening));
    listening.removeAnyListeners(); // twice is harmless
    deaf.removeAnyListeners();
}

TEST_F (TempoTest, TempoChangeCallsOwnerCallbacksWithNewRate)
{
    auto p = beatParameter (0, 0.42f);
    std::vector<float> received;
    p->addCallback ([&received] (float v) { received.push_back (v); });

    tempo.setFromHost (60.0, 4, 4);
    EXPECT_TRUE (received.empty()); // only at the tick
    tempo.timerCallback();
    ASSERT_EQ (received.size(), 1u);
    // The callback gets the new rate, 60 / (240 * 0.25) = 1, and not the normalised value, which
    // stays at 0.42.
    EXPECT_FLOAT_EQ (received[0], 1.0f);
    EXPECT_FLOAT_EQ (p->getValue(), 0.42f);

    // The first tick used up the pending change, so a second one must not call back again.
    tempo.timerCallback(); // nothing new
    EXPECT_EQ (received.size(), 1u);
}

TEST_F (TempoTest, NotListeningNeverHearsButStillFollowsTempo)
{
    auto p = beatParameter (0, 0.42f, false);
    int calls = 0;
    p->addCallback ([&calls] (float) { ++calls; });

    tempo.setFromHost (60.0, 4, 4);
    tempo.timerCallback();
    tempo.setFromHost (180.0, 6, 8);
    tempo.timerCallback();

    // Without registration the ticks reach nobody, yet the rate below is still current: 180 / (8 *
    // 60 * 0.25) = 1.5.
    EXPECT_EQ (calls, 0);
    EXPECT_FLOAT_EQ (p->getRangedValue(), 180.0f / (8.0f * 60.0f * 0.25f));
}

TEST_F (TempoTest, ChangeCallsUpdateAudioSectionOfTheOwner)
{
    // The owner's callbacks run inside updateAudioSection, which holds the
    // owner's audioSectionLock: another thread cannot take it meanwhile.
    struct Probe : ZelAudioParameter
    {
        using ZelAudioParameter::ZelAudioParameter;
        // The attempt has to come from another thread. A JUCE CriticalSection is re-entrant, so
        // the thread that holds it would get it again and the probe would wrongly report it free.
        bool lockIsFreeForAnotherThread()
        {
            bool free = false;
            std::thread other (
                [this, &free]
                {
                    free = audioSectionLock.tryEnter();
                    if (free)
                        audioSectionLock.exit();
                });
            // The thread writes to a local variable by reference, so it must have ended before
            // that variable is read and goes out of scope.
            other.join();
            return free;
        }
    };

    Probe p ("speed", "Speed", new BeatFractionParameterType (0, tempo, 0.42f, true));
    // Checks the probe while nothing holds the lock. Otherwise a probe that always reported the
    // lock as taken would pass the test.
    EXPECT_TRUE (p.lockIsFreeForAnotherThread());

    int calls = 0;
    bool heldDuringCall = false;
    p.addCallback (
        [&] (float)
        {
            // The callback runs on the test's own thread inside timerCallback, so the plain
            // counters need no locking.
            ++calls;
            heldDuringCall = !p.lockIsFreeForAnotherThread();
        });

    tempo.setFromHost (140.0, 4, 4);
    tempo.timerCallback();
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (heldDuringCall);
}

TEST_F (TempoTest, ReplacingTheTypeStopsTheOldOneListening)
{
    auto* first = new BeatFractionParameterType (0, tempo, -1.0f, true);
    ZelAudioParameter p ("speed", "Speed", first);
    ASSERT_TRUE (tempo.isListening (first));
    // Attaching a type sets its back pointer to the parameter, which is how a tempo change finds
    // the callbacks to run.
    EXPECT_EQ (first->parameter, &p);

    auto* second = new BeatFractionParameterType (1, tempo, -1.0f, true);
    p.setParameterType (second);
    // After the swap the old pointer is used only for this lookup and is not read through, because
    // the parameter had taken over the object.
    EXPECT_FALSE (tempo.isListening (first));
    EXPECT_TRUE (tempo.isListening (second));
    EXPECT_EQ (second->parameter, &p);

    // A type that has nothing to do with tempo must end the listening of the one it replaces just
    // the same.
    p.setParameterType (new tessan::FrequencyParameterType (0.0, 1.0, 0.0f));
    EXPECT_FALSE (tempo.isListening (second));
}

TEST_F (TempoTest, TypeRangeIsCopiedIntoOwner)
{
    // The delay speeds: the type's range becomes 0..20 before it is attached.
    auto* type = new BeatFractionParameterType (0, tempo, -1.0f, true);
    // The order matters: the range is copied when the type is attached, so it has to be set before
    // setParameterType.
    type->range = juce::NormalisableRange<float> (0.0f, 20.0f, 0.0f, 1.0f);
    ZelAudioParameter p ("left", "Left Speed", 5.0f, 0.0f, 20.0f, 1.0f, 1.0f);
    p.setParameterType (type);
    EXPECT_EQ (p.getRange().end, 20.0f);
    // The parameter was built with the same end of 20, so it is the interval of 0 that shows the
    // copy took place.
    EXPECT_EQ (p.getRange().interval, 0.0f);

    // 8 of 20 is 0.4, and mode 0 has 20 steps as well, so a stored value of 8 is position 8
    // exactly.
    p.setValue (p.getRange().convertTo0to1 (8.0f)); // value 8 of 0..20
    EXPECT_FLOAT_EQ (p.getValue(), 0.4f);
    EXPECT_EQ (p.getText (0, 0), "1/4"); // index 8 + 8
}

//==============================================================================
TEST (BeatFractionLifetime, NotifierDestroyedFirstIsSafe)
{
    auto notifier = std::make_unique<BPMAndTimeSignature>();
    auto type = std::make_unique<BeatFractionParameterType> (0, *notifier, -1.0f, true);
    // From here the type outlives the object it registered with. Neither removeAnyListeners nor
    // the destructor may reach into it; the test has no expectation and passes if both return
    // normally.
    notifier.reset(); // the state registry goes before the parameters
    type->removeAnyListeners();
    type.reset();
}

TEST (BeatFractionLifetime, TypeDestroyedFirstLeavesTheNotifierClean)
{
    BPMAndTimeSignature notifier;
    notifier.stopTimer();
    {
        BeatFractionParameterType type (0, notifier, -1.0f, true);
        ASSERT_TRUE (notifier.isListening (&type));
    }
    // The new tempo leaves a change pending, so the tick has something to pass on and really goes
    // through its listeners. It must clear the flag even when none are left.
    notifier.setFromHost (77.0, 4, 4);
    notifier.timerCallback(); // must not reach the destroyed type
    EXPECT_FALSE (notifier.isChangePending());
}

//==============================================================================
TEST (RangeParameterType, SnapsToStep)
{
    tessan::RangeParameterType type (-12.0f, 12.0f, 0.01f, 1.0f);
    EXPECT_EQ (type.defaultValue, 1.0f);
    // The last argument is the default as a normalised value: 1.0 means the top of the range, 12,
    // and not the value 1.
    ZelAudioParameter p ("pw", "Pitch Wheel", new tessan::RangeParameterType (-12.0f, 12.0f, 0.01f, 1.0f));

    EXPECT_EQ (p.getDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ (p.getRangedValue(), 12.0f);
    EXPECT_EQ (p.getText (0, 0), "12.00");

    p.setValue (0.5004f);
    // 0.5004 maps to 0.5004 * 24 - 12 = 0.0096, which snaps to the nearest step, 0.01.
    EXPECT_NEAR (p.getRangedValue(), 0.01f, 1e-5f);
    EXPECT_EQ (p.getText (0, 0), "0.01");

    p.setValue (0.5f);
    EXPECT_NEAR (p.getRangedValue(), 0.0f, 1e-5f);
    EXPECT_EQ (p.getText (0, 0), "0.00");

    p.setValue (0.4999f); // -0.0024 snaps to 0
    // A small negative value that snaps to zero must not be shown as "-0.00".
    EXPECT_EQ (p.getText (0, 0), "0.00");

    p.setValue (0.25f);
    EXPECT_EQ (p.getText (0, 0), "-6.00");

    p.setValue (0.0f);
    EXPECT_EQ (p.getRangedValue(), -12.0f);
    EXPECT_EQ (p.getText (0, 0), "-12.00");

    p.setValue (1.0f);
    EXPECT_EQ (p.getRangedValue(), 12.0f);
}

TEST (RangeParameterType, ZeroStepDoesNotSnap)
{
    ZelAudioParameter p ("r", "Range", new tessan::RangeParameterType (-12.0f, 12.0f, 0.0f, 0.5004f));
    // A step of 0 turns snapping off, so the 0.0096 that became 0.01 in the test above stays as it
    // is.
    EXPECT_NEAR (p.getRangedValue(), 0.0096f, 1e-5f);
}

TEST (RangeParameterType, CoarseStepStaysInsideRange)
{
    // A step that does not divide the range: the top rounds past the maximum and is clamped.
    ZelAudioParameter p ("r", "Range", new tessan::RangeParameterType (0.0f, 10.0f, 4.0f, 1.0f));
    // 10 / 4 is 2.5 and rounds up to 3 steps, which would be 12 without the clamp to 10.
    EXPECT_EQ (p.getRangedValue(), 10.0f);
    p.setValue (0.55f); // 5.5 -> 4
    EXPECT_EQ (p.getRangedValue(), 4.0f);
    p.setValue (0.15f); // 1.5 -> 0
    EXPECT_EQ (p.getRangedValue(), 0.0f);
}

TEST (RangeParameterType, CallbacksGetSnappedValue)
{
    ZelAudioParameter p ("pw", "Pitch Wheel", new tessan::RangeParameterType (-12.0f, 12.0f, 0.01f, 1.0f));
    std::vector<float> received;
    p.addCallback ([&received] (float v) { received.push_back (v); });
    p.setValue (0.5004f);
    ASSERT_EQ (received.size(), 1u);
    // The callback value is neither the normalised 0.5004 nor the unsnapped 0.0096; the tolerance
    // is narrow enough to tell them apart.
    EXPECT_NEAR (received[0], 0.01f, 1e-5f);
}

//==============================================================================
TEST (FrequencyParameterType, LfoSpeedBounds)
{
    // The LFO speeds store the logarithms of 0.04 and 120 Hz in single precision.
    EXPECT_DOUBLE_EQ (tessan::FrequencyParameterType::logOf (0.04f), -1.3979400396347046);
    EXPECT_DOUBLE_EQ (tessan::FrequencyParameterType::logOf (120.0f), 2.07918119430542);
}

TEST (FrequencyParameterType, LogarithmicRate)
{
    using tessan::FrequencyParameterType;
    ZelAudioParameter p ("lfo", "LFO Speed",
                         new FrequencyParameterType (FrequencyParameterType::logOf (0.04f),
                                                     FrequencyParameterType::logOf (120.0f), 0.488614f));
    EXPECT_EQ (p.getDefaultValue(), 0.488614f);
    // The value is spread evenly over the logarithms: -1.39794 + 0.488614 * 3.47712 is about
    // 0.30103, and 10 to that power is 2.
    EXPECT_NEAR (p.getRangedValue(), 2.0f, 1e-3f);
    EXPECT_EQ (p.getText (0, 0), "2.00 hz");

    p.setValue (0.0f);
    EXPECT_NEAR (p.getRangedValue(), 0.04f, 1e-6f);
    EXPECT_EQ (p.getText (0, 0), "0.04 hz");

    p.setValue (1.0f);
    EXPECT_NEAR (p.getRangedValue(), 120.0f, 1e-3f);
    EXPECT_EQ (p.getText (0, 0), "120.00 hz");
}

TEST (FrequencyParameterType, WithoutOwnerReadsZero)
{
    tessan::FrequencyParameterType type (1.0, 3.0, 0.5f);
    // Without a parameter the type has no value to read and takes position 0, not its default of
    // 0.5. That gives the lower bound, 10 to the power 1 = 10; the default would give 100.
    EXPECT_FLOAT_EQ (type.getRangedValue(), 10.0f);
}
} // namespace
