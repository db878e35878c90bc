/*
 * Drives a ConvolutionReverb with short responses written as WAV data and checks its gains,
 * delays, loading and thread behaviour, partly through its internal fields. A response travels in
 * two steps: a loader thread builds it, then a later process() call takes it over, so tests wait
 * or run blocks before they measure. Parameters move through ramps, so a block of silence usually
 * goes first to let them settle. Blocks are processed in place, which is why inputs are copied
 * wherever they are needed for comparison.
 */
#include "ConvolutionReverb.h"

#include "dsp/ModulationMatrix.h"
#include "support/SampleFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

using tavori::test::TempFolder;

namespace
{
// A short mono response, so the tests never wait for the 6 s built-in one.
bool writeResponse (const juce::File& file, const std::vector<float>& samples)
{
    juce::AudioBuffer<float> buffer (1, (int) samples.size());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, samples[(size_t) i]);
    // An output stream on an existing file would continue at its end. One test writes the same
    // file twice and needs the second response alone.
    file.deleteFile();
    std::unique_ptr<juce::FileOutputStream> out (file.createOutputStream());
    if (out == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 44100.0, 1, 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream only once it has been created, so the pointer is given up after
    // the null check. Released earlier, the stream would leak on failure; kept, it would be
    // deleted twice.
    out.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// The seed is fixed, so two calls with the same length give identical responses, which the tests
// comparing two reverbs need. The envelope falls from 1 to about 0.018 (e to the power of -4)
// whatever the length.
std::vector<float> decayingNoise (int length)
{
    juce::Random random (4);
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = (random.nextFloat() - 0.5f) * std::exp (-4.0f * (float) i / (float) length);
    return x;
}

// Holds a reverb whose response is already in use. The default response is a single sample of 1,
// which adds no tail, so delays and gains can be read directly from the output.
struct Fixture
{
    explicit Fixture (const std::vector<float>& response = { 1.0f })
    {
        file = folder.getChildFile ("Short.wav");
        EXPECT_TRUE (writeResponse (file, response));
        reverb.loadImpulseResponse (file, false, 0);
        reverb.prepare (44100.0, 512, 2);
        // Built on the loader's thread; the next block takes it over.
        EXPECT_TRUE (reverb.waitUntilLoaded (60000));
        // waitUntilLoaded only says that the response is built. Without this silent block the
        // convolution would still hold the previous one when a test starts.
        std::vector<float> l (64), r (64);
        reverb.process (l.data(), r.data(), 64);
    }

    // Sets known parameters, with pre-delay and high cut at 0, then runs 2048 silent samples so
    // that the gain ramps have moved on before a test sends its signal.
    void setUp (float mix, float width, double modulation = 0.0)
    {
        reverb.setPreDelay (0.0f);
        reverb.setHighCut (0.0f);
        reverb.setDecayTime (0.5f);
        reverb.setDamping (0.5f);
        reverb.setMix (mix);
        reverb.setWidth (width);
        reverb.setModulationDepth (modulation);
        std::vector<float> l (2048), r (2048);
        reverb.process (l.data(), r.data(), 2048);
    }

    TempFolder folder;
    juce::File file;
    ConvolutionReverb reverb;
};

// Returns -1 when nothing exceeds the threshold, so a silent channel cannot be mistaken for one
// that answers at index 0.
int firstAbove (const std::vector<float>& x, float threshold)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > threshold)
            return (int) i;
    return -1;
}

// Both channels draw from one generator in turn, so they differ from each other but repeat for the
// same seed. r must be at least as long as l.
void noise (std::vector<float>& l, std::vector<float>& r, int seed)
{
    juce::Random random (seed);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = random.nextFloat() - 0.5f;
        r[i] = random.nextFloat() - 0.5f;
    }
}
} // namespace

