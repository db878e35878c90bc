// The expansions page in the real editor window on the desktop, driven by
// pointer events through the window's peer: the expansion button opens it,
// an import through the file chooser shows its progress on the page's bar,
// the install's end enables the import again and the new icon, clicked,
// shows the expansion's bank in the preset browser.
#include "ui/EditorFixture.h"
#include "ui/WindowPointer.h"

#include "Identifiers.h"
#include "SkinWriter.h"
#include "StartupFolders.h"
#include "support/MessageLoop.h"
#include "support/Snapshot.h"
#include "support/SynthesisedExpansion.h"
#include "support/TempFolder.h"
#include "ui/PackageChooser.h"
#include "ui/RecordingAlerts.h"

#include <cstdlib>
#include <set>

using namespace tavori::test;

namespace
{
bool hasDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

class ExpansionsPageWindowTest : public EditorFixture,
                                 protected WindowPointer,
                                 public ::testing::WithParamInterface<double>
{
protected:
    // The default skin, drawn once for the suite, so the window looks as it
    // does on a user's machine.
    static void SetUpTestSuite()
    {
        if (!hasDisplay())
            return;
        skins = std::make_unique<TempFolder>();
        const auto report =
            tavori::skins::SkinWriter (skins->getFolder(), { tavori::skins::SkinStyle::black() })
                .write (false);
        skinFailure = report.failures.joinIntoString ("\n");
    }
    static void TearDownTestSuite() { skins.reset(); }

    void SetUp() override
    {
        if (!hasDisplay())
            GTEST_SKIP() << "the real window needs a display";
        ASSERT_TRUE (skinFailure.isEmpty()) << skinFailure;
        ASSERT_TRUE (
            skins->getChildFile ("Tavori3/Skins").copyDirectoryTo (dataFolder().getChildFile ("Skins")));
        dataFolder()
            .getChildFile ("Settings.txt")
            .replaceWithText ("<Settings SkinName=\"Black\" Rainbow=\"0\" Voices=\"24\"/>\n");

        library.getChildFile (StartupFolders::probeEntry).createDirectory();
        juce::XmlElement location ("Settings");
        location.setAttribute ("UserInstrDir", "1");
        location.setAttribute ("InstrumentDir", library.getFolder().getFullPathName());
        const auto locationFile = settingsRoot().getChildFile ("Tavori2/Settings.xml");
        ASSERT_TRUE (locationFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (location.writeTo (locationFile));
        ASSERT_TRUE (dataFolder().createDirectory());
        dataFolder()
            .getChildFile ("LibraryDownloadCompleted.xml")
            .replaceWithText ("<DownloadProgress Done=\"1\"/>\n");
        dataFolder()
            .getChildFile ("GUISize.txt")
            .replaceWithText ("<GUISize scale=\"" + juce::String (GetParam()) + "\"/>");

        chooser.answer = downloads.getChildFile (expansion.name + ".tavoriExp");
        const auto written = expansion.writePackage (chooser.answer);
        ASSERT_TRUE (written.isEmpty()) << written;

        build();
        processor->prepareToPlay (44100.0, 512);
        openEditor();
        ASSERT_EQ (mainUI().findLibraryPage, nullptr);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        attachPointer (*editor);
        ASSERT_NE (peer, nullptr);
        pumpMessages (50);
    }

    void TearDown() override
    {
        if (release != nullptr)
        {
            // The holding job reads the event: it ends before the event goes.
            release->signal();
            processor->expansionInstaller.getPool().removeAllJobs (false, 20000);
        }
        if (peer != nullptr)
            send (editor.get(), { -50.0f, -50.0f }, {});
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    // The page as the window shows it, cut from a snapshot of the whole window.
    juce::Image snapshotOf (juce::Component& page)
    {
        return editor->createComponentSnapshot (editor->getLocalArea (&page, page.getLocalBounds()));
    }

    void save (const juce::Image& image, const juce::String& name)
    {
        saveSnapshot (image, name + "-" + juce::String (GetParam()));
    }

    TempFolder library;
    TempFolder downloads;
    SynthesisedExpansion expansion;
    RecordingAlerts alerts;
    PackageChooser chooser;
    std::unique_ptr<juce::WaitableEvent> release;
    static std::unique_ptr<TempFolder> skins;
    static juce::String skinFailure;
};

std::unique_ptr<TempFolder> ExpansionsPageWindowTest::skins;
juce::String ExpansionsPageWindowTest::skinFailure;

TEST_P (ExpansionsPageWindowTest, AnImportThroughTheChooserShowsItsProgressAndTheNewIconOpensItsPresets)
{
    auto& window = mainUI();
    auto& page = *window.expansionsPage;
    auto& installer = processor->expansionInstaller;

    click (window.expansionButton.get());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page.isShowing(); }, 10000));
    // The centre screen gives the page its tab area, as it does every page.
    EXPECT_TRUE (window.centerScreen->getLocalBounds().contains (page.getBounds()));
    EXPECT_TRUE (page.importButton.isShowing());
    const auto before = snapshotOf (page);
    std::set<juce::uint32> colours;
    for (int y = 0; y < before.getHeight(); y += 5)
        for (int x = 0; x < before.getWidth(); x += 5)
            colours.insert (before.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 3u) << "the page draws";
    save (before, "expansions-window-empty");

