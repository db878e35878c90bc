// The starter library from its generation to sound: the library written into
// the settings root, the processor built on it, a starter preset loaded and a
// MIDI file rendered through the offline renderer.
#include "processor/ProcessorFixture.h"

#include "Identifiers.h"
#include "offline_renderer/OfflineRenderer.h"
#include "offline_renderer/RenderCommand.h"
#include "starter_library/StarterLibraryWriter.h"
#include "starter_library/StarterPresets.h"
#include "support/AudioFileContents.h"
#include "support/MessageLoop.h"
#include "support/PowerSpectrum.h"
#include "support/TempFolder.h"

#include <cmath>
#include <cstring>
#include <sstream>

using namespace tavori::test;
using tavori::render::MidiPhrase;
using tavori::render::OfflineRenderer;
using tavori::starter::StarterLibraryWriter;
using tavori::starter::StarterPresets;

namespace
{
// One note of a test phrase in real time. writeMidiFile turns the seconds into ticks, and the
// tests use the same seconds to find where in the rendered audio a note must sound.
struct Note
{
    int number;
    double start; // seconds
    double length;
};

// A phrase of single notes with gaps between them, at 100 BPM, so that the
// file's tempo map matters.
std::vector<Note> phraseFor (const juce::String& instrumentFolder)
{
    // The register follows the instrument: the bass gets 28 to 43, about 41 to 98 Hz, while any
    // folder without its own case gets the last set, 48 to 70.
    std::vector<int> numbers;
    if (instrumentFolder == "bass blakk rims 808")
        numbers = { 28, 33, 36, 43 };
    else if (instrumentFolder == "pad warm haze")
        numbers = { 48, 53, 60, 65 };
    else
        numbers = { 48, 55, 61, 70 };
    std::vector<Note> notes;
    // Notes start at 0.3, 1.5, 2.7 and 3.9 s and last 0.9 s, so 0.3 s separates one note's end
    // from the next start and the phrase ends at 4.8 s. Callers rely on the time order: they take
    // the first note's start as the onset and the last note's end as the phrase length.
    for (size_t i = 0; i < numbers.size(); ++i)
        notes.push_back ({ numbers[i], 0.3 + 1.2 * (double) i, 0.9 });
    return notes;
}

// 0.6 s per quarter is 100 BPM. A reader that ignored the tempo event would assume the MIDI
// default of 0.5 s and place the first note at 0.25 s instead of 0.3 s.
constexpr double secondsPerQuarter = 0.6;
constexpr int ticksPerQuarter = 960;

// Writes a one-track MIDI file on channel 1 at velocity 100 and returns false if the file can't be
// opened or written. Notes are placed by absolute tick, so the tempo event at tick 0 is what gives
// them back their times in seconds.
bool writeMidiFile (const juce::File& file, const std::vector<Note>& notes)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) (secondsPerQuarter * 1.0e6)), 0.0);
    // A start of 0.3 s becomes 0.3 / 0.6 * 960 = 480 ticks, and an end at 1.2 s becomes 1920.
    // Rounding keeps floating-point error from putting an event a tick early.
    const auto ticks = [] (double seconds)
    { return std::round (seconds / secondsPerQuarter * ticksPerQuarter); };
    for (const auto& note : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note.number, (juce::uint8) 100), ticks (note.start));
        track.addEvent (juce::MidiMessage::noteOff (1, note.number), ticks (note.start + note.length));
    }
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);
    // juce::FileOutputStream opens an existing file at its end, so without the deletion a second
    // write to the same path would append to the old contents.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && midi.writeTo (out);
}

