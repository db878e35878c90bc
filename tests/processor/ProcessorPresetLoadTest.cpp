/*
 * Checks what the processor does once a preset is in place: which samples, instrument and impulse
 * response it loads, which settings it puts right and which audio state it clears. Most tests
 * write values into the state and call presetLoaded() directly, while others save a preset and
 * load it, or pass XML to the state. Sample and instrument loads finish later, so the tests run
 * the message loop until a Wave is idle before they look at its sound. The file each Wave was
 * asked for can be read at once.
 */
#include "processor/ProcessorFixture.h"

#include "ConvolutionReverb.h"
#include "Identifiers.h"
#include "InstrumentNameScramble.h"
#include "starter_library/StarterLibraryWriter.h"
#include "support/LockProbe.h"
#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "support/WavetableFixtures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace tavori::test;

namespace
{
class ProcessorPresetLoadTest : public ProcessorFixture
{
protected:
    void SetUp() override { build(); }

    void setString (const juce::String& name, const juce::String& value) const
    {
        processor->state.setStringParameter (name, value);
    }

    // Returns false on a timeout, so callers wrap it in ASSERT_TRUE to avoid judging a load that
    // is still running.
    static bool waitUntilIdle (const Wave& wave)
    {
        return runMessageLoopUntil ([&] { return !wave.isBusy(); });
    }

    // A buffer without samples counts as no sound, so a cleared Wave may keep either form.
    static bool hasSound (const Wave& wave) { return wave.buffer != nullptr && wave.numSamples > 0; }

    // An instrument folder the loader accepts as a request; what it holds is not read here.
    static juce::File makeInstrumentFolder (const juce::File& library, const juce::String& name)
    {
        const auto folder = library.getChildFile (name);
        EXPECT_TRUE (folder.createDirectory());
        return folder;
    }

    // The state holds the instrument name in scrambled form, so a plain name set directly would be
    // read as a different one.
    void nameInstrument (const juce::String& plainName) const
    {
        setString (INSTRUMENT_NAME, InstrumentNameScramble::scramble (plainName));
    }

    // Writes 4410 samples, a tenth of a second, to keep loads quick. The checks are EXPECT and not
    // ASSERT because GoogleTest's ASSERT macros return void and cannot be used in a function that
    // returns a value.
    juce::File writeSine (const juce::File& file) const
    {
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (writeSampleFile (file, SampleFormat::wav, 2, 44100.0, 4410));
        return file;
    }

    // Needs the convolver's slot to hold a real ConvolutionReverb, as it does after build(); a
    // test that puts a probe there cannot use this.
    ConvolutionReverb& convolver() const
    {
        return *dynamic_cast<ConvolutionReverb*> (
            processor->effectRack.reverb->getAlgorithm (tessan::MultiReverb::convolver));
    }

    // Points the user's library at an empty folder of its own.
    juce::File useSeparateUserLibrary() const
    {
        const auto user = settingsRoot().getChildFile ("User Library");
        EXPECT_TRUE (user.createDirectory());
        // Only the user's folder moves. defaultInstrumentFolder stays where it was, so the two can
        // be told apart.
        processor->instrumentFolder = user;
        return user;
    }
};
} // namespace

// The name decides before the location does. "---" means no sample, and the layer is emptied
// although the location still points at a file that exists.
TEST_F (ProcessorPresetLoadTest, SampleNameDashesClearsTheLayerEvenWithALocation)
{
    auto& p = *processor;
    writeSine (dataFolder().getChildFile ("Samples").getChildFile ("Air.wav"));
    setString (SAMPLE_NAME, "Air");
    setString (SAMPLE_LOCATION, "Samples/Air.wav");
    p.presetLoaded();
    ASSERT_TRUE (waitUntilIdle (p.sampleLayerWave));
    ASSERT_TRUE (hasSound (p.sampleLayerWave));

    setString (SAMPLE_NAME, "---");
    p.presetLoaded();
    ASSERT_TRUE (waitUntilIdle (p.sampleLayerWave));
    EXPECT_FALSE (hasSound (p.sampleLayerWave));
}

TEST_F (ProcessorPresetLoadTest, SampleLocationsMayHoldSubFoldersWithEitherSeparator)
{
    auto& p = *processor;
    const auto layer = writeSine (dataFolder().getChildFile ("Samples/Pads/Air.wav"));
    const auto release = writeSine (dataFolder().getChildFile ("Samples/Release/Click.wav"));
    setString (SAMPLE_NAME, "Air");
    // A preset may carry Windows separators. They have to be turned into folders, since elsewhere
    // a backslash is an ordinary character in a file name.
    setString (SAMPLE_LOCATION, "Samples\\Pads\\Air.wav");
    setString (RELEASE_SAMPLE_NAME, "Click");
    setString (RELEASE_SAMPLE_LOCATION, "Samples/Release/Click.wav");
    p.presetLoaded();
    ASSERT_TRUE (waitUntilIdle (p.sampleLayerWave));
    ASSERT_TRUE (waitUntilIdle (p.releaseSampleWave));
    EXPECT_EQ (p.sampleLayerWave.getFile(), layer);
    EXPECT_TRUE (hasSound (p.sampleLayerWave));
    EXPECT_EQ (p.releaseSampleWave.getFile(), release);
    EXPECT_TRUE (hasSound (p.releaseSampleWave));

    // A missing file leaves the loaded sample as it is.
    setString (SAMPLE_LOCATION, "Samples/Pads/Gone.wav");
    p.presetLoaded();
    ASSERT_TRUE (waitUntilIdle (p.sampleLayerWave));
    // getFile() still gives the earlier file, so a location that cannot be found is dropped before
    // the Wave is asked to load anything.
    EXPECT_EQ (p.sampleLayerWave.getFile(), layer);
    EXPECT_TRUE (hasSound (p.sampleLayerWave));
}

