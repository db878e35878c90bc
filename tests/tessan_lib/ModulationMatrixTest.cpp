/*
 * Drives a modulation matrix through the state it listens to, then checks which rows became
 * connections and which destinations got a buffer. The state's setters reach the matrix at once
 * through the listener calls. Loading rows from XML changes only the state, so tests that need the
 * audio side to follow call createConnections afterwards. Buffers are held in a table indexed by
 * destination id, where null means that no connected row targets that destination.
 */
#include "dsp/ModulationMatrix.h"

#include "state/SuspensionHolder.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray makeDestinationNames (int count)
{
    juce::StringArray names{ "---" };
    for (int i = 1; i < count; ++i)
        names.add ("Dest " + juce::String (i));
    return names;
}

class ModulationMatrixTest : public ::testing::Test
{
protected:
    // This body runs after matrix has been built, so the new boundary takes effect only because
    // the matrix reads it from the state when asked.
    ModulationMatrixTest() { state.firstGlobalDestination = 19; }

    // Takes the names from the state's own lists, so ids and names agree. Both ids must lie inside
    // those lists.
    void route (int row, int source, int dest)
    {
        state.setRow (row, source, dest, state.sourceNames[source], state.destinationNames[dest]);
    }
    void unroute (int row) { state.setRow (row, 0, 0, "---", "---"); }

    int countBuffers() const
    {
        int count = 0;
        for (auto* b : matrix.destinationBuffers)
            count += b != nullptr ? 1 : 0;
        return count;
    }

    static bool isAllZero (const float* buffer)
    {
        for (int i = 0; i < tessan::ModulationMatrix::bufferSize; ++i)
            if (buffer[i] != 0.0f)
                return false;
        return true;
    }

    // Writes ids and flags but no names, and leaves the matrix as it was. Rows that are not listed
    // keep their values, so a row from an earlier step must be listed to be cleared.
    void loadRows (std::initializer_list<std::tuple<int, int, int, bool>> rows)
    {
        auto root = std::make_unique<juce::XmlElement> ("PluginState");
        auto* m = root->createNewChildElement ("Matrix");
        for (auto [row, source, dest, enabled] : rows)
        {
            const juce::String prefix = "Row" + juce::String (row);
            m->setAttribute (prefix + "source", source);
            m->setAttribute (prefix + "dest", dest);
            m->setAttribute (prefix + "enabled", enabled ? 1 : 0);
        }
        state.setStateFromXml (*root);
    }

    tavori::test::TestProcessor processor;
    // The matrix points to this state and stops listening when it is destroyed, so the state must
    // be declared before it and outlive it.
    tessan::ModulationMatrixState state{ processor, makeDestinationNames (130) };
    tessan::ModulationMatrix matrix{ &state };
};

TEST_F (ModulationMatrixTest, StartsWithoutConnectionsOrBuffers)
{
    EXPECT_TRUE (matrix.connections.isEmpty());
    EXPECT_EQ (countBuffers(), 0);
    EXPECT_EQ (matrix.rowCount, 32);
    EXPECT_EQ (matrix.pitchDestination, 60);
    EXPECT_EQ (matrix.volumeDestination, 61);
    EXPECT_EQ (matrix.lfoCount, 4);
}

TEST_F (ModulationMatrixTest, RowsToOneDestinationShareOneBufferUntilTheLastLeaves)
{
    route (0, 3, 7);
    route (5, 1, 7);
    ASSERT_EQ (matrix.connections.size(), 2);
    EXPECT_EQ (matrix.connections[0], state.getRow (0));
    EXPECT_EQ (matrix.connections[1], state.getRow (5));
    EXPECT_EQ (countBuffers(), 1);
    auto* shared = matrix.getDestinationBuffer (7);
    ASSERT_NE (shared, nullptr);
    EXPECT_TRUE (isAllZero (shared));

    unroute (0);
    EXPECT_EQ (matrix.connections.size(), 1);
    // Row 5 still uses destination 7, so the same buffer must stay: a new one would discard its
    // contents.
    EXPECT_EQ (matrix.getDestinationBuffer (7), shared);

    unroute (5);
    EXPECT_TRUE (matrix.connections.isEmpty());
    EXPECT_EQ (matrix.getDestinationBuffer (7), nullptr);
    EXPECT_EQ (countBuffers(), 0);
}

