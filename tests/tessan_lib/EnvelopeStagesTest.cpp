/*
 * Checks how an envelope's breakpoints become a 256-entry table and how its fields travel through
 * XML. The tests write the public arrays times, amps and curves directly, which renders nothing,
 * so they call createShapeAsDiscretArray before they read the table. Loading with setStateFromXml
 * renders by itself and tells the listeners once, provided the state has an element for this
 * envelope. The expected bends come from bent, a second copy of the segment formula, so a change
 * to the curve's shape has to be made here too.
 */
#include "state/EnvelopeStages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class NameListener : public tessan::EnvelopeStages::Listener
{
public:
    void envelopeChanged (const juce::String& envelopeName) override { names.add (envelopeName); }
    juce::StringArray names;
};

// Puts the element below a root because setStateFromXml searches the children of what it is given
// for the envelope's tag; handing it the element itself would find nothing. Attributes that are
// not listed stay missing, which some tests rely on.
std::unique_ptr<juce::XmlElement>
stateWith (const juce::String& tag, std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    auto root = std::make_unique<juce::XmlElement> ("PluginState");
    auto* e = root->createNewChildElement (tag);
    for (auto& [key, value] : attributes)
        e->setAttribute (key, value);
    return root;
}

// The segment formula with bend k at position x of 0..1.
double bent (double x, double k)
{
    // The limits keep both divisions defined: t = 0 would divide by zero in 1 / t, and t = 1 would
    // give 0 / 0 at x = 0. A bend of 0.5 gives t = 0.5 and a denominator of 1, so y = x. A bend of
    // 0.9 gives t = 0.1, and x = 0.5 then yields 0.5 / (4.5 + 0.5) = 0.1.
    const double t = juce::jlimit (0.005, 0.999, 1.0 - k);
    return x / ((x - 1.0) * (1.0 - 1.0 / t) + x);
}

bool allFinite (const tessan::EnvelopeStages& e)
{
    for (float v : e.table)
        if (!std::isfinite (v))
            return false;
    return true;
}

// The listener is not registered here. A test adds it after its own preparation, so that only the
// calls under test end up in the log.
class EnvelopeStagesTest : public ::testing::Test
{
protected:
    tessan::EnvelopeStages envelope{ "ex1Sh" };
    NameListener listener;
};

TEST_F (EnvelopeStagesTest, NewEnvelopeIsAStraightRampOf256Points)
{
    EXPECT_EQ (envelope.name, "ex1Sh");
    EXPECT_EQ (envelope.times, juce::Array<float> ({ 0.0f, 1.0f }));
    EXPECT_EQ (envelope.amps, juce::Array<float> ({ 0.0f, 1.0f }));
    EXPECT_EQ (envelope.curves, juce::Array<float> ({ 0.5f, 0.5f }));
    EXPECT_EQ (envelope.curveTypes, juce::Array<int> ({ 0, 0 }));
    EXPECT_EQ (envelope.trigger, 1);
    EXPECT_EQ (envelope.loopStart, 3);
    EXPECT_EQ (envelope.loopEnd, -1);
    EXPECT_EQ (envelope.presetName, "Default");
    ASSERT_EQ (envelope.table.size(), 256u);
    // Entry j stands for the position j / 256, not j / 255, so the ramp ends one step short of 1:
    // the last entry is 255 / 256, about 0.996.
    for (int j = 0; j < 256; ++j)
        EXPECT_NEAR (envelope.table[(size_t) j], j / 256.0, 1e-6) << j;
}

TEST_F (EnvelopeStagesTest, BendAboveHalfStaysBelowTheLineAndBelowHalfAbove)
{
    for (float k : { 0.9f, 0.1f })
    {
        // curves[0] bends the segment from point 0 to point 1. The two bends mirror each other:
        // halfway along, 0.9 gives 0.1 and 0.1 gives 0.9.
        envelope.curves.set (0, k);
        envelope.createShapeAsDiscretArray (256);
        for (int j = 1; j < 128; ++j)
            EXPECT_NEAR (envelope.table[(size_t) j], bent (j / 256.0, k), 1e-5) << j;
        // The margin of 0.1 can only hold some way into the segment, since the curve and the line
        // both start at 0. At entry 32, x is 0.125 and a bend of 0.9 gives about 0.016, just under
        // the bound of 0.025.
        for (int j = 32; j < 128; ++j)
        {
            const double x = j / 256.0;
            if (k > 0.5f)
                EXPECT_LT (envelope.table[(size_t) j], x - 0.1) << j;
            else
                EXPECT_GT (envelope.table[(size_t) j], x + 0.1) << j;
        }
    }
}

