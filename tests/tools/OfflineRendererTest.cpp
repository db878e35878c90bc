// The offline renderer's input, options and failures. The end-to-end renders
// of the starter library are in StarterEndToEndTest.
#include "processor/ProcessorFixture.h"

#include "Identifiers.h"
#include "InstrumentNameScramble.h"
#include "offline_renderer/MidiPhrase.h"
#include "offline_renderer/OfflineRenderer.h"
#include "offline_renderer/RenderCommand.h"
#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "support/TempFolder.h"

#include <sstream>

#include <unistd.h>

using namespace tavori::test;
using tavori::render::MidiPhrase;
using tavori::render::OfflineRenderer;
using tavori::render::RenderCommand;

namespace
{
// Serialises in memory so that the tests feed the reader real file bytes. EXPECT is used because
// ASSERT cannot return from a function that has a result.
juce::MemoryBlock toBytes (const juce::MidiFile& midi)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (midi.writeTo (out));
    return out.getMemoryBlock();
}

// Two tracks at 480 ticks per quarter: the tempo map in the first (120 BPM,
// then 60 BPM from tick 960), the notes in the second.
juce::MidiFile twoTrackFile()
{
    juce::MidiMessageSequence tempo, notes;
    // Tempo events hold microseconds per quarter note: 500000 is 120 BPM, 1000000 is 60 BPM.
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 960.0);
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 480.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 1440.0);
    notes.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90), 1440.0);
    // Ends the track 480 ticks after the last note, so the phrase's length can be told from the
    // time of its last event.
    notes.addEvent (juce::MidiMessage::endOfTrack(), 1920.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (tempo);
    midi.addTrack (notes);
    return midi;
}

TEST (MidiPhraseTest, MergesTheTracksInTimeOrderThroughTheTempoMap)
{
    const auto bytes = toBytes (twoTrackFile());
    MidiPhrase phrase;
    ASSERT_TRUE (phrase.read (bytes.getData(), bytes.getSize()).wasOk());

    const auto& events = phrase.getEvents();
    ASSERT_EQ (events.size(), 3u) << "meta events are not played";
    EXPECT_TRUE (events[0].message.isNoteOn());
    // Tick 480 is one quarter note, half a second at 120 BPM.
    EXPECT_DOUBLE_EQ (events[0].seconds, 0.5);
    // 960 ticks at 120 BPM, then 480 at 60 BPM; the note-off comes first.
    EXPECT_TRUE (events[1].message.isNoteOff());
    // Two quarters at 0.5 s plus one at 1 s. Reading the whole span at the first tempo would give
    // 1.5.
    EXPECT_DOUBLE_EQ (events[1].seconds, 2.0);
    EXPECT_TRUE (events[2].message.isNoteOn());
    EXPECT_EQ (events[2].message.getChannel(), 2);
    EXPECT_DOUBLE_EQ (events[2].seconds, 2.0);
    // The end of the track: 960 ticks at each tempo.
    EXPECT_DOUBLE_EQ (phrase.getLengthSeconds(), 3.0);
}

TEST (MidiPhraseTest, SmpteTimesCountFramesAndTicksPerFrame)
{
    juce::MidiMessageSequence track;
    // 1500 ticks at 25 * 40 = 1000 ticks a second is 1.5 s. The tempo event below would stretch
    // this if it were applied.
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 1500.0);
    // Tempo changes do not apply to SMPTE time.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (2000000), 0.0);
    juce::MidiFile midi;
    midi.setSmpteTimeFormat (25, 40); // 1000 ticks a second
    midi.addTrack (track);
    const auto bytes = toBytes (midi);

    MidiPhrase phrase;
    ASSERT_TRUE (phrase.read (bytes.getData(), bytes.getSize()).wasOk());
    ASSERT_EQ (phrase.getEvents().size(), 1u);
    EXPECT_DOUBLE_EQ (phrase.getEvents()[0].seconds, 1.5);
}

