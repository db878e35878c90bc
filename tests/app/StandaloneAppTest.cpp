#include "support/AppProcess.h"
#include "support/TempFolder.h"
#include "support/X11WindowProbe.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>

using tavori::test::AppProcess;
using tavori::test::TempFolder;
using tavori::test::X11WindowProbe;

namespace
{
const juce::String appTitle ("Tavori 3");

// Generous: a Debug build under ThreadSanitizer starts many times slower.
constexpr int windowTimeoutMs = 90000;
constexpr int exitTimeoutMs = 45000;
constexpr int pollMs = 50;
constexpr int nudgeIntervalMs = 500;

// The app under test, started on a home of its own under the test's X server,
// so that it never reads or writes the user's files.
class StandaloneAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* displayName = std::getenv ("DISPLAY");
        if (displayName == nullptr || *displayName == 0)
            GTEST_SKIP() << "DISPLAY is not set: the stand-alone app needs an X server "
                            "(scripts/test.sh runs the tests under xvfb-run)";
        probe = std::make_unique<X11WindowProbe>();
        ASSERT_TRUE (probe->isConnected()) << "cannot open the X display " << displayName;
    }

    juce::File settingsFile() const { return home.getChildFile (".config/" + appTitle + ".settings"); }

    // Starts the app, waits for its window, checks it, closes it as a window
    // manager would and expects a clean exit.
    void startCheckAndClose()
    {
        const auto output = home.getChildFile ("app-output-" + juce::String (++starts) + ".txt");
        const auto printed = [&output]
        { return "\nThe app printed:\n" + output.loadFileAsString().toStdString(); };

        AppProcess app;
        ASSERT_TRUE (app.start (juce::File (TAVORI_STANDALONE_APP), {}, childEnvironment(), output))
            << "cannot start " << TAVORI_STANDALONE_APP;

        std::optional<X11WindowProbe::WindowState> window;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) windowTimeoutMs;
        while (!window && app.isRunning() && juce::Time::getMillisecondCounter() < end)
        {
            window = probe->findViewableWindow (appTitle, app.getPid());
            if (!window)
                juce::Thread::sleep (pollMs);
        }
        ASSERT_TRUE (window.has_value()) << "no viewable window titled \"" << appTitle << "\"; the app is "
                                         << app.describeExit() << printed();

        // Today's generic editor is narrow, the real one is scaled to fit
        // the screen: only bounds that hold for both.
        EXPECT_GE (window->width, 200);
        EXPECT_GE (window->height, 150);
        EXPECT_LE (window->width, probe->getScreenWidth());
        EXPECT_LE (window->height, probe->getScreenHeight());

        // One close request; the nudges only keep JUCE reading its X events.
        ASSERT_TRUE (probe->sendDeleteWindow (window->window)) << "the window does not take WM_DELETE_WINDOW";
        bool ended = false;
        for (int waited = 0; !ended && waited < exitTimeoutMs; waited += nudgeIntervalMs)
        {
            ended = app.waitForExit (nudgeIntervalMs);
            if (!ended)
                probe->sendNudge (window->window);
        }
        app.kill();
        ASSERT_TRUE (ended) << "the app did not quit after its window was closed; killed" << printed();
        EXPECT_TRUE (app.exitedNormally()) << app.describeExit() << printed();
        EXPECT_EQ (app.getExitCode(), 0) << printed();
    }

    juce::StringPairArray childEnvironment() const
    {
        juce::StringPairArray environment;
        environment.set ("HOME", home.getFolder().getFullPathName());
        environment.set ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
        environment.set ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName());
        // Without XAUTHORITY, Xlib looks for the cookie in HOME, which is ours.
        if (std::getenv ("XAUTHORITY") == nullptr)
            environment.set ("XAUTHORITY", juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                               .getChildFile (".Xauthority")
                                               .getFullPathName());
        return environment;
    }

    // The processor's state chunk that the app saved on quit, as XML.
    std::unique_ptr<juce::XmlElement> savedProcessorState() const
    {
        juce::PropertiesFile settings (settingsFile(), {});
        juce::MemoryBlock chunk;
        if (!chunk.fromBase64Encoding (settings.getValue ("filterState")) || chunk.getSize() == 0)
            return {};
        return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    }

    TempFolder home;
    std::unique_ptr<X11WindowProbe> probe;
    int starts = 0;
};

TEST_F (StandaloneAppTest, OpensItsWindowAndQuitsCleanlyWhenClosed)
{
    startCheckAndClose();
    if (HasFatalFailure())
        return;

    // The wrapper saves the processor's state on quit; the processor made
    // its data folder under the private XDG_DATA_HOME.
    ASSERT_TRUE (settingsFile().existsAsFile());
    const auto state = savedProcessorState();
    ASSERT_NE (state, nullptr) << settingsFile().loadFileAsString();
    EXPECT_EQ (state->getTagName(), "PluginState");
    EXPECT_TRUE (home.getChildFile (".local/share/TessanVST").isDirectory());
}

TEST_F (StandaloneAppTest, StartsAgainFromItsSavedState)
{
    startCheckAndClose();
    if (HasFatalFailure())
        return;
    ASSERT_NE (savedProcessorState(), nullptr);

    startCheckAndClose();
    if (HasFatalFailure())
        return;
    const auto state = savedProcessorState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "PluginState");
}

TEST_F (StandaloneAppTest, StartsQuietlyWhereNoJackServerRuns)
{
    startCheckAndClose();
    if (HasFatalFailure())
        return;
    // JACK is not chosen, so the JACK client library's attempts to reach a
    // server stay out of the terminal.
    juce::StringArray lines;
    lines.addLines (home.getChildFile ("app-output-1.txt").loadFileAsString());
    for (const auto& line : lines)
    {
#if JUCE_DEBUG
        // A debug build of JUCE logs its own failed probe; a release build does not.
        if (line.trim() == "Unable to connect to JACK server")
            continue;
#endif
        EXPECT_FALSE (line.containsIgnoreCase ("jack")) << line;
    }
}
} // namespace
