/*
 * Checks that the plugin state starts with 16 sequencer steps and no matrix, finds added envelopes
 * by exact name, and takes a matrix state assigned later.
 */
#include "state/PluginState.h"

#include "support/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
TEST (PluginStateRouting, OwnsStepsEnvelopesAndLaterTheMatrix)
{
    tavori::test::TestProcessor processor;
    auto& state = processor.state;
    EXPECT_EQ (state.matrixState, nullptr);
    EXPECT_EQ (state.sequencerSteps.numSteps, 16);

    auto* first = state.addEnvelope (new tessan::EnvelopeStages ("ex1Sh"));
    auto* second = state.addEnvelope (new tessan::EnvelopeStages ("ex2Sh"));
    // Adding an envelope points it at the state's own tempo object, so both refer to one tempo.
    EXPECT_EQ (first->tempo, &state.tempo);
    EXPECT_EQ (state.getEnvelope ("ex2Sh"), second);
    EXPECT_EQ (state.getEnvelope ("EX2SH"), nullptr);
    EXPECT_EQ (state.envelopes.size(), 2);

    state.matrixState =
        std::make_unique<tessan::ModulationMatrixState> (state.getProcessor(), juce::StringArray{ "---" });
    EXPECT_EQ (&state.matrixState->getProcessor(), &processor);
}
} // namespace