// Equal temperament with note 69 at 440 Hz; each 12 notes double the frequency, so note 57 gives
// 220 Hz and note 48 about 130.8 Hz.
double noteHz (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

// Fixture for the tests on a generated library. Only the library is ready when a test body starts:
// each test builds its processor itself, through build() or through render(), or leaves that to
// RenderCommand.
class StarterEndToEndTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        const StarterLibraryWriter writer (settingsRoot());
        const auto report = writer.write (false);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // library that was not installed.
        ASSERT_EQ (report.outcome, StarterLibraryWriter::Outcome::installed)
            << report.messages.joinIntoString ("\n");
    }

    static juce::File presetFile (const StarterPresets::Preset& preset)
    {
        return dataFolder().getChildFile (preset.relativePath);
    }

    // A fresh processor on the library, the preset loaded, the phrase rendered.
    juce::AudioBuffer<float> render (const juce::File& preset, const juce::File& midiFile,
                                     const OfflineRenderer::Settings& settings)
    {
        // The old processor is destroyed before the new one is built, so no state carries over
        // between renders. Any reference a test still holds to the earlier processor dangles from
        // here on.
        processor.reset();
        build();
        OfflineRenderer renderer (*processor);
        const auto loaded = renderer.loadPreset (preset);
        // The checks in this method are EXPECT because ASSERT needs a function returning void.
        // After a failed load the render still goes ahead, so the first failure reported is the
        // one to look at.
        EXPECT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
        MidiPhrase phrase;
        const auto read = phrase.read (midiFile);
        EXPECT_TRUE (read.wasOk()) << read.getErrorMessage();
        juce::AudioBuffer<float> output;
        const auto rendered = renderer.renderToBuffer (phrase, settings, output);
        EXPECT_TRUE (rendered.wasOk()) << rendered.getErrorMessage();
        EXPECT_EQ (renderer.getNonFiniteSamples(), 0);
        return output;
    }

    // Three renders agree to the byte, and from the note's end no 20 ms
    // window is more than 12 dB below the one before it while that one is
    // above -70 dBFS.
    void checkConvolverRenders (const juce::File& preset, const juce::File& midiFile,
                                const OfflineRenderer::Settings& settings)
    {
        // Each call to render builds its own processor, so the comparison covers loading the
        // preset and its response as well as the audio processing.
        const auto first = render (preset, midiFile, settings);
        for (int run = 1; run < 3; ++run)
        {
            const auto again = render (preset, midiFile, settings);
            // The lengths must match before memcmp, which reads as many samples from both buffers.
            // This ASSERT leaves only this helper; the calling test carries on.
            ASSERT_EQ (again.getNumSamples(), first.getNumSamples());
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (std::memcmp (again.getReadPointer (ch), first.getReadPointer (ch),
                                        sizeof (float) * (size_t) first.getNumSamples()),
                           0)
                    << "run " << run << ", channel " << ch;
        }

        // The window is 882 samples at 44.1 kHz and 960 at 48 kHz.
        const auto window = (int) (0.02 * settings.sampleRate);
        const auto level = [&] (int start)
        {
            double sum = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = start; i < start + window; ++i)
                    sum += (double) first.getSample (ch, i) * first.getSample (ch, i);
            // Mean power over both channels, in dB. The tiny addend turns digital silence into
            // -300 dB instead of minus infinity, which keeps the differences between windows
            // finite.
            return 10.0 * std::log10 (sum / (2.0 * window) + 1.0e-30);
        };
        int audible = 0;
        double largestDrop = 0.0, dropAt = 0.0;
        // The scan starts at 0.5 s, which has to be the end of the note in the MIDI file: a window
        // before it would measure the held note, not the tail.
        double previous = level ((int) (0.5 * settings.sampleRate));
        for (int start = (int) (0.5 * settings.sampleRate) + window; start + window <= first.getNumSamples();
             start += window)
        {
            const double current = level (start);
            // The test is on the earlier window, so a tail cut off abruptly from above -70 dBFS
            // counts as a drop, while the fade from there into silence does not.
            if (previous > -70.0)
            {
                ++audible;
                if (previous - current > largestDrop)
                {
                    largestDrop = previous - current;
                    dropAt = (double) start / settings.sampleRate;
                }
            }
            previous = current;
        }
        // A drop of 12 dB between neighbouring windows means the amplitude falls to about a
        // quarter within 20 ms, as at a gap or a cut in the tail. Rises are not limited.
        EXPECT_LT (largestDrop, 12.0) << "at " << dropAt << " s";
        // The tail sounds for seconds, so the check covered it.
        EXPECT_GT (audible * window, (int) settings.sampleRate);
    }

    TempFolder temp;
};

