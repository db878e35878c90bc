/*
 * Checks the parameter kinds: the text each one shows for a value, how a frequency parameter maps
 * 0..1 to hertz, and how a string list fills and follows combo boxes. The texts are tested from
 * one table, in which each case brings a factory that builds a fresh parameter. String lists are
 * registered with a processor wherever a box is bound to them; a choice in the box reaches the
 * parameter through its notification, and a value from code reaches the box at a later refresh, so
 * those tests pump the message loop.
 */
#include "state/DecibelsParameter.h"
#include "state/FrequencyParameter.h"
#include "state/MilliSecondsParameter.h"
#include "state/MixParameter.h"
#include "state/OnOffParameter.h"
#include "state/PercentParameter.h"
#include "state/RangeParameterType.h"
#include "state/SecondsParameter.h"
#include "state/StringListParameter.h"
#include "support/MessageLoop.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace
{
using tessan::ZelAudioParameter;
using Factory = std::function<std::unique_ptr<ZelAudioParameter>()>;

// Builds kinds that share the seven-argument constructor. The default equals the minimum, interval
// 0 means no steps, and skew 1 makes the range linear, so 0.25 in 0..10 is exactly 2.5.
template <typename Kind>
Factory ranged (float minimum, float maximum)
{
    return [=] { return std::make_unique<Kind> ("id", "Name", minimum, minimum, maximum, 0.0f, 1.0f); };
}

// Separate from ranged() because this kind takes an eighth argument, the level at and below which
// the text is "-INF dB".
Factory decibels (float minimum, float maximum, float floorDb)
{
    return [=]
    {
        return std::make_unique<tessan::DecibelsParameter> ("id", "Name", minimum, minimum, maximum, 0.0f,
                                                            1.0f, floorDb);
    };
}

// This kind has no interval or skew to pass. Its cases in the table use normalised values, since
// its range is 0..1 and not hertz.
Factory frequency (float minimumHz, float maximumHz)
{
    return [=]
    { return std::make_unique<tessan::FrequencyParameter> ("id", "Name", minimumHz, minimumHz, maximumHz); };
}

const juce::StringArray eightItems{ "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight" };

// A highestValue of -1 lets the parameter take its maximum from the list, the number of items less
// one: 7 for these eight.
Factory stringList (int highestValue)
{
    return [=]
    { return std::make_unique<tessan::StringListParameter> ("id", "Name", 0.0f, eightItems, highestValue); };
}

// How a case sets the parameter: by its normalised value, or by a ranged value
// taken back through the parameter's own range.
enum class Input
{
    normalised,
    ranged
};

struct TextCase
{
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* label;
    // A factory rather than a parameter: a parameter cannot be copied along with the table, and
    // each run gets one without earlier state.
    Factory make;
    Input input;
    float value;
    const char* expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Without it a failure would print the raw bytes of the struct.
void PrintTo (const TextCase& c, std::ostream* os)
{
    *os << c.label;
}

// One table for the texts of every kind. Where rounding by "add 0.5 and
// truncate" and JUCE's fixed-decimal text disagree on an exact binary tie,
// JUCE's output is the expected one (the "tie" cases).
const std::vector<TextCase> textCases{
    { "OnOff_Zero", ranged<tessan::OnOffParameter> (0, 1), Input::normalised, 0.0f, "Off" },
    { "OnOff_Tiny", ranged<tessan::OnOffParameter> (0, 1), Input::normalised, 0.0001f, "On" },
    { "OnOff_One", ranged<tessan::OnOffParameter> (0, 1), Input::normalised, 1.0f, "On" },

    { "Percent_Half", ranged<tessan::PercentParameter> (0, 1), Input::normalised, 0.5f, "50.0%" },
    { "Percent_Full", ranged<tessan::PercentParameter> (0, 1), Input::normalised, 1.0f, "100.0%" },
    { "Percent_OneDecimal", ranged<tessan::PercentParameter> (0, 1), Input::normalised, 0.1234f, "12.3%" },
    // Resonance 0.01..1 at its minimum: the text shows the normalised value, not 1.0%.
    { "Percent_ResonanceAtMinimum", ranged<tessan::PercentParameter> (0.01f, 1), Input::ranged, 0.01f,
      "0.0%" },
    { "Percent_IgnoresRange", ranged<tessan::PercentParameter> (0, 50), Input::ranged, 25.0f, "50.0%" },

    { "Mix_Thirty", ranged<tessan::MixParameter> (0, 1), Input::normalised, 0.3f, "70/30" },
    { "Mix_HalfToEvenDown", ranged<tessan::MixParameter> (0, 1), Input::normalised, 0.125f, "88/12" },
    { "Mix_HalfToEvenUp", ranged<tessan::MixParameter> (0, 1), Input::normalised, 0.375f, "62/38" },
    { "Mix_Dry", ranged<tessan::MixParameter> (0, 1), Input::normalised, 0.0f, "100/0" },
    { "Mix_Wet", ranged<tessan::MixParameter> (0, 1), Input::normalised, 1.0f, "0/100" },

    { "Decibels_Plus3", decibels (-24, 24, -95), Input::ranged, 3.0f, "+3.00 dB" },
    { "Decibels_Zero", decibels (-24, 24, -95), Input::ranged, 0.0f, "+0.00 dB" },
    { "Decibels_Minus6", decibels (-24, 24, -95), Input::ranged, -6.0f, "-6.00 dB" },
    { "Decibels_JustBelowZero", decibels (-24, 24, -95), Input::ranged, -0.001f, "-0.00 dB" },
    { "Decibels_AtFloor46", decibels (-46, 6, -46), Input::ranged, -46.0f, "-INF dB" },
    { "Decibels_AboveFloor46", decibels (-46, 6, -46), Input::ranged, -45.9f, "-45.90 dB" },
    { "Decibels_Floor95MinimumIsFinite", decibels (-24, 6, -95), Input::normalised, 0.0f, "-24.00 dB" },
    { "Decibels_Floor95Maximum", decibels (-24, 6, -95), Input::normalised, 1.0f, "+6.00 dB" },
    { "Decibels_TieDown", decibels (0, 1, -95), Input::normalised, 0.125f, "+0.12 dB" },
    { "Decibels_TieUp", decibels (0, 1, -95), Input::normalised, 0.375f, "+0.38 dB" },

    { "Seconds_HalfMillisecondToEven", ranged<tessan::SecondsParameter> (0, 1), Input::normalised, 0.0005f,
      "0 ms" },
    { "Seconds_RoundsUpTo1000ms", ranged<tessan::SecondsParameter> (0, 1), Input::normalised, 0.9996f,
      "1000 ms" },
    { "Seconds_One", ranged<tessan::SecondsParameter> (0, 1), Input::normalised, 1.0f, "1.00 sec" },
    { "Seconds_Quarter", ranged<tessan::SecondsParameter> (0, 1), Input::normalised, 0.25f, "250 ms" },
    { "Seconds_Two", ranged<tessan::SecondsParameter> (0, 10), Input::ranged, 2.0f, "2.00 sec" },
    { "Seconds_Zero", ranged<tessan::SecondsParameter> (0, 10), Input::ranged, 0.0f, "0 ms" },

    { "MilliSeconds_Eight", ranged<tessan::MilliSecondsParameter> (0, 2000), Input::ranged, 8.0f, "8.0 ms" },
    { "MilliSeconds_RoundsTo1000", ranged<tessan::MilliSecondsParameter> (0, 2000), Input::ranged, 999.96f,
      "1000.0 ms" },
    { "MilliSeconds_OneSecond", ranged<tessan::MilliSecondsParameter> (0, 2000), Input::ranged, 1000.0f,
      "1.00 sec" },
    { "MilliSeconds_OneAndAHalf", ranged<tessan::MilliSecondsParameter> (0, 2000), Input::ranged, 1500.0f,
      "1.50 sec" },
    { "MilliSeconds_Tie", ranged<tessan::MilliSecondsParameter> (0, 1), Input::normalised, 0.25f, "0.2 ms" },

    { "Frequency_Minimum", frequency (50, 19000), Input::normalised, 0.0f, "50.00 hz" },
    { "Frequency_Middle", frequency (50, 19000), Input::normalised, 0.5f, "974.68 hz" },
    // The logarithms are single precision, so the top comes back as 19000.0117 Hz, shown as the round top.
    { "Frequency_Maximum", frequency (50, 19000), Input::normalised, 1.0f, "19000.00 hz" },

    { "StringList_Third", stringList (8), Input::ranged, 3.0f, "Three" },
    { "StringList_First", stringList (8), Input::ranged, 1.0f, "One" },
    { "StringList_Last", stringList (8), Input::ranged, 8.0f, "Eight" },
    { "StringList_ZeroIsEmpty", stringList (8), Input::ranged, 0.0f, "" },
    { "StringList_AboveItemsIsEmpty", stringList (10), Input::ranged, 9.0f, "" },
    { "StringList_HighestMinusOne", stringList (-1), Input::ranged, 7.0f, "Seven" },
};

class KindText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P (KindText, ShowsItsValue)
{
    // Example: "Percent_IgnoresRange" sets 25 in 0..50, which becomes 0.5 and reads "50.0%".
    // "Mix_HalfToEvenDown" sets 0.125, so the shares are 87.5 and 12.5, which round to the even
    // numbers in "88/12".
    const auto& c = GetParam();
    auto parameter = c.make();
    const float normalised =
        c.input == Input::ranged ? parameter->getRange().convertTo0to1 (c.value) : c.value;
    parameter->setValue (normalised);
    EXPECT_EQ (parameter->getText (0.0f, 0), juce::String (c.expected));
    // The arguments are ignored.
    EXPECT_EQ (parameter->getText (0.77f, 3), juce::String (c.expected));
}

INSTANTIATE_TEST_SUITE_P (Table, KindText, ::testing::ValuesIn (textCases),
                          [] (const ::testing::TestParamInfo<TextCase>& caseInfo)
                          { return caseInfo.param.label; });

TEST (KindTextRules, TextsIgnoreDisabledSliderAndValueStrings)
{
    tessan::DecibelsParameter db ("id", "Level", 3.0f, -24.0f, 24.0f, 0.0f, 1.0f, -95.0f);
    // Both fields are set so that the value strings would be used if getText() looked at them.
    db.valueStrings = { "a", "b" };
    db.hasValueStrings = true;

    juce::Component parent;
    juce::Slider slider;
    parent.addAndMakeVisible (slider);
    db.bind (&slider);
    // Disabling the parent makes the slider's isEnabled() false as well, without touching the
    // slider.
    parent.setEnabled (false);

    EXPECT_EQ (db.getText (0, 0), "+3.00 dB");
    // The slider is destroyed before db, as it was declared later, so it has to be unbound first.
    db.unbindComponents();
}

TEST (KindTextRules, DecibelsWithLowFloorNeverShowsInfinity)
{
    tessan::DecibelsParameter db ("id", "Level", 0.0f, -24.0f, 6.0f, 0.0f, 1.0f, -95.0f);
    // Walks through the whole range -24..6 dB in steps of 0.03 dB, both ends included. Its lowest
    // value lies well above the floor of -95.
    for (int i = 0; i <= 1000; ++i)
    {
        db.setValue ((float) i / 1000.0f);
        EXPECT_FALSE (db.getText (0, 0).startsWith ("-INF")) << i;
    }
}

TEST (KindTextRules, DecibelsBelowFloorIsInfinity)
{
    // A range reaching below the floor shows "-INF dB" for the whole stretch at or below it.
    tessan::DecibelsParameter db ("id", "Level", 0.0f, -60.0f, 0.0f, 0.0f, 1.0f, -46.0f);
    // Normalised 0 is -60 dB, below the floor of -46. The next value, -50 dB, is inside the range,
    // so it shows that the floor decides and not the range's minimum.
    db.setValue (0.0f);
    EXPECT_EQ (db.getText (0, 0), "-INF dB");
    db.setValue (db.getRange().convertTo0to1 (-50.0f));
    EXPECT_EQ (db.getText (0, 0), "-INF dB");
    EXPECT_EQ (db.floorDb, -46.0f);
}

TEST (KindTextRules, DecibelsUsesTheTypeRangedValueWhenOneIsOwned)
{
    // x is the owned type's ranged value when there is one: the owner's getRangedValue().
    tessan::DecibelsParameter db ("id", "Level", 0.0f, -24.0f, 24.0f, 0.0f, 1.0f, -95.0f);
    db.setParameterType (new tessan::RangeParameterType (-12.0f, 12.0f, 0.01f, 0.5f));
    // In the type's range this is -12 + 24 * 0.75 = +6 dB. The parameter's own range -24..24 would
    // give +12, so the text shows which of the two is used.
    db.setValue (0.75f);
    EXPECT_EQ (db.getText (0, 0), "+6.00 dB");
    db.setValue (0.0f);
    EXPECT_EQ (db.getText (0, 0), "-12.00 dB");
}

//==============================================================================
TEST (FrequencyParameter, RangeIsIdentityAndCallbacksGetHertz)
{
    tessan::FrequencyParameter f ("cut", "Cutoff", 1000.0f, 50.0f, 19000.0f);
    // The stored value is already the position on the logarithmic scale, so the range adds no
    // mapping of its own; the conversion to hertz happens in getRangedValue().
    EXPECT_EQ (f.getRange().start, 0.0f);
    EXPECT_EQ (f.getRange().end, 1.0f);
    EXPECT_EQ (f.getRange().interval, 0.0f);
    EXPECT_EQ (f.getRange().skew, 1.0f);
    // The logarithm is taken in single precision and then widened. A logarithm computed in double
    // would differ in the last digits and fail this comparison.
    EXPECT_DOUBLE_EQ (f.logMinimum, (double) std::log10 (50.0f));
    EXPECT_DOUBLE_EQ (f.logMaximum, (double) std::log10 (19000.0f));

    std::vector<float> received;
    f.addCallback ([&received] (float v) { received.push_back (v); });

    f.setValue (0.0f);
    // One entry after one setValue(): adding the callback does not run it, and setValue() runs it
    // before returning.
    ASSERT_EQ (received.size(), 1u);
    EXPECT_NEAR (received.back(), 50.0f, 1e-3f);

    f.setValue (0.5f);
    ASSERT_EQ (received.size(), 2u);
    // Halfway between the logarithms of 50 and 19000 lies the geometric mean, sqrt (50 * 19000) =
    // 974.68 Hz. The arithmetic mean would be 9525 Hz.
    EXPECT_NEAR (received.back(), 974.68f, 0.01f);
    EXPECT_NEAR (f.getRangedValue(), std::sqrt (50.0 * 19000.0), 0.01);

    f.setValue (1.0f);
    EXPECT_NEAR (received.back(), 19000.0f, 0.01f);
}

TEST (FrequencyParameter, DefaultIsLogarithmic)
{
    tessan::FrequencyParameter f ("cut", "Cutoff", 974.679f, 50.0f, 19000.0f);
    // The default is passed in hertz but stored as a position: 974.679 Hz is the geometric middle
    // of 50 and 19000, hence 0.5.
    EXPECT_NEAR (f.getDefaultValue(), 0.5f, 1e-5f);
    EXPECT_NEAR (f.getValue(), 0.5f, 1e-5f);
    EXPECT_NEAR (f.getRangedValue(), 974.679f, 0.01f);
}

TEST (FrequencyParameter, DefaultAboveMaximumStartsAtMaximum)
{
    // The reverb's high cut: default 20000 Hz, maximum 18000 Hz.
    tessan::FrequencyParameter f ("hc", "High Cut", 20000.0f, 20.0f, 18000.0f);
    // Exactly 1, not slightly more: the default is limited to the range before it becomes the
    // starting value.
    EXPECT_EQ (f.getDefaultValue(), 1.0f);
    EXPECT_EQ (f.getValue(), 1.0f);
    // The way through single-precision logarithms does not return exactly 18000, so a small
    // tolerance is needed.
    EXPECT_NEAR (f.getRangedValue(), 18000.0f, 0.05f);
    EXPECT_EQ (f.getText (0, 0), "18000.00 hz");
}

TEST (FrequencyParameter, DefaultBelowMinimumStartsAtMinimum)
{
    tessan::FrequencyParameter f ("lc", "Low Cut", 5.0f, 20.0f, 18000.0f);
    EXPECT_EQ (f.getValue(), 0.0f);
    EXPECT_NEAR (f.getRangedValue(), 20.0f, 1e-3f);
}

TEST (FrequencyParameter, BoundSliderWorksInNormalisedUnits)
{
    tessan::FrequencyParameter f ("cut", "Cutoff", 1000.0f, 50.0f, 19000.0f);
    juce::Slider slider;
    f.bind (&slider);
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 1.0);
    // The slider shows the position, not hertz: 1000 Hz is (3 - 1.699) / (4.279 - 1.699), about
    // 0.504.
    EXPECT_NEAR (slider.getValue(), f.getValue(), 1e-6);
    f.unbindComponents();
}

//==============================================================================
// The parameters are registered with a processor through the state registry,
// as the tables do, so that the widgets' change gestures have a processor to go to.
class StringListBinding : public ::testing::Test
{
protected:
    // Delivers what the test left in the message queue while the processor still exists, so
    // nothing reaches the next test.
    void TearDown() override { tavori::test::pumpMessages (20); }

    // Takes a newly allocated parameter, which registration hands to the processor. The reference
    // stays valid as long as the fixture, longer than the boxes local to a test, so each test
    // unbinds them before it ends.
    tessan::StringListParameter& add (tessan::StringListParameter* p)
    {
        processor.state.addAudioParameter (p);
        return *p;
    }

    tavori::test::TestProcessor processor;
};

TEST_F (StringListBinding, RangeFromHighestValue)
{
    // Only constructed and queried, with no widget bound, so it can live on the stack without a
    // processor.
    tessan::StringListParameter given ("id", "Name", 3.0f, eightItems, 8);
    EXPECT_EQ (given.getRange().start, 0.0f);
    EXPECT_EQ (given.getRange().end, 8.0f);
    EXPECT_EQ (given.getRange().interval, 1.0f);
    EXPECT_EQ (given.items, eightItems);
    EXPECT_FLOAT_EQ (given.getRangedValue(), 3.0f);

    tessan::StringListParameter minusOne ("id", "Mode", 0.0f, { "Hard", "Soft" }, -1);
    // Two items and -1 give a maximum of 2 - 1 = 1.
    EXPECT_EQ (minusOne.getRange().end, 1.0f);
}

TEST_F (StringListBinding, FillsComboBoxAndSelectsCurrentValue)
{
    auto& p = add (new tessan::StringListParameter ("wave", "Wave", 3.0f, eightItems, 8));
    juce::ComboBox box;
    // An entry from before the binding: the count of 8 below shows that the list is replaced and
    // not extended.
    box.addItem ("Stale", 42);
    // The registry's combo-box binding reaches the kind's bind through the base.
    processor.state.bind ("wave", &box);

    ASSERT_EQ (box.getNumItems(), 8);
    for (int i = 0; i < 8; ++i)
    {
        // IDs run from 1 to 8 and equal the ranged value, so value 3 selects ID 3, "Three". No
        // offset is involved, and value 0 has no item.
        EXPECT_EQ (box.getItemId (i), i + 1);
        EXPECT_EQ (box.getItemText (i), eightItems[i]);
    }
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_EQ (box.getText(), "Three");
    EXPECT_EQ (p.getText (0, 0), "Three");
    EXPECT_EQ (box.getName(), "Wave");
    EXPECT_EQ (p.comboBox, &box);
    EXPECT_TRUE (p.asyncRefresh);

    // The selection's own notification comes back later and stores the same value.
    tavori::test::pumpMessages (20);
    EXPECT_FLOAT_EQ (p.getRangedValue(), 3.0f);

    // Choosing an item stores its ID as the ranged value; text and selection agree.
    box.setSelectedId (6, juce::sendNotificationSync);
    // The callback runs inside the synchronous notification, so the value can be checked without
    // pumping the loop.
    EXPECT_FLOAT_EQ (p.getRangedValue(), 6.0f);
    EXPECT_EQ (p.getText (0, 0), "Six");

    // A value set by code moves the box at the refresh.
    p.setValue (p.getRange().convertTo0to1 (2.0f));
    ASSERT_TRUE (tavori::test::runMessageLoopUntil ([&box] { return box.getSelectedId() == 2; }));
    EXPECT_EQ (box.getText(), "Two");
    p.unbindComponents();
}

TEST_F (StringListBinding, ValueZeroSelectsNothing)
{
    auto& p = add (new tessan::StringListParameter ("wave", "Wave", 0.0f, eightItems, 8));
    juce::ComboBox box;
    p.bind (&box, true);
    EXPECT_EQ (box.getNumItems(), 8);
    // ID 0 is JUCE's "nothing selected", which fits value 0 here, as no item stands for it.
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getText(), "");
    EXPECT_EQ (p.getText (0, 0), "");
    p.unbindComponents();
}

