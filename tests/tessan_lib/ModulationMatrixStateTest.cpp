/*
 * Checks the state behind a modulation matrix: 32 rows that each join a source to a destination,
 * the listeners told about changes, and the XML form the rows are saved in. Each test starts with
 * a new processor and a state built on 63 destination names, changes rows through setters or an
 * XML tree, and reads the rows back. Listener tests write callbacks as text into one shared log,
 * which shows the order across listeners as well as the calls. The state writes a bare Matrix
 * element but looks for it inside a parent on reading, so XML is wrapped before it is loaded.
 */
#include "state/ModulationMatrixState.h"

#include "support/LockProbe.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A name's position is its destination id, with "---" at 0 for none. A count of 63 gives ids 0 to
// 62, ending in "Dest 62".
juce::StringArray makeDestinationNames (int count)
{
    juce::StringArray names{ "---" };
    for (int i = 1; i < count; ++i)
        names.add ("Dest " + juce::String (i));
    return names;
}

// Records every call as text, with whether the processor's callback lock was
// held meanwhile (probed from another thread).
class RecordingListener : public tessan::ModulationMatrixState::Listener
{
public:
    // The log and the lock are kept by reference, so both must outlive the listener.
    RecordingListener (const juce::String& tagToUse, juce::StringArray& logToUse,
                       const juce::CriticalSection& lock)
        : tag (tagToUse)
        , log (logToUse)
        , callbackLock (lock)
    {
    }

    void rowUpdated (tessan::MatrixRow* row, bool apply) override
    {
        record ("rowUpdated " + juce::String (row->index) + (apply ? " 1" : " 0"));
        // The hook runs after the call is logged, so a callback that changes the listener list
        // still appears in the log. Calling an empty std::function would throw, hence the check.
        if (onRowUpdated)
            onRowUpdated();
    }
    void sourceEnabled (int source, bool used, bool enabled) override
    {
        record ("sourceEnabled " + juce::String (source) + (used ? " 1" : " 0") + (enabled ? " 1" : " 0"));
    }
    void matrixStateChanged (bool) override { record ("matrixStateChanged"); }
    void beforeMatrixStateChanged() override { record ("beforeMatrixStateChanged"); }
    void rowEnabled (tessan::MatrixRow* row) override { record ("rowEnabled " + juce::String (row->index)); }

    int callsWithoutLock = 0;
    std::function<void()> onRowUpdated;

private:
    void record (const juce::String& call)
    {
        log.add (tag + " " + call);
        // A juce::CriticalSection is re-entrant: a try-lock on the calling thread would succeed
        // even while that thread holds it, so only another thread can tell whether it is held.
        if (!tavori::test::isLockHeldElsewhere (callbackLock))
            ++callsWithoutLock;
    }

    juce::String tag;
    juce::StringArray& log;
    const juce::CriticalSection& callbackLock;
};

class ModulationMatrixStateTest : public ::testing::Test
{
protected:
    // The state is constructed with this processor, so the processor must be declared first; it is
    // then also destroyed after the state.
    tavori::test::TestProcessor processor;
    tessan::ModulationMatrixState state{ processor, makeDestinationNames (63) };
    juce::StringArray log;

    // Puts the child under a root element, which takes over ownership through release(). A null
    // child gives a root without children, the starting point for the missing-element test.
    std::unique_ptr<juce::XmlElement> wrapInState (std::unique_ptr<juce::XmlElement> child)
    {
        auto root = std::make_unique<juce::XmlElement> ("PluginState");
        if (child != nullptr)
            root->addChildElement (child.release());
        return root;
    }
};

TEST_F (ModulationMatrixStateTest, NewStateHasThirtyTwoEmptyRowsAndTheSourceNames)
{
    ASSERT_EQ (state.rows.size(), 32);
    ASSERT_EQ (state.getNumRows(), 32);
    EXPECT_EQ (state.sourceNames,
               juce::StringArray ({ "---", "ADSR 1", "ADSR 2", "LFO 1", "LFO 2", "Expression 1",
                                    "Expression 2", "Expression 3", "Expression 4" }));
    EXPECT_EQ (state.firstGlobalDestination, 129);
    for (auto* r : state.rows)
    {
        EXPECT_FALSE (r->enabled);
        EXPECT_EQ (r->sourceName, "---");
        EXPECT_EQ (r->destName, "---");
        EXPECT_EQ (r->source, 0);
        EXPECT_EQ (r->dest, 0);
        EXPECT_EQ (r->modAmt, 1.0f);
    }
    for (float v : state.destinationValues)
        EXPECT_EQ (v, 0.0f);
}

