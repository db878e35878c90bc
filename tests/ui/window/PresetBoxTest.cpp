/*
 * Checks that the window's preset box mirrors the bank selected in the preset browser and that a
 * choice in the box loads through that browser. A test first builds the processor, then saves
 * presets to disk, then opens the window on a bank. From there it drives the box, the browser, the
 * keys or the state, and compares what they hold afterwards. The state's bank and preset names are
 * what ties them together, so they are set before the window opens.
 */
#include "ui/EditorFixture.h"

#include "Identifiers.h"

using namespace tavori::test;

namespace
{
// One row of the box's menu, flattened for comparison. A heading carries id 0, which no selectable
// item uses.
struct BoxEntry
{
    bool heading;
    juce::String text;
    int id;
};

// Reads the menu itself rather than the box's item accessors, because those leave out the section
// headings. Separators are dropped, so an index into the result counts headings and items alone.
std::vector<BoxEntry> boxEntries (tessan::ZelComboBox& box)
{
    std::vector<BoxEntry> entries;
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

// Returns 0 when no item has this text, which works as "not found" because combo box item ids are
// non-zero. Headings are skipped, so a bank that shares a preset's name is not mistaken for it.
int idOf (tessan::ZelComboBox& box, const juce::String& text)
{
    for (const auto& e : boxEntries (box))
        if (!e.heading && e.text == text)
            return e.id;
    return 0;
}

// Keeps every report instead of the last one, so a test can tell one notification from two.
struct RecordingListener : public PresetBrowser::Listener
{
    void bankSelected (juce::File& f) override { banks.add (f); }
    void presetSelected (juce::File& f) override { presets.add (f); }
    juce::Array<juce::File> banks, presets;
};

// Presets saved by the state itself under data folder / "Presets" / "ALL".
class PresetBoxTest : public EditorFixture
{
protected:
    juce::File root() const { return dataFolder().getChildFile ("Presets").getChildFile ("ALL"); }

    // Writes the whole current state to the file, with VOLUME as the mark that tells presets
    // apart. The parameter keeps this value afterwards, so a test that wants to see a later load
    // must first move VOLUME to something else.
    juce::File savePreset (const juce::String& bank, const juce::String& name, float volume)
    {
        const auto file = root().getChildFile (bank).getChildFile (name + MainUI::presetFileExtension);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        setNormalised (VOLUME, volume);
        EXPECT_TRUE (processor->state.savePreset (file));
        return file;
    }

    // Opens the window on `bank`, with no library download running (the
    // browser lists a bank's files only then).
    void openOn (const juce::String& bank, const juce::String& preset = "Init")
    {
        if (auto* downloader = processor->libraryDownloader.get())
            downloader->done = true;
        processor->state.bankName = bank;
        processor->state.presetName = preset;
        openEditor();
    }

    PresetBrowser& browser() const { return *mainUI().presetBrowser; }

    // As a click on the bank's row does.
    void clickBank (const juce::String& bank)
    {
        // A bank the browser does not list gets index -1, which is how "Nowhere" ends up selecting
        // no row.
        browser().browserItemChanged (browser().banksColumn.get(), bank, browser().banks.indexOf (bank));
    }

    // The synchronous notification runs the box's change handling before this returns, so callers
    // can check the outcome on the next line. A text that is not listed fails the test and leaves
    // the box untouched.
    void choose (const juce::String& text)
    {
        auto& box = *mainUI().presetBox;
        const int id = idOf (box, text);
        ASSERT_NE (id, 0) << text;
        box.setSelectedId (id, juce::sendNotificationSync);
    }

    // The box's items without headings, in order.
    static juce::StringArray itemsOf (tessan::ZelComboBox& box)
    {
        juce::StringArray items;
        for (const auto& e : boxEntries (box))
            if (!e.heading)
                items.add (e.text);
        return items;
    }

    // Throws instead of using an ASSERT macro, because those need a function returning void.
    // GoogleTest reports the exception as a failure of the running test.
    tessan::StringParameter& expansion() const
    {
        auto* s = processor->state.getStringParameter (EXPANSION);
        if (s == nullptr)
            throw std::runtime_error ("no EXPANSION");
        return *s;
    }
};

TEST_F (PresetBoxTest, HoldsTheBrowsersSelectedBankUnderItsHeadingAndFollowsItsBankChanges)
{
    build();
    savePreset ("pads", "Wide", 0.1f);
    savePreset ("Bass", "sub", 0.2f);
    savePreset ("Bass", "Growl", 0.3f);
    root().getChildFile ("Empty").createDirectory();
    // This text file, the file with another extension and the subfolder are decoys: the bank must
    // still list just "Growl" and "sub".
    root().getChildFile ("Bass").getChildFile ("notes.txt").replaceWithText ("not a preset");
    root().getChildFile ("Bass").getChildFile ("Old.tessan").replaceWithText ("<PluginState/>");
    root().getChildFile ("Bass").getChildFile ("Deeper").createDirectory();
    openOn ("Bass", "Growl");
    auto& box = *mainUI().presetBox;

    struct Expected
    {
        const char* bank;    // clicked in the browser; null: the bank the window opened on
        const char* heading; // the selected bank, or the root with none selected
        std::vector<const char*> items;
    };
    // The steps share one window and run in order. The last returns to "Bass" after an empty and
    // an unknown bank, which shows that neither leaves the list stuck.
    const std::vector<Expected> steps{
        { nullptr, "Bass", { "Growl", "sub" } }, // only the selected bank: no "pads"
        { "pads", "pads", { "Wide" } },
        { "Empty", "Empty", {} },
        { "Nowhere", "ALL", {} }, // a bank the browser does not know selects no row
        { "Bass", "Bass", { "Growl", "sub" } },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.heading);
        if (step.bank != nullptr)
            clickBank (step.bank);
        const auto entries = boxEntries (box);
        // One more than the items, for the heading. It is an ASSERT because the indexing below
        // relies on this size.
        ASSERT_EQ (entries.size(), step.items.size() + 1);
        EXPECT_TRUE (entries[0].heading);
        EXPECT_EQ (entries[0].text, step.heading);
        for (size_t i = 0; i < step.items.size(); ++i)
        {
            EXPECT_FALSE (entries[i + 1].heading);
            EXPECT_EQ (entries[i + 1].text, step.items[i]);
            // Ids count from 1 in list order and leave out the heading: "Growl" is entry 1 with id
            // 1, "sub" is entry 2 with id 2.
            EXPECT_EQ (entries[i + 1].id, (int) i + 1);
        }
        EXPECT_EQ (itemsOf (box), browser().presets) << "the box lists what the browser lists";
        // A bank change loads nothing: the box names the state's preset.
        EXPECT_EQ (box.getText(), "Growl");
        EXPECT_EQ (processor->state.presetName, "Growl");
    }
}

// A choice in the box and a click in the browser are one and the same.
TEST_F (PresetBoxTest, ChoosingAnItemGoesThroughTheBrowserAndEqualsAClickThere)
{
    build();
    expansion().setValue ("Elsewhere"); // saved into the presets
    savePreset ("Keys", "Bright", 0.25f);
    savePreset ("Keys", "Calm", 0.5f);
    // The presets hold "Elsewhere" while the live value is "ALL", so the check after the load
    // shows whether the stored value was left standing.
    expansion().setValue ("ALL");
    setNormalised (VOLUME, 0.75f);
    openOn ("Keys");
    auto& window = mainUI();
    RecordingListener reports;
    browser().addListener (&reports);

    // Both ways run through the same checks. The browser's way passes row 0, where "Bright" sorts
    // ahead of "Calm".
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        { "the box", [&] { choose ("Bright"); } },
        { "the browser", [&] { browser().browserItemChanged (browser().presetsColumn.get(), "Bright", 0); } },
    };
    for (const auto& [way, pick] : ways)
    {
        SCOPED_TRACE (way);
        // Undoes the previous round. Without this the second way would find VOLUME at 0.25 and a
        // report already recorded, and could pass without doing anything.
        setNormalised (VOLUME, 0.75f);
        reports.presets.clear();
        pick();
        ASSERT_EQ (reports.presets.size(), 1) << "the browser reports the choice once";
        EXPECT_EQ (reports.presets[0], root().getChildFile ("Keys/Bright.tavoriPreset"));
        EXPECT_EQ (browser().currentPreset, "Bright");
        EXPECT_EQ (browser().presetsColumn->getSelectedRow(), 0);
        EXPECT_NEAR (parameter (VOLUME).getValue(), 0.25f, 1.0e-6);
        EXPECT_EQ (processor->state.presetName, "Bright");
        EXPECT_EQ (processor->state.bankName, "Keys");
        EXPECT_EQ (expansion().value, "ALL");
        EXPECT_EQ (window.currentPresetFile,
                   root().getChildFile ("Keys/Bright.tavoriPreset").getFullPathName());
        // After a choice the text is a path of root, bank and preset, unlike the bare name shown
        // when the window opens.
        EXPECT_EQ (window.presetBox->getText(), "ALL/Keys/Bright");
        EXPECT_EQ (itemsOf (*window.presetBox), juce::StringArray ({ "Bright", "Calm" }));
        // The box's text names no item, so the same preset can be chosen again.
        EXPECT_EQ (window.presetBox->getSelectedId(), 0);
    }

