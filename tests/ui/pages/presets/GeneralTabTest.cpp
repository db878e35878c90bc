/*
 * Clicks the buttons of the general settings tab in an open editor and checks the processor, the
 * editor and Settings.txt on disk. The base SetUp makes the data folder, builds the processor,
 * opens the editor and keeps a raw pointer to the tab, which must be fetched again after the
 * editor is reopened. The skin tests write skin folders first, then link a separate colour tab to
 * the general tab, the plugin state and the main UI, and undo that link before the colour tab
 * goes.
 */
#include "ui/EditorFixture.h"

#include "ContentSettings.h"
#include "Identifiers.h"
#include "pages/presets/AdvanceUITab.h"
#include "pages/sound/Keys.h"
#include "ui/ScriptedMenuPresenter.h"
#include "ui/TessanDefaultLookAndFeel.h"

using namespace tavori::test;

namespace
{
class GeneralTabTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // A data folder, so that the settings file can be written.
        dataFolder().createDirectory();
        build();
        openEditor();
        // This pointer reaches into the open editor, so it can be taken only after openEditor()
        // and is stale once closeEditor() has run.
        tab = &mainUI().settingsPage->generalTab;
    }

    // For toggle buttons: triggerClick() only posts the click, so the message loop runs until the
    // state differs from the remembered one. A button that does not toggle would never meet that
    // condition. A failed ASSERT leaves just this helper, and the calling test goes on.
    void click (juce::Button& button)
    {
        const bool before = button.getToggleState();
        button.triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return button.getToggleState() != before; }));
    }

    // Parses the file anew on each call, so a check sees what is on disk. A missing or unparsable
    // file gives "no file" and a missing attribute gives "absent", which tells the two cases apart
    // in a failure message.
    juce::String savedSetting (const juce::String& name)
    {
        const auto file = dataFolder().getChildFile ("Settings.txt");
        const auto xml = juce::parseXML (file);
        return xml != nullptr ? xml->getStringAttribute (name, "absent") : "no file";
    }

    GeneralTab* tab = nullptr;
};

TEST_F (GeneralTabTest, MPEToggleSwitchesTheModeTheKeyboardAndTheSetting)
{
    auto& keys = *mainUI().bottomScreen->keys;
    ASSERT_FALSE (processor->mpeMode);

    click (tab->mpeToggle);
    EXPECT_TRUE (processor->mpeMode);
    EXPECT_FALSE (processor->synth.instrument.isLegacyModeEnabled());
    EXPECT_TRUE (keys.showsMPEKeyboard);
    EXPECT_TRUE (keys.mpeKeyboard->isVisible());
    EXPECT_FALSE (keys.keyboard->isVisible());
    EXPECT_EQ (savedSetting ("MPEMode"), "1");
    // The rest of the settings stays.
    EXPECT_EQ (savedSetting ("Voices"), "24");

    click (tab->mpeToggle);
    EXPECT_FALSE (processor->mpeMode);
    EXPECT_TRUE (processor->synth.instrument.isLegacyModeEnabled());
    EXPECT_FALSE (keys.showsMPEKeyboard);
    EXPECT_TRUE (keys.keyboard->isVisible());
    EXPECT_EQ (savedSetting ("MPEMode"), "0");

    // The next start reads the saved mode.
    click (tab->mpeToggle);
    // The third click left MPE on. The editor has to go before the processor it belongs to, and
    // the new processor can then learn the mode only from the file.
    closeEditor();
    processor.reset();
    EXPECT_TRUE (build().mpeMode);
}

