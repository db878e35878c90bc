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
    static void SetUpTestSuite()
    {
        library = std::make_unique<TempFolder>();
        const tavori::starter::StarterLibraryWriter writer (library->getFolder());
        const auto report = writer.write (false);
        writeFailure = report.outcome == tavori::starter::StarterLibraryWriter::Outcome::installed
                           ? juce::String()
                           : report.messages.joinIntoString ("\n");
    }

    static void TearDownTestSuite() { library.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE (writeFailure.isEmpty()) << writeFailure;
        ASSERT_TRUE (library->getFolder().copyDirectoryTo (settingsRoot()));
        // The location file names its folder by full path: point it at the copy.
        const tavori::starter::StarterLibraryWriter copy (settingsRoot());
        juce::XmlElement location ("Settings");
        location.setAttribute ("UserInstrDir", "1");
        location.setAttribute ("InstrumentDir", copy.getInstrumentFolder().getFullPathName());
        ASSERT_TRUE (location.writeTo (copy.getLocationFile()));
        build();
        processor->prepareToPlay (44100.0, 512);
        openEditor();
    }

    static std::unique_ptr<TempFolder> library;
    static juce::String writeFailure;
};

std::unique_ptr<TempFolder> PresetBoxStarterTest::library;
juce::String PresetBoxStarterTest::writeFailure;

// The box's entries: "# heading", then the items (their ids count from 1).
std::vector<juce::String> shownEntries (tessan::ZelComboBox& box)
{
    std::vector<juce::String> shown;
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
    banks.sort (true);
    EXPECT_EQ (browser.banks, banks);
    for (const auto& bank : banks)
    {
        SCOPED_TRACE (bank);
        browser.browserItemChanged (browser.banksColumn.get(), bank, browser.banks.indexOf (bank));
        std::vector<juce::String> expectedEntries{ "# " + bank };
        auto names = expected[bank];
        names.sort (true);
        for (const auto& name : names)
            expectedEntries.push_back (name);
        EXPECT_EQ (shownEntries (box), expectedEntries);
        EXPECT_EQ (box.getText(), "Init");
    }

    // As the user sees it: a preset chosen in the box, named in the bar above
    // the browser, which shows its bank and preset selected.
    browser.browserItemChanged (browser.banksColumn.get(), "Pads", browser.banks.indexOf ("Pads"));
    int id = 0;
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == "Warm Haze")
            id = box.getItemId (i);
    ASSERT_NE (id, 0);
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

    EXPECT_EQ (p.state.presetName, "808 Boom");
    EXPECT_EQ (p.state.bankName, "Bass");
    EXPECT_EQ (box.getText(), "ALL/Bass/808 Boom");
    EXPECT_EQ (p.instrumentWave.getFile(), p.instrumentFolder.getChildFile ("bass blakk rims 808"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !p.instrumentWave.isBusy(); }, 60000));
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
                ASSERT_TRUE (std::isfinite (x));
                energy += (double) x * x;
            }
    }
    EXPECT_GT (energy, 1.0e-3);
}
} // namespace
