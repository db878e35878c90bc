/*
 * Runs the starter library writer on a root folder of its own and checks what it leaves on disk
 * and how it treats a root that already holds something. The fixture removes that root after each
 * test and offers helpers to plant text files, backdate files and take snapshots. The tests of
 * repeated runs prepare a root, record its state, write again and compare, so that a touched file
 * shows in its content or its date. Two numeric helpers at the top judge the impulse responses by
 * decay time and by how alike their channels are.
 */
#include "starter_library/StarterLibraryWriter.h"
#include "starter_library/AtmosphereSynth.h"
#include "starter_library/Bass808Synth.h"
#include "starter_library/LfoShapes.h"
#include "starter_library/ReleaseThumpSynth.h"
#include "support/AudioFileContents.h"
#include "support/TestEnvironment.h"

#include "ImpulseResponseLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using tavori::starter::StarterLibraryWriter;
using tavori::test::AudioFileContents;
using Outcome = StarterLibraryWriter::Outcome;

namespace
{
// Every file under a folder with its content and modification time.
struct FileState
{
    juce::MemoryBlock content;
    juce::Time modified;

    // Comparing two snapshots with EXPECT_EQ goes through std::map's equality, which needs this
    // operator. Since the time counts too, a file rewritten with identical bytes is still seen as
    // changed.
    bool operator== (const FileState& other) const
    {
        return content == other.content && modified == other.modified;
    }
};

using Snapshot = std::map<juce::String, FileState>;

// juce::Time counts months from 0, so this is noon on the first of January. A whole second also
// survives file systems that store times coarsely, which the exact comparisons with it depend on.
const juce::Time longAgo (2001, 0, 1, 12, 0);

// Seconds for the energy to fall 60 dB: Schroeder's backward integral,
// fitted by least squares from -5 to -35 dB.
double measureRt60 (const float* x, int n, double sampleRate)
{
    // Entry i holds the energy from sample i to the end, with a zero after the last one. Samples
    // 2, 1, 1 give 6, 2, 1, 0. Summing from the back gives a curve that cannot rise, however much
    // the signal itself fluctuates.
    std::vector<double> remaining ((size_t) n + 1, 0.0);
    for (int i = n - 1; i >= 0; --i)
        remaining[(size_t) i] = remaining[(size_t) i + 1] + (double) x[i] * x[i];
    double sumT = 0.0, sumL = 0.0, sumTT = 0.0, sumTL = 0.0;
    int count = 0;
    for (int i = 0; i < n; ++i)
    {
        // Level in dB relative to the whole energy, so it starts at 0. The tiny constant turns the
        // logarithm of zero into -300 dB. For a silent signal the division gives NaN, which fails
        // both comparisons below and the slope test at the end, so the result is 0.
        const auto level = 10.0 * std::log10 (remaining[(size_t) i] / remaining[0] + 1.0e-30);
        // Skips the start, where the direct sound shapes the curve more than the decay does.
        // Because the level cannot rise again, the first value under -35 dB ends the fit.
        if (level > -5.0)
            continue;
        if (level < -35.0)
            break;
        const auto t = i / sampleRate;
        sumT += t;
        sumL += level;
        sumTT += t * t;
        sumTL += t * level;
        ++count;
    }
    // A line needs two points. Empty input also ends here.
    if (count < 2)
        return 0.0;
    // The usual least-squares slope of level over time, built from the running sums.
    const auto slope = (count * sumTL - sumT * sumL) / (count * sumTT - sumT * sumT); // dB per second
    // Extends the fitted line to a fall of 60 dB: a slope of -24 dB per second gives 2.5 s. A
    // curve that does not fall has no decay time and gives 0.
    return slope < 0.0 ? -60.0 / slope : 0.0;
}

// Normalised to between -1 and 1, so loudness does not matter: 1 for equal shapes, near 0 for
// unrelated ones. The range includes begin and excludes end. The small constant makes silence give
// 0 instead of dividing by zero.
double correlation (const float* a, const float* b, int begin, int end)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int i = begin; i < end; ++i)
    {
        ab += (double) a[i] * b[i];
        aa += (double) a[i] * a[i];
        bb += (double) b[i] * b[i];
    }
    return ab / std::sqrt (aa * bb + 1.0e-30);
}

