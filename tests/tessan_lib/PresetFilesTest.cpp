/*
 * Runs a PluginState against a temporary folder and checks what it writes to and reads from preset
 * files, the settings file and the data folder pointer. Preset tests look at the file text, the
 * parameter value, the names and the preset list, with the stress on failed saves and loads
 * leaving the state as it was. Settings tests follow a damaged file into the copy kept aside and
 * the values recovered from it. Steps within a test share one state, so later checks often rest on
 * files or values left by earlier ones.
 */
#include "state/FileListing.h"
#include "state/PluginState.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

using tessan::PluginState;
using tessan::ZelAudioParameter;

namespace
{
// GoogleTest builds a new fixture for each test, so no value, name or file passes from one test to
// the next. setValue() and getValue() work on JUCE's normalised 0 to 1 scale, not on the -24 to 24
// passed to the parameter's constructor.
class PresetFilesTest : public ::testing::Test
{
protected:
    PresetFilesTest()
    {
        state.addAudioParameter (new ZelAudioParameter ("gain", "Gain", 0.0f, -24.0f, 24.0f, 0.0f, 1.0f));
        state.dataFolder = root.getChildFile ("Tavori3");
        state.dataFolder.createDirectory();
        state.presetsFolder = state.dataFolder.getChildFile ("Presets");
    }
    ~PresetFilesTest() override { root.deleteRecursively(); }

    // createTempFile() only picks an unused name; the folder itself comes into being when
    // createDirectory() makes dataFolder with its missing parents.
    juce::File root = juce::File::createTempFile ("presets");
    tavori::test::TestProcessor processor;
    // A reference into processor, so processor has to be declared before it.
    PluginState& state = processor.state;
};
} // namespace

TEST_F (PresetFilesTest, SaveWritesNamesFromThePathInTheFileTextFormat)
{
    const auto file = state.presetsFolder.getChildFile ("Leads").getChildFile ("Bright Saw.tessan");
    // savePreset() does not make a missing parent folder, as the failed save in the next test
    // shows.
    file.getParentDirectory().createDirectory();
    state.getParameter ("gain")->setValue (0.75f);
    ASSERT_TRUE (state.savePreset (file));

    EXPECT_EQ (state.presetName, "Bright Saw");
    EXPECT_EQ (state.bankName, "Leads");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n"));
    // With each CRLF pair taken out, a line feed still left would be a bare one, so this catches
    // mixed line ends that the check above lets through.
    EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n"));
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("preset"), "Bright Saw");
    EXPECT_EQ (xml->getStringAttribute ("bank"), "Leads");
    // The test never calls updatePresetList(), so the save itself must have brought the list up to
    // date.
    EXPECT_TRUE (state.presetList.contains (file));

    // Lines are wrapped at 60 characters: no attribute line grows far beyond that.
    juce::StringArray lines;
    lines.addLines (text);
    for (auto& line : lines)
        EXPECT_LT (line.length(), 200) << line;
}

TEST_F (PresetFilesTest, AFailedSaveRestoresTheNamesAndTheTarget)
{
    // Both differ from what the path below would give, New and missing folder, so names left over
    // from the failed save would show.
    state.presetName = "Old";
    state.bankName = "Bank";
    const auto file = root.getChildFile ("missing folder").getChildFile ("New.tessan");
    EXPECT_FALSE (state.savePreset (file));
    EXPECT_EQ (state.presetName, "Old");
    EXPECT_EQ (state.bankName, "Bank");
    EXPECT_FALSE (file.exists());
}