TEST_F (EnvelopeStagesTest, SegmentsFollowEachOther)
{
    // Up in the first half, down in the second. Entry 64 is time 0.25, halfway up. Entry 128 is
    // exactly the middle breakpoint and must have its full level. Entry 255 is 127 / 128 of the
    // way down, which leaves 1 / 128.
    envelope.times = { 0.0f, 0.5f, 1.0f };
    envelope.amps = { 0.0f, 1.0f, 0.0f };
    envelope.curves = { 0.5f, 0.5f, 0.5f };
    envelope.createShapeAsDiscretArray (256);
    EXPECT_NEAR (envelope.table[64], 0.5, 1e-6);
    EXPECT_NEAR (envelope.table[127], 127.0 / 128.0, 1e-6);
    EXPECT_NEAR (envelope.table[128], 1.0, 1e-6);
    EXPECT_NEAR (envelope.table[192], 0.5, 1e-6);
    EXPECT_NEAR (envelope.table[255], 1.0 / 128.0, 1e-6);
}

TEST_F (EnvelopeStagesTest, SetTimeAndSetCurveAppendPastTheEndAndTellTheListeners)
{
    // Done before the listener is added, so that the count at the end covers the setters alone.
    // The new stage goes to the end of the array and is not sorted in by time: 0.5 ends up behind
    // 1.0.
    envelope.addStage (0.5f, 0.2f);
    envelope.addListener (&listener);

    // Index 7 lies well past the three entries, yet the value lands at index 3: the array grows by
    // one and no gap is filled.
    envelope.setTime (7, 0.9f);
    EXPECT_EQ (envelope.times, juce::Array<float> ({ 0.0f, 1.0f, 0.5f, 0.9f }));
    envelope.setTime (1, 0.4f);
    EXPECT_EQ (envelope.times[1], 0.4f);
    // A negative index neither appends nor replaces, but the listeners still hear about the call.
    envelope.setTime (-1, 0.3f);
    EXPECT_EQ (envelope.times.size(), 4);

    envelope.setCurve (3, 0.7f);
    EXPECT_EQ (envelope.curves, juce::Array<float> ({ 0.5f, 0.5f, 0.5f, 0.7f }));
    envelope.setCurve (-5, 0.1f);
    EXPECT_EQ (envelope.curves.size(), 4);

    // One entry for each of the five setter calls since addListener, including the two with a
    // negative index.
    EXPECT_EQ (listener.names, juce::StringArray ({ "ex1Sh", "ex1Sh", "ex1Sh", "ex1Sh", "ex1Sh" }));
}

// Past its last breakpoint a shape holds that level instead of continuing the
// segment formula, which with a bend above 0.5 divides by zero further on.
TEST_F (EnvelopeStagesTest, ShapeHoldsTheLastLevelPastTheLastBreakpoint)
{
    // The only segment ends at 0.5, so entry 64 is halfway through it and entry 128 starts the
    // held part. Continued past its end, the formula for a bend of 0.9 has the denominator 9 - 8x,
    // which reaches zero at x = 1.125, that is at entry 144.
    envelope.times = { 0.0f, 0.5f };
    envelope.amps = { 0.0f, 1.0f };
    envelope.curves = { 0.9f, 0.5f };
    envelope.createShapeAsDiscretArray (256);
    EXPECT_TRUE (allFinite (envelope));
    EXPECT_NEAR (envelope.table[64], bent (0.5, 0.9), 1e-5);
    for (int j = 128; j < 256; ++j)
        EXPECT_EQ (envelope.table[(size_t) j], 1.0f) << j;
}

