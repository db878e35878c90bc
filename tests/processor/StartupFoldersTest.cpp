/*
 * Runs the start-up steps against a made-up settings folder: setting the folders, loading the
 * start-up preset, locating the library, applying saved settings and loading the default LFO
 * shape. Each test writes the files a machine might hold, calls one or more steps and reads the
 * outcome from the plug-in state or from files the steps wrote. Most steps work from
 * state.settingsRoot and state.dataFolder, so these are set first. Parameters exist only in tests
 * that call registerTables.
 */
#include "StartupFolders.h"
#include "Identifiers.h"
#include "ParameterTables.h"
#include "state/ModulationMatrixState.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class StartupFoldersTest : public ::testing::Test
{
protected:
    // Points the settings root into the temporary folder, which keeps the tests away from the
    // user's real settings.
    StartupFoldersTest() { state.settingsRoot = root.getChildFile ("TessanVST"); }
    ~StartupFoldersTest() override { root.deleteRecursively(); }

    // The library's location is kept under "Tavori2", although the data folder of the product is
    // "Tavori3".
    juce::File locationFile() const
    {
        return state.settingsRoot.getChildFile ("Tavori2").getChildFile ("Settings.xml");
    }

    // The values go into the XML unescaped, so they must hold no quotes or markup characters.
    void writeLocation (const juce::String& userDir, const juce::String& dir)
    {
        locationFile().getParentDirectory().createDirectory();
        locationFile().replaceWithText ("<Settings UserInstrDir=\"" + userDir + "\" InstrumentDir=\"" + dir +
                                        "\"/>");
    }

    // Writes into state.dataFolder, which the caller must have set before.
    void writeCompletion (bool done)
    {
        state.dataFolder.createDirectory();
        state.dataFolder.getChildFile ("LibraryDownloadCompleted.xml")
            .replaceWithText (juce::String ("<DownloadProgress Done=\"") + (done ? "1" : "0") + "\"/>");
    }

    // The list of destinations is owned by the caller of createListOfDestinations, hence the
    // unique_ptr. The matrix state is in place before any parameter is added.
    void registerTables()
    {
        std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());
        state.matrixState = std::make_unique<tessan::ModulationMatrixState> (processor, *names);
        tables = std::make_unique<ParameterTables> (state, nullptr);
        tables->addVoiceParameters (LAYERALL);
        tables->addGlobalParameters();
    }

    // createTempFile only picks an unused name, so nothing exists at this path until a test or a
    // start-up step creates it.
    juce::File root = juce::File::createTempFile ("startup");
    tavori::test::TestProcessor processor;
    tessan::PluginState& state = processor.state;
    std::unique_ptr<ParameterTables> tables;
};
} // namespace

// With no files at all, setUpFolders only fills in names and paths. The first thing written to
// disk is the location file, by locateLibrary.
TEST_F (StartupFoldersTest, FirstStartOnACleanMachine)
{
    StartupFolders::setUpFolders (state);
    EXPECT_EQ (state.productId, "Tavori3");
    EXPECT_EQ (state.presetVersion, 1);
    EXPECT_EQ (state.bankName, "");
    EXPECT_EQ (state.presetName, "Init"); // the state's own default; no file was loaded
    EXPECT_EQ (state.dataFolder, state.settingsRoot.getChildFile ("Tavori3"));
    EXPECT_EQ (state.presetsFolder, state.dataFolder.getChildFile ("Presets"));
    EXPECT_TRUE (state.lfoNames.isEmpty());
    EXPECT_FALSE (state.dataFolder.exists());

    const auto location = StartupFolders::locateLibrary (state);
    EXPECT_FALSE (state.libraryFound);
    EXPECT_FALSE (location.downloadComplete);
    const auto xml = juce::parseXML (locationFile());
    ASSERT_NE (xml, nullptr);
    // A missing location file is created with "0", no folder chosen, and a placeholder for the
    // path.
    EXPECT_EQ (xml->getStringAttribute ("UserInstrDir"), "0");
    EXPECT_EQ (xml->getStringAttribute ("InstrumentDir"), "Not Set");
    EXPECT_TRUE (locationFile().loadFileAsString().startsWith ("<?xml"));

    // From the next start on, "Tavori2" is a data folder and its "instruments" the default.
    const auto next = StartupFolders::locateLibrary (state);
    EXPECT_EQ (next.defaultInstrumentFolder,
               state.settingsRoot.getChildFile ("Tavori2").getChildFile ("instruments"));
}

