/*
 * Drives the main window's preset box against preset files on disk. The tests save presets through
 * the processor's state, open the editor, then read the box's menu or choose an item and compare
 * the state, the box's text and the current preset file. Each saved preset carries its own volume,
 * which shows whether a load really took place. Files are laid out before the editor opens,
 * because the tests expect the box to be filled by then.
 */
#include "ui/EditorFixture.h"

#include "Identifiers.h"

using namespace tavori::test;

namespace
{
struct BoxEntry
{
    bool heading;
    juce::String text;
    int id;
};

std::vector<BoxEntry> boxEntries (tessan::ZelComboBox& box)
{
    std::vector<BoxEntry> entries;
    // The iterator also enters submenus, so the entries come out as one flat list in menu order.
    // Separators are dropped, and headings get the id 0 because they cannot be chosen.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu(), true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            entries.push_back ({ true, item.text, 0 });
        else if (!item.isSeparator)
            entries.push_back ({ false, item.text, item.itemID });
    }
    return entries;
}

int idOf (tessan::ZelComboBox& box, const juce::String& text)
{
    // Returns the first item with this text, so a name used in two banks gives the one listed
    // first. Headings are passed over, and 0 means not found, since no menu item has that id.
    for (const auto& e : boxEntries (box))
        if (!e.heading && e.text == text)
            return e.id;
    return 0;
}

// Presets saved by the state itself under data folder / "Presets" / "ALL".
class PresetBoxTest : public EditorFixture
{
protected:
    juce::File root() const { return dataFolder().getChildFile ("Presets").getChildFile ("ALL"); }

    juce::File savePreset (const juce::String& bank, const juce::String& name, float volume)
    {
        const auto file = root().getChildFile (bank).getChildFile (name + MainUI::presetFileExtension);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        // The volume is set on the live processor and stays there after the save. A test that
        // wants to see a later load must move it to another value first.
        setNormalised (VOLUME, volume);
        EXPECT_TRUE (processor->state.savePreset (file));
        return file;
    }

    void choose (const juce::String& text)
    {
        auto& box = *mainUI().presetBox;
        const int id = idOf (box, text);
        ASSERT_NE (id, 0) << text;
        // The synchronous notification runs the box's handler before this returns, so callers can
        // check the result of the load at once.
        box.setSelectedId (id, juce::sendNotificationSync);
    }

    tessan::StringParameter& expansion() const
    {
        auto* s = processor->state.getStringParameter (EXPANSION);
        // The function returns a reference, so a missing parameter has to end the test with an
        // exception.
        if (s == nullptr)
            throw std::runtime_error ("no EXPANSION");
        return *s;
    }
};

TEST_F (PresetBoxTest, ListsEachBankWithPresetsUnderItsHeadingSortedIgnoringCaseWithIdsInOrder)
{
    build();
    savePreset ("pads", "Wide", 0.1f);
    savePreset ("Bass", "sub", 0.2f);
    savePreset ("Bass", "Growl", 0.3f);
    // None of the next four may show up in the box: a bank without presets, a text file, a file
    // with the start-up preset's extension and a folder inside a bank.
    root().getChildFile ("Empty").createDirectory();
    root().getChildFile ("Bass").getChildFile ("notes.txt").replaceWithText ("not a preset");
    root().getChildFile ("Bass").getChildFile ("Old.tessan").replaceWithText ("<PluginState/>");
    root().getChildFile ("Bass").getChildFile ("Deeper").createDirectory();
    openEditor();

    const auto entries = boxEntries (*mainUI().presetBox);
    const std::vector<std::pair<bool, juce::String>> expected{
        { true, "Bass" }, { false, "Growl" }, { false, "sub" }, { true, "pads" }, { false, "Wide" }
    };
    ASSERT_EQ (entries.size(), expected.size());
    // Ids count presets and skip headings: Growl is 1, sub is 2 and Wide is 3, although Wide is
    // the fifth entry. That is why 3 leads to the file in "pads", while 4 and 0 lead to no file.
    int nextId = 1;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (entries[i].heading, expected[i].first);
        EXPECT_EQ (entries[i].text, expected[i].second);
        if (!entries[i].heading)
        {
            EXPECT_EQ (entries[i].id, nextId++);
        }
    }
    EXPECT_EQ (mainUI().getPresetFileForId (1), root().getChildFile ("Bass/Growl.tavoriPreset"));
    EXPECT_EQ (mainUI().getPresetFileForId (3), root().getChildFile ("pads/Wide.tavoriPreset"));
    EXPECT_EQ (mainUI().getPresetFileForId (4), juce::File());
    EXPECT_EQ (mainUI().getPresetFileForId (0), juce::File());
}

