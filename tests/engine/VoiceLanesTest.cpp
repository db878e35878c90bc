/*
 * Checks that voices rendered in groups give the same samples, bit for bit, as voices rendered one
 * at a time. render builds a new engine for each run and plays it one fixed phrase, so two runs
 * with equal settings differ only in the path. The main test renders each sound and case on the
 * scalar path and on the path under test, then compares the raw bytes. The forced path is shared
 * by the whole process, so the tests put it back to the widest when they end.
 */
#include "VoiceLanes.h"
#include "DravikMPESynthesiser.h"
#include "DravikVoice.h"
#include "Identifiers.h"
#include "ParameterTables.h"

#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "support/TempFolder.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace tavori::test;

namespace
{
struct NoListener : tessan::StringParameter::Listener
{
    void StringChanged (juce::String, juce::String) override {}
};

// A synthesiser as the processor builds it, on its own state and Waves.
struct Engine : TestProcessor
{
    Engine (const juce::File& folder, int numVoices, double rate)
    {
        std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());
        state.matrixState = std::make_unique<tessan::ModulationMatrixState> (*this, *names);
        state.matrixState->firstGlobalDestination = 19;
        tables = std::make_unique<ParameterTables> (state, &listener);
        tables->addVoiceParameters (LAYERALL);
        tables->addGlobalParameters();

        // The roots follow the file numbers in steps of 12: file 1 gets note 60, file 2 gets 72
        // and file 6 gets 120.
        instrument.loadMultiSample (folder.getChildFile ("instrument"), MultiSampleInfo{ 60, 12 });
        layer.loadSound (folder.getChildFile ("layer.wav"));
        release.loadSound (folder.getChildFile ("release.wav"));
        // The loads finish while the message loop runs. ASSERT macros cannot be used in a
        // constructor, so a timeout is kept in loaded for render to check.
        loaded = runMessageLoopUntil (
            [&] { return !instrument.isBusy() && !layer.isBusy() && !release.isBusy(); }, 20000);

        synth.enableLegacyMode (48);
        synth.setVoiceStealingEnabled (true);
        synth.setMinimumRenderingSubdivisionSize (128, false);
        synth.setReleaseWave (&release);
        // Both engines of a comparison need the same random sequence, or their output would differ
        // for reasons other than the path.
        synth.setRandomSeed (3);
        synth.bindState (state);
        synth.bindVoiceParameters (&state);
        for (int i = 0; i < numVoices; ++i)
            synth.addVoice (new DravikVoice (state, layer, instrument, release));
        synth.setCurrentPlaybackSampleRate (rate);
    }

    // Takes the normalised value as it is, unlike VoiceRig::set, which searches for a ranged one.
    void set (const juce::String& id, float normalised) { state.getParameter (id)->setValue (normalised); }

    NoListener listener;
    std::unique_ptr<ParameterTables> tables;
    Wave layer, instrument, release;
    // Declared after the Waves and the tables, so it is destroyed before them, while what its
    // voices were built on still exists.
    DravikMPESynthesiser synth;
    bool loaded = false;
};

// One filter setting to compare. Together the sounds cover four filter types, two slopes, the
// layer inside and outside the filter, and fixed as well as modulated cutoff.
struct Sound
{
    const char* name;
    float filterType; // normalised: 0.75 low-pass, 0.5 high-pass, 0.25 band-pass, 0 notch
    float slope;
    float cutoff;
    bool layerThroughFilter;
    bool modulated; // envelope, LFO and expression rows on cutoff and resonance
};

const Sound sounds[] = {
    { "lowpass24Modulated", 0.75f, 0.25f, 0.45f, true, true },
    { "highpass12", 0.5f, 0.0f, 0.3f, false, false },
    { "bandpassModulated", 0.25f, 0.0f, 0.6f, true, true },
    { "notch24", 0.0f, 0.25f, 0.5f, false, false },
    // Cutoff at the top: the limit of the rate decides.
    { "lowpassOpen", 0.75f, 0.0f, 1.0f, true, false },
};