TEST_F (ModulationMatrixTest, ChangingADestinationMovesTheRowAndFreesAnUnusedBuffer)
{
    route (0, 3, 7);
    route (1, 4, 8);
    state.setDestinationForRow (0, 9, "Dest 9");
    EXPECT_EQ (matrix.connections.size(), 2);
    EXPECT_EQ (matrix.getDestinationBuffer (7), nullptr);
    EXPECT_NE (matrix.getDestinationBuffer (9), nullptr);

    // Destination 8 keeps its buffer while row 1 still targets it.
    route (0, 3, 8);
    // Row 0 leaves 8 for 10. Row 1 keeps 8 alive, and 9 was already freed when row 0 moved to 8,
    // so two buffers remain.
    state.setDestinationForRow (0, 10, "Dest 10");
    EXPECT_NE (matrix.getDestinationBuffer (8), nullptr);
    EXPECT_EQ (matrix.getDestinationBuffer (9), nullptr);
    EXPECT_NE (matrix.getDestinationBuffer (10), nullptr);
    EXPECT_EQ (countBuffers(), 2);
}

TEST_F (ModulationMatrixTest, DisablingARowZeroesItsDestinationOnce)
{
    route (0, 3, 7);
    auto* buffer = matrix.getDestinationBuffer (7);
    ASSERT_NE (buffer, nullptr);
    buffer[0] = 0.5f;
    buffer[4095] = -1.0f;

    state.setRowEnabled (0, false);
    EXPECT_TRUE (isAllZero (buffer));
    // Disabling keeps both the connection and the buffer, so the row can be enabled again without
    // building either anew.
    EXPECT_EQ (matrix.connections.size(), 1);
    EXPECT_EQ (matrix.getDestinationBuffer (7), buffer);

    // Written while the row is off, to show that enabling does not clear the buffer.
    buffer[10] = 0.25f;
    state.setRowEnabled (0, true);
    EXPECT_EQ (buffer[10], 0.25f);
}

TEST_F (ModulationMatrixTest, OnlyRowsWithSourceAndDestinationAreConnections)
{
    state.setDestinationForRow (0, 7, "Dest 7"); // destination without a source
    EXPECT_TRUE (matrix.connections.isEmpty());

    // Row 0 lacks a destination and row 1 a source, so neither connects. Row 2 does although it is
    // disabled: the two ids decide, not the flag.
    loadRows ({ { 0, 3, 0, true }, { 1, 0, 7, true }, { 2, 4, 8, false }, { 3, 1, 9, true } });
    matrix.createConnections();
    ASSERT_EQ (matrix.connections.size(), 2);
    EXPECT_EQ (matrix.connections[0], state.getRow (2));
    EXPECT_EQ (matrix.connections[1], state.getRow (3));
    EXPECT_EQ (matrix.getDestinationBuffer (7), nullptr);
    EXPECT_NE (matrix.getDestinationBuffer (8), nullptr);
    EXPECT_NE (matrix.getDestinationBuffer (9), nullptr);
    EXPECT_EQ (countBuffers(), 2);
}

TEST_F (ModulationMatrixTest, CreateConnectionsRebuildsFromAllRowsWithFreshBuffers)
{
    route (0, 3, 7);
    matrix.getDestinationBuffer (7)[3] = 1.0f;
    // Row 0 is listed with zeros because a missing attribute would leave its old route in place.
    loadRows ({ { 0, 0, 0, false }, { 4, 2, 40, true }, { 6, 5, 40, true } });
    // A state read does not touch the audio side until it is rebuilt.
    EXPECT_NE (matrix.getDestinationBuffer (7), nullptr);

    matrix.createConnections();
    ASSERT_EQ (matrix.connections.size(), 2);
    EXPECT_EQ (matrix.connections[0], state.getRow (4));
    EXPECT_EQ (matrix.connections[1], state.getRow (6));
    EXPECT_EQ (matrix.getDestinationBuffer (7), nullptr);
    ASSERT_NE (matrix.getDestinationBuffer (40), nullptr);
    EXPECT_TRUE (isAllZero (matrix.getDestinationBuffer (40)));
    // Rows 4 and 6 both target 40 and share its one buffer.
    EXPECT_EQ (countBuffers(), 1);
}

