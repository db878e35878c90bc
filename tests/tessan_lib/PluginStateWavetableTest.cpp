/*
 * Adds three wavetables to the plugin state and checks what they receive: a copy of the folder and
 * names for their kind, and the processor as owner. Lookup goes by exact name and returns the
 * first match, so a second table of the same name is stored but not found that way.
 */
#include "dsp/BandlimitedWavetable.h"
#include "state/PluginState.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

TEST (PluginStateWavetables, AddGivesCopiesOfItsKindsFolderAndNamesAndTheOwner)
{
    tavori::test::TestProcessor processor;
    auto& state = processor.state;
    state.lfoFolder = juce::File ("/data/Tavori3/LFOs");
    state.lfoNames = { "CLEAN-SINE", "SAW" };
    state.expansionTableFolder = juce::File ("/data/Tavori3/Expansions");
    state.expansionTableNames = { "X" };

    auto* lfo = state.addWavetable (new tessan::BandlimitedWavetable ("l1Wa", 0));
    auto* expansion = new tessan::Wavetable();
    expansion->name = "ex";
    // Set before the table is added, because this flag decides which folder and names it receives
    // at that moment.
    expansion->isExpansionTable = true;
    state.addWavetable (expansion);
    auto* second = state.addWavetable (new tessan::BandlimitedWavetable ("l1Wa", 0));

    EXPECT_EQ (lfo->folder, juce::File ("/data/Tavori3/LFOs"));
    EXPECT_EQ (lfo->nameList, juce::StringArray ({ "CLEAN-SINE", "SAW" }));
    EXPECT_EQ (lfo->owner, &processor);
    EXPECT_EQ (expansion->folder, juce::File ("/data/Tavori3/Expansions"));
    EXPECT_EQ (expansion->nameList, juce::StringArray ({ "X" }));

    state.lfoNames.add ("LATER");
    state.lfoFolder = juce::File ("/elsewhere");
    EXPECT_EQ (lfo->nameList.size(), 2) << "copies taken when added";
    EXPECT_EQ (lfo->folder, juce::File ("/data/Tavori3/LFOs"));

    ASSERT_EQ (state.wavetables.size(), 3);
    EXPECT_EQ (state.wavetables[1], expansion);
    EXPECT_EQ (state.getWavetable ("l1Wa"), lfo) << "the first of that name";
    EXPECT_NE (state.getWavetable ("l1Wa"), second);
    EXPECT_EQ (state.getWavetable ("ex"), expansion);
    EXPECT_EQ (state.getWavetable ("L1WA"), nullptr);
    // A null table is accepted and gives null back.
    EXPECT_EQ (state.addWavetable (nullptr), nullptr);
}