class VoiceLanesTest : public ::testing::TestWithParam<VoiceLanes::Path>
{
protected:
    // Writes the samples once for the whole suite. Odd files last one second and even ones three,
    // so at its root pitch an odd file runs out within the 1.4 second phrase.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempFolder>();
        const auto dir = folder->getChildFile ("instrument");
        ASSERT_TRUE (dir.createDirectory());
        for (int n = 1; n <= 6; ++n)
            ASSERT_TRUE (writeSampleFile (dir.getChildFile (juce::String (n) + ".tessan"), SampleFormat::wav,
                                          2, 44100.0, 44100 * (n % 2 == 0 ? 3 : 1), Signal::sine));
        ASSERT_TRUE (writeSampleFile (folder->getChildFile ("layer.wav"), SampleFormat::wav, 2, 44100.0,
                                      30000, Signal::noise));
        ASSERT_TRUE (writeSampleFile (folder->getChildFile ("release.wav"), SampleFormat::wav, 2, 44100.0,
                                      4000, Signal::noise));
    }
    static void TearDownTestSuite() { folder.reset(); }
    // The forced path outlives a test, so it is put back here even after a failed assertion.
    void TearDown() override { VoiceLanes::setPath (VoiceLanes::widest()); }

    // Renders a phrase on the given path: voices starting one after another
    // (so that groups hold voices of every age and some lanes are masked),
    // short and long samples ending, releases, steals of the few voices,
    // wheel, pressure and retriggers.
    static std::vector<float> render (VoiceLanes::Path path, const Sound& sound, int numVoices, double rate,
                                      int blockSize)
    {
        VoiceLanes::setPath (path);
        Engine engine (folder->getFolder(), numVoices, rate);
        // This function returns a value, which rules out ASSERT, so a failed load is reported and
        // rendering goes on.
        EXPECT_TRUE (engine.loaded);
        engine.set (FILTER_TYPE, sound.filterType);
        engine.set (FILTER_SLOPE, sound.slope);
        engine.set (FILTER_CUTOFF, sound.cutoff);
        engine.set (FILTER_RES, 0.7f);
        engine.set (FILTER_ENV_AMOUNT, 0.6f);
        engine.set (SAMPLE_ON, 1.0f);
        // The parameter is a bypass, so its sense is the reverse of layerThroughFilter.
        engine.set (SAMPLE_BYPASS_FILTER, sound.layerThroughFilter ? 0.0f : 1.0f);
        engine.set (RELEASE_SAMPLE_ON, 1.0f);
        engine.set (RELEASE_SAMPLE_ALWAYS, 1.0f);
        if (sound.modulated)
        {
            auto& matrix = *engine.state.matrixState;
            const auto row = [&] (int r, int source, int dest)
            { matrix.setRow (r, source, dest, matrix.sourceNames[source], matrix.destinationNames[dest]); };
            row (0, 1, 7);  // envelope 1 -> cutoff
            row (8, 3, 8);  // LFO 1 -> resonance
            row (9, 3, 18); // LFO 1 -> LFO 2 speed
            row (12, 4, 5); // LFO 2 -> sample level
            row (16, 5, 7); // expression 1 -> cutoff
        }

        juce::MidiBuffer events;
        // Event times are in seconds, so the phrase keeps its shape at each rate: 0.5 s is sample
        // 22050 at 44100 Hz and 48000 at 96000 Hz.
        const auto at = [rate] (double seconds) { return (int) (seconds * rate); };
        // Twenty notes from 30 to 106, 11 ms apart and all held until 0.5 s. With 3 voices the
        // later ones must steal, while 24 voices can hold them all.
        for (int n = 0; n < 20; ++n)
            events.addEvent (juce::MidiMessage::noteOn (1, 30 + 4 * n, (juce::uint8) (30 + 4 * n)),
                             at (0.011 * n));
        events.addEvent (juce::MidiMessage::pitchWheel (1, 3000), at (0.3));
        events.addEvent (juce::MidiMessage::channelPressureChange (1, 90), at (0.35));
        for (int n = 0; n < 20; n += 3)
            events.addEvent (juce::MidiMessage::noteOff (1, 30 + 4 * n, (juce::uint8) 50),
                             at (0.5 + 0.01 * n));
        // Restarts notes 34, 42 and 50. Note 42 was released at 0.53 s, the other two are still
        // down, so both kinds of retrigger occur.
        for (int n = 1; n < 6; n += 2)
            events.addEvent (juce::MidiMessage::noteOn (1, 30 + 4 * n, (juce::uint8) 120), at (0.7));
        events.addEvent (juce::MidiMessage::allNotesOff (1), at (1.0));

        std::vector<float> out;
        const int total = at (1.4);
        juce::AudioBuffer<float> block (2, blockSize);
        // The last block is rendered whole, so the output can run a little past total. It depends
        // only on rate and block size, which keeps the two runs equally long.
        for (int done = 0; done < total; done += blockSize)
        {
            block.clear();
            juce::MidiBuffer midi;
            // Picks the events of this block and moves them to its start: with blocks of 512, an
            // event at 22050 falls in the block from 22016 and gets position 34.
            midi.addEvents (events, done, blockSize, -done);
            engine.synth.renderNextBlock (block, midi, 0, blockSize);
            for (int i = 0; i < blockSize; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    out.push_back (block.getSample (ch, i));
        }
        return out;
    }

    static inline std::unique_ptr<TempFolder> folder;
};

