#include "validation/ValidationFixture.h"

#include "Identifiers.h"

#include <cmath>

using namespace tavori::test;

namespace
{
constexpr double allRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
constexpr int allBlockSizes[] = { 1, 7, 64, 511, 512, 4096, 8192 };
// The largest block a host announces; 8192 comes larger than prepared.
constexpr int largestPrepared = 4096;
constexpr float silence = 1.0e-5f; // -100 dB

juce::int64 samplesOf (double seconds, double rate)
{
    return (juce::int64) std::llround (seconds * rate);
}

// Seconds from `from` until the 5 ms peak envelope of the output stays below
// `belowPeak` times the peak envelope at `from`.
double decaySeconds (const juce::AudioBuffer<float>& out, int from, double rate, double ratio)
{
    const int window = (int) (0.005 * rate);
    const auto windowPeak = [&] (int start)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = start; i < juce::jmin (start + window, out.getNumSamples()); ++i)
                peak = std::max (peak, std::abs (out.getSample (ch, i)));
        return peak;
    };
    const float reference = windowPeak (from);
    int last = from;
    for (int start = from; start < out.getNumSamples(); start += window)
        if (windowPeak (start) >= reference * (float) ratio)
            last = start + window;
    return (last - from) / rate;
}

class ProcessorValidationRates : public ValidationFixture
{
};
} // namespace

// Every device rate and block size: a chord starts, is held and released; the
// output is finite, holds no denormal, and is silent again once the sound's
// release has run out.
TEST_F (ProcessorValidationRates, EveryRateAndBlockSizePlaysAChordAndFallsSilent)
{
    const auto& sound = findValidationSound ("Soft Tines");
    buildWith (sound);
    // The preset's reverb rings for seconds; the release checked here is the synthesiser's.
    processor->state.getParameter (REVERB_ONOFF)->setValue (0.0f);
    const double holdSeconds = rounds (300, 100) / 1000.0;

    for (const double rate : allRates)
        for (const int blockSize : allBlockSizes)
        {
            // Each new block size prepares the convolver again, which costs the
            // sanitizer passes seconds: there the other rates take two sizes.
            if (rounds (0, 1) == 1 && rate != allRates[0] && blockSize != 512 && blockSize != 8192)
                continue;
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            host->checks = {};
            host->prepare (rate, juce::jmin (blockSize, largestPrepared));
            const double release = releaseSecondsOf (*processor);
            const auto noteOff = samplesOf (0.01 + holdSeconds, rate);
            // The release, a block's worth of lateness and 20 ms of slack.
            const auto silentFrom = noteOff + samplesOf (release + 0.02, rate) + blockSize;
            const auto total = silentFrom + samplesOf (0.05, rate);
            const auto out = host->render (
                chord ({ 48, 55, 60, 64 }, samplesOf (0.01, rate), noteOff - samplesOf (0.01, rate)),
                (int) total, blockSize);
            EXPECT_EQ (host->checks.nonFinite, 0);
            EXPECT_EQ (host->checks.denormals, 0);
            EXPECT_GT (peakFrom (out, 0), 0.01f) << "the chord sounds";
            EXPECT_LT (peakFrom (out, (int) silentFrom), silence) << "silent after the release";
        }
}

// The same MIDI at one rate in different block sizes gives the same audio:
// neither the sub-block splitting nor the sequencer's timing follows the
// host's blocks. Events are kept at least a sub-block (128 samples) apart,
// the sequencer's too, since the synthesiser starts an event closer than that
// to the last split at that split.
TEST_F (ProcessorValidationRates, TheBlockSizeDoesNotChangeTheSound)
{
    const double rate = 48000.0;
    for (const char* name : { "Soft Tines", "Sequencer" })
    {
        const auto& sound = findValidationSound (name);
        const auto renderIn = [&] (int blockSize)
        {
            buildWith (sound, rate, juce::jmin (blockSize, largestPrepared));
            // The chord ends half-way through a sequencer step.
            const auto step = (juce::int64) processor->stepSequencer.getSamplesPerStep();
            auto events = chord ({ 50, 57, 62 }, 1000, 6 * step + step / 2);
            for (const auto& e : chord ({ 69 }, 1000 + step / 2, 2 * step))
                events.push_back (e);
            const auto length = 1000 + 7 * step + samplesOf (0.1 + releaseSecondsOf (*processor), rate);
            return host->render (events, (int) length, blockSize);
        };
        const auto reference = renderIn (512);
        ASSERT_GT (peakFrom (reference, 0), 0.01f);
#ifdef TAVORI_SANITIZER_BUILD
        // Fewer in the sanitizer passes: an odd size, one short of the
        // reference, and one longer than the engine's chunk.
        const int compared[] = { 7, 511, 8192 };
#else
        const int compared[] = { 1, 7, 64, 511, 4096, 8192 };
#endif
        for (const int blockSize : compared)
        {
            SCOPED_TRACE (juce::String (name) + ", blocks of " + juce::String (blockSize));
            EXPECT_LT (differenceDecibels (renderIn (blockSize), reference), -90.0);
        }
    }
}

// prepareToPlay at another rate while notes are held: no crash, finite
// output, and a note played afterwards releases over as many seconds at the
// new rate as at the old one. (JUCE's synthesiser stops the sounding notes
// on a rate change.)
TEST_F (ProcessorValidationRates, ARateChangeWhileNotesAreHeldKeepsTimesInSeconds)
{
    const auto& sound = findValidationSound ("Chorus Tines");
    const auto releaseAfterChange = [&] (double from, double to)
    {
        buildWith (sound, from, 512);
        // The chorus's own LFOs count at 44100 Hz whatever the rate, so its
        // comb moves otherwise at 96 kHz; the times compared are the voice's.
        parameter (CHORUS_ONOFF).setValue (0.0f);
        // The preset's reverb rings for seconds; the release checked here is the synthesiser's.
        processor->state.getParameter (REVERB_ONOFF)->setValue (0.0f);
        host->checks = {};
        host->render (chord ({ 52, 59 }, 0, samplesOf (10.0, from)), (int) samplesOf (0.3, from), 512);
        host->prepare (to, 512);
        const auto hold = samplesOf (0.3, to);
        const auto out = host->render (chord ({ 64 }, 0, hold), (int) (hold + samplesOf (1.5, to)), 512);
        // The notes held across the change get their note-offs late.
        host->render (
            { { 0, juce::MidiMessage::noteOff (1, 52) }, { 0, juce::MidiMessage::noteOff (1, 59) } },
            (int) samplesOf (0.5, to), 512);
        EXPECT_TRUE (host->checks.clean());
        EXPECT_GT (peakFrom (out, 0), 0.01f) << "a note after the change sounds";
        EXPECT_LT (peakFrom (host->render ({}, 512, 512), 0), silence) << "nothing hangs";
        return decaySeconds (out, (int) hold, to, 0.001);
    };

    const double at96 = releaseAfterChange (44100.0, 96000.0);
    const double at44 = releaseAfterChange (96000.0, 44100.0);
    ASSERT_GT (at44, 0.05);
    EXPECT_NEAR (at96 / at44, 1.0, 0.05) << at96 << " s at 96 kHz, " << at44 << " s at 44.1 kHz";
}
