/*
 * Runs the preset box in a real desktop window, where pop-up menus and keyboard focus behave as
 * they do for a user. The set-up saves three presets in two banks, Keys with Bright and Calm and
 * Pads with Wide, and puts the editor on the desktop. One test picks an item from the open menu
 * and follows it into the browser and the state; the other sends arrow keys through the window's
 * peer while different controls hold the focus. Menus and focus changes arrive through the message
 * loop, so the tests wait for them before they act.
 */
#include "ui/EditorFixture.h"

#include "Identifiers.h"
#include "LibraryDownloader.h"
#include "support/MessageLoop.h"
#include "support/Snapshot.h"
#include "ui/DesktopPopUp.h"

#include <cstdlib>

using namespace tavori::test;

namespace
{
// The preset box's pop-up as the user opens it in the real window.
class PresetBoxDesktopTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // Without an X display no desktop window can be opened. The skip leaves the editor
        // unbuilt, which is why the tear-down checks it for null.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "a real pop-up needs a display";
        build();
        const auto root = dataFolder().getChildFile ("Presets").getChildFile ("ALL");
        for (const auto& [bank, name] : { std::pair<const char*, const char*>{ "Keys", "Bright" },
                                          { "Keys", "Calm" },
                                          { "Pads", "Wide" } })
        {
            const auto file =
                root.getChildFile (bank).getChildFile (juce::String (name) + MainUI::presetFileExtension);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (processor->state.savePreset (file));
        }
        // The browser lists a bank's files once no library download runs.
        if (auto* downloader = processor->libraryDownloader.get())
            downloader->done = true;
        // Set after the saves and before the editor opens, so the browser starts in Keys. No saved
        // file is called "Init", so none of the three presets is the current one.
        processor->state.bankName = "Keys";
        processor->state.presetName = "Init";
        openEditor();
        editor->setTopLeftPosition (0, 0);
        // Being on the desktop gives the editor a peer of its own, which the key presses and the
        // focus checks need.
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (50);
        // This page could lie over the preset box and take the clicks meant for it.
        if (auto* page = mainUI().findLibraryPage.get())
            page->setVisible (false);
    }

    void TearDown() override
    {
        // Open menus are windows of their own; they are closed, and given time to go, before the
        // editor leaves the desktop.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (20);
        if (editor != nullptr)
            editor->removeFromDesktop();
    }
};

TEST_F (PresetBoxDesktopTest, ThePopUpHoldsTheBrowsersBankAndAPickGoesThroughTheBrowser)
{
    auto& w = mainUI();
    auto& box = *w.presetBox;
    // Converted to the editor's coordinates, because the box lies deeper in the component tree.
    const auto centre = editor->getLocalPoint (&box, box.getLocalBounds().getCentre().toFloat());
    // The box must be the topmost component at that point, or a click there would reach something
    // else.
    ASSERT_EQ (editor->getComponentAt (centre.roundToInt()), &box);

    // The heading and the two presets of "Keys", nothing of "Pads".
    DesktopPopUp popUp (*editor, centre);
    box.showPopup();
    juce::Component* menu = nullptr;
    // The menu window appears only once messages run. The condition also stores the pointer, so
    // menu is valid when the wait succeeds.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return (menu = popUp.findMenuWindow()) != nullptr; }));
    pumpMessages (100);
    EXPECT_EQ (menu->getNumChildComponents(), 3);
    // The picture is written only when the variable names a folder; the checks do not depend on
    // it.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("TAVORI_SNAPSHOT_DIR", {});
        dir.isNotEmpty())
    {
        juce::File file (dir + "/PresetBox-popup.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (menu->createComponentSnapshot (menu->getLocalBounds()),
                                                   out);
    }
    // This menu was opened just for counting. It is closed so that the pick below works with a
    // menu of its own.
    juce::PopupMenu::dismissAllActiveMenus();

    // Item 2 is "Calm" (the heading is item 0).
    ASSERT_TRUE (popUp.pick (2, 3, [&] { return processor->state.presetName == "Calm"; }));
    EXPECT_EQ (w.presetBrowser->currentPreset, "Calm");
    // The browser's column has no heading, so the menu's item 2 is row 1 there.
    EXPECT_EQ (w.presetBrowser->presetsColumn->getSelectedRow(), 1);
    EXPECT_EQ (box.getText(), "ALL/Keys/Calm");
    EXPECT_EQ (w.currentPresetFile,
               dataFolder().getChildFile ("Presets/ALL/Keys/Calm.tavoriPreset").getFullPathName());
}

