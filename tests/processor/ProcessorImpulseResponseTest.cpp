/*
 * Checks how loadImpulseIntoReverb passes a file to the reverb and what it stores in the preset.
 * SetUp swaps each algorithm for a probe that logs its calls, so no audio file is read, and gives
 * the two impulse response strings known values that show whether they were touched. The tests
 * then select an algorithm, load a file and compare the probes' calls and the strings.
 */
#include "processor/ProcessorFixture.h"

#include "Identifiers.h"
#include "support/LockProbe.h"

#include <vector>

using namespace tavori::test;

namespace
{
// Stands in for one reverb algorithm and records how it was asked to load.
struct ProbeAlgorithm : tessan::ReverbBase
{
    ProbeAlgorithm (const juce::String& algorithmName, juce::AudioProcessor& p)
        : tessan::ReverbBase (algorithmName)
        , processor (p)
    {
    }

    // The last two fields are the processor's state at the moment of the call. They have to be
    // taken then, because the suspension is over by the time loadImpulseIntoReverb returns.
    struct Call
    {
        juce::File file;
        bool flag;
        size_t size;
        bool suspended;
        bool locked;
    };

    void loadImpulseResponse (const juce::File& file, bool flag, size_t size) override
    {
        calls.push_back (
            { file, flag, size, processor.isSuspended(), isLockHeldElsewhere (processor.getCallbackLock()) });
    }

    juce::AudioProcessor& processor;
    std::vector<Call> calls;
};

class ProcessorImpulseResponseTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        build();
        auto* reverb = processor->effectRack.reverb;
        for (int i = 0; i < reverb->algorithms.size(); ++i)
        {
            auto* probe = new ProbeAlgorithm (reverb->algorithms[i]->name, *processor);
            // The array owns the probe and deletes the algorithm it replaces, which is why the
            // name is read first. The pointers kept in probes are borrowed and last as long as the
            // processor.
            reverb->algorithms.set (i, probe, true);
            probes.push_back (probe);
        }
        processor->state.setStringParameter (REVERB_IR_NAME, "Before");
        processor->state.setStringParameter (REVERB_IR_LOCATION, "Before.wav");
    }

    // Algorithms count from 0 and the parameter from 1, so select (3) sets 4.
    void select (int algorithm) const { setRanged (REVERB_ALGORITHM, (float) algorithm + 1.0f); }

    juce::String irName() const { return processor->state.getStringParameter (REVERB_IR_NAME)->value; }
    juce::String irLocation() const
    {
        return processor->state.getStringParameter (REVERB_IR_LOCATION)->value;
    }

    juce::File impulseFolder() const
    {
        return processor->state.dataFolder.getChildFile ("Impulse Responses");
    }

    std::vector<ProbeAlgorithm*> probes;
};
} // namespace

// With algorithms 0 to 2 a load does nothing, and even the request to keep it leaves the preset
// strings alone. With algorithm 3 the file goes to every algorithm once, not just to the selected
// one.
TEST_F (ProcessorImpulseResponseTest, OnlyTheConvolverLoads)
{
    const auto file = impulseFolder().getChildFile ("Halls").getChildFile ("Big Hall.wav");
    for (int algorithm : { 0, 1, 2 })
    {
        select (algorithm);
        ASSERT_EQ (processor->effectRack.reverb->getSelectedAlgorithm(), algorithm);
        processor->loadImpulseIntoReverb (file, true);
        for (auto* probe : probes)
            EXPECT_TRUE (probe->calls.empty()) << algorithm;
        EXPECT_EQ (irName(), "Before");
        EXPECT_EQ (irLocation(), "Before.wav");
    }

    select (3);
    processor->loadImpulseIntoReverb (file, true);
    for (auto* probe : probes)
    {
        SCOPED_TRACE (probe->name);
        ASSERT_EQ (probe->calls.size(), 1u);
        const auto& call = probe->calls.front();
        EXPECT_EQ (call.file, file);
        EXPECT_FALSE (call.flag);
        EXPECT_EQ (call.size, 0u);
        EXPECT_TRUE (call.suspended);
        EXPECT_TRUE (call.locked);
    }
    // The suspension seen by the probes must be lifted again, or the processor would stay silent
    // after a load.
    EXPECT_FALSE (processor->isSuspended());
    EXPECT_EQ (irLocation(), "Halls/Big Hall.wav");
    EXPECT_EQ (irName(), "Big Hall");
}

// The second argument decides only whether the preset strings follow. The impulse response itself
// loads either way.
TEST_F (ProcessorImpulseResponseTest, WithoutKeepingThePresetIsUnchanged)
{
    select (3);
    processor->loadImpulseIntoReverb (impulseFolder().getChildFile ("Room.wav"), false);
    EXPECT_EQ (probes[3]->calls.size(), 1u);
    EXPECT_EQ (irName(), "Before");
    EXPECT_EQ (irLocation(), "Before.wav");
}

TEST_F (ProcessorImpulseResponseTest, ALocationIsTheRestOfThePathAfterTheFolder)
{
    select (3);
    const std::pair<juce::File, juce::String> cases[] = {
        { impulseFolder().getChildFile ("Plate.wav"), "Plate.wav" },
        { impulseFolder().getChildFile ("a").getChildFile ("b").getChildFile ("c.wav"), "a/b/c.wav" },
        // A path shorter than the folder's leaves nothing.
        { juce::File ("/x.wav"), "" },
    };
    for (const auto& [file, location] : cases)
    {
        processor->loadImpulseIntoReverb (file, true);
        EXPECT_EQ (irLocation(), location) << file.getFullPathName();
        EXPECT_EQ (irName(), file.getFileNameWithoutExtension());
    }
}

TEST_F (ProcessorImpulseResponseTest, StringListenersHearTheNewLocation)
{
    struct Listener : tessan::StringParameter::Listener
    {
        void StringChanged (juce::String key, juce::String value) override { heard.add (key + "=" + value); }
        juce::StringArray heard;
    } listener;
    processor->state.addStringParameterListener (REVERB_IR_LOCATION, &listener);
    processor->state.addStringParameterListener (REVERB_IR_NAME, &listener);

    select (3);
    processor->loadImpulseIntoReverb (impulseFolder().getChildFile ("Cave.wav"), true);
    // The location is announced before the name, and each of them once.
    EXPECT_EQ (listener.heard, (juce::StringArray{ "vIRLo=Cave.wav", "vIRNa=Cave" }));

    // The listener is a local, while the processor lives until the fixture is destroyed, so it has
    // to be taken off both strings before it goes out of scope.
    processor->state.getStringParameter (REVERB_IR_LOCATION)->removeListener (&listener);
    processor->state.getStringParameter (REVERB_IR_NAME)->removeListener (&listener);
}
