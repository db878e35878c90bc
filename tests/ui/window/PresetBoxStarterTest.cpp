/*
 * Follows presets of the starter library from the browser and the preset box through loading to
 * audible sound. The library is written once for the suite, and each test works on its own copy,
 * so saving presets in one test cannot affect another. The tests drive the browser through the
 * call a column makes when an item is chosen, and the box through its selection. Instruments load
 * in the background, so a test waits until the wave is no longer busy before it plays a note and
 * measures its energy.
 */
#include "ui/EditorFixture.h"

#include "Identifiers.h"
#include "starter_library/StarterLibraryWriter.h"
#include "starter_library/StarterPresets.h"
#include "support/Snapshot.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace tavori::test;

namespace
{
// The starter library is written once and copied into each test's clean settings root.
class PresetBoxStarterTest : public EditorFixture
{
protected:
    // A failure is kept as text here and checked at the start of each test's set-up, so each test
    // reports why the library is missing.
    static void SetUpTestSuite()
    {
        library = std::make_unique<TempFolder>();
        const tavori::starter::StarterLibraryWriter writer (library->getFolder());
        const auto report = writer.write (false);
        writeFailure = report.outcome == tavori::starter::StarterLibraryWriter::Outcome::installed
                           ? juce::String()
                           : report.messages.joinIntoString ("\n");
    }

    // The folder is released with the suite instead of waiting for static objects to be destroyed
    // at the end of the program.
    static void TearDownTestSuite() { library.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE (writeFailure.isEmpty()) << writeFailure;
        // The copy and its location file must be in place before the processor is built, since a
        // fresh start is expected to find the library already installed.
        ASSERT_TRUE (library->getFolder().copyDirectoryTo (settingsRoot()));
        // The location file names its folder by full path: point it at the copy.
        const tavori::starter::StarterLibraryWriter copy (settingsRoot());
        juce::XmlElement location ("Settings");
        location.setAttribute ("UserInstrDir", "1");
        location.setAttribute ("InstrumentDir", copy.getInstrumentFolder().getFullPathName());
        ASSERT_TRUE (location.writeTo (copy.getLocationFile()));
        build();
        // The block size matches the 512-sample buffers that the note tests process.
        processor->prepareToPlay (44100.0, 512);
        openEditor();
    }

    static std::unique_ptr<TempFolder> library;
    static juce::String writeFailure;
};

std::unique_ptr<TempFolder> PresetBoxStarterTest::library;
juce::String PresetBoxStarterTest::writeFailure;

// Plays one note and returns the sum of the squared samples of both channels. 40 blocks of 512 are
// 20480 samples, about 0.46 seconds at 44100 Hz. Silence gives 0. The instrument has to be loaded
// beforehand.
double noteEnergy (TavoriAudioProcessor& p)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
    double energy = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        p.processBlock (buffer, midi);
        // The note-on belongs to the first block only; left in the buffer it would start the note
        // again in each block.
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                energy += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
    }
    // One more block carries the note's end, so it is not held into whatever plays next. Its
    // samples are not part of the result.
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    juce::AudioBuffer<float> buffer (2, 512);
    p.processBlock (buffer, midi);
    return energy;
}

juce::StringArray iconCaptions (ExpansionContent& grid)
{
    juce::StringArray shown;
    for (auto* caption : grid.captions)
        shown.add (caption->getText());
    return shown;
}

// The box's entries: "# heading", then the items (their ids count from 1).
std::vector<juce::String> shownEntries (tessan::ZelComboBox& box)
{
    std::vector<juce::String> shown;
    // Headings take no id. A heading followed by two presets yields three entries, and the presets
    // have the ids 1 and 2.
    int nextId = 1;
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu(), true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            shown.push_back ("# " + item.text);
        else
        {
            shown.push_back (item.text);
            EXPECT_EQ (item.itemID, nextId++) << item.text;
        }
    }
    return shown;
}