TEST_F (GeneralTabTest, GpuToggleAttachesAndDetachesAtOnceAndSavesTheSetting)
{
    auto& gl = editor->openGLRender;
    // Without "EnableGUIRenderer" the toggle starts on, the renderer off.
    ASSERT_TRUE (tab->gpuToggle.getToggleState());
    ASSERT_FALSE (processor->openGLEnabled);
    ASSERT_FALSE (gl.isAttached());

    // The toggle starts on while the renderer is off, so the first click switches to off: nothing
    // is attached or detached, but "0" is saved. It takes the second click to attach.
    click (tab->gpuToggle);
    EXPECT_FALSE (processor->openGLEnabled);
    EXPECT_FALSE (gl.isAttached());
    EXPECT_EQ (savedSetting ("EnableGUIRenderer"), "0");

    click (tab->gpuToggle);
    EXPECT_TRUE (processor->openGLEnabled);
    EXPECT_TRUE (gl.isAttached());
    EXPECT_EQ (gl.target, editor.get());
    EXPECT_EQ (savedSetting ("EnableGUIRenderer"), "1");

    click (tab->gpuToggle);
    EXPECT_FALSE (gl.isAttached());
}

TEST_F (GeneralTabTest, WithoutADataFolderTheTogglesActAndSaveNothing)
{
    dataFolder().deleteRecursively();
    click (tab->mpeToggle);
    EXPECT_TRUE (processor->mpeMode);
    click (tab->gpuToggle);
    EXPECT_FALSE (processor->openGLEnabled);
    EXPECT_FALSE (dataFolder().exists());
}

TEST_F (GeneralTabTest, SavedGpuSettingSetsTheToggleWhenTheWindowOpens)
{
    closeEditor();
    auto settings = processor->state.loadSettingsFile();
    ASSERT_NE (settings, nullptr);
    settings->setAttribute ("EnableGUIRenderer", 0);
    processor->state.saveSettingsFile (settings.get());

    openEditor();
    // Read through mainUI() again, since tab still points into the closed editor.
    EXPECT_FALSE (mainUI().settingsPage->generalTab.gpuToggle.getToggleState());
    EXPECT_EQ (mainUI().settingsPage->generalTab.skinName, "Black");
}

// The general tab with a colour tab wired as the main window wires it.
class SkinChangeTest : public GeneralTabTest
{
protected:
    void SetUp() override
    {
        // The folders are written before the base SetUp opens the editor. "Black" gets no files,
        // so a test can tell when its Skin Settings.txt is first saved.
        skins().getChildFile ("Black").createDirectory();
        writeSkin ("Neon", "<Positions WindowSize=\"0 0 1200 900\"/>", "ff00ff00");
        writeSkin ("Plain", "<Positions/>", "ff0000ff");
        writeSkin ("Broken", "<Positions WindowSize=", "ffff0000");
        GeneralTabTest::SetUp();
        colours = std::make_unique<AdvanceUITab>();
        // The colour tab shares the general tab's own string, so both name the same skin after a
        // change, and the colour tab must not outlive the tab.
        colours->skinName = &tab->skinName;
        colours->state = &processor->state;
        colours->mainUI = &mainUI();
        colours->loadSkinSettingsAndSetColourSelectors (false);
        tab->colourTab = colours.get();
    }

    void TearDown() override
    {
        // The editor and its tab still exist here, so the tab must drop its raw pointer before the
        // colour tab is destroyed.
        tab->colourTab = nullptr;
        colours.reset();
    }

    juce::File skins() const { return dataFolder().getChildFile ("Skins"); }

    void writeSkin (const juce::String& name, const juce::String& positions, const juce::String& colour)
    {
        const auto folder = skins().getChildFile (name);
        folder.createDirectory();
        folder.getChildFile ("Positions.txt").replaceWithText (positions);
        folder.getChildFile ("Skin Settings.txt")
            .replaceWithText ("<SkinSettings Colour=\"" + colour + "\" LogoColour=\"ff123456\"/>");
    }

    // Collects the item texts in menu order, top level only, as the iterator does not enter
    // submenus by default. With ticked given, the texts of ticked items are also added to it.
    juce::StringArray menuItems (const juce::PopupMenu& menu, juce::StringArray* ticked = nullptr)
    {
        juce::StringArray names;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            names.add (it.getItem().text);
            if (ticked != nullptr && it.getItem().isTicked)
                ticked->add (it.getItem().text);
        }
        return names;
    }

    std::unique_ptr<AdvanceUITab> colours;
};