// A key as the system delivers it: through the window's peer to the focused control.
void pressKey (juce::Component& window, int keyCode)
{
    // The fatal check leaves only this helper; the calling test goes on and fails at its next
    // expectation.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress (keyCode));
}

TEST_F (PresetBoxDesktopTest, ArrowsStepPresetsWhicheverControlLastTookTheFocus)
{
    auto& w = mainUI();
    auto& box = *w.presetBox;
    auto& state = processor->state;
    const auto centre = editor->getLocalPoint (&box, box.getLocalBounds().getCentre().toFloat());

    // A preset chosen from the box; the box keeps the focus afterwards.
    DesktopPopUp popUp (*editor, centre);
    ASSERT_TRUE (popUp.pick (1, 3, [&] { return state.presetName == "Bright"; }));
    if (!box.hasKeyboardFocus (true))
        box.grabKeyboardFocus();
    // Focus alone is not enough: the window's key handler must also be listening to the focused
    // control, or the arrow would not step the preset.
    ASSERT_TRUE (runMessageLoopUntil (
        [&] { return box.hasKeyboardFocus (true) && w.keyHandler.listensTo (box); }, 20000));
    pressKey (*editor, juce::KeyPress::downKey);
    EXPECT_EQ (state.presetName, "Calm");
    EXPECT_EQ (box.getText(), "ALL/Keys/Calm") << "the box names the preset, it did not step itself";
    saveSnapshot (paintAtScale (w, 0.5f), "ArrowAfterPresetBox-0.5");
    // The stepping order is Bright, Calm, Wide. Down from Calm leaves Keys for Pads, and up from
    // Wide comes back to Calm.
    pressKey (*editor, juce::KeyPress::downKey);
    EXPECT_EQ (state.presetName, "Wide") << "past the bank's last preset into the next bank";
    pressKey (*editor, juce::KeyPress::upKey);
    EXPECT_EQ (state.presetName, "Calm");

    // Other controls that take the focus: a combo box of the effects, a button.
    for (juce::Component* control : { static_cast<juce::Component*> (w.reverbAlgorithmBox.get()),
                                      static_cast<juce::Component*> (w.expansionButton.get()) })
    {
        SCOPED_TRACE (control->getName() + " " + typeid (*control).name());
        // Arrow keys can change a combo box's choice, so the algorithm is noted to show that the
        // key went to the presets and not to the control.
        const auto algorithm = w.reverbAlgorithmBox->getSelectedId();
        // A control that does not want the focus would not keep it, so the wish is set before the
        // grab.
        control->setWantsKeyboardFocus (true);
        control->grabKeyboardFocus();
        ASSERT_TRUE (control->isShowing());
        ASSERT_TRUE (runMessageLoopUntil (
            [&] { return control->hasKeyboardFocus (true) && w.keyHandler.listensTo (*control); }, 20000));
        // Up and then down ends on Calm again, so the next control starts from the same preset.
        pressKey (*editor, juce::KeyPress::upKey);
        EXPECT_EQ (state.presetName, "Bright");
        pressKey (*editor, juce::KeyPress::downKey);
        EXPECT_EQ (state.presetName, "Calm");
        EXPECT_EQ (w.reverbAlgorithmBox->getSelectedId(), algorithm) << "the control did not take the arrows";
    }

    // A text editor keeps its arrows.
    w.centerScreen->setTabToShow (6); // the save page
    pumpMessages (20);
    auto& nameEditor = *w.savePage->presetNameEditor;
    nameEditor.setText ("two\nlines", false);
    nameEditor.grabKeyboardFocus();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return nameEditor.hasKeyboardFocus (true); }, 20000));
    pressKey (*editor, juce::KeyPress::upKey);
    // Up from Calm would have led to Bright, so the unchanged name shows that the key was not used
    // for stepping.
    EXPECT_EQ (state.presetName, "Calm");
}
} // namespace