TEST_F (StarterEndToEndTest, TheProcessorFindsTheLibraryStartsOnInitAndPlaysAPresetChosenAfterwards)
{
    auto& p = build();
    EXPECT_TRUE (p.state.libraryFound.load()) << "no library page";
    EXPECT_EQ (p.libraryDownloader, nullptr) << "no download";
    EXPECT_EQ (p.state.presetName, "Init");
    EXPECT_TRUE (p.state.presetList.contains (dataFolder().getChildFile ("Presets/Init.tessan")));
    // The start-up preset is applied at the end of the construction: its tines load.
    EXPECT_EQ (p.instrumentWave.getFile(), p.instrumentFolder.getChildFile ("keys soft tines"));
    EXPECT_FALSE (p.state.instrumentMissing.load());

    // The last entry of the preset list stands for any choice made after start-up. Its file and
    // instrument folder are both compared with what the processor reports once loadPreset has
    // returned.
    const auto presets = StarterPresets::getPresets();
    OfflineRenderer renderer (p);
    const auto loaded = renderer.loadPreset (presetFile (presets.back()));
    ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
    EXPECT_EQ (p.instrumentWave.getFile(), p.instrumentFolder.getChildFile (presets.back().instrumentFolder));
    EXPECT_EQ (p.state.presetName, presetFile (presets.back()).getFileNameWithoutExtension());
}

TEST_F (StarterEndToEndTest, AFreshStartPlaysTheTinesWithoutAPresetChosen)
{
    auto& p = build();
    // This test renders without loadPreset, so it has to wait for the start-up sound itself. The
    // message loop must run meanwhile, because pending updates are delivered on it; all three
    // waves must be neither busy nor pending.
    ASSERT_TRUE (runMessageLoopUntil (
        [&]
        {
            for (const auto* wave : { &p.instrumentWave, &p.sampleLayerWave, &p.releaseSampleWave })
                if (wave->isBusy() || wave->isUpdatePending())
                    return false;
            return true;
        },
        60000));
    // Being idle does not mean success, as a failed load also ends idle, so the result is checked
    // separately.
    ASSERT_EQ (p.instrumentWave.getLoadResult(), Wave::LoadResult::loaded);

    const auto midiFile = temp.getChildFile ("note.mid");
    ASSERT_TRUE (writeMidiFile (midiFile, { { 57, 0.1, 0.8 } }));
    MidiPhrase phrase;
    ASSERT_TRUE (phrase.read (midiFile).wasOk());
    OfflineRenderer::Settings settings;
    settings.tailSeconds = 0.5;
    OfflineRenderer renderer (p);
    juce::AudioBuffer<float> output;
    ASSERT_TRUE (renderer.renderToBuffer (phrase, settings, output).wasOk());

    const auto rate = settings.sampleRate;
    const auto window = (int) (0.2 * rate);
    // The note runs from 0.1 to 0.9 s and the window from 0.35 to 0.55 s, which lies inside it and
    // past the attack.
    const auto from = (int) (0.35 * rate);
    std::vector<float> mono ((size_t) window);
    for (int i = 0; i < window; ++i)
        mono[(size_t) i] = output.getSample (0, from + i) + output.getSample (1, from + i);
    EXPECT_GT (output.getMagnitude (from, window), 0.02f) << "silent";
    const PowerSpectrum spectrum (mono.data(), window, rate);
    const auto f0 = noteHz (57);
    // The distance of the strongest peak from 220 Hz in cents, searched between about 211.5 and
    // 228.8 Hz. The limit of 15 cents allows roughly 1.9 Hz either way.
    const auto cents = 1200.0 * std::log2 (spectrum.findPeakHz (f0 / 1.04, f0 * 1.04) / f0);
    EXPECT_LT (std::abs (cents), 15.0);
    EXPECT_GT (spectrum.energyBetween (f0 / 1.04, f0 * 1.04) / spectrum.totalEnergy(), 0.2);
}