// Every target file exists, so a load that does not happen is due to the location being refused
// and not to a failed lookup. The same location goes to the layer and to the release sample, as
// both must apply the rule.
TEST_F (ProcessorPresetLoadTest, SampleLocationsOutsideTheDataFolderLoadNothing)
{
    auto& p = *processor;
    const auto outside = writeSine (settingsRoot().getChildFile ("Outside.wav"));
    // The sibling's name begins with the data folder's own name. A test that only compared the
    // start of the path text would accept it, so the comparison has to end at a folder boundary.
    const auto sibling = writeSine (settingsRoot().getChildFile ("Tavori3 Evil/Evil.wav"));
    for (const juce::String& location :
         { juce::String ("../Outside.wav"), juce::String ("..\\Outside.wav"),
           juce::String ("Samples/../../Outside.wav"), outside.getFullPathName(),
           juce::String ("../Tavori3 Evil/Evil.wav"), sibling.getFullPathName() })
    {
        SCOPED_TRACE (location);
        setString (SAMPLE_NAME, "Outside");
        setString (SAMPLE_LOCATION, location);
        setString (RELEASE_SAMPLE_NAME, "Outside");
        setString (RELEASE_SAMPLE_LOCATION, location);
        p.presetLoaded();
        ASSERT_TRUE (waitUntilIdle (p.sampleLayerWave));
        ASSERT_TRUE (waitUntilIdle (p.releaseSampleWave));
        // The processor is fresh and none of the locations loads, so both Waves keep the empty
        // File through the whole loop.
        EXPECT_EQ (p.sampleLayerWave.getFile(), juce::File());
        EXPECT_EQ (p.releaseSampleWave.getFile(), juce::File());
        EXPECT_FALSE (hasSound (p.sampleLayerWave));
        EXPECT_FALSE (hasSound (p.releaseSampleWave));
    }
}

// Here the path text lies inside the data folder and only the link's target lies outside, so the
// check has to follow links before it compares.
TEST_F (ProcessorPresetLoadTest, ALinkInsideTheDataFolderThatLeadsOutLoadsNothing)
{
    auto& p = *processor;
    const auto outside = writeSine (settingsRoot().getChildFile ("Elsewhere/Outside.wav"));
    const auto link = dataFolder().getChildFile ("Samples/Out");
    ASSERT_TRUE (link.getParentDirectory().createDirectory());
    ASSERT_TRUE (outside.getParentDirectory().createSymbolicLink (link, true));
    // Shows that the file can be reached through the link. Without this, a link that did not work
    // would let the test pass for the wrong reason.
    ASSERT_TRUE (link.getChildFile ("Outside.wav").existsAsFile());

    setString (SAMPLE_NAME, "Outside");
    setString (SAMPLE_LOCATION, "Samples/Out/Outside.wav");
    p.presetLoaded();
    ASSERT_TRUE (waitUntilIdle (p.sampleLayerWave));
    EXPECT_EQ (p.sampleLayerWave.getFile(), juce::File());
    EXPECT_FALSE (hasSound (p.sampleLayerWave));

    // A link that stays inside is followed.
    const auto inside = writeSine (dataFolder().getChildFile ("Library/Pads/Air.wav"));
    // The link and its target are both below the data folder, so links as such are not refused,
    // only those that lead out.
    ASSERT_TRUE (
        inside.getParentDirectory().createSymbolicLink (dataFolder().getChildFile ("Samples/Pads"), true));
    setString (SAMPLE_NAME, "Air");
    setString (SAMPLE_LOCATION, "Samples/Pads/Air.wav");
    p.presetLoaded();
    ASSERT_TRUE (waitUntilIdle (p.sampleLayerWave));
    EXPECT_TRUE (hasSound (p.sampleLayerWave));
}

// The user's folder is searched first and the default folder second. A name found in either one
// does not count as missing.
TEST_F (ProcessorPresetLoadTest, AnInstrumentFoundOnlyInTheDefaultFolderLoadsFromThere)
{
    auto& p = *processor;
    const auto user = useSeparateUserLibrary();
    ASSERT_NE (user, p.defaultInstrumentFolder);
    const auto inDefault = makeInstrumentFolder (p.defaultInstrumentFolder, "Only Default");
    nameInstrument ("Only Default");
    p.presetLoaded();
    // Checked before the wait: the folder is chosen inside presetLoaded(), and only the reading is
    // left for later.
    EXPECT_EQ (p.instrumentWave.getFile(), inDefault);
    EXPECT_FALSE (p.state.instrumentMissing.load());
    ASSERT_TRUE (waitUntilIdle (p.instrumentWave));

    // The user's folder comes first when both hold the name.
    makeInstrumentFolder (p.defaultInstrumentFolder, "Both");
    const auto inUser = makeInstrumentFolder (user, "Both");
    nameInstrument ("Both");
    p.presetLoaded();
    EXPECT_EQ (p.instrumentWave.getFile(), inUser);
    ASSERT_TRUE (waitUntilIdle (p.instrumentWave));
}