    // The installer's one thread is held, so the install waits queued and the
    // value its bar shows is the one set here.
    release = std::make_unique<juce::WaitableEvent>();
    installer.getPool().addJob ([event = release.get()] { event->wait (eventTimeoutMs); });
    click (&page.importButton);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !page.importButton.isEnabled(); }, 10000));
    EXPECT_EQ (alerts.titles, juce::StringArray ("Installing - " + expansion.name));
    installer.progress = 0.5;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page.progressBar.getValue() == 0.5; }));
    pumpMessages (100);
    const auto during = snapshotOf (page);
    save (during, "expansions-window-installing");
    {
        // The bar shows through the disabled button: filled on its first half only.
        const auto origin = editor->getLocalPoint (&page, juce::Point<int>());
        const auto pixel = [&] (float x)
        {
            auto& bar = page.progressBar;
            const auto at = editor->getLocalPoint (
                &bar, juce::Point<float> (x * (float) bar.getWidth(), 0.15f * (float) bar.getHeight()));
            return during.getPixelAt (juce::roundToInt (at.x - (float) origin.x),
                                      juce::roundToInt (at.y - (float) origin.y));
        };
        EXPECT_GT (pixel (0.1f).getBrightness(), pixel (0.9f).getBrightness() + 0.15f);
        EXPECT_GT (pixel (0.4f).getBrightness(), pixel (0.6f).getBrightness() + 0.15f);
    }

    release->signal();
    double largestShown = 0.0;
    ASSERT_TRUE (runMessageLoopUntil (
        [&]
        {
            largestShown = juce::jmax (largestShown, page.progressBar.getValue());
            return page.importButton.isEnabled();
        },
        30000));
    EXPECT_LE (largestShown, 1.0);
    EXPECT_TRUE (alerts.titles.contains (expansion.name + " is now ready to use!"))
        << alerts.titles.joinIntoString (" | ");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return page.progressBar.getValue() == 0.0; }));

    ImageDropButton* icon = nullptr;
    for (auto* b : page.list.content.buttons)
        if (b->getName() == expansion.name)
            icon = b;
    ASSERT_NE (icon, nullptr);
    pumpMessages (100);
    EXPECT_TRUE (icon->isShowing());
    save (snapshotOf (page), "expansions-window-installed");
    save (editor->createComponentSnapshot (editor->getLocalBounds()), "expansions-window-whole");

    click (icon);
    auto& browser = *window.presetBrowser;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return browser.isShowing(); }, 10000));
    EXPECT_FALSE (page.isShowing());
    EXPECT_EQ (processor->state.getStringParameter (EXPANSION)->value, expansion.name);
    EXPECT_EQ (browser.banks, juce::StringArray (expansion.bank));
}

INSTANTIATE_TEST_SUITE_P (Scales, ExpansionsPageWindowTest, ::testing::Values (1.0, 0.5));
} // namespace