TEST_F (PresetBoxStarterTest, AFreshStartHeadsTheBoxWithTheRootThenItHoldsEachBankChosenInTheBrowser)
{
    // Bank -> preset names, from the library's own table.
    std::map<juce::String, juce::StringArray> expected;
    for (const auto& preset : tavori::starter::StarterPresets::getPresets())
    {
        // A preset counts only if its folder lies directly in Presets/ALL. Presets/ALL/Bass/808
        // Boom is filed under "Bass", while a file directly in Presets/ALL has Presets two levels
        // up and is left out.
        const juce::File file = dataFolder().getChildFile (preset.relativePath);
        if (file.getParentDirectory().getParentDirectory() == dataFolder().getChildFile ("Presets/ALL"))
            expected[file.getParentDirectory().getFileName()].add (file.getFileNameWithoutExtension());
    }
    ASSERT_EQ (expected.size(), 3u);

    // The start-up preset lies outside every bank: the browser selects none.
    auto& box = *mainUI().presetBox;
    auto& browser = *mainUI().presetBrowser;
    EXPECT_EQ (shownEntries (box), std::vector<juce::String> ({ "# ALL" }));
    EXPECT_EQ (box.getText(), "Init");
    EXPECT_TRUE (box.isVisible());
    EXPECT_EQ (mainUI().findLibraryPage, nullptr) << "the starter library counts as installed";

    juce::StringArray banks;
    for (const auto& entry : expected)
        banks.add (entry.first);
    // The map orders its keys by case. The browser's list is compared with an order that ignores
    // it, so the names are sorted again.
    banks.sort (true);
    EXPECT_EQ (browser.banks, banks);
    for (const auto& bank : banks)
    {
        SCOPED_TRACE (bank);
        // The call the banks column would make for a click, so the test needs no mouse position.
        browser.browserItemChanged (browser.banksColumn.get(), bank, browser.banks.indexOf (bank));
        std::vector<juce::String> expectedEntries{ "# " + bank };
        auto names = expected[bank];
        names.sort (true);
        for (const auto& name : names)
            expectedEntries.push_back (name);
        EXPECT_EQ (shownEntries (box), expectedEntries);
        // Choosing a bank refills the box but loads nothing, so the text still names the start-up
        // preset.
        EXPECT_EQ (box.getText(), "Init");
    }

    // As the user sees it: a preset chosen in the box, named in the bar above
    // the browser, which shows its bank and preset selected.
    browser.browserItemChanged (browser.banksColumn.get(), "Pads", browser.banks.indexOf ("Pads"));
    // An item's id is never 0 in a juce::ComboBox, so 0 can stand for "not found" and the check
    // after the loop catches a missing preset.
    int id = 0;
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == "Warm Haze")
            id = box.getItemId (i);
    ASSERT_NE (id, 0);
    // A synchronous notification runs the box's handler before the call returns, so the results
    // can be checked on the next line.
    box.setSelectedId (id, juce::sendNotificationSync);
    EXPECT_EQ (box.getText(), "ALL/Pads/Warm Haze");
    EXPECT_EQ (browser.presets[browser.presetsColumn->getSelectedRow()], "Warm Haze");
    pumpMessages (30);
    for (const float scale : { 1.0f, 0.5f })
    {
        const auto image = paintAtScale (mainUI(), scale);
        saveSnapshot (image, "PresetBox-window-" + juce::String (scale == 1.0f ? "1" : "0.5"));
        // The box draws its text: light pixels inside its bounds.
        const auto area = (box.getBounds().toFloat() * scale).toNearestInt();
        // Counts the pixels brighter than half. The limit of 10 holds at both scales and only
        // shows that some text is drawn, not which text.
        int lit = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                lit += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
        EXPECT_GT (lit, 10) << scale;
    }
}

TEST_F (PresetBoxStarterTest, ChoosingAPresetLoadsItsInstrumentAndANotePlays)
{
    auto& p = *processor;
    auto& box = *mainUI().presetBox;
    EXPECT_EQ (p.instrumentWave.getFile(), p.instrumentFolder.getChildFile ("keys soft tines"))
        << "a fresh start plays the start-up preset's tines";

    // The box holds the bank chosen in the browser.
    auto& browser = *mainUI().presetBrowser;
    browser.browserItemChanged (browser.banksColumn.get(), "Bass", browser.banks.indexOf ("Bass"));
    int id = 0;
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == "808 Boom")
            id = box.getItemId (i);
    ASSERT_NE (id, 0);
    box.setSelectedId (id, juce::sendNotificationSync);

    // The names and the file change at once; the sound data follows in the background, which is
    // why the wait comes only after these checks.
    EXPECT_EQ (p.state.presetName, "808 Boom");
    EXPECT_EQ (p.state.bankName, "Bass");
    EXPECT_EQ (box.getText(), "ALL/Bass/808 Boom");
    EXPECT_EQ (p.instrumentWave.getFile(), p.instrumentFolder.getChildFile ("bass blakk rims 808"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !p.instrumentWave.isBusy(); }, 60000));
    // No longer being busy could also mean that loading has failed, so the result is checked
    // separately.
    ASSERT_EQ (p.instrumentWave.getLoadResult(), Wave::LoadResult::loaded);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
    double energy = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        p.processBlock (buffer, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample (ch, i);
                // Checked sample by sample, since a single NaN or infinity would spoil the sum
                // without showing where it came from.
                ASSERT_TRUE (std::isfinite (x));
                energy += (double) x * x;
            }
    }
    EXPECT_GT (energy, 1.0e-3);
}

