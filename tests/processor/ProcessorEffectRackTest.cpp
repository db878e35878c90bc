/*
 * Checks the effect rack as the processor drives it: its links to state and matrix, its
 * preparation, the order in which its effects run, what a preset load clears, and where an impulse
 * response goes. The fixture builds a processor before each test, and prepareToPlay() comes before
 * any audio is run. To observe calls inside the rack, tests swap probes into its slots and put the
 * real effects back before the processor is destroyed. Slot numbers matter throughout: the reverb
 * is slot 0 and the reverse effect slot 11.
 */
#include "processor/ProcessorFixture.h"

#include "ConvolutionReverb.h"
#include "Identifiers.h"
#include "dsp/RoomReverb.h"
#include "support/LockProbe.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace tavori::test;

namespace
{
// The on/off parameters of the twelve effects. The tests use them only to switch everything on
// together.
const juce::String* const switches[] = { &REVERB_ONOFF,      &COMPRESSOR_ONOFF, &PHASER_ONOFF,
                                         &CHORUS_ONOFF,      &DELAY_ONOFF,      &PANNER_ONOFF,
                                         &TRANCE_GATE_ONOFF, &MULTIEQ_ONOFF,    &MULTI_DISTORTION_ONOFF,
                                         &VIBRATO_ONOFF,     &TREMOLO_ONOFF,    &REVERSE_ON };

// Stands in for an effect of the walk and logs its slot when it runs.
struct LoggingEffect : tessan::AudioComponent
{
    // Starts switched on, like the effects around it. The log is held by reference and has to
    // outlive this object.
    LoggingEffect (int s, std::vector<int>& l)
        : slot (s)
        , log (l)
    {
        isOn = true;
    }
    void process (float*, float*, int) override { log.push_back (slot); }
    int slot;
    std::vector<int>& log;
};

// Records whether the callback lock was held while it was reset.
struct ResetProbe : tessan::ReverbBase
{
    explicit ResetProbe (juce::AudioProcessor& p)
        : processor (p)
    {
    }
    // The callback lock is re-entrant, so the thread that holds it could enter again and learn
    // nothing. The helper is asked instead, and its answer is stored for each reset, so the size
    // of the list is also the number of resets.
    void reset() override { resets.push_back (isLockHeldElsewhere (processor.getCallbackLock())); }
    juce::AudioProcessor& processor;
    std::vector<bool> resets;
};

class ProcessorEffectRackTest : public ProcessorFixture
{
protected:
    void SetUp() override { build(); }

    // Takes the callback lock around processBlock(), as a host wrapper does, so the block cannot
    // overlap with work that also takes it.
    void render (int n)
    {
        juce::AudioBuffer<float> buffer (2, n);
        juce::MidiBuffer midi;
        const juce::ScopedLock sl (processor->getCallbackLock());
        processor->processBlock (buffer, midi);
    }
};
} // namespace

TEST_F (ProcessorEffectRackTest, TheProcessorBindsTheRackToItsStateAndMatrix)
{
    auto& rack = processor->effectRack;
    EXPECT_EQ (rack.pluginState, &processor->state);
    EXPECT_EQ (rack.order, processor->state.getEffectRackOrder (EFFECT_RACK));
    EXPECT_EQ (rack.modulationMatrix, processor->synth.modulationMatrix.get());
    ASSERT_NE (rack.modulationMatrix, nullptr);
    EXPECT_EQ (rack.compressor->modulationBuffers, rack.modulationMatrix->destinationBuffers);
    EXPECT_EQ (rack.reverb->getAlgorithm (2)->modulationDestinations[0], 23);
    EXPECT_EQ (rack.tranceGate->stepOutput, &processor->state.tranceGateStep);
}