TEST_F (ModulationMatrixTest, CreateConnectionsSuspendsThroughTheSharedSuspension)
{
    matrix.createConnections();
    EXPECT_FALSE (processor.isSuspended());
    EXPECT_EQ (processor.getSuspension().getNumHolders(), 0);

    // Another party's suspension outlives the rebuild.
    tessan::SuspensionHolder loader (processor.getSuspension());
    loader.hold();
    matrix.createConnections();
    EXPECT_TRUE (processor.isSuspended());
    // The rebuild gave back its own hold and left the loader's, so the processor resumes only when
    // the loader releases.
    EXPECT_EQ (processor.getSuspension().getNumHolders(), 1);
    loader.release();
    EXPECT_FALSE (processor.isSuspended());
}

TEST_F (ModulationMatrixTest, IsAnySourceBeingUsedAnswersForEnabledRowsOnly)
{
    struct Case
    {
        int source;
        bool enabled;
        bool expected;
    };
    for (auto c : { Case{ 3, true, true }, Case{ 4, true, true }, Case{ 3, false, false },
                    Case{ 1, true, false }, Case{ 5, true, false } })
    {
        loadRows ({ { 0, c.source, 7, c.enabled } });
        EXPECT_EQ (matrix.isAnySourceBeingUsed (3, 4, 3, 4), c.expected) << c.source << " " << c.enabled;
    }

    // Ids of 0 or less match nothing, not even rows without a source.
    loadRows ({ { 0, 0, 7, true } });
    EXPECT_TRUE (state.getRow (0)->enabled);
    // Row 0 is enabled with source 0, so a plain comparison with the 0 arguments would match it.
    EXPECT_FALSE (matrix.isAnySourceBeingUsed (0, -1, 0, 0));
}

TEST_F (ModulationMatrixTest, DestinationsSplitBetweenVoicesAndTheGlobalMatrix)
{
    matrix.pitchDestination = 20;
    matrix.volumeDestination = 21;
    matrix.lfoCount = 2;

    // With the boundary at 19, ids 1 to 18 belong to the voices, and the LFO ids are the four just
    // below the boundary. Pitch at 20 is a voice destination only, while volume at 21 is both
    // voice and global. Id 0 and ids from 130 up belong to no group.
    for (int dest = 0; dest < 135; ++dest)
    {
        const bool voice = (dest >= 1 && dest <= 18) || dest == 20 || dest == 21;
        const bool lfo = dest >= 15 && dest <= 18;
        const bool global = dest == 19 || (dest >= 21 && dest <= 129);
        EXPECT_EQ (matrix.isVoiceDestination (dest), voice) << dest;
        EXPECT_EQ (matrix.isLfoDestination (dest), lfo) << dest;
        EXPECT_EQ (matrix.isGlobalDestination (dest), global) << dest;
    }
}

TEST_F (ModulationMatrixTest, DestinationsBeyondTheBufferTableAreNoConnection)
{
    tessan::ModulationMatrixState wide{ processor, makeDestinationNames (150) };
    tessan::ModulationMatrix wideMatrix{ &wide };
    // With 150 names the state accepts id 140, so it is the matrix itself that must turn the row
    // down, both here and in the rebuild below.
    wide.setRow (0, 3, 140, "LFO 1", "Dest 140");
    EXPECT_TRUE (wideMatrix.connections.isEmpty());
    EXPECT_EQ (wideMatrix.getDestinationBuffer (140), nullptr);
    wideMatrix.createConnections();
    EXPECT_TRUE (wideMatrix.connections.isEmpty());
    // No expectation follows: the call passes the matrix a disabled row that has no buffer to
    // zero, and it must cope with that.
    wide.setRowEnabled (0, false);
}

TEST_F (ModulationMatrixTest, ADestroyedMatrixNoLongerListens)
{
    {
        tessan::ModulationMatrix voiceMatrix{ &state };
        route (0, 3, 7);
        EXPECT_EQ (voiceMatrix.connections.size(), 1);
    }
    // The inner matrix is gone by now, so these changes would call a dangling listener if its
    // destructor had not removed it from the state.
    route (1, 4, 8);
    unroute (0);
    EXPECT_EQ (matrix.connections.size(), 1);
}
} // namespace