// The delta time 83 60 is a variable-length number: 3 * 128 + 96 = 480 ticks. The track length of
// 14 runs from the first delta time to the closing FF 2F 00, so the chunk itself is whole and only
// the tempo event is short.
TEST (MidiPhraseTest, ATempoEventCutShortIsIgnored)
{
    // 480 ticks per quarter; a tempo event declaring one byte (FF 51 01 07),
    // then a note-on a quarter later, which stays at the default 120 BPM.
    const juce::uint8 bytes[] = { 'M',  'T',  'h',  'd',  0,    0,    0,  6,  0,    0,    0,    1,
                                  0x01, 0xe0, 'M',  'T',  'r',  'k',  0,  0,  0,    14,   0x00, 0xff,
                                  0x51, 0x01, 0x07, 0x83, 0x60, 0x90, 60, 90, 0x00, 0xff, 0x2f, 0x00 };
    MidiPhrase phrase;
    ASSERT_TRUE (phrase.read (bytes, sizeof (bytes)).wasOk());
    ASSERT_EQ (phrase.getEvents().size(), 1u);
    EXPECT_DOUBLE_EQ (phrase.getEvents()[0].seconds, 0.5);
}

TEST (MidiPhraseTest, DamagedFilesFailWithAMessage)
{
    const auto valid = toBytes (twoTrackFile());
    // Patches a copy, so each case starts from the same valid file. Bytes 12 and 13 hold the time
    // division, bytes 18 to 21 the length of the first track, high byte first.
    const auto withBytes = [&valid] (std::initializer_list<std::pair<int, juce::uint8>> changes)
    {
        juce::MemoryBlock copy (valid);
        for (const auto& [index, value] : changes)
            copy[(size_t) index] = (char) value;
        return copy;
    };
    // The header chunk takes 14 bytes, so cutting there leaves a file that promises two tracks and
    // holds none.
    const auto truncated = [&valid] (size_t length) { return juce::MemoryBlock (valid.getData(), length); };

    // In the SMPTE case 0xe7 is -25 as a signed byte, which means 25 frames a second, and the zero
    // after it leaves no ticks in a frame. In the last case 0x7f as the top length byte makes the
    // first track claim about 2 GB.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "empty", {} },
        { "text", juce::MemoryBlock ("not a MIDI file at all", 22) },
        { "header only", truncated (14) },
        { "cut inside a track", truncated (valid.getSize() - 3) },
        { "zero ticks per quarter", withBytes ({ { 12, 0 }, { 13, 0 } }) },
        { "SMPTE without ticks per frame", withBytes ({ { 12, 0xe7 }, { 13, 0 } }) },
        { "track longer than the file", withBytes ({ { 18, 0x7f } }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MidiPhrase phrase;
        const auto result = phrase.read (c.bytes.getData(), c.bytes.getSize());
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        // A file cut inside its last track still has a readable first track, yet no part of it may
        // be left in the phrase.
        EXPECT_TRUE (phrase.getEvents().empty());
    }

    TempFolder temp;
    MidiPhrase phrase;
    const auto missing = phrase.read (temp.getChildFile ("none.mid"));
    EXPECT_TRUE (missing.getErrorMessage().contains (temp.getChildFile ("none.mid").getFullPathName()));
    // A valid file followed by as many zeros as the limit allows, so it is over the limit by the
    // length of the valid part. Its start is readable, so only its size can cause the refusal.
    const auto huge = temp.getChildFile ("huge.mid");
    {
        // The inner block closes the stream, which flushes it, before the file is read below.
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        out.write (valid.getData(), valid.getSize());
        ASSERT_TRUE (out.writeRepeatedByte (0, (size_t) MidiPhrase::largestFileBytes));
    }
    EXPECT_TRUE (phrase.read (huge).getErrorMessage().contains ("too large"));
}

TEST (MidiPhraseTest, RandomlyDamagedFilesNeverBreakTheReader)
{
    const auto valid = toBytes (twoTrackFile());
    // A fixed seed repeats the same damage on every run, so a failure can be reproduced.
    juce::Random random (11);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock bytes (valid);
        // Overwrites one to four bytes, which may fall on the same place or keep their value.
        // About half the rounds then also cut the file, down to nothing at the shortest.
        for (int k = 1 + random.nextInt (4); --k >= 0;)
            bytes[(size_t) random.nextInt ((int) bytes.getSize())] = (char) random.nextInt (256);
        if (random.nextBool())
            bytes.setSize ((size_t) random.nextInt ((int) bytes.getSize()));

        MidiPhrase phrase;
        // Refusing a damaged file is a correct answer. One that is accepted has to keep the
        // phrase's rules: finite times that never go back and never pass its length.
        if (phrase.read (bytes.getData(), bytes.getSize()).failed())
            continue;
        ++accepted;
        double previous = 0.0;
        for (const auto& event : phrase.getEvents())
        {
            ASSERT_TRUE (std::isfinite (event.seconds));
            ASSERT_GE (event.seconds, previous);
            ASSERT_LE (event.seconds, phrase.getLengthSeconds());
            previous = event.seconds;
        }
    }
    // Without this the checks in the loop could pass by never being reached.
    EXPECT_GT (accepted, 0) << "some damage leaves a readable file";
}