TEST_F (ProcessorPresetLoadTest, AMissingInstrumentKeepsTheOldOneAndRaisesTheFlag)
{
    auto& p = *processor;
    const auto present = makeInstrumentFolder (p.instrumentFolder, "Present");
    nameInstrument ("Present");
    p.presetLoaded();
    ASSERT_TRUE (waitUntilIdle (p.instrumentWave));
    ASSERT_FALSE (p.state.instrumentMissing.load());

    nameInstrument ("Not There");
    p.presetLoaded();
    // The flag is set before presetLoaded() returns, and the name is kept in plain form for
    // display.
    EXPECT_TRUE (p.state.instrumentMissing.load());
    EXPECT_EQ (p.getMissingInstrumentName(), "Not There") << "the page names it";
    EXPECT_EQ (p.instrumentWave.getFile(), present);
    // Not busy right after the call means that no load was queued, so the old instrument goes on
    // playing untouched.
    EXPECT_FALSE (p.instrumentWave.isBusy());

    // The main window clears the flag once it shows the page; a found
    // instrument does not raise it again.
    p.state.instrumentMissing = false;
    nameInstrument ("Present");
    p.presetLoaded();
    EXPECT_FALSE (p.state.instrumentMissing.load());
    ASSERT_TRUE (waitUntilIdle (p.instrumentWave));
}

// An instrument name has to be a single folder name. The folders these names lead to are created
// first, so it is the form of the name that makes it count as missing. The instrument loaded
// before stays in place throughout.
TEST_F (ProcessorPresetLoadTest, HostileInstrumentNamesReadNothingAndCountAsMissing)
{
    auto& p = *processor;
    const auto present = makeInstrumentFolder (p.instrumentFolder, "Present");
    nameInstrument ("Present");
    p.presetLoaded();
    ASSERT_TRUE (waitUntilIdle (p.instrumentWave));

    // Folders that a separator or ".." would reach.
    const auto escaped = makeInstrumentFolder (p.instrumentFolder.getParentDirectory(), "Escaped");
    makeInstrumentFolder (p.instrumentFolder.getChildFile ("Present"), "Nested");
    for (const juce::String& name :
         { juce::String ("../Escaped"), juce::String ("..\\Escaped"), juce::String (".."),
           juce::String ("Present/Nested"), escaped.getFullPathName(), juce::String() })
    {
        SCOPED_TRACE (name);
        // Lowered before each name so that each one has to raise the flag itself.
        p.state.instrumentMissing = false;
        nameInstrument (name);
        p.presetLoaded();
        EXPECT_TRUE (p.state.instrumentMissing.load());
        EXPECT_EQ (p.instrumentWave.getFile(), present);
        EXPECT_FALSE (p.instrumentWave.isBusy());
    }
}

// The start note is the normalised value × 60 and the step is the value × 12. The defaults 0.4 and
// 0.25 therefore give 24 and 3, and the second pair, 36/60 and 1/12, gives 36 and 1.
TEST_F (ProcessorPresetLoadTest, TheDefaultsGiveFirstNote24AndStep3)
{
    auto& p = *processor;
    EXPECT_FLOAT_EQ (parameter (INSTRUMENT_START_NOTE).getValue(), 0.4f);
    EXPECT_FLOAT_EQ (parameter (INSTRUMENT_RANGE).getValue(), 0.25f);
    makeInstrumentFolder (p.instrumentFolder, "Present");
    nameInstrument ("Present");
    p.presetLoaded();
    // The layout is in place as soon as presetLoaded() returns, before the samples have been read.
    MultiSampleInfo info = p.instrumentWave.multiSampleInfo;
    EXPECT_EQ (info.firstNote, 24);
    EXPECT_EQ (info.noteStep, 3);
    ASSERT_TRUE (waitUntilIdle (p.instrumentWave));

    setNormalised (INSTRUMENT_START_NOTE, 36.0f / 60.0f);
    setNormalised (INSTRUMENT_RANGE, 1.0f / 12.0f);
    p.presetLoaded();
    info = p.instrumentWave.multiSampleInfo;
    EXPECT_EQ (info.firstNote, 36);
    EXPECT_EQ (info.noteStep, 1);
    ASSERT_TRUE (waitUntilIdle (p.instrumentWave));
}

// setNumberOfVoices (5) puts the synthesiser out of step with its parameters, so the load has
// something to correct. It must end at 1 voice in mono and at the parameter's 24 in poly.
TEST_F (ProcessorPresetLoadTest, MonoPolyOnGivesOneVoice)
{
    auto& p = *processor;
    setRanged (NUMBER_OF_VOICES, 24.0f);
    ASSERT_EQ (p.synth.getNumVoices(), 24);
    setNormalised (MONO_POLY, 1.0f);
    p.setNumberOfVoices (5);
    p.presetLoaded();
    EXPECT_EQ (p.synth.getNumVoices(), 1);

    setNormalised (MONO_POLY, 0.0f);
    p.setNumberOfVoices (5);
    p.presetLoaded();
    EXPECT_EQ (p.synth.getNumVoices(), 24);
}