TEST_F (PresetFilesTest, LoadingBrokenFilesReportsToTheDebugFile)
{
    const auto debug = state.dataFolder.getChildFile ("Preset Debug.txt");
    EXPECT_FALSE (state.loadPreset (juce::File()));
    EXPECT_FALSE (state.loadPreset (root)); // a folder
    // An empty path and a folder are turned down without a report. This has to be checked before
    // the loop, whose first pass creates the debug file.
    EXPECT_FALSE (debug.exists());

    for (auto text : { "", "<PluginState gain=\"1", "<PluginState gain=\"1\">", "\x01\x02garbage" })
    {
        const auto file = root.getChildFile ("broken.tessan");
        file.replaceWithText (text);
        // The texts that hold a gain say 1, so a load that applied anything before failing would
        // move the value off 0.25.
        state.getParameter ("gain")->setValue (0.25f);
        EXPECT_FALSE (state.loadPreset (file)) << text;
        ASSERT_TRUE (debug.existsAsFile());
        // The file is parsed again with JUCE to learn the expected message. getLastParseError()
        // only has a meaning once getDocumentElement() has run.
        juce::XmlDocument doc (file);
        EXPECT_EQ (doc.getDocumentElement(), nullptr);
        // Where JUCE's parser names no error (text without a tag), the debug file still says what is wrong.
        const auto error = doc.getLastParseError().isEmpty() ? juce::String ("the text holds no XML element")
                                                             : doc.getLastParseError();
        // The report is the message alone, with line feeds written as CRLF. Comparing the whole
        // text also proves that each load replaces the previous report instead of appending to it.
        EXPECT_EQ (debug.loadFileAsString(), error.replace ("\n", "\r\n"));
        EXPECT_FLOAT_EQ (state.getParameter ("gain")->getValue(), 0.25f);
    }
}

TEST_F (PresetFilesTest, AFileCutOffInsideATagChangesNothing)
{
    // JUCE's parser accepts these without an error; loading them would reset
    // every parameter the file no longer holds.
    state.getParameter ("gain")->setValue (0.25f);
    for (auto text :
         { "<PluginState gain=\"1\"", "<PluginState gain=\"1\" ", "<PluginState gain=\"1\"><Seq a=\"2\"" })
    {
        const auto file = root.getChildFile ("cut.tessan");
        file.replaceWithText (text);
        EXPECT_FALSE (state.loadPreset (file)) << text;
        EXPECT_FLOAT_EQ (state.getParameter ("gain")->getValue(), 0.25f) << text;
    }
    // Whitespace and a comment after the root are still a whole document.
    const auto whole = root.getChildFile ("whole.tessan");
    whole.replaceWithText ("<PluginState gain=\"1\"/>\n<!-- saved -->\n");
    EXPECT_TRUE (state.loadPreset (whole));
    EXPECT_FLOAT_EQ (state.getParameter ("gain")->getValue(), 1.0f);
}

TEST_F (PresetFilesTest, LoadingAnotherRootFailsAndChangesNothing)
{
    const auto file = root.getChildFile ("Pads").getChildFile ("Warm.tessan");
    file.getParentDirectory().createDirectory();
    state.presetName = "Old";
    state.bankName = "Bank";
    state.getParameter ("gain")->setValue (0.25f);
    // The second root differs from PluginState by a trailing underscore as well as by case, so a
    // comparison of the first letters only would wrongly accept it.
    for (auto text : { "<Settings gain=\"1\" preset=\"Other\"/>", "<pluginstate_ gain=\"1\"/>" })
    {
        file.replaceWithText (text);
        EXPECT_FALSE (state.loadPreset (file)) << text;
        EXPECT_FLOAT_EQ (state.getParameter ("gain")->getValue(), 0.25f);
        EXPECT_EQ (state.presetName, "Old");
        EXPECT_EQ (state.bankName, "Bank");
    }
    // The root's letter case does not matter, as for the host chunk.
    file.replaceWithText ("<pluginstate gain=\"1\"/>");
    EXPECT_TRUE (state.loadPreset (file));
    EXPECT_FLOAT_EQ (state.getParameter ("gain")->getValue(), 1.0f);
    // The file has no preset or bank attribute, so the names are taken from its path.
    EXPECT_EQ (state.presetName, "Warm");
    EXPECT_EQ (state.bankName, "Pads");
}