// The names passed in, not the ids, decide what setRow does with the ids. The three calls below
// act on the same row in turn, so each expectation depends on what the previous call left behind.
TEST_F (ModulationMatrixStateTest, SetRowAssignsClearsOrKeepsIdsByTheNames)
{
    state.setRow (4, 3, 7, "LFO 1", "Dest 7");
    auto* r = state.getRow (4);
    EXPECT_TRUE (r->enabled);
    EXPECT_EQ (r->source, 3);
    EXPECT_EQ (r->dest, 7);
    EXPECT_EQ (r->index, 4);
    // By the time setRow returns, previousDest has caught up with the new destination.
    EXPECT_EQ (r->previousDest, 7);

    // A "---" source with a real destination changes neither flag nor ids, only the names.
    state.setRow (4, 0, 9, "---", "Dest 9");
    EXPECT_TRUE (r->enabled);
    EXPECT_EQ (r->source, 3);
    EXPECT_EQ (r->dest, 7);
    EXPECT_EQ (r->sourceName, "---");
    EXPECT_EQ (r->destName, "Dest 9");
    // previousDest takes the id that was passed in, 9, while dest stays 7, so the two can differ
    // after such a call.
    EXPECT_EQ (r->previousDest, 9);

    // A "---" destination clears the ids and disables the row, keeping the given source name.
    state.setRow (4, 3, 0, "LFO 1", "---");
    EXPECT_FALSE (r->enabled);
    EXPECT_EQ (r->source, 0);
    EXPECT_EQ (r->dest, 0);
    EXPECT_EQ (r->sourceName, "LFO 1");
    EXPECT_EQ (r->destName, "---");
}

TEST_F (ModulationMatrixStateTest, SetDestinationForRowEnablesOnlyRowsWithASource)
{
    // Row 2 has source 0, so the destination is stored but the row stays off.
    state.setDestinationForRow (2, 5, "Dest 5");
    EXPECT_FALSE (state.getRow (2)->enabled);
    EXPECT_EQ (state.getRow (2)->dest, 5);
    EXPECT_EQ (state.getRow (2)->previousDest, 5);

    state.setRow (3, 1, 5, "ADSR 1", "Dest 5");
    // Switched off by hand first, to show that choosing a real destination turns a row with a
    // source back on.
    state.setRowEnabled (3, false);
    state.setDestinationForRow (3, 6, "Dest 6");
    EXPECT_TRUE (state.getRow (3)->enabled);
    EXPECT_EQ (state.getRow (3)->destName, "Dest 6");

    state.setDestinationForRow (3, 0, "---");
    EXPECT_FALSE (state.getRow (3)->enabled);
    // Unlike setRow with a "---" destination, which zeroes both ids, this setter leaves the source
    // in place.
    EXPECT_EQ (state.getRow (3)->source, 1);
}

TEST_F (ModulationMatrixStateTest, FindFreeRowLooksOnlyInsideTheRange)
{
    for (int row : { 0, 1, 30 })
        state.setRow (row, 1, 2, "ADSR 1", "Dest 2");

    struct Case
    {
        int first, last, expected;
    };
    // Rows 0, 1 and 30 are taken. A last of -1 means up to the final row, so 30 to -1 finds 31
    // while 30 to 30 finds nothing. The range 5 to 4 is empty and gives -1. Both ends are
    // inclusive, as 31 to 31 shows, and a last of 100 is accepted.
    for (auto c : { Case{ 0, -1, 2 }, Case{ 30, -1, 31 }, Case{ 30, 30, -1 }, Case{ 5, 4, -1 },
                    Case{ 0, 1, -1 }, Case{ 31, 31, 31 }, Case{ 25, 100, 25 } })
        EXPECT_EQ (state.findFreeRow (c.first, c.last), c.expected) << c.first << ".." << c.last;

    // With row 31 taken as well, nothing from 30 to the end is free, and the search does not wrap
    // round to row 2.
    state.setRow (31, 1, 2, "ADSR 1", "Dest 2");
    EXPECT_EQ (state.findFreeRow (30, -1), -1);
}