// The preset is saved with one set of sequencer values, and then the live ones are moved
// elsewhere. A locked load keeps the live values and an unlocked load takes those of the preset.
TEST_F (ProcessorPresetLoadTest, TheSequencerLockKeepsTheSequencerSettingsAcrossALoad)
{
    auto& p = *processor;
    const auto preset = settingsRoot().getChildFile ("Sequencer.tessan");
    setNormalised (SEQ_ON, 1.0f);
    setNormalised (SEQ_SPEED, 0.75f);
    setNormalised (SEQ_STEPS, 0.5f);
    setNormalised (SEQ_ARP_MODE, 1.0f);
    ASSERT_TRUE (p.state.savePreset (preset));

    const juce::String ids[] = { SEQ_ON, SEQ_SPEED, SEQ_STEPS, SEQ_ARP_MODE };
    setNormalised (SEQ_ON, 0.0f);
    setNormalised (SEQ_SPEED, 0.25f);
    setNormalised (SEQ_STEPS, 0.0f);
    setNormalised (SEQ_ARP_MODE, 0.0f);
    float kept[4];
    for (int i = 0; i < 4; ++i)
        kept[i] = parameter (ids[i]).getValue();

    p.sequencerLocked = true;
    ASSERT_TRUE (p.state.loadPreset (preset));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (parameter (ids[i]).getValue(), kept[i]) << ids[i];
        // The lock on the single parameters lasts only for the load. If it stayed on, later
        // changes to them would have no effect.
        EXPECT_FALSE (parameter (ids[i]).valueLocked) << ids[i];
    }
    // A parameter outside the four must not be left locked either.
    EXPECT_FALSE (parameter (SPARE_6).valueLocked);

    p.sequencerLocked = false;
    ASSERT_TRUE (p.state.loadPreset (preset));
    EXPECT_FLOAT_EQ (parameter (SEQ_ON).getValue(), 1.0f);
    EXPECT_FLOAT_EQ (parameter (SEQ_ARP_MODE).getValue(), 1.0f);
    // Speed and steps are only required to differ from the kept values, so the check does not
    // depend on how they round.
    EXPECT_NE (parameter (SEQ_SPEED).getValue(), kept[1]);
    EXPECT_NE (parameter (SEQ_STEPS).getValue(), kept[2]);
}

// The waveform drawn in the editor is turned into the LFO's table only when the edited flag is
// "1". Both LFOs are tested, because each has its own flag, table and waveform.
TEST_F (ProcessorPresetLoadTest, EditedLfoShapesRebuildTheirTables)
{
    auto& p = *processor;
    const struct
    {
        const juce::String& edited;
        const juce::String& table;
        const juce::String& waveform;
    } lfos[] = { { LFO1_WAS_EDITED, LFO1_WAVETABLE, LFO1_EDIT_WAVEFORM },
                 { LFO2_WAS_EDITED, LFO2_WAVETABLE, LFO2_EDIT_WAVEFORM } };

    for (const auto& lfo : lfos)
    {
        SCOPED_TRACE (lfo.edited);
        auto* table = p.state.getWavetable (lfo.table);
        auto* waveform = p.state.getFloatArray (lfo.waveform);
        ASSERT_NE (table, nullptr);
        ASSERT_NE (waveform, nullptr);
        // One period of a sine drawn in the editor.
        for (int i = 0; i < waveform->getSize(); ++i)
            waveform->setValue (
                i, (float) std::sin (juce::MathConstants<double>::twoPi * i / waveform->getSize()));

        // Measures how close the table's shape is to a sine, whatever its level. A table of 0.5 ×
        // sine has dot = 0.5 E and energy 0.25 E against the sine's E, which gives 0.5 / sqrt
        // (0.25) = 1. A silent table returns 0 instead of dividing by zero.
        const auto correlationWithSine = [table]
        {
            double dot = 0.0, tableEnergy = 0.0, sineEnergy = 0.0;
            for (int i = 0; i < table->size; ++i)
            {
                const double s = std::sin (juce::MathConstants<double>::twoPi * i / table->size);
                dot += table->data[i] * s;
                tableEnergy += (double) table->data[i] * table->data[i];
                sineEnergy += s * s;
            }
            return tableEnergy > 0.0 ? dot / std::sqrt (tableEnergy * sineEnergy) : 0.0;
        };

        setString (lfo.edited, "0");
        const double before = correlationWithSine();
        p.presetLoaded();
        EXPECT_DOUBLE_EQ (correlationWithSine(), before);
        // The table must not look like a sine beforehand, or the check after the rebuild would
        // prove nothing.
        ASSERT_LT (before, 0.99);

        setString (lfo.edited, "1");
        p.presetLoaded();
        EXPECT_GT (correlationWithSine(), 0.99);
    }
}

// An edited LFO takes its shape from the drawn waveform, so reading the table file named by the
// preset would overwrite it. The skip flag that prevents this must be down again after the load,
// or the user could no longer choose a table.
TEST_F (ProcessorPresetLoadTest, AnEditedLfoSkipsThePresetsTableFileOnlyDuringThatLoad)
{
    auto& p = *processor;
    writeFile (dataFolder().getChildFile ("LFOs").getChildFile ("SAW.wav"), makeWav (sawWave (2048)));
    auto* table = p.state.getWavetable (LFO1_WAVETABLE);
    ASSERT_NE (table, nullptr);

    // Starts from the processor's own state and changes two attributes, so the rest of the preset
    // is valid and stays the same.
    auto preset = p.state.convertStateToXml();
    ASSERT_NE (preset, nullptr);
    preset->setAttribute (LFO1_WAVETABLE, "SAW.wav");
    preset->setAttribute (LFO1_WAS_EDITED, "1");

    const auto nameBefore = table->tableName;
    p.state.updateStateFromXML (preset.get());
    // The drawn shape stood in for the file, which was never read.
    EXPECT_EQ (table->tableName, nameBefore);
    EXPECT_FALSE (table->loaded);
    EXPECT_FALSE (table->loaded2);
    // The load is over: a table chosen afterwards loads again.
    EXPECT_FALSE (table->skipFileLoads);
    // The preset names the file with its extension and this call without it. Both end in the table
    // name "SAW".
    table->updateTableFromFile (juce::String ("SAW"), false);
    EXPECT_EQ (table->tableName, "SAW");
    EXPECT_TRUE (table->loaded && table->loaded2);

    // Not edited: the preset's file is read.
    table->tableName = {};
    preset->setAttribute (LFO1_WAS_EDITED, "0");
    // The table name was emptied just before, so finding "SAW" again shows that this load read the
    // file.
    p.state.updateStateFromXML (preset.get());
    EXPECT_EQ (table->tableName, "SAW");
}