// Adds a scratch folder and an in-process run of the command to the processor fixture. Tests read
// the error text of the latest run from the errors member.
class OfflineRendererTest : public ProcessorFixture
{
protected:
    juce::File writeMidi (const juce::String& name, const juce::MidiFile& midi) const
    {
        const auto file = temp.getChildFile (name);
        const auto bytes = toBytes (midi);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    // Calls the command with string streams in place of the console. Each call replaces errors, so
    // check it before the next run; the normal output is dropped.
    int run (const juce::StringArray& arguments)
    {
        std::ostringstream out, err;
        const auto code = RenderCommand::run (arguments, out, err);
        errors = err.str();
        return code;
    }

    TempFolder temp;
    juce::String errors;
};

TEST_F (OfflineRendererTest, BadOptionsAreRefusedWithTheUsage)
{
    const auto midi = writeMidi ("in.mid", twoTrackFile()).getFullPathName();
    const auto wav = temp.getChildFile ("out.wav").getFullPathName();
    // First the wrong number of paths, then values that are no number, have text after the number,
    // are not whole or are out of range, and last an option at the end with no value after it.
    const juce::StringArray cases[] = {
        {},
        { midi },
        { midi, wav, "extra.wav" },
        { "--rate", "abc", midi, wav },
        { "--rate", "1000", midi, wav },
        { "--rate", "44100x", midi, wav },
        { "--block", "0", midi, wav },
        { "--block", "12.5", midi, wav },
        { "--block", "100000", midi, wav },
        { "--tail", "-1", midi, wav },
        { "--volume", "3", midi, wav },
        { midi, wav, "--preset" },
    };
    for (const auto& arguments : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        EXPECT_EQ (run (arguments), RenderCommand::badUsage);
        EXPECT_TRUE (errors.contains ("Usage: tavori_render")) << errors;
    }
    // Refusal has to come before the output is opened: even the cases that name a proper output
    // path leave no file there.
    EXPECT_FALSE (temp.getChildFile ("out.wav").exists());
}

TEST_F (OfflineRendererTest, FailuresSayWhatWentWrongAndLeaveTheOutputAsItWas)
{
    const auto midi = writeMidi ("in.mid", twoTrackFile());
    const auto wav = temp.getChildFile ("out.wav");
    // Stands for a file the user already has. Each failing case below names it or another path,
    // and its text must survive them all.
    ASSERT_TRUE (wav.replaceWithText ("an earlier render"));

    const auto damaged = temp.getChildFile ("damaged.mid");
    ASSERT_TRUE (damaged.replaceWithText ("MThd garbage"));
    juce::MidiMessageSequence farOff;
    // 480 ticks a quarter, two quarters a second at the default 120 BPM, for ten hours: 34,560,000
    // ticks. The file stays tiny while its render would be huge.
    farOff.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 480.0 * 2.0 * 3600.0 * 10.0);
    juce::MidiFile tenHours;
    tenHours.setTicksPerQuarterNote (480);
    tenHours.addTrack (farOff);
    const auto longMidi = writeMidi ("long.mid", tenHours);