TEST_F (ModulationMatrixStateTest, RowsRoutedToADestinationComeInRowOrder)
{
    state.setRow (9, 1, 7, "ADSR 1", "Dest 7");
    state.setRow (2, 3, 7, "LFO 1", "Dest 7");
    state.setRow (5, 3, 8, "LFO 1", "Dest 8");
    // This row has no source and is disabled, yet it is listed below: only the destination id is
    // compared.
    state.setDestinationForRow (20, 7, "Dest 7");

    const auto routed = state.getListOfRowsRoutedToDestination (7);
    ASSERT_EQ (routed.size(), 3);
    EXPECT_EQ (routed[0], state.getRow (2));
    EXPECT_EQ (routed[1], state.getRow (9));
    EXPECT_EQ (routed[2], state.getRow (20));
    // A destination without rows gives an empty array, not an error.
    EXPECT_TRUE (state.getListOfRowsRoutedToDestination (40).isEmpty());
}

TEST_F (ModulationMatrixStateTest, EveryChangeReachesTheListenersLastFirstUnderTheCallbackLock)
{
    RecordingListener first ("A", log, processor.getCallbackLock());
    RecordingListener second ("B", log, processor.getCallbackLock());
    state.addListener (&first);
    state.addListener (&second);
    state.addListener (&first); // once only

    state.setRow (1, 3, 7, "LFO 1", "Dest 7");
    // Each event goes to B and then A before the next event starts. The setter reports the source
    // first, then the updated row, then its enabled state.
    EXPECT_EQ (log, juce::StringArray ({ "B sourceEnabled 3 1 1", "A sourceEnabled 3 1 1", "B rowUpdated 1 1",
                                         "A rowUpdated 1 1", "B rowEnabled 1", "A rowEnabled 1" }));

    log.clear();
    state.setRowEnabled (1, false);
    EXPECT_EQ (log, juce::StringArray ({ "B rowEnabled 1", "A rowEnabled 1" }));

    log.clear();
    state.setDestinationForRow (1, 8, "Dest 8");
    // The source did not change, so no sourceEnabled call is made here.
    EXPECT_EQ (log, juce::StringArray (
                        { "B rowUpdated 1 1", "A rowUpdated 1 1", "B rowEnabled 1", "A rowEnabled 1" }));

    log.clear();
    state.setStateFromXml (*wrapInState (state.getStateAsXml()));
    // Each of the two listeners gets one call before the change and one rowUpdated for each of the
    // 32 rows, 66 in all. The trailing 0 in those row entries is the apply flag, which is 1 when a
    // setter makes the change.
    EXPECT_EQ (log.size(), 2 + 2 * 32);
    EXPECT_EQ (log[0], "B beforeMatrixStateChanged");
    EXPECT_EQ (log[1], "A beforeMatrixStateChanged");
    EXPECT_EQ (log[2], "B rowUpdated 0 0");
    EXPECT_EQ (log[3], "A rowUpdated 0 0");

    EXPECT_EQ (first.callsWithoutLock, 0);
    EXPECT_EQ (second.callsWithoutLock, 0);

    state.removeListener (&second);
    log.clear();
    // Row 0 has neither source nor destination, but setRowEnabled notifies all the same.
    state.setRowEnabled (0, true);
    EXPECT_EQ (log, juce::StringArray ({ "A rowEnabled 0" }));
}