TEST_F (EnvelopeStagesTest, ShapesOfZeroAndOnePointAreConstant)
{
    struct Case
    {
        juce::Array<float> times, amps;
        float expected;
    };
    // No points give 0, a single point gives its own level everywhere, and a time without a
    // matching level counts as level 0. The bend must have no effect, as there is no segment to
    // bend.
    for (const auto& c :
         { Case{ {}, {}, 0.0f }, Case{ { 0.3f }, { 0.7f }, 0.7f }, Case{ { 0.3f }, {}, 0.0f } })
    {
        envelope.times = c.times;
        envelope.amps = c.amps;
        envelope.curves = { 0.9f };
        envelope.createShapeAsDiscretArray (256);
        for (float v : envelope.table)
            EXPECT_EQ (v, c.expected);
    }
}

TEST_F (EnvelopeStagesTest, NoRenderWhileTheTableIsDisabled)
{
    envelope.tableEnabled = false;
    // With this level at 0 a render would flatten the whole table to 0, so a last entry of 255 /
    // 256 proves that the old ramp is still there.
    envelope.amps.set (1, 0.0f);
    envelope.createShapeAsDiscretArray (256);
    EXPECT_NEAR (envelope.table[255], 255.0 / 256.0, 1e-6);
}

//==============================================================================
TEST_F (EnvelopeStagesTest, XmlRoundTripKeepsEveryField)
{
    // One third has no short decimal form and is saved as 0.333333. It is therefore compared with
    // a tolerance after loading, while the other arrays come back exactly.
    envelope.times = { 0.0f, 1.0f / 3.0f, 1.0f };
    envelope.amps = { 0.25f, 1.0f, -0.5f };
    envelope.curveTypes = { 0, 2, 1 };
    envelope.curves = { 0.5f, 0.8f, 0.2f };
    envelope.loopStart = 1;
    envelope.loopEnd = 2;
    envelope.polarity = 2;
    envelope.mode = 1;
    envelope.sustainOn = true;
    envelope.grid = 4;
    envelope.trigger = 0;
    envelope.presetName = "Soft";
    envelope.source = 5;

    auto xml = envelope.getStateAsXml();
    EXPECT_EQ (xml->getTagName(), "ex1Sh");
    // The order counts as well as the names, because the loop below compares the attributes by
    // position.
    const juce::StringArray names{ "LoopStart",  "LoopEnd", "SustainOn",  "Polarity", "Mode",
                                   "Grid",       "Trigger", "PresetName", "times",    "amps",
                                   "curveTypes", "curves",  "Source" };
    ASSERT_EQ (xml->getNumAttributes(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), names[i]);
    EXPECT_EQ (xml->getStringAttribute ("times"), "0,0.333333,1");
    EXPECT_EQ (xml->getStringAttribute ("curveTypes"), "0,2,1");

    juce::XmlElement root ("PluginState");
    // The root takes ownership of the released element and deletes it.
    root.addChildElement (xml.release());
    // The different case shows that the tag is matched without regard to case. Listeners are told
    // the name of the loading envelope, not the tag found in the XML.
    tessan::EnvelopeStages loaded ("EX1SH");
    loaded.addListener (&listener);
    ASSERT_TRUE (loaded.setStateFromXml (root));
    EXPECT_EQ (listener.names, juce::StringArray ({ "EX1SH" }));

    EXPECT_NEAR (loaded.times[1], 1.0f / 3.0f, 1e-6);
    EXPECT_EQ (loaded.amps, envelope.amps);
    EXPECT_EQ (loaded.curveTypes, envelope.curveTypes);
    EXPECT_EQ (loaded.curves, envelope.curves);
    EXPECT_EQ (loaded.loopStart, 1);
    EXPECT_EQ (loaded.loopEnd, 2);
    EXPECT_EQ (loaded.polarity, 2);
    EXPECT_EQ (loaded.mode, 1);
    EXPECT_TRUE (loaded.sustainOn);
    EXPECT_EQ (loaded.grid, 4);
    EXPECT_EQ (loaded.trigger, 0);
    EXPECT_EQ (loaded.presetName, "Soft");
    EXPECT_EQ (loaded.source, 5);

    // Until now envelope still holds the table of its default ramp, since its arrays were only
    // assigned. The loaded one was rendered by setStateFromXml.
    envelope.createShapeAsDiscretArray (256);
    for (size_t j = 0; j < 256; ++j)
        EXPECT_NEAR (loaded.table[j], envelope.table[j], 1e-5) << j;
}

