/*
 * Runs the starter library writer against the fixture's settings root and checks what ends up in
 * the data folder and what a real processor makes of it. The list from StarterPresets is the
 * expected side: each entry's relative path is resolved against the data folder, and its flags say
 * which samples a load must bring in. Tests that look at the processor write the library first and
 * build afterwards, so that it starts with the files on disk. The later tests call the writer on a
 * data folder they have altered and read its report.
 */
#include "processor/ProcessorFixture.h"

#include "offline_renderer/OfflineRenderer.h"
#include "starter_library/AtmosphereSynth.h"
#include "starter_library/ReleaseThumpSynth.h"
#include "starter_library/StarterLibraryWriter.h"
#include "starter_library/StarterPresets.h"

#include <set>

using namespace tavori::test;
using tavori::render::OfflineRenderer;
using tavori::starter::StarterLibraryWriter;
using tavori::starter::StarterPresets;
using Outcome = StarterLibraryWriter::Outcome;

namespace
{
class StarterPresetsTest : public ProcessorFixture
{
protected:
    void install (bool force = false)
    {
        // Without force the writer may keep files that are already there; with force it writes
        // them again. A failed assertion leaves only this helper, and the joined messages tell
        // which file was the trouble.
        const auto report = writer.write (force);
        ASSERT_EQ (report.outcome, Outcome::installed) << report.messages.joinIntoString ("\n");
    }

    static juce::File presetFile (const StarterPresets::Preset& preset)
    {
        return dataFolder().getChildFile (preset.relativePath);
    }

    // Base classes are constructed before members, so settingsRoot() can already be used here.
    const StarterLibraryWriter writer{ settingsRoot() };
};

TEST_F (StarterPresetsTest, EveryPresetLoadsItsInstrumentWithItsLayoutAndItsSamples)
{
    install();
    auto& p = build();
    OfflineRenderer renderer (p);
    const auto instruments = StarterLibraryWriter::makeInstruments();
    const auto atmosphere =
        dataFolder().getChildFile ("Samples").getChildFile (tavori::starter::AtmosphereSynth::fileName);
    const auto release = dataFolder()
                             .getChildFile ("Release Samples")
                             .getChildFile (tavori::starter::ReleaseThumpSynth::fileName);

    // A set, so two presets on one instrument count once and its size can be compared with the
    // number of instruments after the loop.
    std::set<juce::String> instrumentsPlayed;
    for (const auto& preset : StarterPresets::getPresets())
    {
        SCOPED_TRACE (preset.relativePath);
        const auto file = presetFile (preset);
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("PluginState"));
        // Both names come from the path: "Presets/ALL/Keys/Soft Tines.tavoriPreset" must carry the
        // preset "Soft Tines" and the bank "Keys", while "Presets/Init.tessan" gives "Init" and
        // "Presets".
        EXPECT_EQ (xml->getStringAttribute ("preset"), file.getFileNameWithoutExtension());
        EXPECT_EQ (xml->getStringAttribute ("bank"), file.getParentDirectory().getFileName());

        const auto loaded = renderer.loadPreset (file);
        ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
        EXPECT_EQ (p.state.presetName, file.getFileNameWithoutExtension());
        EXPECT_EQ (p.instrumentWave.getFile(), p.instrumentFolder.getChildFile (preset.instrumentFolder));
        const MultiSampleInfo info = p.instrumentWave.multiSampleInfo;
        // The preset names its instrument by folder, so the layout to compare with is looked up by
        // that folder name.
        for (const auto& instrument : instruments)
            if (instrument->getFolderName() == preset.instrumentFolder)
            {
                EXPECT_EQ (info.firstNote, instrument->getFirstNote());
                EXPECT_EQ (info.noteStep, instrument->getNoteStep());
                EXPECT_EQ (p.instrumentWave.children.size(), instrument->getNumFiles());
            }
        instrumentsPlayed.insert (preset.instrumentFolder);

        if (preset.usesAtmosphere)
        {
            EXPECT_EQ (p.sampleLayerWave.getFile(), atmosphere);
            EXPECT_EQ (p.sampleLayerWave.getLoadResult(), Wave::LoadResult::loaded);
        }
        else
        {
            // One processor loads all the presets in turn, so a sample left over from an earlier
            // preset would still have its buffer here.
            EXPECT_EQ (p.sampleLayerWave.buffer, nullptr) << "\"---\" clears the layer";
        }
        if (preset.usesReleaseSample)
        {
            EXPECT_EQ (p.releaseSampleWave.getFile(), release);
            EXPECT_EQ (p.releaseSampleWave.getLoadResult(), Wave::LoadResult::loaded);
        }
        else
        {
            EXPECT_EQ (p.releaseSampleWave.buffer, nullptr);
        }
    }
    EXPECT_EQ (instrumentsPlayed.size(), instruments.size()) << "every instrument has a preset";
}

