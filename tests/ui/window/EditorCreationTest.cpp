/*
 * Opens the plugin's editor on a processor and checks its parts, its opening size, the keyboard it
 * shows, when it draws through OpenGL and how its size outlives a restart. Flags such as
 * openGLEnabled and mpeMode are set between build() and openEditor(), because the editor takes
 * them up as it opens; where no flag has to be set first, openEditor() can be called alone. The
 * OpenGL cases follow a small protocol on openGLRender: the first paint through OpenGL clears
 * firstPaint and may raise detachRequested, and the timer then detaches or simply stops.
 */
#include "ui/EditorFixture.h"

#include "pages/sound/Keys.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <cstdlib>

using namespace tavori::test;

namespace
{
class EditorCreationTest : public EditorFixture
{
};

TEST_F (EditorCreationTest, OpensAroundMainUIWithTooltipWindowAndResizeCorner)
{
    auto& p = build();
    EXPECT_TRUE (p.hasEditor());
    auto& e = openEditor();

    ASSERT_NE (e.mainUI, nullptr);
    EXPECT_EQ (e.getContent(), e.mainUI);
    EXPECT_EQ (e.mainUI->getParentComponent(), &e);
    EXPECT_TRUE (e.mainUI->isVisible());
    EXPECT_EQ (e.mainUI->editor, &e);

    EXPECT_EQ (e.tooltipWindow.getParentComponent(), &e);
    EXPECT_EQ (&e.tooltipWindow.getLookAndFeel(), &p.state.getLookAndFeel());
    EXPECT_FALSE (e.tooltipWindow.isOpaque());
    EXPECT_TRUE (e.tooltipWindow.isAlwaysOnTop());
    EXPECT_EQ (&e.getLookAndFeel(), &p.state.getLookAndFeel());
    EXPECT_TRUE (e.isOpaque());

    auto* corner = e.getResizer();
    ASSERT_NE (corner, nullptr);
    EXPECT_EQ (corner->getParentComponent(), &e);
    EXPECT_TRUE (corner->isVisible());
    // The corner is 20 by 20 in window pixels and ends at the lower right edge: at 900 by 650 it
    // starts at 880, 630.
    EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (e.getWidth() - 20, e.getHeight() - 20, 20, 20));
}

