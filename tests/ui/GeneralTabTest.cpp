/*
 * Clicks the toggles of the settings page's general tab in a real editor and follows each click to
 * three places: the processor's flags, the visible components or the renderer, and the attribute
 * in Settings.txt. Clicks are delivered through the message loop, so each one is waited for before
 * anything is checked. Some tests close the editor, and one also the processor, to see that saved
 * values are read again.
 */
#include "ui/EditorFixture.h"

#include "Keys.h"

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
        // Points into the open editor, so it is stale after closeEditor(); a test that reopens the
        // window fetches the tab anew.
        tab = mainUI().settingsPage->generalTab.get();
    }

    void click (juce::Button& button)
    {
        const bool before = button.getToggleState();
        // triggerClick only posts the click, so the loop has to run until the toggle has flipped.
        button.triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return button.getToggleState() != before; }));
    }

    juce::String savedSetting (const juce::String& name)
    {
        const auto file = dataFolder().getChildFile ("Settings.txt");
        const auto xml = juce::parseXML (file);
        // The two fallback texts tell a missing attribute from a file that is missing or cannot be
        // parsed.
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
    // The editor goes first because it refers to the processor. The new processor can know the
    // mode only from the file.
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

    // The toggle starts on with nothing attached, so the first click only turns it off and the
    // second is the one that attaches.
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
    // The folder goes after SetUp has opened the editor, so saving has nowhere to write and must
    // not create the folder again.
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
    EXPECT_FALSE (mainUI().settingsPage->generalTab->gpuToggle.getToggleState());
    EXPECT_EQ (mainUI().settingsPage->generalTab->skinName, "Black");
}
} // namespace