TEST_F (PresetFilesTest, ThePresetListHoldsTwoLevelsOnly)
{
    const auto top = state.presetsFolder.getChildFile ("Init.tessan");
    const auto bank = state.presetsFolder.getChildFile ("Arps").getChildFile ("One.tessan");
    const auto deep =
        state.presetsFolder.getChildFile ("Arps").getChildFile ("Old").getChildFile ("Two.tessan");
    const auto other = state.presetsFolder.getChildFile ("Three.tavoriPreset");
    for (auto f : { top, bank, deep, other })
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("<PluginState/>");
    }
    state.updatePresetList();
    // Init and Arps/One count; Arps/Old/Two lies too deep and Three has another extension.
    EXPECT_EQ (state.presetList.size(), 2);
    EXPECT_TRUE (state.presetList.contains (top));
    EXPECT_TRUE (state.presetList.contains (bank));

    juce::Array<juce::File> kept{ top };
    tessan::listFilesAsFileArray (root.getChildFile ("nowhere"), kept, "*", false);
    EXPECT_EQ (kept.size(), 1);

    juce::StringArray names{ "keep" };
    tessan::listChildDirectories (root.getChildFile ("nowhere"), names);
    EXPECT_EQ (names, juce::StringArray{ "keep" });
    // An existing folder replaces the array's contents, so keep goes, and only direct children are
    // named: Old inside Arps is not.
    tessan::listChildDirectories (state.presetsFolder, names);
    EXPECT_EQ (names, juce::StringArray{ "Arps" });
}

TEST_F (PresetFilesTest, SettingsFileDefaultsAndReading)
{
    auto first = state.loadSettingsFile();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getTagName(), "Settings");
    ASSERT_EQ (first->getNumAttributes(), 3);
    EXPECT_EQ (first->getAttributeName (0), "SkinName");
    EXPECT_EQ (first->getAttributeValue (0), "Black");
    EXPECT_EQ (first->getAttributeName (1), "Rainbow");
    EXPECT_EQ (first->getAttributeValue (1), "0");
    EXPECT_EQ (first->getAttributeName (2), "Voices");
    EXPECT_EQ (first->getAttributeValue (2), "24");
    EXPECT_EQ (state.skinName, "Black");

    first->setAttribute ("SkinName", "Light");
    // MPEMode is not among the three defaults, so this shows that saving and loading keep
    // attributes beyond them.
    first->setAttribute ("MPEMode", "1");
    state.saveSettingsFile (first.get());
    const auto second = state.loadSettingsFile();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getStringAttribute ("MPEMode"), "1");
    EXPECT_EQ (state.skinName, "Light");

    // An unparsable file is kept aside, and what it still says is used.
    const auto file = state.dataFolder.getChildFile ("Settings.txt");
    file.replaceWithText ("<Settings SkinName=\"Dark\">");
    const auto recovered = state.loadSettingsFile();
    ASSERT_NE (recovered, nullptr);
    EXPECT_EQ (recovered->getStringAttribute ("SkinName"), "Dark");
    EXPECT_EQ (state.skinName, "Dark");
    EXPECT_EQ (state.dataFolder.getChildFile ("Settings damaged.txt").loadFileAsString(),
               "<Settings SkinName=\"Dark\">");

    // Without a data folder the load gives null rather than defaults, and it must not create the
    // folder.
    state.dataFolder = root.getChildFile ("absent");
    EXPECT_EQ (state.loadSettingsFile(), nullptr);
    EXPECT_FALSE (state.dataFolder.exists());
}