// The preset is read while no parameter exists yet, so its values have nothing to go to, and
// neither they nor the malformed "intr" may stop the load.
TEST_F (StartupFoldersTest, TheStartUpPresetLoadsBeforeAnythingIsRegistered)
{
    state.dataFolder = state.settingsRoot.getChildFile ("Tavori3");
    const auto init = state.dataFolder.getChildFile ("Presets").getChildFile ("Init.tessan");
    init.getParentDirectory().createDirectory();
    // Names itself "Bright" in bank "Keys", but the state must end up with the names of the file
    // and its folder.
    init.replaceWithText (
        "<PluginState preset=\"Bright\" bank=\"Keys\" PresetVersion=\"1\" fcut=\"0.2\" intr=\"x\" "
        "l1Wa=\"SINE.wav\"><Matrix/><SeqPreset version=\"2\" steps=\"1,2,1.0,0\"/></PluginState>");
    state.dataFolder.getChildFile ("LFOs").createDirectory();
    for (auto name : { "B.wav", "A.wav", "notes.txt" })
        state.dataFolder.getChildFile ("LFOs").getChildFile (name).replaceWithText ("x");
    // A folder with a matching extension must not be listed as an LFO; "notes.txt" is left out for
    // its extension.
    state.dataFolder.getChildFile ("LFOs").getChildFile ("sub.wav").createDirectory();

    StartupFolders::setUpFolders (state);
    EXPECT_EQ (state.presetName, "Init");
    EXPECT_EQ (state.bankName, "Presets"); // taken from the file's folder
    EXPECT_EQ (state.loadedPresetVersion, 1);
    EXPECT_TRUE (state.parameters.isEmpty());
    EXPECT_EQ (processor.presetLoadedCalls, 1);
    EXPECT_TRUE (state.presetList.contains (init));
    // Sorted first because a directory listing comes in no fixed order.
    state.lfoNames.sort (false);
    EXPECT_EQ (state.lfoNames, (juce::StringArray{ "A", "B" }));
}