TEST_F (ProcessorEffectRackTest, EveryEffectIsPreparedForTheDeviceWithTwoChannels)
{
    // The second round shows that new values replace the earlier ones. A block of 333 samples also
    // rules out code that expects a power of two.
    for (const auto& [rate, block] : { std::pair<double, int>{ 96000.0, 333 }, { 44100.0, 64 } })
    {
        processor->prepareToPlay (rate, block);
        for (auto* e : processor->effectRack.effects)
        {
            EXPECT_EQ (e->sampleRate, rate) << e->name;
            EXPECT_EQ (e->samplesPerBlock, block) << e->name;
            EXPECT_EQ (e->numChannels, 2) << e->name;
        }
        // The algorithms sit inside the reverb rather than in the rack's list, so the loop above
        // does not reach them.
        for (auto* a : processor->effectRack.reverb->algorithms)
            EXPECT_EQ (a->sampleRate, rate) << a->name;
    }
}

// A stored order with every effect on: the walk in the block follows it.
TEST_F (ProcessorEffectRackTest, AStoredOrderRunsTheReverseFirstAndTheReverbSecond)
{
    processor->prepareToPlay (44100.0, 256);
    // Starting from the live state keeps every other attribute valid, so only the order and the
    // switches differ when it is read back.
    auto xml = processor->state.convertStateToXml();
    xml->setAttribute (EFFECT_RACK, "11,0,1,2,3,4,5,6,7,8,9,10");
    for (auto* id : switches)
        xml->setAttribute (*id, 1.0);
    processor->state.updateStateFromXML (xml.get());

    auto& rack = processor->effectRack;
    for (auto* e : rack.effects)
        EXPECT_TRUE (e->isOn.load()) << e->name;
    EXPECT_EQ (rack.order->getAsText(), "11,0,1,2,3,4,5,6,7,8,9,10");
    render (256);

    // The same walk with loggers in the reverb's and the reverse effect's slots.
    std::vector<int> log;
    // Space is reserved up front so that logging does not allocate inside the audio block.
    log.reserve (64);
    LoggingEffect first (0, log), last (11, log);
    // removeAndReturn() hands the real effect back without deleting it. Each removal is followed
    // at once by an insertion at the same index, so the other slots keep their numbers. The
    // loggers live on the stack and must be out of the rack again before it is destroyed, which is
    // why the result is compared last.
    auto* reverb = rack.effects.removeAndReturn (0);
    rack.effects.insert (0, &first);
    auto* reverse = rack.effects.removeAndReturn (11);
    rack.effects.insert (11, &last);
    render (256);
    rack.effects.removeAndReturn (11);
    rack.effects.insert (11, reverse);
    rack.effects.removeAndReturn (0);
    rack.effects.insert (0, reverb);
    EXPECT_EQ (log, (std::vector<int>{ 11, 0 }));
}

// A damaged preset or host chunk never brings a slot past the twelve: the
// loader refuses such an order and keeps the identity.
TEST_F (ProcessorEffectRackTest, ADamagedStoredOrderNeverNamesAMissingSlot)
{
    processor->prepareToPlay (44100.0, 256);
    for (auto* id : switches)
        setRanged (*id, 1.0f);
    // The lists cover a slot that is too high, a negative one, one just past the end, and thirteen
    // entries. "11,0,99" begins with two valid slots, yet the result is the plain order: a bad
    // entry rejects the whole list rather than just itself.
    for (const char* damaged : { "11,0,99", "-1,2,3", "5,12", "12", "0,1,2,3,4,5,6,7,8,9,10,11,12" })
    {
        auto xml = processor->state.convertStateToXml();
        xml->setAttribute (EFFECT_RACK, damaged);
        processor->state.updateStateFromXML (xml.get());
        auto* order = processor->effectRack.order;
        for (int i = 0; i < order->getNumSlots(); ++i)
            EXPECT_TRUE (juce::isPositiveAndBelow (order->getSlot (i), 12)) << damaged;
        EXPECT_EQ (order->getAsText(), "0,1,2,3,4,5,6,7,8,9,10,11") << damaged;
        // Runs the walk with all effects on, so a bad slot that slipped through would be used
        // here.
        render (256);
    }
}