    // A preset of this instrument naming an instrument that no library holds.
    const auto absent = temp.getChildFile ("Absent.tavoriPreset");
    {
        // The state holds the instrument name scrambled, while the message expected below shows it
        // readable. The block ends with the reset so that p cannot be used afterwards.
        auto& p = build();
        p.state.setStringParameter (INSTRUMENT_NAME, InstrumentNameScramble::scramble ("no such instrument"));
        ASSERT_TRUE (p.state.savePreset (absent));
        processor.reset();
    }
    const auto notXml = temp.getChildFile ("NotXml.tavoriPreset");
    ASSERT_TRUE (notXml.replaceWithText ("just text"));
    const auto blank = temp.getChildFile ("Blank.tavoriPreset");
    ASSERT_TRUE (blank.replaceWithText (" \n "));
    const auto cutOff = temp.getChildFile ("CutOff.tavoriPreset");
    // The root tag is the right one, but neither it nor the element inside is closed, so the
    // parser's own complaint is expected in the message.
    ASSERT_TRUE (cutOff.replaceWithText ("<PluginState fcut=\"0.5\"><Matrix>"));
    const auto otherXml = temp.getChildFile ("Settings.tavoriPreset");
    // Well-formed XML with a different root tag, so parsing succeeds and the tag has to be
    // checked.
    ASSERT_TRUE (otherXml.replaceWithText ("<Settings Voices=\"8\"/>"));