    // The next button and the down key step through the browser; the box follows.
    window.nextPresetButton->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor->state.presetName == "Calm"; }));
    EXPECT_EQ (window.presetBox->getText(), "ALL/Keys/Calm");
    EXPECT_TRUE (window.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (processor->state.presetName, "Bright");
    EXPECT_EQ (window.presetBox->getText(), "ALL/Keys/Bright");
    // The listener is a local, while the browser lives on until the fixture closes the window, so
    // it must be taken off first.
    browser().removeListener (&reports);
}

TEST_F (PresetBoxTest, SteppingAcrossBanksRefillsTheBoxWithTheNewBank)
{
    build();
    savePreset ("A", "One", 0.1f);
    savePreset ("B", "Two", 0.2f);
    savePreset ("B", "Three", 0.3f);
    openOn ("A");
    auto& window = mainUI();
    choose ("One");
    ASSERT_EQ (itemsOf (*window.presetBox), juce::StringArray ({ "One" }));

    // "One" is the last preset of bank "A", so a step down has to leave the bank. "Three" sorts
    // before "Two" although it was saved later.
    EXPECT_TRUE (window.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (processor->state.presetName, "Three") << "the first of the next bank, sorted";
    EXPECT_EQ (boxEntries (*window.presetBox)[0].text, "B");
    EXPECT_EQ (itemsOf (*window.presetBox), juce::StringArray ({ "Three", "Two" }));
    EXPECT_EQ (window.presetBox->getText(), "ALL/B/Three");

    // Stepping back from the first preset of "B" lands on the last one of "A", which here is its
    // sole preset.
    window.previousPresetButton->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor->state.presetName == "One"; }));
    EXPECT_EQ (boxEntries (*window.presetBox)[0].text, "A");
    EXPECT_EQ (window.presetBox->getText(), "ALL/A/One");
}