TEST_F (ProcessorEffectRackTest, BeforeAPresetLoadOnlyTheFiveHistoriesAreCleared)
{
    processor->prepareToPlay (44100.0, 512);
    auto& rack = processor->effectRack;
    for (auto* id : switches)
        setRanged (*id, 1.0f);
    // The parameter counts one above the index in the algorithm list: 1 is the plate at index 0, 2
    // the room at index 1, and 4 the convolver at index 3.
    setRanged (REVERB_ALGORITHM, 2.0f); // "Room"

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 20; ++block)
    {
        // Fills every history with signal, as a sounding note would.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (block * 512 + i) + (float) ch));
        // The rack is called directly, without the synthesiser, so the input is known. Twenty
        // blocks of 512 samples are 10240, about 0.23 seconds at 44100 Hz, and the sine's phase
        // runs on from block to block.
        rack.process (buffer.getWritePointer (0), buffer.getWritePointer (1), 512);
    }
    auto& delay = *rack.delay;
    // These states are set by hand so that they are certainly not zero before the call. Otherwise
    // the checks for zero below could pass without any clearing.
    delay.dampingStateLeft = delay.lowCutStateRight = 0.25f;
    for (auto& f : rack.eq->filters)
        f.state1 = f.state2 = 0.5f;
    // Probes in the plate's and the selected room's places.
    ResetProbe plateProbe (*processor), roomProbe (*processor);
    auto* plate = rack.reverb->algorithms.removeAndReturn (0);
    rack.reverb->algorithms.insert (0, &plateProbe);
    auto* room = rack.reverb->algorithms.removeAndReturn (1);
    rack.reverb->algorithms.insert (1, &roomProbe);
    rack.compressor->lookAheadIndex = 5;

    // Taken right before the call and compared exactly afterwards, as these effects must come
    // through a preset load unchanged.
    const float chorusState = rack.chorus->rate.load();
    const int gateStep = rack.tranceGate->stepIndex;
    const float gateGain = rack.tranceGate->gain;
    const int reverseWrite = rack.reverse->writeIndex;
    const float distortionAmount = rack.distortion->amount.load();

    processor->beforePresetLoaded();

    // The real algorithms go back before the first assertion. A failed ASSERT leaves the function
    // at once, and the rack would then keep pointers to probes on a stack that is gone.
    rack.reverb->algorithms.removeAndReturn (1);
    rack.reverb->algorithms.insert (1, room);
    rack.reverb->algorithms.removeAndReturn (0);
    rack.reverb->algorithms.insert (0, plate);
    // Only the selected room, under the lock.
    ASSERT_EQ (roomProbe.resets.size(), 1u);
    EXPECT_TRUE (roomProbe.resets[0]);
    EXPECT_TRUE (plateProbe.resets.empty());

    EXPECT_EQ (rack.compressor->lookAheadIndex, 0);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (rack.compressor->lookAheadBuffer.getMagnitude (ch, 0, rack.compressor->lookAheadCapacity),
                   0.0f);
    for (auto& stage : rack.phaser->stages)
        EXPECT_EQ (stage.state, 0.0f);
    // ASSERT rather than EXPECT: the delay lines are long, and one non-zero sample is enough to
    // stop instead of reporting thousands.
    for (auto v : delay.lineLeft)
        ASSERT_EQ (v, 0.0f);
    for (auto v : delay.lineRight)
        ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (delay.indexLeft, 0);
    EXPECT_EQ (delay.dampingStateLeft, 0.0f);
    EXPECT_EQ (delay.lowCutStateRight, 0.0f);
    for (auto& f : rack.eq->filters)
    {
        EXPECT_EQ (f.state1, 0.0f);
        EXPECT_EQ (f.state2, 0.0f);
    }
    // The others keep theirs.
    EXPECT_EQ (rack.chorus->rate.load(), chorusState);
    EXPECT_EQ (rack.tranceGate->stepIndex, gateStep);
    EXPECT_EQ (rack.tranceGate->gain, gateGain);
    EXPECT_EQ (rack.reverse->writeIndex, reverseWrite);
    EXPECT_EQ (rack.distortion->amount.load(), distortionAmount);
}