// Blocks run until the convolution holds a response of more than minimumSize.
bool processUntilLoaded (ConvolutionReverb& reverb, int minimumSize)
{
    std::vector<float> l (512), r (512);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    // Waiting alone would never finish, because the new response is taken over inside process().
    // The pause gives the loader thread time, and the deadline turns a hang into a failure.
    while (reverb.convolution.getCurrentIRSize() <= minimumSize && std::chrono::steady_clock::now() < until)
    {
        reverb.process (l.data(), r.data(), 512);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    // Asks again after the loop, so running out of time gives false.
    return reverb.convolution.getCurrentIRSize() > minimumSize;
}

TEST (ConvolutionReverb, TheBuiltInResponseLoadsAtConstruction)
{
    ConvolutionReverb reverb;
    EXPECT_TRUE (reverb.ready.load());
    // Trimmed where the tail falls below JUCE's threshold: seconds long still.
    ASSERT_TRUE (processUntilLoaded (reverb, 100000));
    // Full mix removes the dry signal, so what is heard comes from the response alone; width 0
    // sends the same signal to both sides.
    reverb.setMix (1.0f);
    reverb.setWidth (0.0f);
    std::vector<float> l (4096), r (4096);
    reverb.process (l.data(), r.data(), 4096); // past the switch-over's cross-fade
    l.assign (4096, 0.0f);
    l[0] = 1.0f;
    reverb.process (l.data(), r.data(), 4096);
    // The impulse must answer in its own sample, so the convolution adds no latency.
    EXPECT_NE (l[0], 0.0f);
    EXPECT_EQ (l, r);
}

TEST (ConvolutionReverb, MissingEmptyFolderAndDamagedFilesLoadTheBuiltInResponse)
{
    Fixture f;
    const auto damaged = f.folder.getChildFile ("Damaged.wav");
    // A "fmt " chunk with no channels: JUCE's reader must never see it.
    const auto header = tavori::test::makeWavHeader (1, 0, 44100, 0, 0, 24);
    ASSERT_TRUE (damaged.replaceWithData (header.getData(), header.getSize()));
    // An empty path and a folder are as unusable as a missing file; all four must be recognised
    // before a reader is opened.
    for (const auto& file :
         { f.folder.getChildFile ("Missing.wav"), juce::File(), f.folder.getFolder(), damaged })
        EXPECT_FALSE (ConvolutionReverb::isLoadable (file)) << file.getFullPathName();
    EXPECT_TRUE (ConvolutionReverb::isLoadable (f.file));

    // The size is 1 at first, so growth beyond 100000 can only come from the built-in response and
    // not from the one loaded before.
    ASSERT_EQ (f.reverb.convolution.getCurrentIRSize(), 1);
    f.reverb.loadImpulseResponse (f.folder.getChildFile ("Missing.wav"), false, 0);
    EXPECT_TRUE (f.reverb.ready.load());
    EXPECT_TRUE (processUntilLoaded (f.reverb, 100000));
}

TEST (ConvolutionReverb, WhileNotReadyABlockPassesDry)
{
    Fixture f;
    // At full mix a working reverb would remove the dry signal, so an unchanged block proves that
    // processing was skipped and not merely quiet.
    f.setUp (1.0f, 0.5f);
    f.reverb.ready = false;
    std::vector<float> l (512), r (512);
    noise (l, r, 1);
    const auto l0 = l, r0 = r;
    f.reverb.process (l.data(), r.data(), 512);
    EXPECT_EQ (l, l0);
    EXPECT_EQ (r, r0);
}

TEST (ConvolutionReverb, MixAndWidthLaws)
{
    struct Case
    {
        float mix, dry, wet;
    };
    Fixture f;
    // Both gains are 1 in the middle, and each side fades only the other one out: from 0.5 down to
    // 0 the wet gain falls, from 0.5 up to 1 the dry gain falls.
    for (const auto& c : { Case{ 0.5f, 1.0f, 1.0f }, Case{ 0.0f, 1.0f, 0.0f }, Case{ 1.0f, 0.0f, 1.0f } })
    {
        f.reverb.setMix (c.mix);
        EXPECT_EQ (f.reverb.dryRamp.target, c.dry) << c.mix;
        EXPECT_EQ (f.reverb.wetRamp.target, c.wet) << c.mix;
    }
    // Width is split linearly: the direct gain is the width and the cross gain is the rest, so 0.3
    // and 0.7 add up to 1.
    f.reverb.setWidth (0.3f);
    EXPECT_FLOAT_EQ (f.reverb.directRamp.target, 0.3f);
    EXPECT_FLOAT_EQ (f.reverb.crossRamp.target, 0.7f);

    // The mix input moves the gains like the setter.
    std::array<float*, tessan::ModulationMatrix::numDestinations> table{};
    std::vector<float> mixRow (tessan::ModulationMatrix::bufferSize, -0.75f);
    table[26] = mixRow.data();
    f.reverb.modulationBuffers = table.data();
    // The destination must name the same row of the table that was filled above, or the reverb
    // would look at a null pointer's row instead of the mix values.
    f.reverb.modulationDestinations[tessan::ReverbBase::mixInput] = 26;
    f.reverb.setMix (1.0f);
    std::vector<float> l (64), r (64);
    // The modulation is read while a block runs, so the targets change only here. Mix 1 with -0.75
    // gives 0.25, which is below the middle: dry stays at 1 and wet becomes 2 x 0.25 = 0.5.
    f.reverb.process (l.data(), r.data(), 64);
    EXPECT_FLOAT_EQ (f.reverb.dryRamp.target, 1.0f);
    EXPECT_FLOAT_EQ (f.reverb.wetRamp.target, 0.5f);
}

TEST (ConvolutionReverb, WidthZeroIsUndelayedMonoAndWidthOneDelaysEachSide)
{
    Fixture f;
    struct Case
    {
        float width;
        int left, right;
    };
    for (const auto& c : { Case{ 0.0f, 0, 0 }, Case{ 1.0f, 1953, 393 } })
    {
        f.setUp (1.0f, c.width);
        std::vector<float> l (4096), r (4096);
        // Only the left input gets the impulse, yet both outputs are expected to carry it, each
        // after its own delay.
        l[0] = 1.0f;
        f.reverb.process (l.data(), r.data(), 4096);
        EXPECT_EQ (firstAbove (l, 1.0e-3f), c.left) << c.width;
        EXPECT_EQ (firstAbove (r, 1.0e-3f), c.right) << c.width;
        std::vector<float> silence (8192), other (8192);
        // Flushes what is still in the delay lines. 8192 samples are well past the longest delay
        // of 1953, so the next case starts from silence.
        f.reverb.process (silence.data(), other.data(), 8192);
    }
}

TEST (ConvolutionReverb, ModulationBlendsTheEmbeddedReverbOnlyAboveZero)
{
    Fixture f;
    f.setUp (0.5f, 0.5f, 0.0);
    std::vector<float> l (4096), r (4096);
    noise (l, r, 2);
    f.reverb.process (l.data(), r.data(), 4096);
    // Noise has just passed through the reverb, so a delay buffer that is still exactly zero shows
    // that the embedded reverb was not run at depth 0.
    for (int i = 0; i < f.reverb.embedded.leftDelay1.bufferLength; ++i)
        ASSERT_EQ (f.reverb.embedded.leftDelay1.buffer[i], 0.0f);

    f.reverb.setModulationDepth (1.0);
    // The decay follows the depth here, 0.8 x 1, not the 0.5 that setUp passed to setDecayTime.
    // The long literal is the float 0.8 written as a double, needed for an exact comparison.
    EXPECT_EQ (f.reverb.embedded.decayRamp.target, (float) (0.800000011920929 * 1.0));
    EXPECT_FLOAT_EQ (f.reverb.embedded.dryRamp.target, 1.0f);
    // At width 0.5 the embedded reverb splits its wet signal 3 to 1, 0.375 and 0.125, where the
    // outer width law would give two equal halves.
    EXPECT_FLOAT_EQ (f.reverb.embedded.directRamp.target, 0.375f);
    EXPECT_FLOAT_EQ (f.reverb.embedded.crossRamp.target, 0.125f);
    noise (l, r, 3);
    f.reverb.process (l.data(), r.data(), 4096);
    bool written = false;
    for (int i = 0; i < f.reverb.embedded.leftDelay1.bufferLength; ++i)
        written = written || f.reverb.embedded.leftDelay1.buffer[i] != 0.0f;
    EXPECT_TRUE (written);
}

TEST (ConvolutionReverb, SizeChangesNothingAndDampingOnlyReachesTheEmbeddedReverb)
{
    // Both reverbs have the same response and parameters, so any difference in the output could
    // come only from the decay and damping set below.
    Fixture a (decayingNoise (3000)), b (decayingNoise (3000));
    a.setUp (0.5f, 0.5f);
    b.setUp (0.5f, 0.5f);
    a.reverb.setDecayTime (0.1f);
    a.reverb.setDamping (0.1f);
    b.reverb.setDecayTime (0.9f);
    b.reverb.setDamping (0.9f);
    // The damping does arrive, as a coefficient of 0.81 for an input of 0.9. The outputs can still
    // be equal because the modulation depth is 0.
    EXPECT_FLOAT_EQ (b.reverb.embedded.leftDamping.coefficient, 0.81f);
    EXPECT_FLOAT_EQ (b.reverb.embedded.rightDamping.coefficient, 0.81f);

    std::vector<float> l (4096), r (4096);
    noise (l, r, 5);
    auto l2 = l, r2 = r;
    a.reverb.process (l.data(), r.data(), 4096);
    b.reverb.process (l2.data(), r2.data(), 4096);
    // Compared exactly, without a tolerance: both reverbs must do the same arithmetic.
    EXPECT_EQ (l, l2);
    EXPECT_EQ (r, r2);
}

TEST (ConvolutionReverb, AfterResetTheOldTailContinuesAndLongBlocksAreSplit)
{
    Fixture a (decayingNoise (8000)), b (decayingNoise (8000));
    a.setUp (1.0f, 0.0f);
    b.setUp (1.0f, 0.0f);

    // One block of 10000 against the same signal in blocks of 4096 or less.
    std::vector<float> l (10000), r (10000);
    noise (l, r, 6);
    auto l2 = l, r2 = r;
    a.reverb.process (l.data(), r.data(), 10000);
    // The second reverb gets blocks of 4000, 4000 and 2000 samples, the last one shortened by
    // std::min so that it ends at 10000.
    for (int start = 0; start < 10000; start += 4000)
        b.reverb.process (l2.data() + start, r2.data() + start, std::min (4000, 10000 - start));
    // A small tolerance is needed because different block boundaries can change the order of
    // additions and so the rounding.
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_NEAR (l[i], l2[i], 1.0e-5f) << i;

    a.reverb.reset();
    std::vector<float> silence (2048), other (2048);
    // The input is silent, so energy in the output can come only from the noise before the reset.
    // The response of 8000 samples reaches well past these 2048.
    a.reverb.process (silence.data(), other.data(), 2048);
    double energy = 0.0;
    for (float x : silence)
        energy += (double) x * x;
    EXPECT_GT (energy, 1.0e-3);
}

TEST (ConvolutionReverb, AFileLoadsOnTheConvolutionsThreadWhileBlocksRun)
{
    Fixture f;
    const auto longer = f.folder.getChildFile ("Longer.wav");
    ASSERT_TRUE (writeResponse (longer, decayingNoise (5000)));
    f.reverb.loadImpulseResponse (longer, false, 0);
    // The file is recorded as soon as the call returns, before its response is in use.
    EXPECT_EQ (f.reverb.impulseResponse, longer);

    // The audio thread never waits: blocks keep running until the new
    // response arrives from the loader thread.
    std::vector<float> l (256), r (256);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    // The fixture's response has size 1, so any other size means that the new one has been taken
    // over.
    while (f.reverb.convolution.getCurrentIRSize() == 1 && std::chrono::steady_clock::now() < until)
    {
        f.reverb.process (l.data(), r.data(), 256);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    // The bound lies below the 5000 samples written, because the quiet end of a response may be
    // trimmed.
    EXPECT_GT (f.reverb.convolution.getCurrentIRSize(), 4000);
}

namespace
{
// A response of the given length as a WAV file's image.
juce::MemoryBlock responseImage (const std::vector<float>& samples)
{
    juce::AudioBuffer<float> buffer (1, (int) samples.size());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, samples[(size_t) i]);
    juce::MemoryBlock data;
    {
        // The writer takes over this stream. Both must be destroyed before data is returned, since
        // the WAV header gets its final lengths and the block its final size only then; the inner
        // scope sees to that.
        auto* stream = new juce::MemoryOutputStream (data, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, 44100.0, 1, 24, {}, 0));
        // An ASSERT cannot be used in a function that returns a value, hence the check and the
        // separate condition.
        EXPECT_NE (writer, nullptr);
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    return data;
}
} // namespace

// One thread plays while another swaps responses (images, a file, the
// built-in one) many times; the reverb is destroyed right after the last
// swap, while its loader may still be reading. The images are the caller's
// and die with it: the loader reads its own copy.
TEST (ConvolutionReverb, SwappingResponsesWhilePlayingIsSafe)
{
    TempFolder folder;
    const auto file = folder.getChildFile ("Swap.wav");
    ASSERT_TRUE (writeResponse (file, decayingNoise (3000)));
    for (int round = 0; round < 4; ++round)
    {
        auto reverb = std::make_unique<ConvolutionReverb>();
        reverb->prepare (48000.0, 64, 2);
        reverb->setMix (0.5f);
        std::atomic<bool> stop{ false };
        std::atomic<int> blocks{ 0 };
        // Needs no atomic: only the audio thread writes it, and it is read after join().
        bool finite = true;
        std::thread audio (
            [&]
            {
                std::vector<float> l (64), r (64);
                juce::Random random (round);
                while (!stop)
                {
                    for (int i = 0; i < 64; ++i)
                        l[(size_t) i] = r[(size_t) i] = random.nextFloat() - 0.5f;
                    reverb->process (l.data(), r.data(), 64);
                    for (int i = 0; i < 64; ++i)
                        finite = finite && std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i]);
                    ++blocks;
                }
            });
        for (int swap = 0; swap < 40; ++swap)
        {
            {
                // Lengths run from 500 to 500 + 997 x 6 = 6482 in a cycle of seven, while the kind
                // of source repeats every five swaps, so the two combine differently as the loop
                // goes on.
                const auto image = responseImage (decayingNoise (500 + 997 * (swap % 7)));
                if (swap % 5 == 3)
                    reverb->loadImpulseResponse (file, false, 0);
                else if (swap % 5 == 4)
                    reverb->loadImpulseResponse (juce::File(), false, 0);
                else
                    reverb->loadImpulseResponse (image);
            }
            // Some swaps land at once, some while the previous is building.
            const int until = blocks + swap % 3;
            // Waits for 0, 1 or 2 further blocks depending on the swap number, which varies how
            // far the loader has got when the next request arrives.
            while (blocks < until)
                std::this_thread::yield();
        }
        // The last one asked for is the one that plays.
        ImpulseResponseLoader::Source last;
        // Kept as a Source so that the same image can be read again below to work out the length
        // the reverb should hold.
        last.data = std::make_shared<const juce::MemoryBlock> (responseImage (decayingNoise (1234)));
        reverb->loadImpulseResponse (*last.data);
        ASSERT_TRUE (reverb->waitUntilLoaded (60000));
        // Two blocks are needed: the first to be counted may have begun before the response was
        // ready, but the second starts afterwards and is sure to take it over.
        const int after = blocks + 2;
        while (blocks < after)
            std::this_thread::yield();
        stop = true;
        audio.join();
        EXPECT_TRUE (finite);
        // The expected size is computed at the reverb's rate of 48000, because the image is
        // recorded at 44100 and its length changes with the conversion.
        EXPECT_EQ (reverb->convolution.getCurrentIRSize(),
                   ImpulseResponseLoader::readResponse (last, 48000.0).getNumSamples());
        // The temporary image is gone when this statement ends, and the reverb goes next, perhaps
        // with the loader still busy.
        reverb->loadImpulseResponse (responseImage (decayingNoise (4321)));
        reverb.reset();
    }
}