TEST_F (ModulationMatrixStateTest, SourceUsedFlagTellsWhetherAnyRowUsesTheGivenSource)
{
    RecordingListener listener ("L", log, processor.getCallbackLock());
    state.addListener (&listener);

    state.setRow (0, 2, 7, "ADSR 2", "Dest 7");
    state.setRow (0, 2, 0, "ADSR 2", "---"); // row 0 gives its source up
    // One setRow adds three entries for the single listener, so the third from the end is its
    // sourceEnabled. The used flag is 0 because the row's source was cleared before the rows were
    // searched.
    EXPECT_EQ (log[log.size() - 3], "L sourceEnabled 2 0 0");

    state.setRow (5, 2, 7, "ADSR 2", "Dest 7");
    log.clear();
    state.setRow (6, 2, 0, "ADSR 2", "---"); // row 5 still uses source 2
    // The used flag is 1 because of row 5 alone, since row 6 ends up without a source. The enabled
    // flag is 0 because this call has no destination.
    EXPECT_EQ (log[0], "L sourceEnabled 2 1 0");
}

TEST_F (ModulationMatrixStateTest, AListenerMayRemoveListenersWhileBeingCalled)
{
    RecordingListener a ("A", log, processor.getCallbackLock());
    RecordingListener b ("B", log, processor.getCallbackLock());
    RecordingListener c ("C", log, processor.getCallbackLock());
    state.addListener (&a);
    state.addListener (&b);
    state.addListener (&c);
    // C was added last and is therefore called first, so it removes itself and B while the state
    // is still going through its listeners.
    c.onRowUpdated = [&]
    {
        state.removeListener (&c);
        state.removeListener (&b);
    };

    state.setDestinationForRow (0, 4, "Dest 4");
    // B was removed before its turn and must be skipped, but A must still be reached. By the time
    // of rowEnabled, A is the only listener left.
    EXPECT_EQ (log, juce::StringArray ({ "C rowUpdated 0 1", "A rowUpdated 0 1", "A rowEnabled 0" }));
}

//==============================================================================
TEST_F (ModulationMatrixStateTest, XmlWritesSevenAttributesPerRowInOrder)
{
    state.setRow (0, 3, 7, "LFO 1", "Dest 7");
    state.getRow (0)->modAmt = 0.25f;
    const auto xml = state.getStateAsXml();

    EXPECT_EQ (xml->getTagName(), "Matrix");
    EXPECT_EQ (xml->getNumChildElements(), 0);
    // All rows sit flat on one element as 7 * 32 = 224 attributes, told apart by the row number in
    // their names.
    ASSERT_EQ (xml->getNumAttributes(), 7 * 32);
    const juce::StringArray names{ "Row0source",  "Row0sourceName", "Row0dest", "Row0destName",
                                   "Row0enabled", "Row0modAmt",     "Row0index" };
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), names[i]);
    EXPECT_EQ (xml->getStringAttribute ("Row0source"), "3");
    EXPECT_EQ (xml->getStringAttribute ("Row0destName"), "Dest 7");
    EXPECT_EQ (xml->getStringAttribute ("Row0enabled"), "1");
    EXPECT_EQ (xml->getStringAttribute ("Row0modAmt"), "0.25");
    // Attributes 0 to 6 belong to row 0, so number 7 is the first one of row 1.
    EXPECT_EQ (xml->getAttributeName (7), "Row1source");
    // The index is written as stored. No setter has touched row 31, so it still holds 0; setRow
    // and an XML read give it the row's own number.
    EXPECT_EQ (xml->getStringAttribute ("Row31index"), "0");
}