TEST_F (PresetBoxTest, ChoosingAnItemLoadsItKeepsTheExpansionAndNamesItInTheBox)
{
    build();
    expansion().setValue ("Elsewhere"); // saved into the preset
    savePreset ("Keys", "Bright", 0.25f);
    // The state now differs from the saved preset in both values. After the choice the volume must
    // come from the file, 0.25 in place of 0.75, while the expansion must stay "ALL" and not turn
    // into "Elsewhere".
    expansion().setValue ("ALL");
    setNormalised (VOLUME, 0.75f);
    processor->state.presetName = "Init"; // else the box starts on "Bright" and a choice changes nothing
    openEditor();
    auto& window = mainUI();

    choose ("Bright");
    EXPECT_NEAR (parameter (VOLUME).getValue(), 0.25f, 1.0e-6);
    EXPECT_EQ (processor->state.presetName, "Bright");
    EXPECT_EQ (processor->state.bankName, "Keys");
    EXPECT_EQ (expansion().value, "ALL");
    EXPECT_EQ (window.currentPresetFile, root().getChildFile ("Keys/Bright.tavoriPreset").getFullPathName());
    EXPECT_EQ (window.presetBox->getText(), "ALL/Keys/Bright");
    // The box still lists the root, so the same preset can be chosen again.
    EXPECT_EQ (idOf (*window.presetBox, "Bright"), 1);
}

TEST_F (PresetBoxTest, ALoadFromElsewhereShowsTheStatesPresetName)
{
    build();
    const auto file = savePreset ("Keys", "Bright", 0.25f);
    const auto outside = dataFolder().getChildFile ("Outside.tavoriPreset");
    // Another volume than the one in "Bright", saved to a file outside the root that the box
    // lists.
    setNormalised (VOLUME, 0.5f);
    ASSERT_TRUE (processor->state.savePreset (outside));
    openEditor();
    auto& box = *mainUI().presetBox;
    EXPECT_EQ (box.getText(), processor->state.presetName);

    ASSERT_TRUE (processor->state.loadPreset (outside));
    EXPECT_EQ (box.getText(), "Outside");
    // The box shows the name as plain text; id 0 means that no item is selected.
    EXPECT_EQ (box.getSelectedId(), 0);

    // A name the box lists selects that item, without loading anything again.
    ASSERT_TRUE (processor->state.loadPreset (file));
    EXPECT_EQ (box.getText(), "Bright");
    EXPECT_EQ (box.getSelectedId(), 1);
    // Both loads went through the state and not through the box, so the window has not taken over
    // a file as its current one.
    EXPECT_TRUE (mainUI().currentPresetFile.isEmpty());
}

struct RootCase
{
    const char* name;
    std::function<void (const juce::File& root)> make;
};