// The same response again builds nothing; another file, the same file
// changed, another size asked for or another rate builds it again.
TEST (ConvolutionReverb, AResponseIsBuiltAgainOnlyWhenItsSourceOrTheRateChanges)
{
    Fixture f (decayingNoise (2000));
    const auto other = f.folder.getChildFile ("Other.wav");
    ASSERT_TRUE (writeResponse (other, decayingNoise (1500)));
    // Whether a step builds depends on the state left by the steps before it, so their order is
    // part of the test.
    struct Step
    {
        std::function<void()> action;
        bool builds;
    };
    const Step steps[] = {
        { [&] { f.reverb.loadImpulseResponse (f.file, false, 0); }, false },
        { [&] { f.reverb.prepare (44100.0, 256, 2); }, false },
        { [&] { f.reverb.loadImpulseResponse (other, false, 0); }, true },
        { [&] { f.reverb.loadImpulseResponse (other, false, 0); }, false },
        { [&] { f.reverb.loadImpulseResponse (other, false, 1000); }, true },
        { [&] { f.reverb.loadImpulseResponse (f.file, false, 0); }, true },
        { [&]
          {
              ASSERT_TRUE (writeResponse (f.file, decayingNoise (2500)));
              // Moves the time stamp an hour ahead, so the change is visible even where two writes
              // in quick succession would get the same time.
              f.file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1));
              f.reverb.loadImpulseResponse (f.file, false, 0);
          },
          true },
        { [&] { f.reverb.prepare (48000.0, 512, 2); }, true },
        { [&] { f.reverb.loadImpulseResponse (juce::File(), false, 0); }, true },
        { [&] { f.reverb.loadImpulseResponse (f.folder.getChildFile ("Missing.wav"), false, 0); }, false },
    };
    // The counter is compared right after each action, so a build is counted when it is requested
    // and not when the loader finishes. The missing file adds none because the step before already
    // chose the built-in response.
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE (i);
        const int before = f.reverb.responsesBuilt;
        steps[i].action();
        EXPECT_EQ (f.reverb.responsesBuilt, before + (steps[i].builds ? 1 : 0));
    }
    // Waits for the builds requested above, so the test also fails if the last of them never
    // completes.
    ASSERT_TRUE (f.reverb.waitUntilLoaded (60000));
}