// One run of StarterPhraseTest. The preset name must equal a preset's file name without its
// extension, or the test fails before it renders.
struct RenderCase
{
    const char* preset; // file name without extension
    double sampleRate;
    int blockSize;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter
// of a failing case, so it has to stay in the namespace of RenderCase.
void PrintTo (const RenderCase& c, std::ostream* os)
{
    *os << c.preset << " at " << c.sampleRate << " Hz in blocks of " << c.blockSize;
}

class StarterPhraseTest : public StarterEndToEndTest, public ::testing::WithParamInterface<RenderCase>
{
};

TEST_P (StarterPhraseTest, APhraseSoundsAtItsPitchesWithoutClicksAndTheSameEveryTime)
{
    const auto& param = GetParam();
    // The empty relativePath of a default preset marks "not found" after the search. If two
    // presets shared a file name, the later one would be taken.
    StarterPresets::Preset preset;
    for (const auto& p : StarterPresets::getPresets())
        if (juce::File (p.relativePath).getFileNameWithoutExtension() == param.preset)
            preset = p;
    ASSERT_TRUE (preset.relativePath.isNotEmpty()) << param.preset;

    const auto notes = phraseFor (preset.instrumentFolder);
    const auto midiFile = temp.getChildFile ("phrase.mid");
    ASSERT_TRUE (writeMidiFile (midiFile, notes));
    OfflineRenderer::Settings settings;
    settings.sampleRate = param.sampleRate;
    settings.blockSize = param.blockSize;
    settings.tailSeconds = 1.5;

    const auto output = render (presetFile (preset), midiFile, settings);
    const auto rate = settings.sampleRate;
    // The phrase ends at 4.8 s and the tail adds 1.5 s, so 6.3 s or 277830 samples at 44.1 kHz.
    // The 1.5 here must follow tailSeconds above; two samples are left for rounding.
    const auto expectedLength = (int) std::ceil ((notes.back().start + notes.back().length + 1.5) * rate);
    ASSERT_NEAR (output.getNumSamples(), expectedLength, 2);

    // Finite, and never a jump from one sample to the next that only a click makes.
    float largestJump = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* x = output.getReadPointer (ch);
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            // Checked before the jump is measured, as comparisons with NaN are false and could
            // hide a bad sample from the maximum. For scale, a full-scale sine at note 70, about
            // 466 Hz, steps by at most 0.066 per sample at 44.1 kHz.
            ASSERT_TRUE (std::isfinite (x[i])) << ch << " " << i;
            if (i > 0)
                largestJump = juce::jmax (largestJump, std::abs (x[i] - x[i - 1]));
        }
    }
    // The phrases' steepest natural slopes stay below half of this.
    EXPECT_LT (largestJump, 0.1f);
    // Silence would pass the jump limit, so a minimum peak is required as well.
    EXPECT_GT (output.getMagnitude (0, output.getNumSamples()), 0.05f);

    // Each note at its pitch once the attack has settled, and silence before the first.
    const auto window = (int) (0.2 * rate);
    for (const auto& note : notes)
    {
        SCOPED_TRACE (note.number);
        // The window covers 0.25 to 0.45 s after the note's start, well before its end at 0.9 s,
        // so no other note is being held while the pitch is measured.
        const auto from = (int) ((note.start + 0.25) * rate);
        std::vector<float> mono ((size_t) window);
        for (int i = 0; i < window; ++i)
            mono[(size_t) i] = output.getSample (0, from + i) + output.getSample (1, from + i);
        const PowerSpectrum spectrum (mono.data(), window, rate);
        const auto f0 = noteHz (note.number);
        // Two thirds of a semitone either side: a note a semitone off has no peak in it.
        const auto low = f0 / 1.04, high = f0 * 1.04;
        const auto cents = 1200.0 * std::log2 (spectrum.findPeakHz (low, high) / f0);
        // The pad's voices are detuned by 8 cents either way.
        EXPECT_LT (std::abs (cents), 15.0);
        // The fundamental carries much of the sound (the 808's low notes the
        // least, at about a third; the pad the least of all, at about a sixth:
        // its chorus's inverted cross-fed delays comb its low notes, and its
        // reverb's tail of the notes before lies under each window).
        EXPECT_GT (spectrum.energyBetween (low, high) / spectrum.totalEnergy(), 0.15);
    }
    // At 44.1 kHz this is sample 13230, and the range checked ends just before it. The comparison
    // is with exact zero, so even inaudible noise ahead of the first note fails.
    const auto onset = (int) (notes.front().start * rate);
    EXPECT_EQ (output.getMagnitude (0, onset), 0.0f) << "nothing sounds before the first note";

    // A second processor renders the same samples.
    const auto again = render (presetFile (preset), midiFile, settings);
    ASSERT_EQ (again.getNumSamples(), output.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        ASSERT_EQ (std::memcmp (again.getReadPointer (ch), output.getReadPointer (ch),
                                sizeof (float) * (size_t) output.getNumSamples()),
                   0)
            << "channel " << ch;
}