TEST_F (PresetBoxStarterTest, ASavedPresetIsFoundThroughTheExpansionsPageLoadsAndPlays)
{
    auto& p = *processor;
    auto& ui = mainUI();
    auto& grid = ui.expansionsPage->list.content;
    auto& browser = *ui.presetBrowser;
    EXPECT_EQ (iconCaptions (grid), juce::StringArray ({ "ALL" })) << "nothing saved yet";
    // The button's position in the grid is also the index of its icon file, so the two lists must
    // stay in step.
    for (auto* button : grid.buttons)
        EXPECT_TRUE (juce::ImageCache::getFromFile (grid.iconFiles[grid.buttons.indexOf (button)]).isValid());

    // Play the bass, then keep it as the user's own.
    browser.browserItemChanged (browser.banksColumn.get(), "Bass", browser.banks.indexOf ("Bass"));
    browser.browserItemChanged (browser.presetsColumn.get(), "808 Boom",
                                browser.presets.indexOf ("808 Boom"));
    // The instrument is fully loaded before its preset is saved.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !p.instrumentWave.isBusy(); }, 60000));
    auto& save = *ui.savePage;
    save.categoryNameEditor->setText ("Mine", false);
    // triggerClick posts the click instead of running it, so messages must be pumped before the
    // new category can be used.
    save.createButton->triggerClick();
    pumpMessages (20);
    save.presetNameEditor->setText ("My Boom", false);
    save.saveButton->triggerClick();
    // The save is finished only when the page says so; the grid is checked after that.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return save.statusLabel->getText() == "Saved OK!"; }, 20000));
    EXPECT_EQ (iconCaptions (grid), juce::StringArray ({ "ALL", "CUSTOM" })) << "at once, without a restart";

    // Something else plays meanwhile.
    browser.browserItemChanged (browser.banksColumn.get(), "Pads", browser.banks.indexOf ("Pads"));
    browser.browserItemChanged (browser.presetsColumn.get(), "Warm Haze",
                                browser.presets.indexOf ("Warm Haze"));
    // The bass wave must be gone from the player, otherwise finding it there after the reload
    // would prove nothing.
    ASSERT_NE (p.instrumentWave.getFile(), p.instrumentFolder.getChildFile ("bass blakk rims 808"));

    ui.centerScreen->setTabToShow (4); // the expansions page
    pumpMessages (20);
    saveSnapshot (paintAtScale (ui, 0.5f), "ExpansionsAfterASave-0.5");
    // Button 1 is CUSTOM, following the caption order ALL, CUSTOM checked after the save.
    grid.buttons[1]->triggerClick();
    pumpMessages (20);
    EXPECT_EQ (browser.rootFolder, dataFolder().getChildFile ("Presets/CUSTOM"));
    // The state still names Pads as the playing bank at this point. CUSTOM has no such bank, so
    // its only one, Mine, is opened.
    EXPECT_EQ (browser.banks, juce::StringArray ({ "Mine" })) << "the user's bank, not the playing one";
    EXPECT_EQ (browser.presets, juce::StringArray ({ "My Boom" }));
    for (const float scale : { 1.0f, 0.5f })
        saveSnapshot (paintAtScale (ui, scale),
                      "SavedPresetFound-" + juce::String (scale == 1.0f ? "1" : "0.5"));

    browser.browserItemChanged (browser.presetsColumn.get(), "My Boom", 0);
    EXPECT_EQ (p.state.presetName, "My Boom");
    EXPECT_EQ (p.state.bankName, "Mine");
    // The saved preset brings its instrument with it: the wave changes from the pad's back to the
    // bass.
    EXPECT_EQ (p.instrumentWave.getFile(), p.instrumentFolder.getChildFile ("bass blakk rims 808"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !p.instrumentWave.isBusy(); }, 60000));
    ASSERT_EQ (p.instrumentWave.getLoadResult(), Wave::LoadResult::loaded);
    EXPECT_GT (noteEnergy (p), 1.0e-3);

    // A second save shows in the browser at once.
    save.presetNameEditor->setText ("My Boom 2", false);
    save.saveButton->triggerClick();
    // The list grows only after the posted click has been handled, so the test waits for the
    // second entry.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return browser.presets.size() == 2; }, 20000));
    EXPECT_EQ (browser.presets, juce::StringArray ({ "My Boom", "My Boom 2" }));
    EXPECT_EQ (browser.presetsColumn->nameAt (browser.presetsColumn->getSelectedRow()), "My Boom 2");

    // A save that fails leaves the browser as it was and says why on the page.
    save.presetNameEditor->setText (juce::String::repeatedString ("n", 240), false);
    save.saveButton->triggerClick();
    ASSERT_TRUE (
        runMessageLoopUntil ([&] { return save.statusLabel->getText().startsWith ("Not saved"); }, 20000));
    // Neither the list nor the current preset may change after the failure: two entries, and still
    // the last one that was saved.
    EXPECT_EQ (browser.presets.size(), 2);
    EXPECT_EQ (p.state.presetName, "My Boom 2");
    ui.centerScreen->setTabToShow (6); // the save page
    pumpMessages (20);
    saveSnapshot (paintAtScale (ui, 1.0f), "SaveFailed-1");
}
} // namespace