    const auto path = [] (const juce::File& f) { return f.getFullPathName(); };
    // Each case pairs the arguments with a piece of the message that only the intended failure
    // should give, so a run that fails for another reason does not pass.
    const struct
    {
        juce::StringArray arguments;
        juce::String message;
    } cases[] = {
        { { path (temp.getChildFile ("none.mid")), path (wav) }, path (temp.getChildFile ("none.mid")) },
        { { path (damaged), path (wav) }, "not a standard MIDI file" },
        { { path (longMidi), path (wav) }, "limited" },
        { { path (midi), path (temp.getChildFile ("no folder/out.wav")) }, "does not exist" },
        { { path (midi), path (temp.getFolder()) }, "is a folder" },
        { { "--root", path (temp.getChildFile ("no root")), path (midi), path (wav) }, "no settings root" },
        { { "--preset", path (temp.getChildFile ("none.tavoriPreset")), path (midi), path (wav) },
          "no preset file" },
        // Each says what was wrong.
        { { "--preset", path (notXml), path (midi), path (wav) },
          "is not a preset: the text holds no XML element" },
        { { "--preset", path (blank), path (midi), path (wav) },
          "is not a preset: the text holds no XML element" },
        { { "--preset", path (cutOff), path (midi), path (wav) }, "is not a preset: unmatched tags" },
        { { "--preset", path (otherXml), path (midi), path (wav) }, "is not a preset" },
        { { "--preset", path (absent), path (midi), path (wav) }, "\"no such instrument\", which is not in" },
        // An empty library has no start-up preset either.
        { { path (midi), path (wav) }, "Init.tessan" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        // The arguments are well formed here, so the code must be the one for a failed render and
        // not the one for bad usage.
        EXPECT_EQ (run (c.arguments), RenderCommand::failed);
        EXPECT_TRUE (errors.contains (c.message)) << errors;
        EXPECT_EQ (wav.loadFileAsString(), "an earlier render");
    }
    // Only out.wav itself may be there. A render that writes to a temporary .wav first has to
    // remove it when it fails.
    EXPECT_EQ (temp.getFolder().findChildFiles (juce::File::findFiles, false, "*.wav").size(), 1)
        << "no temporary file left beside the output";
}

TEST_F (OfflineRendererTest, AnOutputThatIsAnInputIsRefusedAndTheInputStays)
{
    const auto midi = writeMidi ("in.mid", twoTrackFile());
    juce::MemoryBlock before;
    ASSERT_TRUE (midi.loadFileAsData (before));
    const auto link = temp.getChildFile ("link.wav");
    ASSERT_TRUE (midi.createSymbolicLink (link, false));
    const auto hard = temp.getChildFile ("hard.wav");
    // A hard link is a second name for the same file, with no link to resolve. Comparing paths,
    // even resolved ones, would miss it; the files' identity has to be compared.
    ASSERT_EQ (::link (midi.getFullPathName().toRawUTF8(), hard.getFullPathName().toRawUTF8()), 0);
    const auto preset = temp.getChildFile ("Sound.tavoriPreset");
    ASSERT_TRUE (preset.replaceWithText ("<PluginState/>"));

    const auto path = [] (const juce::File& f) { return f.getFullPathName(); };
    // The MIDI file as its own output under the same path, under an unnormalised path, through a
    // symbolic link and through a hard link, then the preset as the output.
    const juce::StringArray cases[] = {
        { path (midi), path (midi) },
        { path (midi), path (temp.getFolder()) + "/./in.mid" },
        { path (midi), path (link) },
        { path (midi), path (hard) },
        { "--preset", path (preset), path (midi), path (preset) },
    };
    for (const auto& arguments : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        EXPECT_EQ (run (arguments), RenderCommand::failed);
        EXPECT_TRUE (errors.contains ("is the input")) << errors;
        juce::MemoryBlock after;
        ASSERT_TRUE (midi.loadFileAsData (after));
        EXPECT_EQ (after, before);
        // Replacing the link with a new file would leave the MIDI data intact but still destroy
        // the link, so it is checked separately.
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (preset.loadFileAsString(), "<PluginState/>");
    }
}

TEST_F (OfflineRendererTest, TheDefaultTailLastsUntilTheOutputIsQuiet)
{
    // Ties the numbers in the help text to the behaviour below: 2 s of quiet and the 60 s limit
    // are both checked against real lengths.
    const auto usage = RenderCommand::getUsage();
    EXPECT_TRUE (usage.contains ("until the") && usage.contains ("below -90 dBFS for 2 s, at most 60 s"))
        << usage;

    // Without a library the instrument is silent: the tail ends after the quiet stretch.
    auto& p = build();
    OfflineRenderer renderer (p);
    const auto bytes = toBytes (twoTrackFile());
    MidiPhrase phrase;
    ASSERT_TRUE (phrase.read (bytes.getData(), bytes.getSize()).wasOk());
    OfflineRenderer::Settings settings;
    settings.tailUntilQuiet = true;
    // At 44.1 kHz the 5 s are 220500 samples, exactly 2205 blocks of 100. With a size that does
    // not divide evenly, the expected length below might not be exact.
    settings.blockSize = 100;
    juce::AudioBuffer<float> output;
    ASSERT_TRUE (renderer.renderToBuffer (phrase, settings, output).wasOk());
    // Three seconds of phrase, then two of quiet, which end on a block boundary here.
    EXPECT_EQ (output.getNumSamples(), 5 * 44100);
    EXPECT_EQ (renderer.getRenderedSamples(), output.getNumSamples());
    // With tailUntilQuiet the length is an upper bound, 3 s of phrase plus the 60 s limit, and not
    // what the render above took.
    EXPECT_EQ (OfflineRenderer::getLengthInSamples (phrase, settings), 63 * 44100) << "the most it may take";
}

TEST_F (OfflineRendererTest, ARenderStopsWhenItsAudioCannotBeStored)
{
    auto& p = build();
    OfflineRenderer renderer (p);
    const auto bytes = toBytes (twoTrackFile());
    MidiPhrase phrase;
    ASSERT_TRUE (phrase.read (bytes.getData(), bytes.getSize()).wasOk());

    int blocks = 0;
    // The callback receives each rendered block and returns whether to go on. It accepts two
    // blocks and refuses the third; the count staying at 3 shows that no further block is
    // delivered after a refusal.
    const auto result = renderer.render (phrase, {},
                                         [&blocks] (const juce::AudioBuffer<float>& block)
                                         {
                                             EXPECT_EQ (block.getNumChannels(), 2);
                                             return ++blocks < 3;
                                         });
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (blocks, 3);

    // The length counts the phrase and the tail, rounded up to whole samples.
    OfflineRenderer::Settings settings;
    // 3 s of phrase plus 0.25 s of tail at 48 kHz is 3.25 * 48000 = 156000 samples. The same
    // renderer is used again, so the stopped render must leave it able to start afresh at another
    // rate.
    settings.sampleRate = 48000.0;
    settings.tailSeconds = 0.25;
    EXPECT_EQ (OfflineRenderer::getLengthInSamples (phrase, settings), 156000);
    juce::AudioBuffer<float> output;
    ASSERT_TRUE (renderer.renderToBuffer (phrase, settings, output).wasOk());
    EXPECT_EQ (output.getNumSamples(), 156000);
    EXPECT_EQ (output.getNumChannels(), 2);
}
} // namespace

