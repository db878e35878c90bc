#include "ui/EditorFixture.h"

#include "LibraryDownloader.h"
#include "support/MessageLoop.h"
#include "window/AlertPresenter.h"

#include <atomic>
#include <cstdlib>

using namespace tavori::test;

namespace
{
// Counts the library download's failed passes. It is called on the thread
// that found the failure (a pool thread).
struct FailureCounter : public ostr::DownloadManager::Listener
{
    void downloadSucceeded (ostr::DownloadManager*) override {}
    void downloadSucceededUI (ostr::DownloadManager*) override {}
    void downloadFailed (ostr::DownloadManager*) override { ++failures; }
    std::atomic<int> failures{ 0 };
};

// Written when TAVORI_SNAPSHOT_DIR names a folder, to look at.
void save (juce::Component& c, const juce::String& name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("TAVORI_SNAPSHOT_DIR", {});
    if (dir.isEmpty())
        return;
    for (const float scale : { 1.0f, 0.5f })
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                           juce::roundToInt ((float) c.getHeight() * scale), true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            c.paintEntireComponent (g, true);
        }
        juce::File file (dir + "/" + name + "-" + (scale == 1.0f ? "1" : "0.5") + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

// The download reports' alerts as JUCE shows them, on the X server, answered
// with pointer events and keys through the alert's own window. The test's
// data folder holds no library, so a restarted download finds nothing to
// fetch and fails again at once: every "Try Again!" shows as one more failed
// pass and one more alert.
class DownloadAlertDesktopTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "a real alert window needs a display";
        AlertPresenter::set (nullptr); // JUCE's own alert window
        build();
        downloader = processor->libraryDownloader.get();
        ASSERT_NE (downloader, nullptr);
        ASSERT_EQ (downloader->getPool(), nullptr) << "a fresh machine has started no download";
        downloader->manager.addListener (&counter);
        openEditor();
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (50);
    }

    void TearDown() override
    {
        if (downloader == nullptr)
            return;
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (50);
        waitForIdleDownloader();
        downloader->manager.removeListener (&counter);
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    // The showing alert window with this title, if any.
    static juce::AlertWindow* findAlert (const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                if (alert->isShowing() && alert->getName() == title)
                    return alert;
        return nullptr;
    }

    static int countAlerts()
    {
        int n = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            n += dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)) != nullptr ? 1 : 0;
        return n;
    }

    juce::AlertWindow* waitForAlert (const juce::String& title)
    {
        juce::AlertWindow* alert = nullptr;
        runMessageLoopUntil ([&] { return (alert = findAlert (title)) != nullptr; });
        if (alert != nullptr)
            pumpMessages (100); // mapped and laid out
        return alert;
    }

    static juce::TextButton* buttonOf (juce::AlertWindow& alert, const juce::String& text)
    {
        for (auto* child : alert.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
                return b;
        return nullptr;
    }

    // Move, press and release over the button, through the alert's peer; the
    // real pointer goes along, so an event the X server sends for it lands
    // where ours do.
    void click (juce::AlertWindow& alert, juce::Component& button)
    {
        auto* peer = alert.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto inAlert = alert.getLocalPoint (&button, button.getLocalBounds().getCentre().toFloat());
        juce::Desktop::setMousePosition (alert.localPointToGlobal (inAlert).roundToInt());
        const auto at = inAlert * static_cast<juce::Component&> (alert).getDesktopScaleFactor();
        for (const auto mods : { juce::ModifierKeys(), left, juce::ModifierKeys() })
        {
            time += 300; // never a double click
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, time);
            pumpMessages (5);
        }
        juce::ModifierKeys::currentModifiers = {};
    }

    void answer (const juce::String& title, const juce::String& buttonText)
    {
        auto* alert = waitForAlert (title);
        ASSERT_NE (alert, nullptr) << title;
        auto* button = buttonOf (*alert, buttonText);
        ASSERT_NE (button, nullptr) << buttonText;
        juce::Component::SafePointer<juce::AlertWindow> gone (alert);
        click (*alert, *button);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return gone == nullptr; })) << "the alert stays up";
    }

    // The restart's job has run and left the pool (a failure is counted before).
    bool waitForIdleDownloader() const
    {
        return runMessageLoopUntil (
            [this]
            {
                auto* pool = downloader->getPool();
                return pool == nullptr || pool->getNumJobs() == 0;
            },
            eventTimeoutMs);
    }

    const juce::ModifierKeys left{ juce::ModifierKeys::leftButtonModifier };
    juce::int64 time = juce::Time::currentTimeMillis();
    LibraryDownloader* downloader = nullptr;
    FailureCounter counter;
};

TEST_F (DownloadAlertDesktopTest, TryAgainRestartsTheDownloadEachTimeItIsChosen)
{
    mainUI().reports.probablyNoInternetConnection (nullptr);
    auto* alert = waitForAlert ("No internet detected!");
    ASSERT_NE (alert, nullptr);
    save (*alert, "DownloadAlert-no-internet");
    ASSERT_NE (buttonOf (*alert, "Cancel"), nullptr);
    EXPECT_TRUE (alert->isCurrentlyModal());

    answer ("No internet detected!", "Try Again!");
    ASSERT_TRUE (runMessageLoopUntil ([this] { return counter.failures.load() == 1; }, 10000))
        << "no restarted pass";
    ASSERT_NE (downloader->getPool(), nullptr);

    // The restarted pass failed too: its alert offers the same choice.
    answer ("Some downloads have failed!", "Try Again!");
    ASSERT_TRUE (runMessageLoopUntil ([this] { return counter.failures.load() == 2; }, 10000))
        << "the second choice restarted nothing";

    answer ("Some downloads have failed!", "Cancel");
    ASSERT_TRUE (waitForIdleDownloader());
    pumpMessages (300);
    EXPECT_EQ (counter.failures.load(), 2) << "Cancel restarted the download";
    EXPECT_EQ (countAlerts(), 0);
}

TEST_F (DownloadAlertDesktopTest, DismissingWithEscapeStartsNothing)
{
    mainUI().reports.probablyNoInternetConnection (nullptr);
    auto* alert = waitForAlert ("No internet detected!");
    ASSERT_NE (alert, nullptr);
    juce::Component::SafePointer<juce::AlertWindow> gone (alert);
    auto* peer = alert->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return gone == nullptr; }));
    pumpMessages (300);
    EXPECT_EQ (downloader->getPool(), nullptr) << "a dismissal started a download";
    EXPECT_EQ (counter.failures.load(), 0);
}

TEST_F (DownloadAlertDesktopTest, AnAlertThatOutlivesTheWindowDoesNothing)
{
    mainUI().reports.downloadFailed (nullptr);
    ASSERT_NE (waitForAlert ("Some downloads have failed!"), nullptr);
    editor->removeFromDesktop();
    closeEditor();
    pumpMessages (50);

    answer ("Some downloads have failed!", "Try Again!");
    pumpMessages (300);
    EXPECT_EQ (downloader->getPool(), nullptr) << "the retry reached a window that is gone";
    EXPECT_EQ (counter.failures.load(), 0);
}
} // namespace