TEST_F (SkinChangeTest, TheMenuListsTheSkinsAndTheCurrentSkinChangesNothing)
{
    ScriptedMenuPresenter menu;
    menu.answer = [] (const juce::PopupMenu& m) { return ScriptedMenuPresenter::idOf (m, "Black"); };
    const auto settingsBefore = dataFolder().getChildFile ("Settings.txt").loadFileAsString();
    tab->skinButton.triggerClick();
    pumpMessages (20);
    ASSERT_EQ (menu.shown, 1);
    juce::StringArray ticked;
    auto names = menuItems (menu.lastMenu, &ticked);
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Black", "Broken", "Neon", "Plain" }));
    EXPECT_EQ (ticked, juce::StringArray ({ "Black" }));
    EXPECT_EQ (dataFolder().getChildFile ("Settings.txt").loadFileAsString(), settingsBefore);
    EXPECT_FALSE (skins().getChildFile ("Black/Skin Settings.txt").exists()) << "nothing saved";

    // Dismissed: nothing either; no "Skins" folder: an empty menu.
    menu.answer = [] (const juce::PopupMenu&) { return 0; };
    // Answer 0 is how JUCE reports a dismissed menu. The empty second menu also shows that the
    // list is built at the click and not kept from the first.
    skins().deleteRecursively();
    tab->skinButton.triggerClick();
    pumpMessages (20);
    EXPECT_TRUE (menuItems (menu.lastMenu).isEmpty());
    EXPECT_EQ (tab->skinName, "Black");
}

TEST_F (SkinChangeTest, ANewSkinSavesTheOldColoursThenLoadsTheNewSkinColoursAndLayout)
{
    // A colour changed on the old skin is kept in its file.
    colours->mainColour = juce::Colour (0xffabcdef);
    // One opaque and one fully clear logo show that recolouring keeps alpha: the white pixel
    // becomes ff123456, the LogoColour of "Neon", and the clear pixel keeps alpha 0.
    juce::Image logo1 (juce::Image::ARGB, 4, 4, true), logo2 (juce::Image::ARGB, 4, 4, true);
    logo1.clear (logo1.getBounds(), juce::Colours::white);
    colours->logoImage1 = &logo1;
    colours->logoImage2 = &logo2;

    ScriptedMenuPresenter menu;
    menu.answer = [] (const juce::PopupMenu& m) { return ScriptedMenuPresenter::idOf (m, "Neon"); };
    tab->skinButton.triggerClick();
    pumpMessages (20);

    // "Black" had no such file before. That it holds ffabcdef and not Neon's ff00ff00 proves that
    // the old colours were saved before the new ones were loaded.
    const auto old = juce::parseXML (skins().getChildFile ("Black/Skin Settings.txt"));
    ASSERT_NE (old, nullptr);
    EXPECT_EQ (old->getStringAttribute ("Colour"), "ffabcdef");
    EXPECT_EQ (savedSetting ("SkinName"), "Neon");
    EXPECT_EQ (tab->skinButton.getButtonText(), "Neon");
    EXPECT_EQ (colours->mainColour, juce::Colour (0xff00ff00));
    EXPECT_EQ (processor->state.getLookAndFeel().findColour (tessan::TessanDefaultLookAndFeel::mainColourId),
               juce::Colour (0xff00ff00));
    EXPECT_EQ (processor->state.skinName, "Neon");
    EXPECT_EQ (editor->getBaseWidth(), 1200);
    EXPECT_EQ (editor->getBaseHeight(), 900);
    EXPECT_EQ (logo1.getPixelAt (1, 1), juce::Colour (0xff123456));
    EXPECT_EQ (logo2.getPixelAt (1, 1).getAlpha(), 0);

    // Without "WindowSize": 1800 x 1300.
    tab->chooseSkin ("Plain");
    EXPECT_EQ (editor->getBaseWidth(), 1800);
    EXPECT_EQ (editor->getBaseHeight(), 1300);
    ASSERT_NE (processor->state.positions, nullptr);
    EXPECT_TRUE (processor->state.positions->hasTagName ("Positions"));
    EXPECT_EQ (mainUI().getBounds().getWidth(), 1800);

    // Unparsable: the size stays and the parser's message is in the skin's folder.
    tab->chooseSkin ("Broken");
    EXPECT_EQ (editor->getBaseWidth(), 1800);
    const auto debug = skins().getChildFile ("Broken/Positions Debug.txt").loadFileAsString();
    EXPECT_TRUE (debug.isNotEmpty());
    EXPECT_EQ (processor->state.skinName, "Broken");
    // The logos are locals of this test while the colour tab lives until TearDown, so its pointers
    // are cleared first.
    colours->logoImage1 = colours->logoImage2 = nullptr;
}