class StarterLibraryWriterTest : public ::testing::Test
{
protected:
    ~StarterLibraryWriterTest() override { root.deleteRecursively(); }

    // Keys are paths relative to the root. Only files are recorded, so an empty folder does not
    // show and needs a check of its own.
    Snapshot snapshot() const
    {
        Snapshot files;
        for (const auto& file : root.findChildFiles (juce::File::findFiles, true, "*"))
        {
            FileState state;
            file.loadFileAsData (state.content);
            state.modified = file.getLastModificationTime();
            files[file.getRelativePathFrom (root)] = state;
        }
        return files;
    }

    // Dated far back, so that a rewrite shows in the modification time.
    void backdateEverything() const
    {
        // Call this before taking the snapshot to compare with, or the new dates themselves would
        // count as changes.
        for (const auto& file : root.findChildFiles (juce::File::findFiles, true, "*"))
            file.setLastModificationTime (longAgo);
    }

    juce::File data() const { return writer.getDataFolder(); }

    // A failed ASSERT returns only from this helper; the calling test carries on with the failure
    // recorded.
    static void writeText (const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    // Has to be declared before the writer, which is constructed from it.
    juce::File root = tavori::test::TestEnvironment::getDataHome().getChildFile ("starter-root");
    StarterLibraryWriter writer{ root };
};

TEST_F (StarterLibraryWriterTest, WritesTheFoldersAndFilesTheInstrumentLooksFor)
{
    const auto report = writer.write (false);
    ASSERT_EQ (report.outcome, Outcome::installed) << report.messages.joinIntoString ("\n");
    EXPECT_TRUE (report.kept.isEmpty());
    EXPECT_TRUE (report.messages.isEmpty()) << report.messages.joinIntoString ("\n");

    const auto instruments = root.getChildFile ("Tavori2/instruments");
    EXPECT_EQ (writer.getInstrumentFolder(), instruments);
    EXPECT_TRUE (instruments.getChildFile ("bass blakk rims 808").isDirectory());
    EXPECT_TRUE (writer.isLibraryPresent());
    juce::StringArray expectedFolders, folders;
    for (const auto& instrument : StarterLibraryWriter::makeInstruments())
        expectedFolders.add (instrument->getFolderName());
    // Files and directories are both listed, so anything left beside the instrument folders makes
    // the arrays differ. Sorting both sides removes the dependence on directory order.
    for (const auto& entry : instruments.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        folders.add (entry.getFileName());
    expectedFolders.sort (false);
    folders.sort (false);
    EXPECT_EQ (folders, expectedFolders) << "nothing left under a staging name";
    EXPECT_TRUE (report.written.contains (
        instruments.getChildFile ("bass blakk rims 808/1.tessanx").getFullPathName()));
    for (const auto& instrument : StarterLibraryWriter::makeInstruments())
        EXPECT_EQ (instruments.getChildFile (instrument->getFolderName())
                       .findChildFiles (juce::File::findFiles, false, "*.tessanx")
                       .size(),
                   instrument->getNumFiles())
            << instrument->getFolderName();

    // parseXML returns null for a missing file as well as a malformed one, so the pointer is
    // asserted before it is used.
    const auto completion = juce::parseXML (root.getChildFile ("Tavori3/LibraryDownloadCompleted.xml"));
    ASSERT_NE (completion, nullptr);
    EXPECT_TRUE (completion->hasTagName ("DownloadProgress"));
    EXPECT_EQ (completion->getStringAttribute ("Done"), "1");

    const auto location = juce::parseXML (root.getChildFile ("Tavori2/Settings.xml"));
    ASSERT_NE (location, nullptr);
    EXPECT_TRUE (location->hasTagName ("Settings"));
    EXPECT_EQ (location->getStringAttribute ("UserInstrDir"), "1");
    EXPECT_EQ (location->getStringAttribute ("InstrumentDir"), instruments.getFullPathName());
    EXPECT_TRUE (juce::File::isAbsolutePath (location->getStringAttribute ("InstrumentDir")));

    // Counts everything under the root, the two XML files included, against a limit of 8388608
    // bytes.
    std::int64_t total = 0;
    for (const auto& file : root.findChildFiles (juce::File::findFiles, true, "*"))
        total += file.getSize();
    EXPECT_LT (total, 8 * 1024 * 1024) << "a modest download for a starter library";
}

TEST_F (StarterLibraryWriterTest, LfoShapesAreSingleCyclesOf2048SamplesStartingWithTheCleanSine)
{
    ASSERT_EQ (writer.write (false).outcome, Outcome::installed);

    const auto names = tavori::starter::LfoShapes::getFileNames();
    ASSERT_GE (names.size(), 4);
    // The position matters here: the clean sine has to be the first name in the list, while the
    // others may come in any order.
    EXPECT_EQ (names[0], "CLEAN-SINE.wav");
    for (const auto* expected : { "TRIANGLE.wav", "SAW.wav", "SQUARE.wav" })
        EXPECT_TRUE (names.contains (expected)) << expected;

    juce::WavAudioFormat wav;
    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        const auto file = data().getChildFile ("LFOs").getChildFile (name);
        const AudioFileContents shape (file, wav);
        ASSERT_TRUE (shape.isValid());
        ASSERT_EQ (shape.audio.getNumChannels(), 1);
        ASSERT_EQ (shape.audio.getNumSamples(), 2048);

        const auto* x = shape.audio.getReadPointer (0);
        double sum = 0.0;
        for (int i = 0; i < 2048; ++i)
            sum += x[i];
        EXPECT_NEAR (sum / 2048.0, 0.0, 1.0e-3) << "an LFO swings around zero";
        EXPECT_NEAR (shape.audio.getMagnitude (0, 2048), 1.0f, 1.0e-3f) << "and spans its full depth";
    }

    const AudioFileContents sine (data().getChildFile ("LFOs/CLEAN-SINE.wav"), wav);
    // Checks 32 points of the cycle. The phase is i / 2048, not i / 2047, so the file stops one
    // step short of repeating its first sample; sample 512 is the crest at 1. The tolerance of
    // 1e-6 is finer than a 16-bit step of about 3e-5.
    for (int i = 0; i < 2048; i += 64)
        EXPECT_NEAR (sine.audio.getSample (0, i), std::sin (juce::MathConstants<double>::twoPi * i / 2048.0),
                     1.0e-6)
            << i;
}

TEST_F (StarterLibraryWriterTest, AtmosphereLoopsSeamlesslyAndTheReleaseSampleIsShortSoftAndWithoutDC)
{
    ASSERT_EQ (writer.write (false).outcome, Outcome::installed);
    juce::WavAudioFormat wav;

    const AudioFileContents atmosphere (data().getChildFile ("Samples").getChildFile ("Glass Air.wav"), wav);
    ASSERT_TRUE (atmosphere.isValid());
    EXPECT_EQ (atmosphere.sampleRate, 44100.0);
    ASSERT_EQ (atmosphere.audio.getNumSamples(), tavori::starter::AtmosphereSynth::loopLength + 1);
    // Index of the extra frame, and equally the number of frames in one pass of the loop.
    const auto last = atmosphere.audio.getNumSamples() - 1;
    for (int channel = 0; channel < atmosphere.audio.getNumChannels(); ++channel)
    {
        SCOPED_TRACE (channel);
        const auto* x = atmosphere.audio.getReadPointer (channel);
        // The layer wraps from the last frame to the first: the file ends on a copy of its start.
        EXPECT_EQ (x[last], x[0]);
        auto largestStep = 0.0f;
        double sum = 0.0;
        // Starting at 1 and including the last frame counts each frame of the loop once, as the
        // last stands in for the first. It also makes the step across the wrap one of those
        // measured.
        for (int i = 1; i <= last; ++i)
        {
            largestStep = juce::jmax (largestStep, std::abs (x[i] - x[i - 1]));
            sum += x[i];
        }
        EXPECT_LE (std::abs (x[1] - x[0]), largestStep);
        EXPECT_LT (largestStep, 0.1f);
        EXPECT_NEAR (sum / last, 0.0, 1.0e-3);
        EXPECT_LT (atmosphere.audio.getMagnitude (channel, 0, last), 0.5f);
    }
    EXPECT_EQ (atmosphere.audio.getNumChannels(), 2);

    const AudioFileContents release (
        data().getChildFile ("Release Samples").getChildFile ("Soft Key Off.wav"), wav);
    ASSERT_TRUE (release.isValid());
    const auto n = release.audio.getNumSamples();
    // Fatal, because the reads of x[0] and x[n - 1] and the division by n below need samples to be
    // there.
    ASSERT_GT (n, 1000);
    EXPECT_LT (n, 44100);
    const auto* x = release.audio.getReadPointer (0);
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    const auto peak = release.audio.getMagnitude (0, 0, n);
    EXPECT_GT (peak, 0.05f);
    EXPECT_LT (peak, 0.5f);
    EXPECT_NEAR (sum / n, 0.0, 1.0e-4);
    // Exactly zero at both ends, so the sample adds no step to the sound when it starts or stops.
    EXPECT_EQ (x[0], 0.0f);
    EXPECT_EQ (x[n - 1], 0.0f);
}

TEST_F (StarterLibraryWriterTest, ASecondRunFindsTheLibraryAndChangesNothing)
{
    ASSERT_EQ (writer.write (false).outcome, Outcome::installed);
    // Without the old date, a rewrite soon after the first run could carry the same timestamp and
    // go unnoticed.
    backdateEverything();
    const auto before = snapshot();

    const auto report = writer.write (false);
    EXPECT_EQ (report.outcome, Outcome::alreadyPresent);
    EXPECT_TRUE (report.written.isEmpty());
    EXPECT_EQ (snapshot(), before);
}

TEST_F (StarterLibraryWriterTest, ALibraryTheLocationFileNamesElsewhereCountsAsPresent)
{
    const auto elsewhere = root.getChildFile ("My Library");
    // The folder is created empty: its existence at the named location is enough for the library
    // to count as present.
    ASSERT_TRUE (elsewhere.getChildFile (tavori::starter::Bass808Synth::folder).createDirectory());
    writeText (writer.getLocationFile(),
               "<Settings UserInstrDir=\"1\" InstrumentDir=\"" + elsewhere.getFullPathName() + "\"/>");
    const auto before = snapshot();

    EXPECT_EQ (writer.write (false).outcome, Outcome::alreadyPresent);
    EXPECT_EQ (snapshot(), before);
    // The snapshot lists only files, so an empty instrument folder created by the run would show
    // up only here.
    EXPECT_FALSE (writer.getInstrumentFolder().exists());
}

TEST_F (StarterLibraryWriterTest, ExistingFilesAreKeptAndTheDefaultLocationIsPointedAtTheLibrary)
{
    // A user's own shape under a name of ours, and the location file the
    // instrument writes on a first start without a library.
    const auto userShape = data().getChildFile ("LFOs/SAW.wav");
    // Plain text under a .wav name: any overwriting would change it, and the run must not depend
    // on its being readable audio.
    writeText (userShape, "my own saw");
    // With UserInstrDir at 0 no folder has been chosen, so the run may fill in its own. The Extra
    // attribute shows that the file is edited and not replaced.
    writeText (writer.getLocationFile(),
               "<Settings UserInstrDir=\"0\" InstrumentDir=\"Not Set\" Extra=\"kept\"/>");
    writeText (writer.getCompletionFile(), "<DownloadProgress Done=\"0\"/>");

    const auto report = writer.write (false);
    ASSERT_EQ (report.outcome, Outcome::installed) << report.messages.joinIntoString ("\n");
    EXPECT_EQ (userShape.loadFileAsString(), "my own saw");
    EXPECT_TRUE (report.kept.contains (userShape.getFullPathName()));

    const auto location = juce::parseXML (writer.getLocationFile());
    ASSERT_NE (location, nullptr);
    EXPECT_EQ (location->getStringAttribute ("UserInstrDir"), "1");
    EXPECT_EQ (location->getStringAttribute ("InstrumentDir"),
               writer.getInstrumentFolder().getFullPathName());
    EXPECT_EQ (location->getStringAttribute ("Extra"), "kept");

    const auto completion = juce::parseXML (writer.getCompletionFile());
    ASSERT_NE (completion, nullptr);
    // Keeping existing files does not extend to this one: the Done value of 0 planted above has to
    // become 1.
    EXPECT_EQ (completion->getStringAttribute ("Done"), "1");
    EXPECT_TRUE (writer.isLibraryPresent());
}

TEST_F (StarterLibraryWriterTest, AFolderTheUserChoseStaysChosen)
{
    // The folder exists but lacks the probe instrument, so the library does not count as present
    // and the run goes ahead. UserInstrDir at 1 is what protects the location, unlike in the test
    // before.
    const auto elsewhere = root.getChildFile ("Empty Library");
    ASSERT_TRUE (elsewhere.createDirectory());
    writeText (writer.getLocationFile(),
               "<Settings UserInstrDir=\"1\" InstrumentDir=\"" + elsewhere.getFullPathName() + "\"/>");
    const auto chosen = writer.getLocationFile().loadFileAsString();

    const auto report = writer.write (false);
    EXPECT_EQ (report.outcome, Outcome::installed);
    // Compared as text, so even a rewrite with the same attributes in another layout would fail.
    EXPECT_EQ (writer.getLocationFile().loadFileAsString(), chosen);
    EXPECT_TRUE (report.messages.joinIntoString ("\n").contains (elsewhere.getFullPathName()))
        << "says why the instrument will not see the starter library";
}

TEST_F (StarterLibraryWriterTest, ForceRewritesOnlyTheLibrarysOwnFilesWithTheSameContent)
{
    ASSERT_EQ (writer.write (false).outcome, Outcome::installed);
    const auto userShape = data().getChildFile ("LFOs/MY-SHAPE.wav");
    // Lies inside an instrument's own folder, so a forced run that replaced the folder wholesale
    // would lose it.
    const auto userNotes = writer.getInstrumentFolder().getChildFile ("keys soft tines/notes.txt");
    writeText (userShape, "mine");
    writeText (userNotes, "also mine");
    backdateEverything();
    const auto before = snapshot();

    const auto report = writer.write (true);
    ASSERT_EQ (report.outcome, Outcome::installed) << report.messages.joinIntoString ("\n");
    const auto after = snapshot();
    // With equal sizes and each earlier path found again below, no file can have been added or
    // lost. It is fatal because at() throws for a missing path.
    ASSERT_EQ (after.size(), before.size());

    const juce::StringArray userFiles{ userShape.getRelativePathFrom (root),
                                       userNotes.getRelativePathFrom (root) };
    for (const auto& [path, state] : before)
    {
        SCOPED_TRACE (path);
        const auto& now = after.at (path);
        EXPECT_EQ (now.content, state.content) << "the synthesis is deterministic";
        // The XML files already say what they should after the first run, so even a forced run
        // leaves them alone, just like the user's files.
        if (userFiles.contains (path) || path.endsWith (".xml"))
            EXPECT_EQ (now.modified, longAgo);
        else
            EXPECT_NE (now.modified, longAgo) << "rewritten";
    }
}

TEST_F (StarterLibraryWriterTest, ARunStoppedBeforeTheProbeInstrumentIsCompletedByTheNext)
{
    // Everything but the probe instrument is there, as after a run that stopped
    // while writing it.
    ASSERT_EQ (writer.write (false).outcome, Outcome::installed);
    const auto probe = writer.getInstrumentFolder().getChildFile (tavori::starter::Bass808Synth::folder);
    ASSERT_TRUE (probe.deleteRecursively());
    // All other files are still in place, so this shows that the probe folder alone decides
    // whether the library is present.
    EXPECT_FALSE (writer.isLibraryPresent());
    backdateEverything();

    const auto report = writer.write (false);
    ASSERT_EQ (report.outcome, Outcome::installed);
    EXPECT_TRUE (writer.isLibraryPresent());
    EXPECT_EQ (probe.findChildFiles (juce::File::findFiles, false, "*.tessanx").size(),
               StarterLibraryWriter::makeInstruments().back()->getNumFiles());
    // Only the probe's files may be reported as written. The count above makes sure that they
    // exist, as this loop would also pass on an empty list.
    for (const auto& path : report.written)
        EXPECT_TRUE (juce::File (path).isAChildOf (probe)) << path << " was already there";
}

TEST_F (StarterLibraryWriterTest, AFolderInTheWayFailsBeforeTheLibraryLooksInstalled)
{
    // A directory where a file belongs makes the write fail without relying on permissions, which
    // some accounts bypass.
    ASSERT_TRUE (data().getChildFile ("LFOs/SAW.wav").createDirectory());

    const auto report = writer.write (false);
    EXPECT_EQ (report.outcome, Outcome::failed);
    EXPECT_TRUE (report.messages.joinIntoString ("\n").contains ("SAW.wav"));
    // Neither the probe instrument nor the completion file may exist after a failure, otherwise
    // the next run would take the library as present and stop.
    EXPECT_FALSE (writer.isLibraryPresent());
    EXPECT_FALSE (writer.getCompletionFile().exists());
}
} // namespace