TEST_F (StarterPresetsTest, ThePresetFoldersHoldTheStartUpPresetAndOneBankPerKindOfSound)
{
    install();
    const auto presets = StarterPresets::getPresets();
    ASSERT_FALSE (presets.empty());
    EXPECT_EQ (presets.front().relativePath, "Presets/Init.tessan");

    // Sets make the order of the directory listing irrelevant, and comparing them whole fails on a
    // missing file as well as on an extra one. The search takes files of any extension at any
    // depth, so leftovers are found too.
    std::set<juce::String> expected, found;
    for (const auto& preset : presets)
        expected.insert (preset.relativePath);
    const auto data = dataFolder();
    for (const auto& file : data.getChildFile ("Presets").findChildFiles (juce::File::findFiles, true, "*"))
        found.insert (file.getRelativePathFrom (data));
    EXPECT_EQ (found, expected) << "nothing left under a staging name";

    juce::StringArray banks;
    for (const auto& bank :
         data.getChildFile ("Presets/ALL").findChildFiles (juce::File::findDirectories, false))
    {
        banks.add (bank.getFileName());
        EXPECT_GE (bank.findChildFiles (juce::File::findFiles, false, "*.tavoriPreset").size(), 2)
            << bank.getFileName();
    }
    // The order in which directories are found is not fixed, so the names are sorted before the
    // comparison.
    banks.sort (true);
    EXPECT_EQ (banks, juce::StringArray ({ "Bass", "Keys", "Pads" }));

    // The state lists the start-up preset, and the bank presets are no start-up presets.
    auto& p = build();
    EXPECT_EQ (p.state.presetList, juce::Array<juce::File> ({ data.getChildFile ("Presets/Init.tessan") }));
}

TEST_F (StarterPresetsTest, APresetTheUserChangedIsKeptAndForceRestoresIt)
{
    install();
    const auto tines = dataFolder().getChildFile ("Presets/ALL/Keys/Soft Tines.tavoriPreset");
    const auto original = tines.loadFileAsString();
    ASSERT_TRUE (tines.replaceWithText ("<PluginState preset=\"Mine\"/>"));

    // A run that did not finish: the next one completes it around the user's preset.
    ASSERT_TRUE (writer.getInstrumentFolder().getChildFile ("bass blakk rims 808").deleteRecursively());
    // The deleted instrument folder gives this run something to do, so its outcome is "installed"
    // again. Without force the changed preset must come through with its text untouched and be
    // listed in the report by its full path.
    const auto report = writer.write (false);
    ASSERT_EQ (report.outcome, Outcome::installed) << report.messages.joinIntoString ("\n");
    EXPECT_EQ (tines.loadFileAsString(), "<PluginState preset=\"Mine\"/>");
    EXPECT_TRUE (report.kept.contains (tines.getFullPathName()));

    install (true);
    EXPECT_EQ (tines.loadFileAsString(), original) << "the same preset as the first time";
}

TEST_F (StarterPresetsTest, AFolderWhereAPresetGoesFailsBeforeTheLibraryLooksInstalled)
{
    // A directory now sits at the path where the writer needs a file. The writer has to name that
    // path in its messages, and the library must not count as present after the failed run.
    ASSERT_TRUE (dataFolder().getChildFile ("Presets/ALL/Bass/808 Boom.tavoriPreset").createDirectory());

    const auto report = writer.write (false);
    EXPECT_EQ (report.outcome, Outcome::failed);
    EXPECT_TRUE (report.messages.joinIntoString ("\n").contains ("808 Boom.tavoriPreset"));
    EXPECT_FALSE (writer.isLibraryPresent());
}
} // namespace