TEST_F (GeneralTabTest, RainbowAndVoicesRewriteTheWholeSettingsFileKeepingOtherAttributes)
{
    auto settings = processor->state.loadSettingsFile();
    ASSERT_NE (settings, nullptr);
    settings->setAttribute ("Extra", "kept");
    processor->state.saveSettingsFile (settings.get());
    tab->setPluginStateAndMainUI (processor->state, &mainUI());

    click (tab->rainbowToggle);
    EXPECT_EQ (savedSetting ("Rainbow"), "1");
    EXPECT_EQ (savedSetting ("Extra"), "kept");
    EXPECT_EQ (savedSetting ("SkinName"), "Black");

    // Id 2 is the "48" entry. Synchronous notification makes the change handler run inside this
    // call, so the file can be read on the next line.
    tab->voicesBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (savedSetting ("Voices"), "48");
    EXPECT_EQ (savedSetting ("Rainbow"), "1");
    const auto& range = parameter (NUMBER_OF_VOICES).getRange();
    EXPECT_EQ (range.start, 1.0f);
    EXPECT_EQ (range.end, 48.0f);
    EXPECT_EQ (range.interval, 1.0f);

    // The next window reads them back.
    closeEditor();
    openEditor();
    tab = &mainUI().settingsPage->generalTab;
    EXPECT_TRUE (tab->rainbowToggle.getToggleState());
    EXPECT_EQ (tab->voicesBox.getText(), "48");
}

TEST_F (GeneralTabTest, TheAboutButtonLeavesOnePageAndTheManualGoesThroughTheWebPageOpener)
{
    mainUI().setSize (1800, 1300);
    tab->aboutButton.triggerClick();
    pumpMessages (20);
    tab->aboutButton.triggerClick();
    pumpMessages (20);
    int pages = 0;
    for (auto* child : mainUI().getChildren())
        pages += dynamic_cast<AboutPage*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (pages, 1);
    ASSERT_NE (tab->aboutPage, nullptr);
    EXPECT_EQ (tab->aboutPage->getParentComponent(), &mainUI());
    EXPECT_EQ (tab->aboutPage->getBounds(), mainUI().getLocalBounds());
    tab->aboutPage->closeButton->triggerClick();
    pumpMessages (20);
    // Closing takes the page off the main UI but does not delete it: the tab still holds the
    // object, so the pointer can be used here.
    EXPECT_EQ (tab->aboutPage->getParentComponent(), nullptr);

    juce::StringArray opened;
    tab->openWebPage = [&] (const juce::String& address)
    {
        opened.add (address);
        return true;
    };
    tab->manualButton.triggerClick();
    pumpMessages (20);
    // The expected address is read from the same data folder, and comparing whole lists also
    // proves that it was opened exactly once.
    EXPECT_EQ (opened, juce::StringArray ({ ContentSettings::read (dataFolder()).manualPage }));
}
} // namespace