TEST_F (PresetBoxTest, ALoadFromElsewhereShowsTheStatesPresetName)
{
    build();
    const auto file = savePreset ("Keys", "Bright", 0.25f);
    // Lies beside the "Presets" folder, not below it, so no bank of the browser can list it.
    const auto outside = dataFolder().getChildFile ("Outside.tavoriPreset");
    setNormalised (VOLUME, 0.5f);
    ASSERT_TRUE (processor->state.savePreset (outside));
    openOn ("Keys", "Before");
    auto& box = *mainUI().presetBox;
    EXPECT_EQ (box.getText(), "Before");

    // Loads straight through the state, past the box and the browser. The box must follow the
    // state by itself, and it shows the bare name, not a path.
    ASSERT_TRUE (processor->state.loadPreset (outside));
    EXPECT_EQ (box.getText(), "Outside");
    EXPECT_EQ (box.getSelectedId(), 0);

    // A name the box lists selects that item, without loading anything again.
    ASSERT_TRUE (processor->state.loadPreset (file));
    EXPECT_EQ (box.getText(), "Bright");
    EXPECT_EQ (box.getSelectedId(), 1);
    // Neither load went through the window, so it holds no current file, although "Bright" is now
    // the selected item.
    EXPECT_TRUE (mainUI().currentPresetFile.isEmpty());
}

// One shape the preset root can have on disk. The make function runs after the processor is built
// and before the window opens.
struct RootCase
{
    const char* name;
    std::function<void (const juce::File& root)> make;
    const char* heading; // the bank the window opens on, or the root when the browser has no such bank
};