namespace
{
// Writes a mono 24-bit WAV with a decaying sine. The envelope falls from 1 to e^-6, about 0.0025,
// at the end of the file.
bool writeResponse (const juce::File& file, int length)
{
    juce::AudioBuffer<float> buffer (1, length);
    for (int i = 0; i < length; ++i)
        buffer.setSample (0, i, std::exp (-6.0f * (float) i / (float) length) * std::sin (0.3f * (float) i));
    std::unique_ptr<juce::FileOutputStream> out (file.createOutputStream());
    if (out == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 44100.0, 1, 24, {}, 0));
    if (writer == nullptr)
        return false;
    // Once a writer has been created it owns the stream, so the unique_ptr must let go or the
    // stream would be deleted twice. On the failure path above ownership has not passed, and the
    // unique_ptr still cleans up.
    out.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, length);
}
} // namespace

// A small response replaces the built-in tail of six seconds while the
// convolver is selected; with the plate selected nothing is loaded.
TEST_F (ProcessorEffectRackTest, AnImpulseResponseReachesOnlyASelectedConvolver)
{
    processor->prepareToPlay (44100.0, 512);
    auto* convolver = static_cast<ConvolutionReverb*> (processor->effectRack.reverb->getAlgorithm (3));
    // A response prepared in the background takes effect only when the convolution processes
    // audio, so a block is run before each reading of the size. Without it the waits below would
    // see the old size for ever.
    const auto currentSize = [convolver]
    {
        std::vector<float> l (512), r (512);
        convolver->process (l.data(), r.data(), 512);
        return convolver->convolution.getCurrentIRSize();
    };
    // Returns the last size seen even when the 30 seconds run out, so a timeout shows up in the
    // caller's checks.
    const auto waitFor = [&] (std::function<bool (int)> done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        int size = currentSize();
        while (!done (size) && std::chrono::steady_clock::now() < until)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            size = currentSize();
        }
        return size;
    };
    // Six seconds at 44100 Hz are 264600 samples, so 100000 tells the built-in tail from anything
    // shorter that was in place before it.
    const int builtIn = waitFor ([] (int size) { return size > 100000; });
    ASSERT_GT (builtIn, 100000);

    TempFolder folder;
    const auto file = folder.getChildFile ("Small.wav");
    ASSERT_TRUE (writeResponse (file, 2000));

    setRanged (REVERB_ALGORITHM, 1.0f); // "Plate"
    // The counter shows whether a request reached the convolver at all, apart from when the
    // response takes effect.
    const int requests = convolver->impulseResponsesGiven;
    processor->loadImpulseIntoReverb (file, true);
    EXPECT_EQ (convolver->impulseResponsesGiven, requests);
    // Twenty more blocks give a late swap the chance to show; the size must stay the same in each
    // of them.
    for (int block = 0; block < 20; ++block)
        ASSERT_EQ (currentSize(), builtIn);

    setRanged (REVERB_ALGORITHM, 4.0f); // "Convolver"
    processor->loadImpulseIntoReverb (file, true);
    EXPECT_EQ (convolver->impulseResponsesGiven, requests + 1);
    EXPECT_EQ (convolver->impulseResponse, file);
    // Waits for any change of size, then checks a range instead of an exact number, since loading
    // may shorten the 2000 samples.
    const int loaded = waitFor ([builtIn] (int size) { return size != builtIn; });
    EXPECT_LE (loaded, 2000);
    EXPECT_GT (loaded, 100);
    // Loading must not leave the processor suspended, or it would stay silent.
    EXPECT_FALSE (processor->isSuspended());
}