// The wheel's position belongs to the player's hand and not to the sound, so a load puts it back
// to the middle, 0.5.
TEST_F (ProcessorPresetLoadTest, ThePitchWheelIsCentredAfterALoad)
{
    auto& p = *processor;
    setNormalised (PITCH_WHEEL, 0.9f);
    p.presetLoaded();
    EXPECT_FLOAT_EQ (parameter (PITCH_WHEEL).getValue(), 0.5f);
}

// The impulse response is handed over when the instrument has finished loading, and only if the
// convolver is selected. The test runs the same load under two algorithms and compares how many
// impulse responses the convolver was given.
TEST_F (ProcessorPresetLoadTest, TheImpulseResponseFollowsTheInstrumentOnlyWithTheConvolver)
{
    auto& p = *processor;
    makeInstrumentFolder (p.instrumentFolder, "Present");
    nameInstrument ("Present");
    setString (REVERB_IR_NAME, "Big Hall");
    // This file is not created. The test checks which file the convolver is given, not what is
    // read from it.
    const auto expected = dataFolder().getChildFile ("Impulse Responses").getChildFile ("Big Hall.wav");

    // Counts the instrument holder's end-of-load calls, which reach the
    // processor in the same dispatch.
    struct LoadCounter : Wave::Listener
    {
        void sampleFinishedLoading() override { ++calls; }
        int calls = 0;
    } counter;
    p.instrumentWave.addListener (&counter);

    setRanged (REVERB_ALGORITHM, 1.0f); // "Plate"
    ASSERT_EQ (p.effectRack.reverb->getSelectedAlgorithm(), 0);
    // Taken before the load as a baseline, since selecting an algorithm or building the processor
    // may already have given the convolver one.
    auto given = convolver().impulseResponsesGiven;
    p.presetLoaded();
    ASSERT_TRUE (waitUntilIdle (p.instrumentWave));
    // An idle Wave does not yet mean that its listeners have been told, so the test also waits for
    // the counter. Otherwise the unchanged number below could simply have been read too early.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return counter.calls == 1; }, 10000));
    EXPECT_EQ (convolver().impulseResponsesGiven, given);

    setRanged (REVERB_ALGORITHM, 4.0f); // "Convolver"
    ASSERT_EQ (p.effectRack.reverb->getSelectedAlgorithm(), tessan::MultiReverb::convolver);
    given = convolver().impulseResponsesGiven;
    p.presetLoaded();
    ASSERT_TRUE (waitUntilIdle (p.instrumentWave));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return counter.calls == 2; }, 10000));
    // Exactly one more: the load must neither skip the hand-over nor repeat it. The instrument is
    // the same as before, yet it goes through a full load again.
    EXPECT_EQ (convolver().impulseResponsesGiven, given + 1);
    EXPECT_EQ (convolver().impulseResponse, expected);
    // The counter is on the stack and the processor outlives it, so it has to be removed here.
    p.instrumentWave.removeListener (&counter);
}

// An empty File given to the convolver means the built-in impulse response. The name must be a
// plain file name: even "Halls/Big", which stays inside the folder, is refused, unlike sample
// locations, which may hold sub-folders.
TEST_F (ProcessorPresetLoadTest, HostileImpulseResponseNamesFallBackToTheBuiltInOne)
{
    auto& p = *processor;
    setRanged (REVERB_ALGORITHM, 4.0f);
    for (const juce::String& name : { juce::String ("../../Outside"), juce::String ("Halls/Big"),
                                      juce::String ("..\\Outside"), juce::String ("/etc/passwd") })
    {
        SCOPED_TRACE (name);
        setString (REVERB_IR_NAME, name);
        // Calls the end-of-load handler directly, so no instrument has to be loaded for each name.
        p.sampleFinishedLoading();
        EXPECT_EQ (convolver().impulseResponse, juce::File());
    }
    // A plain name still leads to its file after the refused ones, so falling back leaves nothing
    // behind.
    setString (REVERB_IR_NAME, "Small Room");
    p.sampleFinishedLoading();
    EXPECT_EQ (convolver().impulseResponse,
               dataFolder().getChildFile ("Impulse Responses").getChildFile ("Small Room.wav"));
}