// Until the first response is in the wet path is silent: a fresh reverb is
// never louder than the dry signal, whatever the mix.
TEST (ConvolutionReverb, BeforeItsResponseIsInTheReverbPlaysOnlyTheDrySignal)
{
    for (float mix : { 0.5f, 1.0f })
    {
        ConvolutionReverb reverb;
        reverb.prepare (48000.0, 64, 2);
        reverb.setMix (mix);
        std::vector<float> l (64), r (64);
        noise (l, r, 9);
        const auto l0 = l, r0 = r;
        // Runs straight after construction on purpose, without waiting for the loader, to catch
        // the state before the first takeover.
        reverb.process (l.data(), r.data(), 64);
        // A fast loader may already have delivered, and then a wet signal is correct, so the
        // comparison applies only while the size is 0.
        if (reverb.convolution.getCurrentIRSize() == 0)
            for (size_t i = 0; i < l.size(); ++i)
            {
                // Less or equal, not equal, because at mix 1 the dry gain heads for 0 and may
                // already be falling within this block.
                ASSERT_LE (std::abs (l[i]), std::abs (l0[i])) << i;
                ASSERT_LE (std::abs (r[i]), std::abs (r0[i])) << i;
            }
        ASSERT_TRUE (reverb.waitUntilLoaded (60000));
    }
}
