#include "ui/EditorFixture.h"

#include "Identifiers.h"
#include "LibraryDownloader.h"
#include "support/MessageLoop.h"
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
        processor->state.bankName = "Keys";
        processor->state.presetName = "Init";
        openEditor();
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (50);
        if (auto* page = mainUI().findLibraryPage.get())
            page->setVisible (false);
    }

    void TearDown() override
    {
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
    const auto centre = editor->getLocalPoint (&box, box.getLocalBounds().getCentre().toFloat());
    ASSERT_EQ (editor->getComponentAt (centre.roundToInt()), &box);

    // The heading and the two presets of "Keys", nothing of "Pads".
    DesktopPopUp popUp (*editor, centre);
    box.showPopup();
    juce::Component* menu = nullptr;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return (menu = popUp.findMenuWindow()) != nullptr; }));
    pumpMessages (100);
    EXPECT_EQ (menu->getNumChildComponents(), 3);
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("TAVORI_SNAPSHOT_DIR", {});
        dir.isNotEmpty())
    {
        juce::File file (dir + "/PresetBox-popup.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (menu->createComponentSnapshot (menu->getLocalBounds()),
                                                   out);
    }
    juce::PopupMenu::dismissAllActiveMenus();

    // Item 2 is "Calm" (the heading is item 0).
    ASSERT_TRUE (popUp.pick (2, 3, [&] { return processor->state.presetName == "Calm"; }));
    EXPECT_EQ (w.presetBrowser->currentPreset, "Calm");
    EXPECT_EQ (w.presetBrowser->presetsColumn->getSelectedRow(), 1);
    EXPECT_EQ (box.getText(), "ALL/Keys/Calm");
    EXPECT_EQ (w.currentPresetFile,
               dataFolder().getChildFile ("Presets/ALL/Keys/Calm.tavoriPreset").getFullPathName());
}
} // namespace