TEST_F (StringListBinding, WithoutAsyncRefreshOnlyTheTextIsShown)
{
    auto& p = add (new tessan::StringListParameter ("wave", "Wave", 4.0f, eightItems, 8));
    juce::ComboBox box;
    p.bind (&box, false);
    EXPECT_FALSE (p.asyncRefresh);
    EXPECT_EQ (box.getNumItems(), 8);
    EXPECT_EQ (box.getText(), "Four");
    // JUCE selects the item whose text a combo box is given, so showing "Four" as text is enough
    // to make the ID 4.
    EXPECT_EQ (box.getSelectedId(), 4);
    p.unbindComponents();
}

TEST_F (StringListBinding, LinkedComboBoxIsFilledToo)
{
    auto& p = add (new tessan::StringListParameter ("wave", "Wave", 5.0f, eightItems, 8));
    juce::ComboBox primary, linked;
    p.bind (&primary, true);
    // The box has its own list filled and its selection made during this call; the checks below
    // run without the message loop.
    p.bindLinked (&linked);

    EXPECT_EQ (p.linkedComboBox, &linked);
    ASSERT_EQ (linked.getNumItems(), 8);
    EXPECT_EQ (linked.getItemId (7), 8);
    EXPECT_EQ (linked.getSelectedId(), 5);
    EXPECT_EQ (linked.getText(), "Five");
    EXPECT_EQ (linked.getName(), "Wave");

    // A choice in the linked box reaches the primary one at the refresh.
    tavori::test::pumpMessages (20);
    linked.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (p.getRangedValue(), 1.0f);
    ASSERT_TRUE (tavori::test::runMessageLoopUntil ([&primary] { return primary.getSelectedId() == 1; }));
    p.unbindComponents();
}