// The scramble is an XOR with a repeating key, so the same function both hides and restores the
// text. It needs no processor, which is why this is a plain TEST.
TEST (InstrumentNameScrambleTest, DecryptTwiceGivesTheOriginalBytes)
{
    const std::string key = InstrumentNameScramble::key();
    ASSERT_EQ (key.size(), 6u);
    for (const juce::String& text :
         { juce::String ("keys soft tines"), juce::String(),
           juce::String (juce::CharPointer_UTF8 ("Kl\xc3\xa4nge \xc3\x96l \xe9\x9f\xb3")) })
    {
        // The work is done on UTF-8 bytes and not on characters, so the length must be compared in
        // bytes; an accented letter takes two of them.
        const auto bytes = text.toStdString();
        const auto scrambled = TavoriAudioProcessor::decrypt (bytes, key);
        EXPECT_EQ (scrambled.size(), bytes.size());
        // An empty text scrambles to an empty text, so it cannot differ from its original.
        if (!bytes.empty())
        {
            EXPECT_NE (scrambled, bytes);
        }
        EXPECT_EQ (TavoriAudioProcessor::decrypt (scrambled, key), bytes);
        // Through a juce::String, as the preset carries it.
        EXPECT_EQ (InstrumentNameScramble::descramble (InstrumentNameScramble::scramble (text)), text);
    }
    // A key longer than the text uses its first bytes only.
    EXPECT_EQ (TavoriAudioProcessor::decrypt ("ab", "\x01\x02\x03\x04"), std::string ("\x60\x60"));
    // The one-byte key repeats: 0x61, 0x62 and 0x63 each XOR 0x01 give 0x60, 0x63 and 0x62. In the
    // line above, 0x61 ^ 0x01 and 0x62 ^ 0x02 both give 0x60.
    EXPECT_EQ (TavoriAudioProcessor::decrypt ("abc", "\x01"), std::string ("\x60\x63\x62"));
}

// The range of a row's amount depends on its destination: -48 to 48 in whole steps for the master
// pitch and -24 to 24 for the LFO speed. The test overwrites both ranges with -1 to 1 and expects
// the load to work them out again from the destinations.
TEST_F (ProcessorPresetLoadTest, ALoadGivesTheFirstSixteenRowsTheirAmountRanges)
{
    auto& p = *processor;
    auto& matrix = *p.state.matrixState;
    const int masterPitch = matrix.destinationNames.indexOf ("Master Pitch");
    const int lfo1Speed = matrix.destinationNames.indexOf ("LFO 1 Speed");
    // indexOf returns -1 for an unknown name, which must not be passed on as a destination.
    ASSERT_GE (masterPitch, 0);
    ASSERT_GE (lfo1Speed, 0);
    matrix.setDestinationForRow (0, masterPitch, "Master Pitch");
    matrix.setDestinationForRow (1, lfo1Speed, "LFO 1 Speed");
    setNormalised (LFO1_OSC, 1.0f);

    auto& row1 = parameter (p.parameterTables->rowAmountIds[0]);
    auto& row2 = parameter (p.parameterTables->rowAmountIds[1]);
    // Ranges set elsewhere are put right by the load.
    row1.setRange (-1.0f, 1.0f, 0.0f, 1.0f);
    row2.setRange (-1.0f, 1.0f, 0.0f, 1.0f);
    p.presetLoaded();
    EXPECT_FLOAT_EQ (row1.getRange().start, -48.0f);
    EXPECT_FLOAT_EQ (row1.getRange().end, 48.0f);
    EXPECT_FLOAT_EQ (row1.getRange().interval, 1.0f);
    EXPECT_FLOAT_EQ (row2.getRange().start, -24.0f);
    EXPECT_FLOAT_EQ (row2.getRange().end, 24.0f);
    // The row keeps its own copy of the amount, which has to be renewed when the range changes,
    // because the same normalised value now means a different amount.
    EXPECT_FLOAT_EQ (matrix.getRow (0)->modAmt, row1.getRangedValue());
}

// Runs the whole path from an installed library through a saved and reloaded preset to audible
// output, so it covers how the steps fit together more than any single one.
TEST_F (ProcessorPresetLoadTest, APresetNamingAStarterInstrumentLoadsItAndPlays)
{
    // The first processor is dropped so that the library is on disk before the next one is built.
    // References to the old one are invalid from here on.
    processor.reset();
    const tavori::starter::StarterLibraryWriter writer (settingsRoot());
    const auto report = writer.write (false);
    ASSERT_EQ (report.outcome, tavori::starter::StarterLibraryWriter::Outcome::installed)
        << report.messages.joinIntoString ("\n");
    auto& p = build();

    // The preset stores the name scrambled and the layout {36, 3} normalised.
    nameInstrument ("keys soft tines");
    setNormalised (INSTRUMENT_START_NOTE, 36.0f / 60.0f);
    setNormalised (INSTRUMENT_RANGE, 3.0f / 12.0f);
    const auto preset = settingsRoot().getChildFile ("Tines.tessan");
    ASSERT_TRUE (p.state.savePreset (preset));
    // Name and start note are moved away after saving, so the values found later can only come
    // from the preset.
    nameInstrument ("something else");
    setNormalised (INSTRUMENT_START_NOTE, 0.0f);

    ASSERT_TRUE (p.state.loadPreset (preset));
    EXPECT_FALSE (p.state.instrumentMissing.load());
    EXPECT_EQ (p.instrumentWave.getFile(), p.instrumentFolder.getChildFile ("keys soft tines"));
    // This load reads a real set of samples, so it gets up to 30 seconds.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !p.instrumentWave.isBusy(); }, 30000));
    // Being idle does not tell success from failure, so the result is checked as well.
    ASSERT_EQ (p.instrumentWave.getLoadResult(), Wave::LoadResult::loaded);
    const MultiSampleInfo info = p.instrumentWave.multiSampleInfo;
    EXPECT_EQ (info.firstNote, 36);
    EXPECT_EQ (info.noteStep, 3);

    p.prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi;
    // Note 48 lies on the layout, four steps of 3 above the first note 36.
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
    double energy = 0.0;
    // Forty blocks of 512 samples are about 0.46 s, which leaves room for a slow attack before the
    // energy is judged.
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (x));
                energy += (double) x * x;
            }
    }
    EXPECT_GT (energy, 1.0e-3);
}