TEST_F (StarterEndToEndTest, TheCommandLineRendersWhatTheRendererDoes)
{
    const auto notes = phraseFor ("keys soft tines");
    const auto midiFile = temp.getChildFile ("phrase.mid");
    ASSERT_TRUE (writeMidiFile (midiFile, notes));
    const auto preset = dataFolder().getChildFile ("Presets/ALL/Keys/Soft Tines.tavoriPreset");
    const auto wavFile = temp.getChildFile ("out.wav");

    // The two paths without an option are the MIDI file and then the output. The float format
    // matters here: it stores the samples unrounded, which allows the exact comparison below.
    std::ostringstream out, err;
    const auto code = tavori::render::RenderCommand::run (
        { "--root", settingsRoot().getFullPathName(), "--preset", preset.getFullPathName(), "--rate", "48000",
          "--block", "256", "--tail", "1", "--float", midiFile.getFullPathName(), wavFile.getFullPathName() },
        out, err);
    ASSERT_EQ (code, tavori::render::RenderCommand::rendered) << err.str();
    EXPECT_TRUE (juce::String (out.str()).contains (wavFile.getFullPathName())) << out.str();

    juce::WavAudioFormat wav;
    const AudioFileContents written (wavFile, wav);
    ASSERT_TRUE (written.isValid());
    EXPECT_EQ (written.sampleRate, 48000.0);
    EXPECT_TRUE (written.usesFloatingPointData);
    ASSERT_EQ (written.audio.getNumChannels(), 2);

    // These settings must mirror the arguments above, since another rate, block size or tail could
    // change the samples or their number.
    OfflineRenderer::Settings settings;
    settings.sampleRate = 48000.0;
    settings.blockSize = 256;
    settings.tailSeconds = 1.0;
    const auto expected = render (preset, midiFile, settings);
    ASSERT_EQ (written.audio.getNumSamples(), expected.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (written.audio.getSample (ch, i), expected.getSample (ch, i)) << ch << " " << i;
    EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.05f);

    // Without a preset it plays the start-up preset's sound, in 24 bits.
    std::ostringstream out2, err2;
    // The output path is the same as before. A file left over from the first run would be noticed,
    // because that one holds 32-bit floats at 48 kHz and this one must have 24 bits at 44.1 kHz.
    ASSERT_EQ (tavori::render::RenderCommand::run ({ midiFile.getFullPathName(), wavFile.getFullPathName() },
                                                   out2, err2),
               tavori::render::RenderCommand::rendered)
        << err2.str();
    const AudioFileContents initSound (wavFile, wav);
    ASSERT_TRUE (initSound.isValid());
    EXPECT_EQ (initSound.bitsPerSample, 24);
    EXPECT_EQ (initSound.sampleRate, 44100.0);
    EXPECT_GT (initSound.audio.getMagnitude (0, initSound.audio.getNumSamples()), 0.05f);
}