TEST_F (ModulationMatrixStateTest, XmlRoundTripKeepsNamesAmountsAndDisabledRows)
{
    state.setRow (0, 3, 7, "LFO 1", "Dest 7");
    state.getRow (0)->modAmt = -0.3f;
    state.setRow (17, 8, 62, "Expression 4", "Dest 62");
    state.setRowEnabled (17, false);
    // Amounts are compared exactly below, so the text must carry enough digits to give back the
    // same float.
    state.getRow (17)->modAmt = 0.123456789f;
    // This leaves source id 0 beside the name "ADSR 1". The reader must keep that pair instead of
    // deriving one from the other.
    state.setRow (31, 1, 0, "ADSR 1", "---");
    state.setDestinationForRow (12, 19, "Dest 19");

    tavori::test::TestProcessor otherProcessor;
    tessan::ModulationMatrixState loaded{ otherProcessor, makeDestinationNames (63) };
    loaded.setStateFromXml (*wrapInState (state.getStateAsXml()));

    for (int n = 0; n < 32; ++n)
    {
        const auto* a = state.getRow (n);
        const auto* b = loaded.getRow (n);
        EXPECT_EQ (a->enabled, b->enabled) << n;
        EXPECT_EQ (a->sourceName, b->sourceName) << n;
        EXPECT_EQ (a->destName, b->destName) << n;
        EXPECT_EQ (a->source, b->source) << n;
        EXPECT_EQ (a->dest, b->dest) << n;
        EXPECT_EQ (a->modAmt, b->modAmt) << n;
        // Compared with n and not with the saved row, because untouched rows were saved with index
        // 0 and reading renumbers them.
        EXPECT_EQ (b->index, n);
        EXPECT_EQ (b->previousDest, b->dest) << n;
    }
    EXPECT_FALSE (loaded.getRow (17)->enabled);
    EXPECT_EQ (loaded.getRow (17)->dest, 62);
}

TEST_F (ModulationMatrixStateTest, EnabledReadsWithJuceBooleanRules)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    // The first character after leading blanks decides: 1, t, T, y or Y mean true. So "  true" is
    // true, while "x1" is false because x comes first.
    for (auto c : { Case{ "yes", true }, Case{ "1", true }, Case{ "  true", true }, Case{ "T", true },
                    Case{ "Y", true }, Case{ "0", false }, Case{ "no", false }, Case{ "false", false },
                    Case{ "", false }, Case{ "x1", false } })
    {
        auto matrix = std::make_unique<juce::XmlElement> ("Matrix");
        matrix->setAttribute ("Row3enabled", c.text);
        // Starts from the opposite value, so an attribute that was skipped would fail the test.
        // The empty string must also clear the flag: an empty attribute does not count as a
        // missing one.
        state.getRow (3)->enabled = !c.expected;
        state.setStateFromXml (*wrapInState (std::move (matrix)));
        // Row 3 has no source here, yet it can be enabled: the reader takes the flag as written,
        // without the source check that setDestinationForRow makes.
        EXPECT_EQ (state.getRow (3)->enabled, c.expected) << '"' << c.text << '"';
    }
}

TEST_F (ModulationMatrixStateTest, MissingAttributesKeepValuesAndTheTagIgnoresCase)
{
    state.setRow (2, 3, 7, "LFO 1", "Dest 7");
    state.getRow (2)->modAmt = 0.5f;
    state.getRow (2)->index = 99;

    auto matrix = std::make_unique<juce::XmlElement> ("mAtRiX");
    matrix->setAttribute ("Row2dest", 9);
    matrix->setAttribute ("Row2index", 5); // never read
    state.setStateFromXml (*wrapInState (std::move (matrix)));

    const auto* r = state.getRow (2);
    EXPECT_EQ (r->source, 3);
    EXPECT_EQ (r->sourceName, "LFO 1");
    EXPECT_EQ (r->dest, 9);
    // Only the id was in the file, so the old name stays beside the new id 9; the reader does not
    // look the name up.
    EXPECT_EQ (r->destName, "Dest 7");
    EXPECT_TRUE (r->enabled);
    EXPECT_EQ (r->modAmt, 0.5f);
    // Neither the 99 in memory nor the 5 in the file survives, as the index is set from the row's
    // position.
    EXPECT_EQ (r->index, 2);
    EXPECT_EQ (r->previousDest, 9);
}