TEST_F (StarterLibraryWriterTest, ImpulseResponsesAreStereoDecayAtTheirRatesAndLoadIntoTheConvolution)
{
    ASSERT_EQ (writer.write (false).outcome, Outcome::installed);
    const auto folder = data().getChildFile ("Impulse Responses");
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        names.add (file.getFileName());
    names.sort (true);
    EXPECT_EQ (names, juce::StringArray ({ "Concert Hall.wav", "Steel Plate.wav", "Wood Room.wav" }));

    // name, RT60 bounds in seconds
    const struct
    {
        const char* name;
        double shortest, longest;
    } spaces[] = { { "Concert Hall", 2.5, 3.0 }, { "Wood Room", 0.6, 0.9 }, { "Steel Plate", 1.5, 2.0 } };
    juce::WavAudioFormat wav;
    for (const auto& space : spaces)
    {
        SCOPED_TRACE (space.name);
        const auto file = folder.getChildFile (juce::String (space.name) + ".wav");
        const AudioFileContents response (file, wav);
        ASSERT_TRUE (response.isValid());
        EXPECT_EQ (response.sampleRate, 44100.0);
        EXPECT_EQ (response.bitsPerSample, 24);
        ASSERT_EQ (response.audio.getNumChannels(), 2);
        const auto n = response.audio.getNumSamples();
        // The magnitude is taken over both channels together, so the louder one reaches -1 dB,
        // about 0.891, and the other may stay below it.
        EXPECT_NEAR (response.audio.getMagnitude (0, n), juce::Decibels::decibelsToGain (-1.0f), 1.0e-4f);
        for (int channel = 0; channel < 2; ++channel)
        {
            SCOPED_TRACE (channel);
            const auto* x = response.audio.getReadPointer (channel);
            // Each channel is measured by itself. For the hall, 2.5 to 3.0 s means a fall of
            // between 24 and 20 dB per second.
            const auto rt60 = measureRt60 (x, n, response.sampleRate);
            EXPECT_GT (rt60, space.shortest);
            EXPECT_LT (rt60, space.longest);
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += x[i];
            EXPECT_LT (std::abs (sum / n), 1.0e-5) << "no DC";
            // The last 100 samples, about 2.3 ms, have to be below -80 dB so that the tail does
            // not end in a click.
            EXPECT_LT (response.audio.getMagnitude (channel, n - 100, 100), 1.0e-4f) << "silent at the end";
        }
        // Past the shared direct sound the channels are two different tails.
        EXPECT_LT (std::abs (correlation (response.audio.getReadPointer (0),
                                          response.audio.getReadPointer (1), n / 100, n)),
                   0.1);

        // As the convolution reads it: all of it, with the decay it had.
        ImpulseResponseLoader::Source source;
        source.file = file;
        // Asks for the response at 48000 Hz although the file holds 44100 Hz, so the conversion
        // between rates is tested too.
        const auto loaded = ImpulseResponseLoader::readResponse (source, 48000.0);
        // A response of 132300 samples, 3 s, becomes 144000 at the new rate, and at least 108000
        // of them must remain. A reader that cut the tail short would fail here.
        EXPECT_GT (loaded.getNumSamples(), 0.75 * n * 48000.0 / 44100.0);
        // Time is now counted at the new rate, so the decay in seconds has to stay within the same
        // bounds as before.
        const auto loadedRt60 = measureRt60 (loaded.getReadPointer (0), loaded.getNumSamples(), 48000.0);
        EXPECT_GT (loadedRt60, space.shortest);
        EXPECT_LT (loadedRt60, space.longest);
    }
}