TEST_F (StarterEndToEndTest, ByDefaultAPadRingsOutUntilItIsQuiet)
{
    StarterPresets::Preset pad;
    for (const auto& p : StarterPresets::getPresets())
        if (juce::File (p.relativePath).getFileNameWithoutExtension() == "Warm Haze")
            pad = p;
    ASSERT_TRUE (pad.relativePath.isNotEmpty());
    const auto midiFile = temp.getChildFile ("note.mid");
    // The note ends at 1.2 s, the figure from which the limits below are counted.
    ASSERT_TRUE (writeMidiFile (midiFile, { { 48, 0.3, 0.9 } }));
    const auto wavFile = temp.getChildFile ("out.wav");

    // No --tail is given, so the command itself decides when the sound has ended.
    std::ostringstream out, err;
    ASSERT_EQ (tavori::render::RenderCommand::run ({ "--root", settingsRoot().getFullPathName(), "--preset",
                                                     presetFile (pad).getFullPathName(), "--float",
                                                     midiFile.getFullPathName(), wavFile.getFullPathName() },
                                                   out, err),
               tavori::render::RenderCommand::rendered)
        << err.str();
    juce::WavAudioFormat wav;
    const AudioFileContents written (wavFile, wav);
    ASSERT_TRUE (written.isValid());
    const auto rate = written.sampleRate;
    const auto length = written.audio.getNumSamples();
    // About 0.0000316 in linear gain. The value lies above the -100 dB at which JUCE's conversion
    // returns zero by default, so the comparisons have a real threshold.
    const auto quiet = juce::Decibels::decibelsToGain (-90.0f);

    // A fixed two-second tail would end while the pad still sounds.
    const auto oldEnd = (int) std::ceil ((1.2 + 2.0) * rate);
    // Stops the test if the file is too short for the range read next. That range, 0.1 s at 44.1
    // kHz, must peak above 100 times the quiet level, which is -50 dBFS.
    ASSERT_GT (length, oldEnd);
    EXPECT_GT (written.audio.getMagnitude (oldEnd - 4410, 4410), quiet * 100.0f);
    // It ends after two seconds below -90 dBFS, long before the cap.
    const auto stretch = (int) (2.0 * rate);
    EXPECT_LT (written.audio.getMagnitude (length - stretch, stretch), quiet);
    // The 4410 samples just before the quiet stretch must still reach the threshold. Together with
    // the line above, this pins the end of the file to within 0.1 s of the moment two quiet
    // seconds have passed.
    EXPECT_GE (written.audio.getMagnitude (length - stretch - 4410, 4410), quiet);
    EXPECT_LT (length, (int) ((1.2 + 60.0) * rate));
    EXPECT_TRUE (
        juce::String (out.str()).contains ("Rendered " + juce::String ((double) length / rate, 2) + " s"))
        << out.str();
}

TEST_F (StarterEndToEndTest, ARenderWarnsOfAnInstrumentFileThatDidNotLoadAndStillRenders)
{
    const auto damaged =
        dataFolder().getSiblingFile ("Tavori2").getChildFile ("instruments/keys soft tines/5.tessanx");
    // The file has to exist already: replaceWithText would create a missing one, and the test
    // would then damage nothing the instrument uses.
    ASSERT_TRUE (damaged.existsAsFile());
    // The text begins with the marker of a FLAC file but no stream follows, so the file is present
    // and readable yet can't be decoded. It is replaced before the command runs, since the command
    // loads the instrument.
    ASSERT_TRUE (damaged.replaceWithText ("fLaC, but no stream"));
    const auto notes = phraseFor ("keys soft tines");
    const auto midiFile = temp.getChildFile ("phrase.mid");
    ASSERT_TRUE (writeMidiFile (midiFile, notes));
    const auto wavFile = temp.getChildFile ("out.wav");

    std::ostringstream out, err;
    const auto code = tavori::render::RenderCommand::run (
        { "--root", settingsRoot().getFullPathName(), "--preset",
          dataFolder().getChildFile ("Presets/ALL/Keys/Soft Tines.tavoriPreset").getFullPathName(), "--tail",
          "0.5", midiFile.getFullPathName(), wavFile.getFullPathName() },
        out, err);
    EXPECT_EQ (code, tavori::render::RenderCommand::rendered) << err.str();
    EXPECT_TRUE (wavFile.existsAsFile());
    const juce::String errors (err.str());
    EXPECT_TRUE (errors.contains ("Warning: ") && errors.contains (damaged.getFullPathName())) << errors;
    // Equal first and last positions mean the word occurs once. Both would also be -1 if it were
    // absent, which the check above rules out.
    EXPECT_EQ (errors.indexOf ("Warning: "), errors.lastIndexOf ("Warning: ")) << "only the damaged file";
}