TEST_F (PresetBoxTest, AMissingOrEmptyRootGivesABoxWithoutItemsThatStaysQuiet)
{
    const std::vector<RootCase> cases{
        { "no Presets folder", [] (const juce::File&) {}, "ALL" },
        { "an empty root", [] (const juce::File& r) { r.createDirectory(); }, "ALL" },
        { "a root that is a file",
          [] (const juce::File& r)
          {
              r.getParentDirectory().createDirectory();
              r.replaceWithText ("x");
          },
          "ALL" },
        { "banks without presets",
          [] (const juce::File& r)
          {
              r.getChildFile ("Keys").createDirectory();
              r.getChildFile ("Pads").getChildFile ("readme.txt").create();
          },
          "Keys" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts afresh within one test. The editor goes before the processor it works
        // on, and the folder is deleted because the data folder is shared by all the cases.
        closeEditor();
        processor.reset();
        dataFolder().getChildFile ("Presets").deleteRecursively();
        build();
        c.make (root());
        openOn ("Keys");
        auto& window = mainUI();
        EXPECT_EQ (window.presetBox->getNumItems(), 0);
        const auto entries = boxEntries (*window.presetBox);
        ASSERT_EQ (entries.size(), 1u) << "the heading only";
        EXPECT_EQ (entries[0].text, c.heading);
        EXPECT_EQ (window.presetBox->getText(), processor->state.presetName);
        // 1 is the id a first item would have. With no items the selection must stay at 0.
        window.presetBox->setSelectedId (1, juce::sendNotificationSync);
        EXPECT_EQ (window.presetBox->getSelectedId(), 0);
        // A second fill of an empty bank must not add anything either.
        window.presetSelection.refillPresetBox();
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
    setNormalised (VOLUME, 0.75f);
    openOn ("Keys", "Before");
    // Differs from the browser's bank on purpose: a failed load that still copied the bank name
    // into the state would turn this into "Keys".
    processor->state.bankName = "Somewhere"; // the browser stays on "Keys"
    auto& window = mainUI();

    choose ("Broken");
    // Saving "Good" left VOLUME at 0.25 and the test then moved it to 0.75, so 0.75 here means the
    // broken file changed nothing.
    EXPECT_NEAR (parameter (VOLUME).getValue(), 0.75f, 1.0e-6);
    EXPECT_EQ (processor->state.presetName, "Before");
    EXPECT_EQ (processor->state.bankName, "Somewhere");
    EXPECT_EQ (expansion().value, "ALL");
    EXPECT_EQ (window.presetBox->getText(), "Before");
    EXPECT_TRUE (window.currentPresetFile.isEmpty())
        << "a quick save must not write over a file it never read";
    EXPECT_EQ (broken.loadFileAsString(), "not a preset at all");

    // The same window must still load a readable preset after the failure.
    choose ("Good");
    EXPECT_NEAR (parameter (VOLUME).getValue(), 0.25f, 1.0e-6);
    EXPECT_EQ (window.presetBox->getText(), "ALL/Keys/Good");
}

TEST_F (PresetBoxTest, SitsWhereThePositionsFileSaysOrAtTheTopAndTheLibraryNoticeCanBeClosed)
{
    // The mixed commas, semicolon and spaces are part of the test: "10,20;300 40" must read as x
    // 10, y 20, width 300, height 40. The file is written before the build.
    writeSkinPositions ("<Positions WindowSize=\"0 0 1800 1300\" Preset=\"10,20;300 40\"/>");
    build();
    openEditor();
    EXPECT_EQ (mainUI().presetBox->getBounds(), juce::Rectangle<int> (10, 20, 300, 40));
    closeEditor();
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
    // The added 1 lets the box's bottom edge touch the top of the centre screen, since a less-than
    // check alone would refuse equal values.
    EXPECT_LT (boxBounds.getBottom(), window.centerScreen->getY() + 1)
        << "above the centre screen, at the top";

    ASSERT_NE (window.findLibraryPage, nullptr);
    // With no library found, its notice lies over the box and takes the hit at the box's centre.
    // Once it is removed from the window, the same point must reach the box.
    EXPECT_EQ (window.getComponentAt (boxBounds.getCentre()), window.findLibraryPage.get());
    window.removeChildComponent (window.findLibraryPage.get());
    EXPECT_EQ (window.getComponentAt (boxBounds.getCentre()), window.presetBox.get());
}
} // namespace