struct WindowSizeCase
{
    const char* name;
    const char* positions; // null: no skin file at all
    // The size MainUI is laid out at; the window opens at half of it, so 1800 by 1300 gives 900 by
    // 650.
    int baseWidth, baseHeight;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the struct's bytes.
void PrintTo (const WindowSizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorWindowSizeTest : public EditorFixture, public ::testing::WithParamInterface<WindowSizeCase>
{
};

TEST_P (EditorWindowSizeTest, TakesTheSkinWindowSizeAsBaseSize)
{
    const auto& c = GetParam();
    if (c.positions != nullptr)
        writeSkinPositions (c.positions);

    auto& e = openEditor();
    if (c.positions != nullptr)
    {
        // Three of the skins expect the default size, which would also come out if the file were
        // never read.
        ASSERT_NE (processor->state.positions, nullptr);
    }

    EXPECT_EQ (e.getBaseWidth(), c.baseWidth);
    EXPECT_EQ (e.getBaseHeight(), c.baseHeight);
    // No host size and no size file: half the base size.
    EXPECT_EQ (e.getWidth(), c.baseWidth / 2);
    EXPECT_EQ (e.getHeight(), c.baseHeight / 2);
    // MainUI keeps the full base size inside the smaller window, so its bounds show nothing of the
    // scale.
    EXPECT_EQ (e.mainUI->getBounds(), juce::Rectangle<int> (0, 0, c.baseWidth, c.baseHeight));
    EXPECT_DOUBLE_EQ ((double) processor->state.values["uiRatio"], 0.5);
}

INSTANTIATE_TEST_SUITE_P (
    Skins, EditorWindowSizeTest,
    ::testing::Values (WindowSizeCase{ "NoSkin", nullptr, 1800, 1300 },
                       WindowSizeCase{ "SkinSize", "<Positions WindowSize=\"0 0 1600 1000\"/>", 1600, 1000 },
                       WindowSizeCase{ "NoWindowSize", "<Positions Keys=\"1 2 3 4\"/>", 1800, 1300 },
                       // Nothing usable in the text: the default, not a window of nothing.
                       WindowSizeCase{ "NotNumbers", "<Positions WindowSize=\"0 0 wide tall\"/>", 1800,
                                       1300 },
                       WindowSizeCase{ "Empty", "<Positions WindowSize=\"\"/>", 1800, 1300 }),
    [] (const auto& test) { return std::string (test.param.name); });

class EditorMPEModeTest : public EditorFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P (EditorMPEModeTest, ShowsTheKeyboardOfTheModeAndSetsTheToggleSilently)
{
    const bool mpe = GetParam();
    dataFolder().createDirectory();
    auto& p = build();
    p.mpeMode = mpe;

    auto& e = openEditor();
    auto& keys = *e.mainUI->bottomScreen->keys;
    EXPECT_EQ (keys.showsMPEKeyboard, mpe);
    EXPECT_EQ (keys.mpeKeyboard->isVisible(), mpe);
    EXPECT_EQ (keys.keyboard->isVisible(), !mpe);
    EXPECT_EQ (e.mainUI->settingsPage->generalTab.mpeToggle.getToggleState(), mpe);

    // A notified toggle would have run its click: the mode applied again
    // and "MPEMode" written to the settings.
    pumpMessages (50);
    const auto settings = p.state.loadSettingsFile();
    // Without a settings file the missing attribute would prove nothing, so its absence ends the
    // test here.
    ASSERT_NE (settings, nullptr);
    EXPECT_FALSE (settings->hasAttribute ("MPEMode"));
}

INSTANTIATE_TEST_SUITE_P (Modes, EditorMPEModeTest, ::testing::Bool());

TEST_F (EditorCreationTest, AttachesOpenGLOnlyWhileTheGpuFlagIsSet)
{
    auto& p = build();

    p.openGLEnabled = false;
    {
        // closeEditor() destroys what this reference names, so each editor gets a block of its
        // own.
        auto& e = openEditor();
        EXPECT_FALSE (e.openGLRender.isAttached());
        EXPECT_FALSE (e.openGLRender.attached);
        EXPECT_TRUE (e.openGLRender.isTimerRunning());
        closeEditor();
    }

    p.openGLEnabled = true;
    {
        auto& e = openEditor();
        EXPECT_TRUE (e.openGLRender.isAttached());
        EXPECT_TRUE (e.openGLRender.attached);
        // Not on screen yet: the top-level component is the editor itself.
        EXPECT_EQ (e.openGLRender.target, &e);
        closeEditor();
    }

    // The switch affects only the next editor.
    p.openGLEnabled = false;
    EXPECT_FALSE (openEditor().openGLRender.isAttached());
}

TEST_F (EditorCreationTest, APaintByTheOrdinaryRendererIsNoOpenGLTest)
{
    auto& p = build();
    p.openGLEnabled = true;
    auto& e = openEditor();
    auto& gl = e.openGLRender;
    ASSERT_TRUE (gl.isAttached());

    // No current context: the test waits for the first paint through OpenGL.
    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    {
        // Graphics on an image draws in software on this thread, so no OpenGL context is current
        // during the paint.
        juce::Graphics g (image);
        e.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (gl.firstPaint);
    EXPECT_FALSE (gl.detachRequested);
    // Called by hand, so the outcome of a tick does not depend on how long the test has run. With
    // no detach requested it must leave both the context and the timer alone.
    gl.timerCallback();
    EXPECT_TRUE (gl.isAttached());
    EXPECT_TRUE (gl.isTimerRunning());
}

TEST_F (EditorCreationTest, OnScreenTheFirstOpenGLPaintKeepsOrDropsTheContextByItsVersion)
{
    if (const auto* display = std::getenv ("DISPLAY"); display == nullptr || *display == 0)
        GTEST_SKIP() << "putting the window on screen needs a display";
    auto& p = build();
    p.openGLEnabled = true;
    auto& e = openEditor();
    auto& gl = e.openGLRender;
    // A real window (under Xvfb): JUCE makes the native context once it is on screen.
    e.addToDesktop (0);
    e.setVisible (true);
    // firstPaint falls only with a paint through OpenGL; twenty seconds without one are taken as a
    // display that cannot give a context, which skips the test rather than fails it.
    if (!runMessageLoopUntil ([&] { return !gl.firstPaint; }, 20000))
        GTEST_SKIP() << "this display gives no OpenGL context";

    // The expected outcome comes from the version the paint recorded, so the test holds for old
    // and new drivers alike. An empty text is passed as null, the form isUsableVersion() is given
    // for no version text.
    const bool usable = OpenGLRender::isUsableVersion (
        gl.versionText.isEmpty() ? nullptr : gl.versionText.toRawUTF8(), gl.versionMajor, gl.versionMinor);
    EXPECT_EQ (gl.detachRequested, !usable) << gl.versionText;
    if (usable)
    {
        EXPECT_FALSE (gl.isTimerRunning());
        pumpMessages (300);
        EXPECT_TRUE (gl.isAttached());
    }
    else
    {
        // Detached within a tick; the timer stops for good.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return !gl.isAttached(); }));
        EXPECT_FALSE (gl.isTimerRunning());
    }
}

// Stages the paint's result by hand, so the detach path runs without a display or an old driver.
TEST_F (EditorCreationTest, ARequestedDetachRunsOnTheNextTick)
{
    auto& p = build();
    p.openGLEnabled = true;
    auto& gl = openEditor().openGLRender;
    ASSERT_TRUE (gl.isAttached());

    // What a first paint below 3.2 leaves behind.
    gl.detachRequested = true;
    gl.firstPaint = false;
    // Timers fire only while messages are dispatched, so the loop is run until the tick has come.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return !gl.isAttached(); }));
    EXPECT_FALSE (gl.detachRequested);
    EXPECT_FALSE (gl.isTimerRunning());
    EXPECT_FALSE (gl.attached);
}

TEST_F (EditorCreationTest, PaintWithoutGpuFlagRunsNoVersionTest)
{
    auto& e = openEditor();
    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    {
        juce::Graphics g (image);
        e.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (e.openGLRender.firstPaint);
    EXPECT_FALSE (e.openGLRender.detachRequested);
    EXPECT_TRUE (e.openGLRender.isTimerRunning());
    // The editor's own fill is black under MainUI's background.
    EXPECT_EQ (image.getPixelAt (e.getWidth() / 2, e.getHeight() / 2).getAlpha(), 0xff);
}

struct VersionCase
{
    const char* name;
    const char* text;
    int major, minor;
    bool usable;
};

void PrintTo (const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenGLVersionTest : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P (OpenGLVersionTest, NeedsAVersionTextAndAtLeast32)
{
    const auto& c = GetParam();
    // A static function of plain values, so no processor, editor or context is made here.
    EXPECT_EQ (OpenGLRender::isUsableVersion (c.text, c.major, c.minor), c.usable);
}

// 3.1 and 3.2 fix the limit on both sides. 4.1 catches a test that asks for major 3 and minor 2
// separately, since its minor number is below 2; 4.6 without text shows that good numbers are not
// enough.
INSTANTIATE_TEST_SUITE_P (Versions, OpenGLVersionTest,
                          ::testing::Values (VersionCase{ "NoText", nullptr, 4, 6, false },
                                             VersionCase{ "V21", "2.1 Mesa", 2, 1, false },
                                             VersionCase{ "V31", "3.1 Mesa", 3, 1, false },
                                             VersionCase{ "V32", "3.2 Mesa", 3, 2, true },
                                             VersionCase{ "V41", "4.1 Mesa", 4, 1, true },
                                             VersionCase{ "NoNumbers", "", 0, 0, false }),
                          [] (const auto& test) { return std::string (test.param.name); });

} // namespace

namespace
{
class EditorSizePersistenceTest : public EditorFixture
{
protected:
    void SetUp() override { dataFolder().createDirectory(); }

    // The user's drag of the corner and its release.
    void resizeByCorner (TavoriAudioProcessorEditor& e, int width)
    {
        // The last two flags say that the bottom and right edges are dragged. Multiplying before
        // dividing keeps the 18:13 shape in whole numbers, 1350 giving 975; 1300 / 1800 on its own
        // would be 0.
        e.setBoundsForComponent (&e, { 0, 0, width, width * 1300 / 1800 }, false, false, true, true);
        e.resizeEnd();
    }
};

TEST_F (EditorSizePersistenceTest, TheSizeFileReopensTheWindowAtTheSavedScale)
{
    resizeByCorner (openEditor(), 1350);
    const double scale = editor->getScale();
    closeEditor();
    EXPECT_TRUE (dataFolder().getChildFile ("GUISize.txt").existsAsFile());

    // A new start without host state: the file's scale.
    processor.reset();
    // The processor is gone, so openEditor() makes a new one that knows the size only from the
    // file.
    auto& e = openEditor();
    EXPECT_DOUBLE_EQ (e.getScale(), scale);
    EXPECT_EQ (e.getWidth(), (int) (1800.0 * scale));
    EXPECT_DOUBLE_EQ ((double) processor->state.values["uiRatio"], scale);
}

TEST_F (EditorSizePersistenceTest, TheHostStateCarriesTheSizeOfTheSaveBefore)
{
    resizeByCorner (openEditor(), 1200);
    const auto size = editor->getBounds().getWidth();
    const auto height = editor->getHeight();
    EXPECT_EQ (processor->editorWidth, size);

    juce::MemoryBlock first, second;
    // The size reaches the host's chunk one save late, so the second chunk is the one restored
    // below.
    processor->getStateInformation (first);
    processor->getStateInformation (second);
    closeEditor();

    // Another size in the file and none in memory: the chunk's size wins.
    dataFolder().getChildFile ("GUISize.txt").replaceWithText ("<GUISize scale=\"0.4\"/>");
    processor->editorWidth = 0;
    processor->editorHeight = 0;
    processor->setStateInformation (second.getData(), (int) second.getSize());
    auto& e = openEditor();
    // The file's 0.4 would give 720 pixels, well away from the dragged width near 1200, so a match
    // can only come from the chunk.
    EXPECT_EQ (e.getWidth(), size);
    EXPECT_EQ (e.getHeight(), height);
}
} // namespace