TEST_F (ModulationMatrixStateTest, MissingElementClearsDestinationsAndKeepsSources)
{
    state.setRow (0, 3, 7, "LFO 1", "Dest 7");
    state.getRow (0)->modAmt = 0.2f;
    state.setRow (8, 5, 30, "Expression 1", "Dest 30");

    RecordingListener listener ("L", log, processor.getCallbackLock());
    state.addListener (&listener);
    auto root = wrapInState (nullptr);
    // An unrelated child shows that the element is found by its tag and not simply taken as the
    // first child.
    root->createNewChildElement ("SeqPreset");
    state.setStateFromXml (*root);

    for (int n = 0; n < 32; ++n)
    {
        const auto* r = state.getRow (n);
        EXPECT_EQ (r->dest, 0);
        EXPECT_EQ (r->destName, "---");
        EXPECT_FALSE (r->enabled);
        EXPECT_EQ (r->modAmt, 1.0f);
        EXPECT_EQ (r->previousDest, 0);
        EXPECT_EQ (r->index, n);
    }
    // The sources survive the reset, so these rows can be enabled again just by choosing a
    // destination.
    EXPECT_EQ (state.getRow (0)->source, 3);
    EXPECT_EQ (state.getRow (0)->sourceName, "LFO 1");
    EXPECT_EQ (state.getRow (8)->source, 5);
    // One call before the change and one per row make 33, so entry 32 is the last and belongs to
    // row 31.
    EXPECT_EQ (log.size(), 1 + 32);
    EXPECT_EQ (log[0], "L beforeMatrixStateChanged");
    EXPECT_EQ (log[32], "L rowUpdated 31 0");
    EXPECT_EQ (listener.callsWithoutLock, 0);
}

// Ids from files index the audio side's buffers: only ids the name lists hold are kept.
TEST_F (ModulationMatrixStateTest, IdsOutsideTheNameListsReadAsNone)
{
    struct Case
    {
        const char* source;
        const char* dest;
        int expectedSource;
        int expectedDest;
        // These flags separate two ways of ending at id 0: a rejected id also turns the name into
        // "---", while text that reads as 0 keeps the name from the file.
        bool sourceReset;
        bool destReset;
    };
    // There are 9 source names, so 8 is the last valid source and 9 is rejected; with 63
    // destinations, 62 passes and 63 does not. The huge numbers do not fit a 32-bit int and are
    // rejected too. "abc" and the empty text read as 0, which is in range, so their names stay.
    for (auto c :
         { Case{ "8", "62", 8, 62, false, false }, Case{ "9", "5", 0, 5, true, false },
           Case{ "-1", "5", 0, 5, true, false }, Case{ "3", "63", 3, 0, false, true },
           Case{ "3", "129", 3, 0, false, true }, Case{ "3", "-4", 3, 0, false, true },
           Case{ "99999999999", "2147483648", 0, 0, true, true }, Case{ "abc", "", 0, 0, false, false } })
    {
        auto matrix = std::make_unique<juce::XmlElement> ("Matrix");
        matrix->setAttribute ("Row0source", c.source);
        matrix->setAttribute ("Row0sourceName", "Some source");
        matrix->setAttribute ("Row0dest", c.dest);
        matrix->setAttribute ("Row0destName", "Some destination");
        state.setStateFromXml (*wrapInState (std::move (matrix)));

        const auto* r = state.getRow (0);
        EXPECT_EQ (r->source, c.expectedSource) << c.source;
        EXPECT_EQ (r->dest, c.expectedDest) << c.dest;
        EXPECT_EQ (r->previousDest, c.expectedDest) << c.dest;
        EXPECT_EQ (r->sourceName, c.sourceReset ? "---" : "Some source") << c.source;
        EXPECT_EQ (r->destName, c.destReset ? "---" : "Some destination") << c.dest;
    }
}

TEST_F (ModulationMatrixStateTest, NonFiniteAmountsReadAsZero)
{
    struct Case
    {
        const char* text;
        float expected;
    };
    // "1e999" is too large even for a double. "1e300" fits a double but not a float, so the amount
    // has to be checked for the float range too. "junk" holds no number and reads as 0.
    for (auto c : { Case{ "0.75", 0.75f }, Case{ "nan", 0.0f }, Case{ "inf", 0.0f }, Case{ "-inf", 0.0f },
                    Case{ "1e999", 0.0f }, Case{ "1e300", 0.0f }, Case{ "junk", 0.0f } })
    {
        auto matrix = std::make_unique<juce::XmlElement> ("Matrix");
        matrix->setAttribute ("Row5modAmt", c.text);
        state.setStateFromXml (*wrapInState (std::move (matrix)));
        EXPECT_EQ (state.getRow (5)->modAmt, c.expected) << c.text;
    }
}
} // namespace