// The library is found only if a folder was chosen and holds the probe entry. The downloader is
// wanted while the completion file says 0, and also when the chosen folder exists without the
// probe, even after a finished download. A chosen folder that is absent altogether does not bring
// it back.
TEST_F (StartupFoldersTest, LibraryLocationOutcomes)
{
    const auto userFolder = root.getChildFile ("My Library");
    struct Case
    {
        const char* name;
        const char* userDir; // nullptr: no location file
        int folder;          // 0 none, 1 with the probe, 2 without the probe
        bool completion;
        bool expectFound, expectDownloader;
    };
    // Compare the two "done" rows without a found library: the folder without the probe wants the
    // downloader, the missing folder does not.
    const Case cases[] = {
        { "missing, not done", nullptr, 0, false, false, true },
        { "missing, done", nullptr, 0, true, false, false },
        { "not chosen, not done", "0", 0, false, false, true },
        { "chosen with probe, not done", "1", 1, false, true, true },
        { "chosen with probe, done", "1", 1, true, true, false },
        { "chosen without probe, not done", "1", 2, false, false, true },
        { "chosen without probe, done", "1", 2, true, false, true },
        { "chosen but missing, not done", "1", 0, false, false, true },
        { "chosen but missing, done", "1", 0, true, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from nothing, since a location file, a probe entry or a found flag from
        // the case before would change the result.
        state.settingsRoot.deleteRecursively();
        userFolder.deleteRecursively();
        state.libraryFound = false;
        state.dataFolder = state.settingsRoot.getChildFile ("Tavori3");
        writeCompletion (c.completion);
        if (c.folder != 0)
            userFolder.createDirectory();
        if (c.folder == 1)
            userFolder.getChildFile (StartupFolders::probeEntry).createDirectory();
        // Stores the path with backslashes, as a file written on Windows would have it.
        if (c.userDir != nullptr)
            writeLocation (c.userDir, userFolder.getFullPathName().replaceCharacter ('/', '\\'));

        const auto location = StartupFolders::locateLibrary (state);
        EXPECT_EQ ((bool) state.libraryFound, c.expectFound);
        EXPECT_EQ (!location.downloadComplete, c.expectDownloader);
        // Compared as a juce::String because == on two char pointers would compare addresses.
        if (c.userDir != nullptr && juce::String (c.userDir) == "1")
        {
            EXPECT_EQ (location.instrumentFolder, userFolder); // backslashes read as slashes
        }
    }
}

TEST_F (StartupFoldersTest, ALocationFileThatIsAFolderCountsAsMissing)
{
    state.dataFolder = state.settingsRoot.getChildFile ("Tavori3");
    locationFile().createDirectory();
    // Starts as true, so the false below shows that the step sets the flag itself and does not
    // just leave it.
    state.libraryFound = true;
    const auto location = StartupFolders::locateLibrary (state);
    EXPECT_FALSE (state.libraryFound);
    EXPECT_FALSE (location.downloadComplete);
    // The folder in the file's place is left as it is; no file replaces it.
    EXPECT_TRUE (locationFile().isDirectory());
}

TEST_F (StartupFoldersTest, SavedSettingsAndTheSkinLayout)
{
    registerTables();
    state.dataFolder = state.settingsRoot.getChildFile ("Tavori3");
    state.dataFolder.createDirectory();
    auto* voices = state.getParameter (NUMBER_OF_VOICES);
    // Kept to show that a new maximum changes the range but not the parameter's normalised
    // position.
    const auto normalised = voices->getValue();

    struct Case
    {
        const char* voicesText;
        float maximum;
    };
    // The saved count becomes the range's upper end, held between 1 and 48. "abc" reads as 0 and
    // so ends at 1 like the other values that are too low.
    for (auto c : { Case{ "12", 12.0f }, Case{ "0", 1.0f }, Case{ "-5", 1.0f }, Case{ "100000", 48.0f },
                    Case{ "abc", 1.0f } })
    {
        state.dataFolder.getChildFile ("Settings.txt")
            .replaceWithText (juce::String ("<Settings Voices=\"") + c.voicesText + "\" MPEMode=\"1\"/>");
        EXPECT_TRUE (StartupFolders::applySavedSettings (state)) << c.voicesText;
        EXPECT_FLOAT_EQ (voices->getRange().end, c.maximum) << c.voicesText;
        EXPECT_FLOAT_EQ (voices->getValue(), normalised);
    }
    EXPECT_FLOAT_EQ (voices->getRangedValue(), 1.0f); // the last case's range 1..1

    // No "SkinName" selects "Light"; a skin without "Positions.txt" leaves the parser's text.
    const auto light = state.dataFolder.getChildFile ("Skins").getChildFile ("Light");
    light.createDirectory();
    // Settings.txt still holds the loop's last text, which has no "SkinName".
    StartupFolders::applySavedSettings (state);
    EXPECT_EQ (state.skinName, "Light");
    EXPECT_EQ (state.positions, nullptr);
    EXPECT_EQ (light.getChildFile ("Positions Debug.txt").loadFileAsString(), "not enough input");

    light.getChildFile ("Positions.txt").replaceWithText ("<Positions WindowSize=\"0 0 1800 1300\"/>");
    StartupFolders::applySavedSettings (state);
    ASSERT_NE (state.positions, nullptr);
    EXPECT_EQ (state.positions->getStringAttribute ("WindowSize"), "0 0 1800 1300");

    // A damaged file gives what it still holds.
    state.dataFolder.getChildFile ("Settings.txt")
        .replaceWithText ("<Settings SkinName=\"Dark\" MPEMode=\"1\">");
    // The closing tag is missing, yet the attributes read before the error still apply.
    EXPECT_TRUE (StartupFolders::applySavedSettings (state));
    EXPECT_EQ (state.skinName, "Dark");

    // Without settings nothing is read.
    state.skinName = "Light";
    state.dataFolder = state.settingsRoot.getChildFile ("absent");
    // The false return goes with an untouched skin name: without the file no default is put in its
    // place.
    EXPECT_FALSE (StartupFolders::applySavedSettings (state));
    EXPECT_EQ (state.skinName, "Light");
}

// Both LFO tables must exist and carry the default shape's name even though its file is absent, so
// the missing mark belongs to a known name.
TEST_F (StartupFoldersTest, DefaultLfoShapeGoesIntoBothTables)
{
    registerTables();
    state.dataFolder = state.settingsRoot.getChildFile ("Tavori3");
    StartupFolders::loadDefaultLfoShape (state); // missing file: both tables keep their data, marked missing
    for (auto* name : { &LFO1_WAVETABLE, &LFO2_WAVETABLE })
    {
        auto* table = state.getWavetable (*name);
        ASSERT_NE (table, nullptr);
        EXPECT_TRUE (table->missing);
        EXPECT_TRUE (table->tableName.startsWith ("CLEAN-SINE"));
    }
}