TEST_F (EnvelopeStagesTest, ModesSetSustainAndLoopFlags)
{
    struct Case
    {
        const char* mode;
        const char* sustain;
        bool sustainOn, loop, loop2;
    };
    // Modes 0 to 3 decide sustainOn themselves, so each of those rows stores the opposite
    // SustainOn to show that it is overruled. Modes 7 and -1 are out of range, and there the
    // stored SustainOn stands.
    for (auto c : { Case{ "0", "1", false, false, false }, Case{ "1", "0", true, false, false },
                    Case{ "2", "0", true, true, false }, Case{ "3", "1", false, true, true },
                    Case{ "7", "1", true, false, false }, Case{ "-1", "0", false, false, false } })
    {
        // Cleared for each row, or the flags set by mode 3 could still be there when mode 7 is
        // checked.
        envelope.loopFlag = envelope.loopFlag2 = false;
        envelope.setStateFromXml (*stateWith ("ex1Sh", { { "Mode", c.mode }, { "SustainOn", c.sustain } }));
        EXPECT_EQ (envelope.sustainOn, c.sustainOn) << c.mode;
        EXPECT_EQ (envelope.loopFlag, c.loop) << c.mode;
        EXPECT_EQ (envelope.loopFlag2, c.loop2) << c.mode;
    }
}

TEST_F (EnvelopeStagesTest, MissingElementLeavesTheEnvelopeUnchanged)
{
    // Moves the envelope away from its defaults, so that a reset to them would be noticed as well
    // as a load.
    envelope.amps.set (1, 0.5f);
    envelope.createShapeAsDiscretArray (256);
    const auto before = envelope.table;
    envelope.addListener (&listener);

    EXPECT_FALSE (envelope.setStateFromXml (*stateWith ("ex2Sh", { { "times", "0,1" }, { "amps", "1,1" } })));
    EXPECT_EQ (envelope.table, before);
    EXPECT_EQ (envelope.amps[1], 0.5f);
    EXPECT_EQ (envelope.presetName, "Default");
    EXPECT_TRUE (listener.names.isEmpty());
}

TEST_F (EnvelopeStagesTest, MissingAttributesReadAsZeroOrEmptyButKeepThePresetName)
{
    envelope.presetName = "Mine";
    // The element is there but bare, so the load counts as successful: loopEnd goes from -1 to 0,
    // trigger from 1 to 0, and the empty shape renders as constant 0.
    ASSERT_TRUE (envelope.setStateFromXml (*stateWith ("ex1Sh", {})));
    EXPECT_TRUE (envelope.times.isEmpty());
    EXPECT_TRUE (envelope.curves.isEmpty());
    EXPECT_EQ (envelope.loopStart, 0);
    EXPECT_EQ (envelope.loopEnd, 0);
    EXPECT_EQ (envelope.trigger, 0);
    EXPECT_EQ (envelope.presetName, "Mine");
    for (float v : envelope.table)
        EXPECT_EQ (v, 0.0f);
}

// A NaN time never ends its segment and fills the table with NaN.
TEST_F (EnvelopeStagesTest, NonFiniteNumbersReadAsZeroAndTheTableStaysInPlace)
{
    // Loading has to overwrite the table's storage in place: a reallocation would move the data
    // and leave a pointer taken earlier dangling.
    const float* tableBefore = envelope.table.data();
    // 1e999 is too large for a float and counts as infinite, like the spelled-out forms. The times
    // become 0, 0, 0, 1, so this also renders segments of zero length, which must not produce NaN
    // either.
    ASSERT_TRUE (envelope.setStateFromXml (*stateWith (
        "ex1Sh",
        { { "times", "0,nan,inf,1" }, { "amps", "-inf,1e999,0.5,NaN" }, { "curves", "nan,0.5,inf,0.5" } })));
    EXPECT_EQ (envelope.times, juce::Array<float> ({ 0.0f, 0.0f, 0.0f, 1.0f }));
    EXPECT_EQ (envelope.amps, juce::Array<float> ({ 0.0f, 0.0f, 0.5f, 0.0f }));
    EXPECT_EQ (envelope.curves, juce::Array<float> ({ 0.0f, 0.5f, 0.0f, 0.5f }));
    EXPECT_TRUE (allFinite (envelope));
    EXPECT_EQ (envelope.table.data(), tableBefore);
}
} // namespace