// The cases vary sample rate and block size along with the preset, including blocks of 100 and
// 333, which are not powers of two, and one of 4096, about 93 ms at 44.1 kHz.
INSTANTIATE_TEST_SUITE_P (
    StarterPresets, StarterPhraseTest,
    ::testing::Values (RenderCase{ "Soft Tines", 44100.0, 512 }, RenderCase{ "Chorus Tines", 48000.0, 100 },
                       RenderCase{ "Warm Haze", 44100.0, 64 }, RenderCase{ "Haze And Air", 44100.0, 4096 },
                       RenderCase{ "808 Boom", 96000.0, 512 }, RenderCase{ "808 Punch", 44100.0, 333 }),
    [] (const auto& test)
    {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them to
        // be unique. "808 Boom" at 96000 Hz in blocks of 512 becomes 808Boom_96000_512.
        return juce::String (test.param.preset).removeCharacters (" ").toStdString() + "_" +
               std::to_string ((int) test.param.sampleRate) + "_" + std::to_string (test.param.blockSize);
    });
} // namespace

// The convolution reverb through the renderer: a note held half a second and
// four seconds of tail, three times. The response is in before the first
// block and nothing loads it again, so the renders agree to the byte and the
// tail dies away smoothly.
TEST_F (StarterEndToEndTest, AConvolverTailRendersTheSameEveryTimeAndDiesAwaySmoothly)
{
    const auto preset = temp.getChildFile ("Convolver Tines.tavoriPreset");
    {
        // The inner scope ends the use of p and the renderer before checkConvolverRenders, whose
        // first render destroys this processor.
        auto& p = build();
        OfflineRenderer renderer (p);
        ASSERT_TRUE (
            renderer.loadPreset (dataFolder().getChildFile ("Presets/ALL/Keys/Soft Tines.tavoriPreset"))
                .wasOk());
        // The reverb is set after the preset has loaded, as loading afterwards would replace these
        // values. Saving then captures the tines with this reverb, for each later render to load
        // from the file.
        setRanged (REVERB_ONOFF, 1.0f);
        setRanged (REVERB_ALGORITHM, 4.0f); // "Convolver"
        setRanged (REVERB_MIX, 1.0f);       // the reverb alone, so the tail is all of it
        ASSERT_TRUE (p.state.savePreset (preset));
    }
    const auto midiFile = temp.getChildFile ("note.mid");
    // The note ends at 0.5 s, where checkConvolverRenders begins to follow the decay. With the
    // tail of 4 s, that leaves 200 windows of 20 ms.
    ASSERT_TRUE (writeMidiFile (midiFile, { { 60, 0.0, 0.5 } }));
    // At the rate the convolver starts at, and at another, which builds the
    // response again in prepareToPlay.
    for (const auto& [rate, block] : { std::pair{ 44100.0, 512 }, std::pair{ 48000.0, 64 } })
    {
        // Both passes fail at the same lines inside the helper, so the trace is what tells the
        // rates apart.
        SCOPED_TRACE (rate);
        OfflineRenderer::Settings settings;
        settings.sampleRate = rate;
        settings.blockSize = block;
        settings.tailSeconds = 4.0;
        checkConvolverRenders (preset, midiFile, settings);
    }
}
