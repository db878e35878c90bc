/*
 * Builds the plug-in processor on prepared folders and checks the state its constructor leaves
 * behind. The usual order is fixed: a test first writes files under settingsRoot() and
 * dataFolder(), then calls build(), then reads members directly, because the files are read while
 * the processor is constructed. The fixture keeps the current processor in `processor`, and
 * parameter(), setRanged() and setNormalised() act on that one. The tests cover the first start,
 * the search for the instrument library, the start-up preset, the saved settings, the links
 * between engine parts, and clean destruction with threads running.
 */
#include "processor/ProcessorFixture.h"

#include "Identifiers.h"
#include "InstrumentNameScramble.h"
#include "ParameterTables.h"
#include "state/FrequencyParameterType.h"
#include "state/RangeParameterType.h"
#include "state/Rounding.h"
#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "support/TestEnvironment.h"
#include "support/TestProcessor.h"
#include "ui/DravikLookAndFeel.h"

#include <cmath>

using namespace tavori::test;

namespace
{
// The process's threads named like JUCE's pool workers ("Pool"), from the
// kernel's list; -1 where there is no such list.
int countPoolThreads()
{
    // Linux lists each thread of this process as a directory here, with the thread's name in its
    // "comm" file. That file ends in a newline, hence the trim() before the comparison. A thread
    // that exits between the listing and the read gives an empty string and is simply not counted.
    const juce::File tasks ("/proc/self/task");
    if (!tasks.isDirectory())
        return -1;
    int count = 0;
    for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == "Pool")
            ++count;
    return count;
}

class ProcessorConstructionTest : public ProcessorFixture
{
protected:
    // The location file lives in a "Tavori2" folder although the product id is "Tavori3". A start
    // that finds this folder takes its default instrument folder from it, so writing this file in
    // a test also changes defaultInstrumentFolder.
    static juce::File locationFile()
    {
        return settingsRoot().getChildFile ("Tavori2").getChildFile ("Settings.xml");
    }
};
} // namespace

