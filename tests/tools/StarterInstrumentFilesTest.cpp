/*
 * Has the library writer put one starter instrument on disk, decodes its files again and measures
 * format, pitch, spectrum and silence at both ends. The fixture repeats that writing and decoding
 * for each parameterised test, which then works from the shared list of decoded files. The case
 * table supplies both the test parameters and the stretch of sound to analyse. Two further tests
 * leave the disk out: one holds the instrument list against the table and the preset limits, the
 * other renders the pad directly and compares its body with itself one period later.
 */
#include "starter_library/Bass808Synth.h"
#include "starter_library/SampleShaping.h"
#include "starter_library/StarterLibraryWriter.h"
#include "starter_library/WarmPadSynth.h"
#include "support/AudioFileContents.h"
#include "support/PowerSpectrum.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using tavori::starter::SampleShaping;
using tavori::starter::StarterInstrument;
using tavori::starter::StarterLibraryWriter;
using tavori::test::AudioFileContents;
using tavori::test::PowerSpectrum;

namespace
{
// Where each instrument is steady enough to measure: past the tine's bell, in
// the pad's body (long enough to resolve its detuned voices), past the 808's
// pitch fall. The spread allows for the pad's detuned voices.
struct InstrumentCase
{
    // Must equal the instrument's getFolderName(): SetUp finds the instrument by it, and the test
    // name is built from it.
    const char* folder;
    double analysisStartSeconds;
    // In samples. At 44100 Hz, 16384 samples last about 0.37 s and resolve roughly 2.7 Hz; 65536
    // last about 1.49 s and resolve roughly 0.67 Hz.
    int analysisLength;
    double harmonicSpread;
};

const InstrumentCase instrumentCases[] = {
    { "keys soft tines", 0.6, 16384, 0.001 },
    { "pad warm haze", 0.5, 65536, 0.008 },
    { "bass blakk rims 808", 0.3, 16384, 0.002 },
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InstrumentCase. Failures then show the folder instead of the struct's raw bytes.
void PrintTo (const InstrumentCase& instrumentCase, std::ostream* os)
{
    *os << instrumentCase.folder;
}

struct WrittenFile
{
    int note;
    juce::File file;
    AudioFileContents contents;
};

class StarterInstrumentFilesTest : public ::testing::TestWithParam<InstrumentCase>
{
protected:
    void SetUp() override
    {
        // The list is a temporary that dies with the loop, so the matching instrument has to be
        // moved out of it.
        for (auto& candidate : StarterLibraryWriter::makeInstruments())
            if (candidate->getFolderName() == GetParam().folder)
                instrument = std::move (candidate);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // instrument without a null check. TearDown still runs.
        ASSERT_NE (instrument, nullptr) << GetParam().folder;

        StarterLibraryWriter::Report report;
        ASSERT_TRUE (writer.writeInstrument (*instrument, false, report))
            << report.messages.joinIntoString ("\n");
        folder = writer.getInstrumentFolder().getChildFile (instrument->getFolderName());

        juce::FlacAudioFormat flac;
        for (int n = 1; n <= instrument->getNumFiles(); ++n)
        {
            const auto file = folder.getChildFile (StarterInstrument::getFileName (n));
            // The format is passed explicitly because the extension .tessanx does not say that the
            // content is FLAC.
            files.push_back ({ instrument->getNoteForFile (n), file, AudioFileContents (file, flac) });
            ASSERT_TRUE (files.back().contents.isValid()) << file.getFullPathName();
        }
    }

    void TearDown() override { writer.getSettingsRoot().deleteRecursively(); }

    // The channels' sum over the analysis window: the pad's detuned voices
    // lean left and right, and only their sum is centred on the note.
    PowerSpectrum analyse (const WrittenFile& written) const
    {
        const auto start = SampleShaping::secondsToSamples (GetParam().analysisStartSeconds);
        const auto& audio = written.contents.audio;
        // ASSERT macros need a void function, so a short file is reported here and the length
        // clamped below to stay inside the buffer. With a start of 26460, a file of 30000 samples
        // leaves 3540 to analyse, and one of 20000 leaves none.
        EXPECT_GE (audio.getNumSamples(), start + GetParam().analysisLength);
        const auto length =
            juce::jmax (0, juce::jmin (GetParam().analysisLength, audio.getNumSamples() - start));
        // The sum is not divided by the channel count, since the tests use only a peak frequency
        // and energy ratios.
        std::vector<float> sum ((size_t) length, 0.0f);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < length; ++i)
                sum[(size_t) i] += audio.getSample (channel, start + i);
        return PowerSpectrum (sum.data(), length, SampleShaping::sampleRate);
    }

    StarterLibraryWriter writer{ tavori::test::TestEnvironment::getDataHome().getChildFile (
        "starter-instrument") };
    std::unique_ptr<StarterInstrument> instrument;
    juce::File folder;
    std::vector<WrittenFile> files;
};

TEST_P (StarterInstrumentFilesTest, FolderHoldsOnlyTheNumberedFlacFilesAtTheLoadersRate)
{
    std::set<juce::String> expected;
    for (int n = 1; n <= instrument->getNumFiles(); ++n)
        expected.insert (juce::String (n) + ".tessanx");

    std::set<juce::String> found;
    // Directories are included so that a stray subfolder fails as well. Hidden entries are left
    // out here, and dot files get their own check below.
    for (const auto& entry : folder.findChildFiles (
             juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*"))
        found.insert (entry.getFileName());
    EXPECT_EQ (found, expected);
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, ".*").isEmpty())
        << "no partial file left";

    for (const auto& written : files)
    {
        SCOPED_TRACE (written.file.getFileName());
        EXPECT_EQ (written.contents.sampleRate, 44100.0);
        EXPECT_EQ (written.contents.bitsPerSample, 16);
        EXPECT_GE (written.contents.audio.getNumChannels(), 1);
        EXPECT_LE (written.contents.audio.getNumChannels(), 2);
        // A few seconds each: well inside what the loader reads.
        EXPECT_GE (written.contents.audio.getNumSamples(), SampleShaping::secondsToSamples (1.0));
        EXPECT_LE (written.contents.audio.getNumSamples(), SampleShaping::secondsToSamples (6.0));
    }
}

TEST_P (StarterInstrumentFilesTest, EachFileSoundsAtTheNoteItsNumberStandsFor)
{
    for (const auto& written : files)
    {
        SCOPED_TRACE (written.file.getFileName());
        const auto expectedHz = SampleShaping::noteToHz (written.note);
        // The strongest peak has to be the fundamental: a louder second harmonic would be 1200
        // cents off. The 10 cents allowed are a tenth of a semitone, about 2.5 Hz at 440 Hz.
        const auto foundHz = analyse (written).findPeakHz (20.0, 5000.0);
        EXPECT_NEAR (1200.0 * std::log2 (foundHz / expectedHz), 0.0, 10.0)
            << "expected " << expectedHz << " Hz, found " << foundHz << " Hz";
    }
}

TEST_P (StarterInstrumentFilesTest, SpectraHoldOnlyHarmonicsBelowTheBandLimit)
{
    const auto limit = SampleShaping::partialLimitHz (instrument->getNoteStep());
    for (const auto& written : files)
    {
        SCOPED_TRACE (written.file.getFileName());
        const auto spectrum = analyse (written);
        // Aliased partials would land between the harmonics.
        EXPECT_LT (spectrum.shareOutsideHarmonics (SampleShaping::noteToHz (written.note),
                                                   GetParam().harmonicSpread),
                   1.0e-4);
        // At most a millionth of the energy, -60 dB, may lie between the band limit and half the
        // sample rate.
        EXPECT_LT (spectrum.energyBetween (limit, SampleShaping::sampleRate / 2.0) / spectrum.totalEnergy(),
                   1.0e-6);
    }
}

TEST_P (StarterInstrumentFilesTest, SamplesStartAndEndInSilenceWithoutClicks)
{
    constexpr int startLength = 16;
    constexpr int endLength = 256;
    for (const auto& written : files)
    {
        const auto& audio = written.contents.audio;
        const auto n = audio.getNumSamples();
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            SCOPED_TRACE (written.file.getFileName() + " channel " + juce::String (channel));
            const auto* x = audio.getReadPointer (channel);
            auto peak = 0.0f, startJump = 0.0f, endJump = 0.0f, endLevel = 0.0f;
            auto finite = true;
            for (int i = 0; i < n; ++i)
            {
                // The maxima below would hide a NaN: comparing with it is false, so jmax keeps its
                // first argument. Hence the separate flag.
                finite = finite && std::isfinite (x[i]);
                peak = juce::jmax (peak, std::abs (x[i]));
                if (i > 0 && i < startLength)
                    startJump = juce::jmax (startJump, std::abs (x[i] - x[i - 1]));
                // The first i to get here is n - 256, so x[i - 1] stays inside the buffer for
                // files longer than 256 samples.
                if (i >= n - endLength)
                {
                    endJump = juce::jmax (endJump, std::abs (x[i] - x[i - 1]));
                    endLevel = juce::jmax (endLevel, std::abs (x[i]));
                }
            }
            EXPECT_TRUE (finite);
            EXPECT_GT (peak, 0.1f);
            EXPECT_LT (peak, 0.9f);
            // One 16-bit step is about 3.05e-5, so the first and last samples may be up to three
            // steps from zero.
            EXPECT_LE (std::abs (x[0]), 1.0e-4f);
            EXPECT_LE (startJump, 0.05f);
            EXPECT_LE (std::abs (x[n - 1]), 1.0e-4f);
            EXPECT_LE (endLevel, 0.005f);
            EXPECT_LE (endJump, 0.002f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Instruments, StarterInstrumentFilesTest, ::testing::ValuesIn (instrumentCases),
                          [] (const ::testing::TestParamInfo<InstrumentCase>& param)
                          {
                              // GoogleTest accepts only letters, digits and underscores in these
                              // names, and they must be unique. "keys soft tines" becomes
                              // "keyssofttines". The cast is needed because isalnum is undefined
                              // for negative char values.
                              std::string name;
                              for (const char* c = param.param.folder; *c != 0; ++c)
                                  if (std::isalnum ((unsigned char) *c))
                                      name += *c;
                              return name;
                          });

TEST (StarterInstruments, TableHoldsTheProbeAndFitsThePresetNoteRanges)
{
    const auto instruments = StarterLibraryWriter::makeInstruments();
    ASSERT_GE (instruments.size(), 3u);
    // The library counts as present once this folder exists, so writing it last keeps an
    // interrupted run from looking complete.
    EXPECT_EQ (instruments.back()->getFolderName(), tavori::starter::Bass808Synth::folder)
        << "probe written last";

    std::set<juce::String> names;
    for (const auto& instrument : instruments)
    {
        SCOPED_TRACE (instrument->getFolderName());
        names.insert (instrument->getFolderName());
        // A preset encodes the first note in 0..60 and the step in 0..12.
        EXPECT_GE (instrument->getFirstNote(), 0);
        EXPECT_LE (instrument->getFirstNote(), 60);
        EXPECT_GE (instrument->getNoteStep(), 1);
        EXPECT_LE (instrument->getNoteStep(), 6);
        EXPECT_GE (instrument->getNumFiles(), 6);
        // In standard tuning note 108 is about 4186 Hz, still under the 5000 Hz ceiling of the
        // pitch search above.
        EXPECT_LE (instrument->getNoteForFile (instrument->getNumFiles()), 108);
    }
    std::set<juce::String> tested;
    for (const auto& c : instrumentCases)
        tested.insert (c.folder);
    EXPECT_EQ (names, tested) << "every instrument has its case above";

    // The 808 stays a bass.
    EXPECT_LE (instruments.back()->getNoteForFile (instruments.back()->getNumFiles()), 60);
}

TEST (StarterInstruments, PadBodyRepeatsAfterOnePeriodSoItLoopsWithoutASeam)
{
    const tavori::starter::WarmPadSynth pad;
    for (const auto note : { pad.getFirstNote(), 60, pad.getNoteForFile (pad.getNumFiles()) })
    {
        SCOPED_TRACE (note);
        const auto audio = pad.render (note);
        const auto start = tavori::starter::WarmPadSynth::getBodyStart();
        const auto period = tavori::starter::WarmPadSynth::getBodyLength (note);
        // The loop below reads up to start + period + 63.
        ASSERT_GT (audio.getNumSamples(), start + period + 64);
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            const auto* x = audio.getReadPointer (channel);
            auto seam = 0.0f, level = 0.0f;
            for (int i = 0; i < 64; ++i)
            {
                // If the samples one period on match those at the body's start, playback can jump
                // back by a period unnoticed. A seam under 1e-4 against a level over 0.01 is less
                // than one percent.
                seam = juce::jmax (seam, std::abs (x[start + period + i] - x[start + i]));
                level = juce::jmax (level, std::abs (x[start + i]));
            }
            EXPECT_LT (seam, 1.0e-4f);
            EXPECT_GT (level, 0.01f) << "the comparison is not between silences";
        }
    }
}
} // namespace