// Each case builds a different root that holds no presets, and the box must treat them all alike.
TEST_F (PresetBoxTest, AMissingOrEmptyRootGivesAnEmptyBoxThatStaysQuiet)
{
    const std::vector<RootCase> cases{
        { "no Presets folder", [] (const juce::File&) {} },
        { "an empty root", [] (const juce::File& r) { r.createDirectory(); } },
        { "a root that is a file",
          [] (const juce::File& r)
          {
              // Writing the text does not create missing folders, so "Presets" has to exist before
              // "ALL" can be made as a file.
              r.getParentDirectory().createDirectory();
              r.replaceWithText ("x");
          } },
        { "banks without presets",
          [] (const juce::File& r)
          {
              r.getChildFile ("Keys").createDirectory();
              r.getChildFile ("Pads").getChildFile ("readme.txt").create();
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from nothing: the editor goes before the processor it uses, and the
        // folder left by the previous case is deleted before the new processor is built.
        closeEditor();
        processor.reset();
        dataFolder().getChildFile ("Presets").deleteRecursively();
        build();
        c.make (root());
        openEditor();
        auto& window = mainUI();
        EXPECT_EQ (window.presetBox->getNumItems(), 0);
        EXPECT_TRUE (boxEntries (*window.presetBox).empty());
        EXPECT_EQ (window.presetBox->getText(), processor->state.presetName);
        // No item has the id 1 here, so the selection must stay at 0 and no file may become the
        // current one.
        window.presetBox->setSelectedId (1, juce::sendNotificationSync);
        EXPECT_EQ (window.presetBox->getSelectedId(), 0);
        window.refillPresetBox();
        EXPECT_EQ (window.presetBox->getNumItems(), 0);
        EXPECT_TRUE (window.currentPresetFile.isEmpty());
    }
}

TEST_F (PresetBoxTest, AFileThatCannotBeParsedLeavesTheStateAndTheBoxUsable)
{
    build();
    savePreset ("Keys", "Good", 0.25f);
    const auto broken =
        root().getChildFile ("Keys").getChildFile (juce::String ("Broken") + MainUI::presetFileExtension);
    ASSERT_TRUE (broken.replaceWithText ("not a preset at all"));
    // Set after the save, so the volume differs from the one in "Good" and the names match no
    // file. Whatever the failed load changed would show.
    setNormalised (VOLUME, 0.75f);
    processor->state.presetName = "Before";
    processor->state.bankName = "Somewhere";
    openEditor();
    auto& window = mainUI();

    // The item can be chosen although its content is no preset, because the box lists files by
    // their extension and does not parse them.
    choose ("Broken");
    EXPECT_NEAR (parameter (VOLUME).getValue(), 0.75f, 1.0e-6);
    EXPECT_EQ (processor->state.presetName, "Before");
    EXPECT_EQ (processor->state.bankName, "Somewhere");
    EXPECT_EQ (expansion().value, "ALL");
    EXPECT_EQ (window.presetBox->getText(), "Before");
    EXPECT_TRUE (window.currentPresetFile.isEmpty())
        << "a quick save must not write over a file it never read";
    EXPECT_EQ (broken.loadFileAsString(), "not a preset at all");

    // A good preset must still load after the failure, with its volume of 0.25 and its path in the
    // box.
    choose ("Good");
    EXPECT_NEAR (parameter (VOLUME).getValue(), 0.25f, 1.0e-6);
    EXPECT_EQ (window.presetBox->getText(), "ALL/Keys/Good");
}

TEST_F (PresetBoxTest, SitsWhereThePositionsFileSaysOrAtTheTopAndTheLibraryNoticeCanBeClosed)
{
    // The Preset entry mixes commas, a semicolon and a space between its numbers, and it must
    // still be read as x 10, y 20, width 300 and height 40.
    writeSkinPositions ("<Positions WindowSize=\"0 0 1800 1300\" Preset=\"10,20;300 40\"/>");
    build();
    openEditor();
    EXPECT_EQ (mainUI().presetBox->getBounds(), juce::Rectangle<int> (10, 20, 300, 40));
    closeEditor();
    // The processor has to go as well, so that the next build reads the skin file written below.
    processor.reset();

    // No layout could be read: the window's own table puts the box at the top.
    writeSkinPositions ("not a layout");
    build();
    ASSERT_FALSE (processor->state.libraryFound.load());
    openEditor();
    auto& window = mainUI();
    const auto boxBounds = window.presetBox->getBounds();
    EXPECT_FALSE (boxBounds.isEmpty());
    EXPECT_TRUE (window.getLocalBounds().contains (boxBounds));
    // With whole pixels this allows the box to end exactly where the centre screen begins, but not
    // one pixel further down.
    EXPECT_LT (boxBounds.getBottom(), window.centerScreen->getY() + 1)
        << "above the centre screen, at the top";

    ASSERT_NE (window.findLibraryPage, nullptr);
    // getComponentAt returns the topmost component, so this shows that the notice covers the box.
    // Removing the page only detaches it, as the window still owns it, and the same point then
    // reaches the box.
    EXPECT_EQ (window.getComponentAt (boxBounds.getCentre()), window.findLibraryPage.get());
    window.removeChildComponent (window.findLibraryPage.get());
    EXPECT_EQ (window.getComponentAt (boxBounds.getCentre()), window.presetBox.get());
}
} // namespace