// With nothing on disk, every value read here is a built-in default or something the constructor
// has just written. The tests further down change one input at a time against this baseline.
TEST_F (ProcessorConstructionTest, FirstStartOnAnEmptySettingsRoot)
{
    auto& p = build();
    EXPECT_EQ (p.state.settingsRoot, settingsRoot());
    EXPECT_EQ (p.state.productId, "Tavori3");
    EXPECT_EQ (p.state.presetVersion, 1);
    EXPECT_EQ (p.state.bankName, "");
    EXPECT_EQ (p.state.presetName, "Init");
    EXPECT_EQ (p.state.dataFolder, dataFolder());
    EXPECT_EQ (p.state.presetsFolder, dataFolder().getChildFile ("Presets"));
    EXPECT_EQ (p.state.presetExtension, "tessan");
    EXPECT_TRUE (p.state.lfoNames.isEmpty());

    // The constructor creates this file itself, since nothing else has written to the settings
    // root. "0" with "Not Set" is the pair that stands for a user who has not chosen a folder.
    const auto xml = juce::parseXML (locationFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Settings");
    EXPECT_EQ (xml->getStringAttribute ("UserInstrDir"), "0");
    EXPECT_EQ (xml->getStringAttribute ("InstrumentDir"), "Not Set");

    // With no library and no chosen folder the downloader is created but left idle: it has no pool
    // and its manager thread is not running. A caller can therefore attach to it before a location
    // is known.
    EXPECT_FALSE (p.state.libraryFound);
    ASSERT_NE (p.libraryDownloader, nullptr);
    EXPECT_FALSE (p.libraryDownloader->manager.isThreadRunning()); // waits for a folder
    EXPECT_EQ (p.libraryDownloader->getPool(), nullptr);
    EXPECT_FALSE (p.libraryDownloader->done.load());
    EXPECT_EQ (p.libraryDownloader->getProgressTarget(), &p.downloadProgress);
    EXPECT_EQ (p.libraryDownloader->dataFolder, dataFolder());
    EXPECT_EQ (p.downloadProgress.load(), 0.0);

    // The first lookup finds no "Tavori2" data folder yet.
    EXPECT_EQ (p.defaultInstrumentFolder, juce::File().getChildFile ("instruments"));
    EXPECT_EQ (p.instrumentFolder, p.defaultInstrumentFolder);

    // No settings file: the saved settings change nothing.
    EXPECT_FALSE (p.mpeMode);
    // The saved-settings test moves the upper limit of 48 voices to 12, so this line guards the
    // value that applies when no settings are found.
    EXPECT_EQ (p.state.positions, nullptr);
    EXPECT_EQ (parameter (NUMBER_OF_VOICES).getRange().end, 48.0f);
}

// Walks through combinations of three facts on disk: whether the user chose a folder, whether that
// folder holds the probe folder, and whether the progress file says the download is done. Each
// case needs a fresh processor because the outcome is settled during construction.
TEST_F (ProcessorConstructionTest, LibraryOutcomesSeenByTheProcessor)
{
    const auto userFolder = settingsRoot().getChildFile ("Library");
    struct Case
    {
        const char* name;
        bool chosen, probe, done;
        bool expectFound, expectDownloader, expectRunning;
    };
    // In these cases the library counts as found when a folder is chosen and holds the probe, and
    // the download runs when it is found but not done. The downloader is absent when the download
    // is done, unless the chosen folder lacks the probe. The last case shows why: "done" is
    // recorded, yet the chosen folder is empty, so a downloader is kept idle.
    const Case cases[] = {
        { "not chosen, not done", false, false, false, false, true, false },
        { "not chosen, done", false, false, true, false, false, false },
        { "chosen with probe, not done", true, true, false, true, true, true },
        { "chosen with probe, done", true, true, true, true, false, false },
        { "chosen without probe, done", true, false, true, false, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The old processor goes first. The third case leaves a download running, and its workers
        // must have stopped before the folders are deleted and laid out again for the next case.
        processor.reset();
        settingsRoot().deleteRecursively();
        userFolder.createDirectory();
        // An empty folder with this name is enough for a chosen location to pass as a library; no
        // sample file is needed inside it.
        if (c.probe)
            userFolder.getChildFile ("bass blakk rims 808").createDirectory();
        locationFile().getParentDirectory().createDirectory();
        // The path is written even when UserInstrDir is "0". The first two cases thus also show
        // that the flag decides and that a path without it is ignored.
        locationFile().replaceWithText (juce::String ("<Settings UserInstrDir=\"") + (c.chosen ? "1" : "0") +
                                        "\" InstrumentDir=\"" + userFolder.getFullPathName() + "\"/>");
        dataFolder().createDirectory();
        dataFolder()
            .getChildFile ("LibraryDownloadCompleted.xml")
            .replaceWithText (juce::String ("<DownloadProgress Done=\"") + (c.done ? "1" : "0") + "\"/>");

        auto& p = build();
        EXPECT_EQ (p.state.libraryFound.load(), c.expectFound);
        EXPECT_EQ (p.libraryDownloader != nullptr, c.expectDownloader);
        if (p.libraryDownloader != nullptr)
        {
            // A pool exists once the download has been started, so its presence tells a running
            // downloader from a waiting one.
            EXPECT_EQ (p.libraryDownloader->getPool() != nullptr, c.expectRunning);
            EXPECT_EQ (p.libraryDownloader->instrumentFolder, p.instrumentFolder);
        }
        // The user's folder is taken over as soon as it is chosen, even in the last case, where it
        // holds no library. Failing the probe affects libraryFound but does not send the processor
        // back to the default folder.
        EXPECT_EQ (p.instrumentFolder, c.chosen ? userFolder : p.defaultInstrumentFolder);
        // The second start finds the "Tavori2" data folder.
        EXPECT_EQ (p.defaultInstrumentFolder,
                   settingsRoot().getChildFile ("Tavori2").getChildFile ("instruments"));
    }
}

// The start-up preset touches parameters, voices and instrument loading, so it can take effect
// only after those parts exist. The test writes values that differ from the defaults and follows
// them through to the engine, then checks that a host's state still overrides them.
TEST_F (ProcessorConstructionTest, TheStartUpPresetIsAppliedOnceTheEngineExists)
{
    // A library of one instrument where the second start finds it.
    const auto library = settingsRoot().getChildFile ("Tavori2");
    ASSERT_TRUE (library.getChildFile ("instruments/keys").createDirectory());
    ASSERT_TRUE (library.getChildFile ("Settings.xml")
                     .replaceWithText ("<Settings UserInstrDir=\"0\" InstrumentDir=\"Not Set\"/>"));
    ASSERT_TRUE (writeSampleFile (library.getChildFile ("instruments/keys/1.tessan"), SampleFormat::wav, 2,
                                  44100.0, 4410));

    juce::XmlElement preset ("PluginState");
    preset.setAttribute ("preset", "Bright");
    preset.setAttribute ("bank", "Keys");
    preset.setAttribute ("PresetVersion", 1);
    // Parameter attributes hold normalised values from 0 to 1, not decibels, hertz or voice
    // counts. That is why getValue() is compared with the same 0.2 and 0.9 below, while the engine
    // checks go through getRangedValue().
    preset.setAttribute (FILTER_CUTOFF, 0.2);
    preset.setAttribute (MAKEUP_GAIN, 0.9);
    preset.setAttribute (NUMBER_OF_VOICES, 0.1);
    // Presets store the instrument name in scrambled form. The load below ends in the folder
    // "instruments/keys", so the name is turned back before the folder is looked up.
    preset.setAttribute (INSTRUMENT_NAME, InstrumentNameScramble::scramble ("keys"));
    preset.setAttribute (SAMPLE_NAME, "pad");
    preset.setAttribute (SAMPLE_LOCATION, "Samples/pad.wav"); // not there: nothing loads
    preset.createNewChildElement ("Matrix");
    preset.createNewChildElement ("SeqPreset")->setAttribute ("version", 2);
    // A file with this name in the "Presets" folder is picked up at start without anyone asking
    // for it. It has to be written before build().
    const auto init = dataFolder().getChildFile ("Presets").getChildFile ("Init.tessan");
    init.getParentDirectory().createDirectory();
    ASSERT_TRUE (preset.writeTo (init));

    auto& p = build();
    // The file's own name and folder win over the attributes inside it: the preset says "Bright"
    // and "Keys", but the state reports "Init" and "Presets". The bank also proves that the file
    // was read, as it stays empty on a start without one.
    EXPECT_EQ (p.state.presetName, "Init");
    EXPECT_EQ (p.state.bankName, "Presets");

    // Its values reached the parameters and the engine...
    EXPECT_FLOAT_EQ (parameter (FILTER_CUTOFF).getValue(), 0.2f);
    EXPECT_FLOAT_EQ (parameter (MAKEUP_GAIN).getValue(), 0.9f);
    // Decibels become a linear factor as 10^(dB / 20). A setting of 2 dB, for example, gives
    // 10^0.1, about 1.259.
    const auto gain = (float) std::pow (10.0, 0.05 * (double) parameter (MAKEUP_GAIN).getRangedValue());
    EXPECT_FLOAT_EQ (p.outputGain.load(), gain);
    // The expected count is derived from the ranged value with the half-to-even rounding helper,
    // because a normalised 0.1 need not fall on a whole number of voices.
    EXPECT_EQ (p.synth.getNumVoices(),
               tessan::roundHalfToEven ((double) parameter (NUMBER_OF_VOICES).getRangedValue()));
    EXPECT_EQ (p.state.getStringParameter (SAMPLE_NAME)->value, "pad");

    // ...and its instrument loads.
    EXPECT_FALSE (p.state.instrumentMissing.load());
    EXPECT_EQ (p.instrumentWave.getFile(), library.getChildFile ("instruments/keys"));
    // The instrument loads in the background and finishes through the message loop. Waiting for
    // isBusy() alone could return while an update is still pending, and the result and children
    // would be read too early.
    ASSERT_TRUE (runMessageLoopUntil (
        [&] { return !p.instrumentWave.isBusy() && !p.instrumentWave.isUpdatePending(); }, 20000));
    EXPECT_EQ (p.instrumentWave.getLoadResult(), Wave::LoadResult::loaded);
    EXPECT_EQ (p.instrumentWave.children.size(), 1);
    EXPECT_FALSE (p.sampleLayerWave.isBusy());

    // A state restored afterwards, as a host or the stand-alone wrapper does, replaces it.
    setNormalised (FILTER_CUTOFF, 0.7f);
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    // The chunk was taken from the first processor with the cutoff at 0.7. From here on
    // parameter() reads the new processor, which has applied the start-up preset again, so the
    // cutoff is back at 0.2 until the chunk is restored. `p` must not be used after this call.
    auto& restored = build();
    EXPECT_FLOAT_EQ (parameter (FILTER_CUTOFF).getValue(), 0.2f);
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_FLOAT_EQ (parameter (FILTER_CUTOFF).getValue(), 0.7f);
    EXPECT_FLOAT_EQ (parameter (MAKEUP_GAIN).getValue(), 0.9f);
}

TEST_F (ProcessorConstructionTest, RunTimeUserInterfaceValues)
{
    auto& p = build();
    const std::pair<const char*, int> expected[] = {
        { "bottomTab", 0 },
        { "centerTab", 2 },
        { "effectTab", 0 },
        { "effect2Tab", 0 },
        { "currentEffectRackTab", 0 },
    };
    for (const auto& [key, value] : expected)
    {
        ASSERT_TRUE (p.state.values.contains (key)) << key;
        // The cast in the next check would also accept a double or a string that converts to the
        // same number, so the stored type is checked separately.
        EXPECT_TRUE (p.state.values[key].isInt()) << key;
        EXPECT_EQ ((int) p.state.values[key], value) << key;
    }
    EXPECT_EQ ((double) p.state.values["uiRatio"], 1.0);
}

// Guards both the set of parameters and their positions. Adding, dropping or moving one in only
// one of the two places makes the comparison fail at the first index that differs.
TEST_F (ProcessorConstructionTest, EveryParameterIsRegisteredInTableOrder)
{
    auto& p = build();

    // The reference registers the same tables on a bare processor. Voice parameters go in before
    // the global ones, and swapping the two calls would shift the expected indices.
    TestProcessor reference;
    // createListOfDestinations() returns a raw pointer, and the unique_ptr takes over its
    // deletion. The matrix state is put in place before the tables are run.
    std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());
    reference.state.matrixState = std::make_unique<tessan::ModulationMatrixState> (reference, *names);
    ParameterTables tables (reference.state, nullptr);
    tables.addVoiceParameters (LAYERALL);
    tables.addGlobalParameters();

    // The sizes are asserted first because the loop indexes both arrays with the count of one of
    // them.
    ASSERT_EQ (p.state.parameters.size(), reference.state.parameters.size());
    for (int i = 0; i < p.state.parameters.size(); ++i)
        EXPECT_EQ (p.state.parameters[i]->parameterID, reference.state.parameters[i]->parameterID) << i;
    ASSERT_EQ (p.state.stringParameters.size(), reference.state.stringParameters.size());
    for (int i = 0; i < p.state.stringParameters.size(); ++i)
        EXPECT_EQ (p.state.stringParameters[i]->name, reference.state.stringParameters[i]->name);
}

// Many of these checks compare addresses rather than values. Two parts that merely held equal
// copies would pass a value check here and drift apart as soon as one of them changed.
TEST_F (ProcessorConstructionTest, TheEngineIsWiredTogether)
{
    auto& p = build();

    EXPECT_EQ (p.synth.mainWindowOpen, &p.mainWindowOpen);
    EXPECT_FALSE (p.mainWindowOpen.load());
    EXPECT_FALSE (p.audioListenersEnabled.load());
    EXPECT_FALSE (p.openGLEnabled);
    EXPECT_FALSE (p.sequencerLocked);
    EXPECT_TRUE (p.limiter.isOn.load());
    EXPECT_TRUE (p.supportsMPE());
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");

    // Loads of the sample layer and the release sample suspend processing; instrument loads do not.
    EXPECT_EQ (p.sampleLayerWave.getOwner(), &p);
    EXPECT_EQ (p.releaseSampleWave.getOwner(), &p);
    EXPECT_EQ (p.instrumentWave.getOwner(), nullptr);
    EXPECT_EQ (p.synth.releasePlayer.wave, &p.releaseSampleWave);

    // The processor is the state's first listener, registered once.
    ASSERT_FALSE (p.state.listeners.isEmpty());
    EXPECT_EQ (p.state.listeners.getFirst(), &p);
    EXPECT_EQ (p.state.listeners.size(), 1);

    ASSERT_NE (p.state.matrixState, nullptr);
    EXPECT_EQ (p.state.matrixState->getNumRows(), 32);
    EXPECT_EQ (p.state.matrixState->firstGlobalDestination, 19);
    // "---" stands for no selection. It is the first source, and the fresh rows below use it as
    // source and destination name.
    EXPECT_EQ (p.state.matrixState->sourceNames,
               (juce::StringArray{ "---", "ADSR 1", "ADSR 2", "LFO 1", "LFO 2", "Expression 1",
                                   "Expression 2", "Expression 3", "Expression 4" }));
    EXPECT_EQ (p.state.matrixState->destinationNames.size(), 63);
    for (auto* row : p.state.matrixState->rows)
    {
        EXPECT_FALSE (row->enabled);
        EXPECT_EQ (row->sourceName, "---");
        EXPECT_EQ (row->destName, "---");
        EXPECT_EQ (row->modAmt, 1.0f);
    }

    // The rack shares the synthesiser's global matrix and got it before its bindings.
    ASSERT_NE (p.synth.modulationMatrix, nullptr);
    EXPECT_EQ (p.effectRack.modulationMatrix, p.synth.modulationMatrix.get());
    // The reverb's algorithms read their own inputs; the selector holds none.
    EXPECT_EQ (p.effectRack.reverb->modulationBuffers, nullptr);
    for (auto* algorithm : p.effectRack.reverb->algorithms)
        EXPECT_EQ (algorithm->modulationBuffers, p.synth.modulationMatrix->destinationBuffers);
    EXPECT_EQ (p.effectRack.delay->modulationBuffers, p.synth.modulationMatrix->destinationBuffers);
    ASSERT_NE (p.effectRack.order, nullptr);
    EXPECT_EQ (p.effectRack.order, p.state.getEffectRackOrder (EFFECT_RACK));

    // Legacy MIDI over all channels, the pitch-wheel range's default applied.
    EXPECT_TRUE (p.synth.instrument.isLegacyModeEnabled());
    // A juce::Range excludes its end, so 1 to 17 covers MIDI channels 1 to 16.
    EXPECT_EQ (p.synth.instrument.getLegacyModeChannelRange(), juce::Range<int> (1, 17));
    EXPECT_EQ (p.synth.instrument.getLegacyModePitchbendRange(), 12);
    EXPECT_FALSE (p.synth.mpeMode.load());
    EXPECT_TRUE (p.synth.isVoiceStealingEnabled());
}

// A binding carries a parameter's value into the engine. Where a member starts with a value other
// than the parameter's default, reading the default back shows that the binding has run during
// construction, without any parameter being moved.
TEST_F (ProcessorConstructionTest, TheBindingsRanOnceWithTheDefaults)
{
    auto& p = build();

    // MAKEUP_GAIN's 2 dB, not the 1.0 the member starts with.
    EXPECT_EQ (p.outputGain.load(), (float) std::pow (10.0, 0.05 * 2.0));
    EXPECT_EQ (p.balanceTarget.load(), 0.5f);
    EXPECT_EQ (p.masterDistortion.getDrive(), 1.0f);
    EXPECT_EQ (p.synth.portamentoTime.load(), 0.0f); // PORTAMENTO's default replaces the 0.5 s set first
    EXPECT_FALSE (p.synth.glideAlways.load());
    EXPECT_FALSE (p.synth.legato.load());
    EXPECT_FALSE (p.stepSequencer.isEnabled());
    EXPECT_EQ (p.stepSequencer.getNumSteps(), 16);
    EXPECT_EQ (p.stepSequencer.getArpMode(), 1);
    // The arpeggiator mode is kept in two places, the sequencer and the state's step data, and
    // both must agree after construction.
    EXPECT_EQ (p.state.sequencerSteps.arpMode, 1);
    EXPECT_FALSE (p.state.sequencerSteps.human);

    // Every voice of the first build exists and took its bindings.
    ASSERT_EQ (p.synth.getNumVoices(), 48);
    for (int i = 0; i < p.synth.getNumVoices(); ++i)
        EXPECT_FALSE (p.synth.getZelVoice (i)->mpeMode.load());

    // MPE_MODE: the synthesiser's flag and the processor's own, which does nothing.
    EXPECT_EQ (parameter (MPE_MODE).getNumCallbacks(), 2);

    // PITCH_WHEEL_RANGE gave the wheel a type over its range, at the centre.
    auto* wheelType = dynamic_cast<tessan::RangeParameterType*> (parameter (PITCH_WHEEL).getParameterType());
    ASSERT_NE (wheelType, nullptr);
    // The limits mirror the default bend range of 12 checked in the wiring test, and the
    // normalised 0.5 lies midway between them, where the wheel is at rest.
    EXPECT_EQ (wheelType->minimum, -12.0f);
    EXPECT_EQ (wheelType->maximum, 12.0f);
    EXPECT_EQ (parameter (PITCH_WHEEL).getValue(), 0.5f);

    // LFO_SYNC off: the speeds are rates over 0.04 .. 120 Hz.
    for (auto* id : { &LFO1_SPEED, &LFO2_SPEED })
    {
        auto* type = dynamic_cast<tessan::FrequencyParameterType*> (parameter (*id).getParameterType());
        ASSERT_NE (type, nullptr) << *id;
        // The type keeps its limits as base-ten logarithms: log10(0.04) is about -1.39794 and
        // log10(120) about 2.07918. The literals carry rounding. In full double precision
        // log10(120) is 2.0791812460, not 2.0791811943, so recomputing them here would break the
        // exact comparison.
        EXPECT_EQ (type->logMinimum, -1.3979400396347046);
        EXPECT_EQ (type->logMaximum, 2.07918119430542);
    }
}

// Saved settings are applied in two stages. Construction narrows the voice range and remembers the
// MPE mode, while the voices and the instrument's mode stay as built until the voice count next
// changes.
TEST_F (ProcessorConstructionTest, SavedSettingsApplyOnlyTheirRanges)
{
    dataFolder().getChildFile ("Skins").getChildFile ("Light").createDirectory();
    // The file holds XML in spite of its .txt extension. It names no skin, so "Light" is picked up
    // from the folder made above.
    dataFolder().getChildFile ("Settings.txt").replaceWithText ("<Settings Voices=\"12\" MPEMode=\"1\"/>");

    auto& p = build();
    auto& voices = parameter (NUMBER_OF_VOICES);
    EXPECT_EQ (voices.getRange().start, 1.0f);
    EXPECT_EQ (voices.getRange().end, 12.0f);
    EXPECT_EQ (voices.getValue(), 1.0f); // 48 of 48 now reads 12
    EXPECT_EQ (voices.getRangedValue(), 12.0f);
    // The voices built from the default are not rebuilt.
    EXPECT_EQ (p.synth.getNumVoices(), 48);

    // The mode is read, but the instrument stays in legacy mode until it is applied.
    EXPECT_TRUE (p.mpeMode);
    EXPECT_TRUE (p.synth.instrument.isLegacyModeEnabled());
    EXPECT_EQ (parameter (MPE_MODE).getValue(), 0.0f);

    EXPECT_EQ (p.state.skinName, "Light");
    EXPECT_EQ (p.state.positions, nullptr);
    // The test creates only the skin's folder, so this file and its contents come from the
    // constructor. It is written even though the skin provides no positions.
    const auto debug =
        dataFolder().getChildFile ("Skins").getChildFile ("Light").getChildFile ("Positions Debug.txt");
    ASSERT_TRUE (debug.existsAsFile());
    EXPECT_TRUE (debug.loadFileAsString().isNotEmpty());

    // The next voice-count change takes the saved mode and the new range.
    setRanged (NUMBER_OF_VOICES, 6.0f);
    EXPECT_EQ (p.synth.getNumVoices(), 6);
    EXPECT_FALSE (p.synth.instrument.isLegacyModeEnabled());
    // Applying the saved mode also updates the parameter, which read 0 until now, so the two no
    // longer disagree.
    EXPECT_EQ (parameter (MPE_MODE).getValue(), 1.0f);
}

TEST_F (ProcessorConstructionTest, DestroyingTheProcessorStopsARunningDownload)
{
    // The baseline is taken before build() because other parts of the test process may already own
    // pool threads. Only the difference is meaningful.
    const int before = countPoolThreads();
    if (before < 0)
        GTEST_SKIP() << "no thread list to read";

    // A located library that is not complete: the download starts at once.
    const auto userFolder = settingsRoot().getChildFile ("Library");
    // This is the "chosen with probe, not done" case from above; a missing progress file counts as
    // not done, just like one that says "0".
    userFolder.getChildFile ("bass blakk rims 808").createDirectory();
    locationFile().getParentDirectory().createDirectory();
    locationFile().replaceWithText ("<Settings UserInstrDir=\"1\" InstrumentDir=\"" +
                                    userFolder.getFullPathName() + "\"/>");

    auto& p = build();
    ASSERT_NE (p.libraryDownloader, nullptr);
    ASSERT_NE (p.libraryDownloader->getPool(), nullptr);
    // The downloader's two workers besides the expansion installer's one.
    EXPECT_GE (countPoolThreads(), before + 3);

    processor.reset();
    // The count is polled because an ended thread can stay in the kernel's list for a moment. It
    // must return exactly to the baseline, so a single leaked worker makes the wait time out.
    EXPECT_TRUE (runMessageLoopUntil ([before] { return countPoolThreads() == before; }, 15000));
}

TEST_F (ProcessorConstructionTest, ConstructionAndDestructionRepeat)
{
    // The second and third rounds start on the file the first one wrote, so both the fresh and the
    // repeated start are built and torn down without the message loop running in between.
    for (int i = 0; i < 3; ++i)
    {
        build();
        processor.reset();
    }
    EXPECT_TRUE (locationFile().existsAsFile());
}

TEST (ProcessorLookAndFeel, TheProgramsColoursReplaceTheDefault)
{
    // Constructed directly, without the fixture, because the look-and-feel does not depend on any
    // prepared folder.
    TavoriAudioProcessor processor;
    auto* lnf = dynamic_cast<DravikLookAndFeel*> (&processor.state.getLookAndFeel());
    ASSERT_NE (lnf, nullptr);
    EXPECT_EQ (lnf->state, &processor.state);
    EXPECT_EQ (lnf->findColour (tessan::TessanDefaultLookAndFeel::mainColourId), juce::Colours::azure);
    EXPECT_EQ (lnf->findColour (0x1006501), juce::Colours::black); // the colour that contrasts with azure
    // An alpha of 0xB2 is 178 of 255, about 70 per cent opaque.
    EXPECT_EQ (lnf->findColour (0x1000400), juce::Colours::azure.withAlpha ((juce::uint8) 0xB2));
    EXPECT_EQ (lnf->findColour (0x1001700), juce::Colours::transparentBlack);
}