TEST_P (VoiceLanesTest, RendersTheSameBitsAsTheScalarVoices)
{
    // setPath falls back to the widest path available, so without this skip a narrower path would
    // be tested under the wrong name.
    if (GetParam() > VoiceLanes::widest())
        GTEST_SKIP() << VoiceLanes::name (GetParam()) << " is missing on this processor";

    struct Case
    {
        int voices;
        double rate;
        int block;
    };
    // Voice counts below, at and past a group, steals among few voices, and
    // sub-blocks shorter and longer than the filter's chunk.
    const Case cases[] = {
        { 3, 44100.0, 512 }, { 8, 48000.0, 64 }, { 13, 44100.0, 100 }, { 24, 96000.0, 1024 }
    };
    for (const auto& sound : sounds)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (sound.name) + ", " + juce::String (c.voices) + " voices at " +
                          juce::String (c.rate) + " Hz, blocks of " + juce::String (c.block));
            const auto reference = render (VoiceLanes::scalar, sound, c.voices, c.rate, c.block);
            const auto lanes = render (GetParam(), sound, c.voices, c.rate, c.block);
            ASSERT_EQ (reference.size(), lanes.size());
            double energy = 0.0;
            // The size stands for no difference found.
            size_t firstDifference = reference.size();
            for (size_t i = 0; i < reference.size(); ++i)
            {
                energy += (double) reference[i] * reference[i];
                // Comparing bytes is stricter than ==: it tells 0 from -0 and accepts a NaN only
                // with the same bits.
                if (firstDifference == reference.size() &&
                    std::memcmp (&reference[i], &lanes[i], sizeof (float)) != 0)
                    firstDifference = i;
            }
            // Two silent renders would match too, so the comparison counts only if there is sound.
            EXPECT_GT (energy, 1.0) << "the phrase must sound";
            // The message is evaluated only on failure, when the index is within range. Samples
            // are interleaved, so index 2001 is the right channel of sample 1000.
            EXPECT_EQ (firstDifference, reference.size())
                << "first difference at sample " << firstDifference / 2 << ": " << reference[firstDifference]
                << " against " << lanes[firstDifference];
        }
}

TEST (VoiceLanesPathTest, ForcedPathsStayWithinWhatTheProcessorRuns)
{
    for (auto p : { VoiceLanes::scalar, VoiceLanes::sse2, VoiceLanes::avx2 })
    {
        VoiceLanes::setPath (p);
        // A request beyond the processor ends at the widest path: where that is sse2, asking for
        // avx2 gives sse2.
        EXPECT_EQ (VoiceLanes::path(), p <= VoiceLanes::widest() ? p : VoiceLanes::widest());
        EXPECT_LE (VoiceLanes::groupSize (VoiceLanes::path()), VoiceLanes::maxGroup);
    }
    EXPECT_EQ (VoiceLanes::groupSize (VoiceLanes::scalar), 1);
    VoiceLanes::setPath (VoiceLanes::widest());
}

// The scalar path is left out because it is the reference.
INSTANTIATE_TEST_SUITE_P (Paths, VoiceLanesTest, ::testing::Values (VoiceLanes::sse2, VoiceLanes::avx2),
                          [] (const auto& paramInfo)
                          { return std::string (VoiceLanes::name (paramInfo.param)); });
} // namespace