TEST_F (StringListBinding, HighestMinusOneLastItemStandsForTheOneBefore)
{
    // The compressor's two-item lists: the range is 0..1, so item 2 lies outside it.
    auto& p = add (new tessan::StringListParameter ("mode", "Mode", 0.0f, { "Hard", "Soft" }, -1));
    juce::ComboBox box;
    p.bind (&box, true);
    ASSERT_EQ (box.getNumItems(), 2);
    // Value 0 selects nothing, although the list is filled, because its IDs start at 1.
    EXPECT_EQ (box.getSelectedId(), 0);
    tavori::test::pumpMessages (20);

    // From value 0, choosing the last item stores the maximum 1 (a change), and the
    // refresh moves the box to the item that value stands for. (JUCE's range
    // asserts in debug builds that ID 2 lies outside 0..1, then clamps it.)
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (p.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (p.getRangedValue(), 1.0f);
    EXPECT_EQ (p.getText (0, 0), "Hard");
    ASSERT_TRUE (tavori::test::runMessageLoopUntil ([&box] { return box.getSelectedId() == 1; }));
    EXPECT_EQ (box.getText(), "Hard");
    // Lets the box finish its move to ID 1, so that the second choice starts from a settled state.
    tavori::test::pumpMessages (20);

    // At the maximum already, choosing the last item changes nothing, so the box
    // keeps showing it.
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (p.getRangedValue(), 1.0f);
    // Gives a refresh time to run if one had been requested. None is, since the value stayed at 1,
    // so box and text disagree from here on.
    tavori::test::pumpMessages (30);
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_EQ (box.getText(), "Soft");
    EXPECT_EQ (p.getText (0, 0), "Hard");
    p.unbindComponents();
}

TEST_F (StringListBinding, TextRoundsIndexHalvesToEven)
{
    // The text is the item at index x - 1 taken to the nearest integer, halves to even.
    tessan::StringListParameter p ("id", "Wave", 0.0f, eightItems, 8);
    // 2.5 / 8 and 3.5 / 8 are exact in binary, so the index really is a tie and not a value just
    // beside it.
    p.setValue (p.getRange().convertTo0to1 (2.5f)); // index 1.5 -> 2
    EXPECT_EQ (p.getText (0, 0), "Three");
    // Shows that the value is not snapped to the interval 1 first: 3.5 would then become 4 and
    // read "Four".
    p.setValue (p.getRange().convertTo0to1 (3.5f)); // index 2.5 -> 2
    EXPECT_EQ (p.getText (0, 0), "Three");
    p.setValue (p.getRange().convertTo0to1 (3.4f)); // index 2.4 -> 2
    EXPECT_EQ (p.getText (0, 0), "Three");
    // An index of -1 lies before the list and gives an empty text, the same result as for value 0.
    p.setValue (p.getRange().convertTo0to1 (0.4f)); // index -0.6 -> -1
    EXPECT_EQ (p.getText (0, 0), "");
}
} // namespace