namespace
{
// Stands in for the selected reverb algorithm and notes how it was reset.
class ResetProbe : public tessan::ReverbBase
{
public:
    explicit ResetProbe (const juce::CriticalSection& lockToCheck)
        : tessan::ReverbBase ("Plate")
        , callbackLock (lockToCheck)
    {
    }
    // lockHeld can only go from true to false, so a single reset without the callback lock is
    // remembered. It also stays true if no reset happens, which is why the test checks the count
    // too. Both are atomic because the load runs on a thread of its own.
    void reset() override
    {
        ++resets;
        lockHeld = lockHeld && isLockHeldElsewhere (callbackLock);
    }

    const juce::CriticalSection& callbackLock;
    std::atomic<int> resets{ 0 };
    std::atomic<bool> lockHeld{ true };
};

// Takes the filter's lock for the read, since another thread may be clearing it. A juce::SpinLock
// is not re-entrant, so calling this for a filter the same thread already holds would hang.
bool eqFilterIsClear (MultiEQ& eq, int index)
{
    auto& f = eq.filters[index];
    const juce::SpinLock::ScopedLockType sl (f.lock);
    return f.state1 == 0.0f && f.state2 == 0.0f;
}
} // namespace

// Fills the effects with recognisable non-zero history, loads a preset on a second thread and
// checks that the history is gone. Holding one filter's lock meanwhile shows that the load waits
// for it instead of writing past it.
TEST_F (ProcessorPresetLoadTest, ALoadClearsTheEffectsRunningStateUnderTheLocks)
{
    auto& p = *processor;
    p.prepareToPlay (44100.0, 512);
    auto& rack = p.effectRack;
    auto& reverb = *rack.reverb;
    auto* probe = new ResetProbe (p.getCallbackLock());
    // The array takes ownership of the probe and deletes the algorithm that was in the selected
    // slot.
    reverb.algorithms.set (reverb.getSelectedAlgorithm(), probe);

    // Audio history in every effect that keeps some.
    auto& delay = *rack.delay;
    // prepareToPlay has to have sized the lines. With empty ones the all_of checks at the end
    // would pass without testing anything.
    ASSERT_FALSE (delay.lineLeft.empty());
    std::fill (delay.lineLeft.begin(), delay.lineLeft.end(), 0.5f);
    std::fill (delay.lineRight.begin(), delay.lineRight.end(), -0.5f);
    delay.indexLeft = 17;
    delay.indexRight = 3;
    delay.dampingStateLeft = delay.dampingStateRight = 0.25f;
    delay.lowCutStateLeft = delay.lowCutStateRight = 0.125f;
    auto& eq = *rack.eq;
    for (auto& f : eq.filters)
        f.state1 = f.state2 = 1.0f;
    auto& phaser = *rack.phaser;
    for (auto& stage : phaser.stages)
        stage.coefficient = stage.state = 0.75f;
    phaser.lastOutput = 0.5f;
    phaser.lfoAngle = 1.25f;
    auto& compressor = *rack.compressor;
    // The same guard as for the delay: a buffer without samples would count as silent.
    ASSERT_GT (compressor.lookAheadBuffer.getNumSamples(), 0);
    for (int ch = 0; ch < compressor.lookAheadBuffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (compressor.lookAheadBuffer.getWritePointer (ch), 0.5f,
                                           compressor.lookAheadBuffer.getNumSamples());
    compressor.lookAheadIndex = 9;

    const auto preset = settingsRoot().getChildFile ("Effects.tessan");
    ASSERT_TRUE (p.state.savePreset (preset));

    // One EQ filter stays locked, as during a coefficient update: the load
    // does not touch it until it is free.
    constexpr int lockedFilter = 5;
    std::atomic<bool> loaded{ false };
    {
        // Held by this thread, so the load has to run on another one; here it would wait for a
        // lock that could not be released.
        const juce::SpinLock::ScopedLockType held (eq.filters[lockedFilter].lock);
        std::thread loader (
            [&]
            {
                p.state.loadPreset (preset);
                loaded = true;
            });
        // In whatever order the filters are cleared, one besides the held one is.
        const bool anotherCleared = runMessageLoopUntil (
            [&]
            {
                // The index is compared first, so eqFilterIsClear is not called for the filter
                // this thread holds.
                for (int i = 0; i < MultiEQ::numFilters; ++i)
                    if (i != lockedFilter && eqFilterIsClear (eq, i))
                        return true;
                return false;
            },
            eventTimeoutMs);
        // Tested while the filter is still held, so that the thread can go on
        // either way.
        const bool lockedFilterUntouched = eq.filters[lockedFilter].state1 == 1.0f;
        // Taken before the lock is released. Still not loaded at this point means that the load is
        // waiting for the held filter.
        const bool loadWaited = !loaded.load();
        {
            // Gives the lock up for the length of the join, so the loader can finish, and takes it
            // back afterwards, so that the outer guard releases a lock it really holds.
            const juce::SpinLock::ScopedUnlockType release (eq.filters[lockedFilter].lock);
            loader.join();
        }
        // The results are checked only after the join. A failed ASSERT before it would leave the
        // function with a joinable thread, and destroying that ends the program.
        EXPECT_TRUE (anotherCleared);
        EXPECT_TRUE (lockedFilterUntouched);
        EXPECT_TRUE (loadWaited);
    }
    EXPECT_TRUE (loaded.load());
    // Now includes the filter that was held, so the load came back to it and did not skip it.
    for (int i = 0; i < MultiEQ::numFilters; ++i)
        EXPECT_TRUE (eqFilterIsClear (eq, i)) << i;

    EXPECT_GE (probe->resets.load(), 1);
    EXPECT_TRUE (probe->lockHeld.load());
    EXPECT_TRUE (
        std::all_of (delay.lineLeft.begin(), delay.lineLeft.end(), [] (float s) { return s == 0.0f; }));
    EXPECT_TRUE (
        std::all_of (delay.lineRight.begin(), delay.lineRight.end(), [] (float s) { return s == 0.0f; }));
    EXPECT_EQ (delay.indexLeft, 0);
    EXPECT_EQ (delay.indexRight, 0);
    EXPECT_EQ (delay.dampingStateLeft, 0.0f);
    EXPECT_EQ (delay.dampingStateRight, 0.0f);
    EXPECT_EQ (delay.lowCutStateLeft, 0.0f);
    EXPECT_EQ (delay.lowCutStateRight, 0.0f);
    for (auto& stage : phaser.stages)
    {
        EXPECT_EQ (stage.coefficient, 0.0f);
        EXPECT_EQ (stage.state, 0.0f);
    }
    // The phaser's feedback sample and LFO are not history the load clears.
    EXPECT_EQ (phaser.lastOutput, 0.5f);
    EXPECT_EQ (phaser.lfoAngle, 1.25f);
    // The magnitude is the highest level over all channels, so 0 means that every sample is
    // silent.
    EXPECT_EQ (compressor.lookAheadBuffer.getMagnitude (0, compressor.lookAheadBuffer.getNumSamples()), 0.0f);
    EXPECT_EQ (compressor.lookAheadIndex, 0);
}

// The load must call some parameters' bindings even when their values have not changed. One list
// covers the bound functions, the other the bound combo boxes, and each is checked for its order
// and for the absence of extra calls.
TEST_F (ProcessorPresetLoadTest, ALoadRefreshesTheBandwidthsAndDelaySpeedsInOrder)
{
    auto& p = *processor;
    // The order here is the expected call order: the four bandwidths, then the left and right
    // delay speeds.
    const juce::String* const audioSectionIds[] = { &EQ_BAND1_BANDWIDTH, &EQ_BAND2_BANDWIDTH,
                                                    &EQ_BAND3_BANDWIDTH, &EQ_BAND4_BANDWIDTH,
                                                    &DELAY_LEFT_SPEED,   &DELAY_RIGHT_SPEED };
    const juce::String* const componentIds[] = { &DELAY_LEFT_SPEED, &DELAY_RIGHT_SPEED, &EQ_BAND1_TYPE,
                                                 &EQ_BAND2_TYPE,    &EQ_BAND3_TYPE,     &EQ_BAND4_TYPE };

    // Each widget the load refreshes, standing elsewhere, reports its move.
    struct Moves : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox* box) override { boxes.push_back (box); }
        std::vector<juce::ComboBox*> boxes;
    } moves;
    juce::OwnedArray<juce::ComboBox> boxes;
    for (auto* id : componentIds)
    {
        auto* box = boxes.add (new juce::ComboBox());
        for (int item = 1; item <= 21; ++item)
            box->addItem (juce::String (item), item);
        p.state.bind (*id, box);
    }
    // Lets updates queued by bind arrive now, so that they do not move the boxes again later or
    // count as the load's work.
    pumpMessages (50);
    for (auto* box : boxes)
    {
        // 999 is not among the items 1 to 21, so being set to a listed item is a change that the
        // box reports. The move itself sends no notification.
        box->setSelectedId (999, juce::dontSendNotification);
        box->addListener (&moves);
    }
    // Bound after the boxes, so that only the load's calls count.
    std::vector<juce::String> called;
    for (auto* id : audioSectionIds)
        p.state.bindToFunction (
            *id, [&called, id] (float) { called.push_back (*id); }, false);

    const auto preset = settingsRoot().getChildFile ("Same.tessan");
    ASSERT_TRUE (p.state.savePreset (preset));
    ASSERT_TRUE (p.state.loadPreset (preset));

    // The preset holds the values already, so only the refreshes call back.
    std::vector<juce::String> expected;
    for (auto* id : audioSectionIds)
        expected.push_back (*id);
    // Comparing the whole list checks the order and also that each of the six was called exactly
    // once.
    EXPECT_EQ (called, expected);

    // Box changes arrive through the message loop. The test waits for enough of them, then runs
    // the loop a little longer, so that a surplus one would break the exact count below.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return moves.boxes.size() >= (size_t) boxes.size(); }));
    pumpMessages (50);
    ASSERT_EQ (moves.boxes.size(), (size_t) boxes.size());
    for (int i = 0; i < boxes.size(); ++i)
    {
        EXPECT_EQ (moves.boxes[(size_t) i], boxes[i]) << *componentIds[i];
        EXPECT_NE (boxes[i]->getSelectedId(), 999) << *componentIds[i];
    }

    // The boxes are destroyed before the fixture's processor, so the parameters have to let go of
    // them first.
    for (auto* id : componentIds)
        parameter (*id).unbindComponents();
    // The bound functions hold a reference to the local list, so the processor is destroyed while
    // that list still exists.
    processor.reset();
}