// One preset refers to a whole sample, a cut one and a missing one. It is loaded first in a
// processor, then through the command, and both must name the two bad files.
TEST_F (OfflineRendererTest, DamagedAndMissingSamplesAreNamedInTheOutputAndTheProcessor)
{
    // The first start writes the library-location file; the second finds the library folder.
    build();
    processor.reset();
    auto& p = build();
    const auto instrument = p.instrumentFolder.getChildFile ("cut keys");
    ASSERT_TRUE (instrument.createDirectory());
    const auto whole = instrument.getChildFile ("1.tessanx");
    const auto cut = instrument.getChildFile ("2.tessanx");
    ASSERT_TRUE (writeSampleFile (whole, SampleFormat::flac, 1, 44100.0, 44100));
    ASSERT_TRUE (writeSampleFile (cut, SampleFormat::flac, 1, 44100.0, 44100));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (cut.loadFileAsData (bytes));
    // Keeps the first tenth of the bytes, so the file exists but most of its audio is gone.
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 10));
    // This file is never created. The preset stores the path relative to the data folder, while
    // the warning gives it in full.
    const auto gone = p.state.dataFolder.getChildFile ("Samples/Gone.wav");
    p.state.setStringParameter (INSTRUMENT_NAME, InstrumentNameScramble::scramble ("cut keys"));
    p.state.setStringParameter (SAMPLE_NAME, "Gone");
    p.state.setStringParameter (SAMPLE_LOCATION, "Samples/Gone.wav");
    const auto preset = temp.getChildFile ("Cut.tavoriPreset");
    ASSERT_TRUE (p.state.savePreset (preset));

    // The window asks its processor once the loads are over, and hears each once.
    ASSERT_TRUE (p.state.loadPreset (preset));
    juce::StringArray warnings;
    // The warnings appear only after the loads finish, so the message loop has to run meanwhile.
    // Taking them also clears them, which is why the condition keeps the result instead of asking
    // again afterwards.
    ASSERT_TRUE (runMessageLoopUntil (
        [&]
        {
            warnings = p.takeNewSampleWarnings();
            return !warnings.isEmpty();
        },
        20000));
    // Both warnings have to arrive in one go: the loop stops at the first list that is not empty.
    EXPECT_EQ (warnings.size(), 2) << warnings.joinIntoString ("\n");
    EXPECT_TRUE (warnings.joinIntoString ("\n").contains (cut.getFullPathName()));
    EXPECT_TRUE (warnings.joinIntoString ("\n").contains (gone.getFullPathName() +
                                                          " cannot be loaded: it is missing"));
    EXPECT_TRUE (p.takeNewSampleWarnings().isEmpty());
    processor.reset();

    const auto midi = writeMidi ("in.mid", twoTrackFile());
    const auto wav = temp.getChildFile ("out.wav");
    // Bad samples are warnings and not failures: the render finishes and the exit code is 0.
    EXPECT_EQ (run ({ "--preset", preset.getFullPathName(), midi.getFullPathName(), wav.getFullPathName() }),
               0)
        << errors;
    EXPECT_TRUE (errors.contains ("Warning: The sample file " + cut.getFullPathName() + " is damaged"))
        << errors;
    EXPECT_TRUE (errors.contains ("Warning: The sample file " + gone.getFullPathName() + " cannot be loaded"))
        << errors;
    // The undamaged neighbour in the same folder must not be blamed.
    EXPECT_FALSE (errors.contains (whole.getFullPathName())) << errors;
}
