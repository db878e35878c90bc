#pragma once

#include "DownloadManager.h"
#include "TavoriExpansionInstaller.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MainUI;

// What the main window shows of the library download and of expansion
// installs: the download bar while a download runs, the alerts of a failed
// download (with a retry) and of an install's start and end.
//
// Threads: message thread, but downloadFailed may come on any thread and
// posts its offer to the message thread; downloadSucceeded comes on the
// download thread and does nothing.
class DownloadAndInstallReports : public TavoriExpansionInstaller::Listener,
                                  public ostr::DownloadManager::Listener
{
public:
    explicit DownloadAndInstallReports (MainUI& window);

    // Listens to the installer and the downloader's manager.
    void attach();
    // Stops the downloader's preset listing and every listening, before the
    // window's pages go.
    void detach();

    // Shows the bar and its label while the download runs, with the
    // processor's progress.
    void updateDownloadBar();
    // Where the status text stands: beside the running bar, or in its place.
    static juce::Rectangle<int> statusLabelArea (bool barShowing);

    // Alerts through AlertPresenter; a finished install refreshes the icon
    // grid and enables the import button first.
    void installStarted (juce::String name) override;
    void installFinished (juce::String name, bool failed) override;

    void probablyNoInternetConnection (ostr::DownloadManager*) override;
    void downloadSucceeded (ostr::DownloadManager*) override {}
    void downloadSucceededUI (ostr::DownloadManager*) override;
    void downloadFailed (ostr::DownloadManager*) override;
    // When set, shown in place of the download alerts (title, retry); empty,
    // the alerts go through AlertPresenter with "Try Again!" and "Cancel".
    std::function<void (const juce::String& title, std::function<void()> retry)> retryPrompt;

private:
    void offerRetry (const juce::String& title, const juce::String& message);
    void stopPresetListing();

    MainUI& window;
    // Made on the message thread; reports from other threads post copies of it.
    juce::Component::SafePointer<MainUI> windowPointer;

    JUCE_DECLARE_NON_COPYABLE (DownloadAndInstallReports)
};