TEST_F (PresetFilesTest, ADamagedSettingsFileIsKeptAsideWithEveryValueThatCouldBeRead)
{
    const juce::String head (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- saved -->\r\n<Settings SkinName=\"Light\" "
        "MPEMode=\"1\" ContentServer=\"http://127.0.0.1:8080/a?b=1&amp;c=2\"");
    // An attribute survives only if its value is complete: Voices="1 has no closing quote and is
    // lost, while Voices="8" is kept although the children after it never close. An unreadable
    // text still gives an element, just without attributes.
    const struct
    {
        const char* name;
        juce::String text;
        juce::StringArray kept; // attribute names, in order
    } cases[] = {
        { "cut short in a value", head + " Voices=\"1", { "SkinName", "MPEMode", "ContentServer" } },
        { "cut short after a value", head, { "SkinName", "MPEMode", "ContentServer" } },
        { "unmatched children",
          head + " Voices=\"8\"><a><a><a>",
          { "SkinName", "MPEMode", "ContentServer", "Voices" } },
        { "not UTF-8", head + " Voices=\"\xff\xfe\"/>", { "SkinName", "MPEMode", "ContentServer" } },
        { "nothing readable", "\x01\x02 garbage", {} },
    };
    const auto file = state.dataFolder.getChildFile ("Settings.txt");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The copy kept aside by the previous case would otherwise still hold the name Settings
        // damaged.txt and upset the file count below.
        for (const auto& f : state.dataFolder.findChildFiles (juce::File::findFiles, false, "*"))
            f.deleteFile();
        juce::MemoryBlock damaged (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8());
        ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));
        state.skinName = "Black";

        const auto recovered = state.loadSettingsFile();
        ASSERT_NE (recovered, nullptr);
        ASSERT_EQ (recovered->getNumAttributes(), c.kept.size());
        for (int i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ (recovered->getAttributeName (i), c.kept[i]);
        if (c.kept.contains ("ContentServer"))
        {
            EXPECT_EQ (recovered->getStringAttribute ("ContentServer"), "http://127.0.0.1:8080/a?b=1&c=2");
            EXPECT_EQ (recovered->getStringAttribute ("MPEMode"), "1");
            EXPECT_EQ (state.skinName, "Light");
        }

        // The damaged file is kept byte for byte; the new one parses and holds the same.
        juce::MemoryBlock aside;
        ASSERT_TRUE (state.dataFolder.getChildFile ("Settings damaged.txt").loadFileAsData (aside));
        EXPECT_EQ (aside, damaged);
        const auto reread = state.loadSettingsFile();
        ASSERT_NE (reread, nullptr);
        EXPECT_TRUE (reread->isEquivalentTo (recovered.get(), false));
        // Settings.txt and one copy aside: reading the rewritten file must not count as another
        // recovery.
        EXPECT_EQ (state.dataFolder.getNumberOfChildFiles (juce::File::findFiles), 2);
    }

    // A second damaged file does not replace the first one kept aside.
    ASSERT_TRUE (file.replaceWithText ("<Settings Voices=\"8\""));
    ASSERT_NE (state.loadSettingsFile(), nullptr);
    juce::StringArray kept;
    for (const auto& f :
         state.dataFolder.findChildFiles (juce::File::findFiles, false, "Settings damaged*.txt"))
        kept.add (f.loadFileAsString());
    // findChildFiles() promises no order. Sorted, the text that starts with byte 1 comes before
    // the one that starts with a tag.
    kept.sort (false);
    EXPECT_EQ (kept, (juce::StringArray{ "\x01\x02 garbage", "<Settings Voices=\"8\"" }));
}

TEST_F (PresetFilesTest, DataFolderLookup)
{
    state.settingsRoot = root.getChildFile ("root");
    const auto candidate = state.settingsRoot.getChildFile ("Tavori2");
    const auto moved = root.getChildFile ("elsewhere");
    moved.createDirectory();
    const auto pointer = state.settingsRoot.getChildFile ("Tavori2 Data Location.txt");
    pointer.getParentDirectory().createDirectory();

    EXPECT_EQ (state.getPluginDataFolder ("Tavori2"), juce::File());

    pointer.replaceWithText ("<dAtA Location=\"" + moved.getFullPathName() + "\"/>");
    EXPECT_EQ (state.getPluginDataFolder ("Tavori2"), moved);

    // The pointer still names moved, so both places now exist and the order of preference decides.
    candidate.createDirectory();
    candidate.getChildFile ("Settings.xml").replaceWithText ("<Settings/>");
    EXPECT_EQ (state.getPluginDataFolder ("Tavori2"), candidate); // the candidate wins

    candidate.deleteRecursively();
    moved.deleteRecursively();
    EXPECT_EQ (state.getPluginDataFolder ("Tavori2"), juce::File()); // pointer to a folder that is gone
    pointer.replaceWithText ("<Data Location=\"relative/path\"/>");
    EXPECT_EQ (state.getPluginDataFolder ("Tavori2"), juce::File());
}
