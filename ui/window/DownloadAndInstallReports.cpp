/*
 * Turns events of the library download and of expansion installs into what the window shows: a
 * progress bar, a status label and alerts. Download failures meet in offerRetry, whose retry
 * starts the download again through the processor. Install results first refresh the icon grid,
 * then raise an alert. Callbacks that may run after the window has gone hold a SafePointer to it
 * and check that first, while detach ends the direct registrations before the window's pages are
 * destroyed.
 */
#include "window/DownloadAndInstallReports.h"

#include "ContentSettings.h"
#include "LibraryDownloader.h"
#include "PluginProcessor.h"
#include "window/AlertPresenter.h"
#include "window/MainUI.h"

#include "ui/TessanDefaultLookAndFeel.h"

DownloadAndInstallReports::DownloadAndInstallReports (MainUI& w)
    : window (w)
    , windowPointer (&w)
{
}

void DownloadAndInstallReports::attach()
{
    window.processor->addDownloadManagerListener (this);
}

// The downloader may be absent, and then only the installer's pointer needs clearing. The order
// inside the block matters: the listing job is stopped before its callback is emptied, because
// emptying a std::function while another thread calls it is a data race.
void DownloadAndInstallReports::detach()
{
    auto& processor = *window.processor;
    if (auto* downloader = processor.libraryDownloader.get())
    {
        stopPresetListing();
        downloader->onAvailablePresets = nullptr;
        downloader->manager.removeListener (this);
    }
    // Cleared only when it still points here, so a listener that has since taken the place keeps
    // its registration.
    if (processor.expansionInstaller.listener == this)
        processor.expansionInstaller.listener = nullptr;
}

// Blocks the calling thread until no listing job is left in the pool. A listing job must therefore
// not wait for the message thread, or the two would wait for each other for good.
void DownloadAndInstallReports::stopPresetListing()
{
    auto* downloader = window.processor->libraryDownloader.get();
    auto* pool = downloader != nullptr ? downloader->getPool() : nullptr;
    if (pool == nullptr)
        return;
    // The job calls the callback destroyed next: it must have stopped first,
    // however long that takes, not merely been asked to.
    struct ListingJobs : juce::ThreadPool::JobSelector
    {
        // Limits the removal to jobs of this name, so other work in the pool goes on. The name
        // must equal the one the listing job is created with, otherwise nothing matches and the
        // wait ends at once.
        bool isJobSuitable (juce::ThreadPoolJob* job) override
        {
            return job->getJobName() == "AvailablePresets";
        }
    } listingJobs;
    // true asks a running job to stop, and -1 waits for it without a time limit.
    pool->removeAllJobs (true, -1, &listingJobs);
}

void DownloadAndInstallReports::installStarted (juce::String name)
{
    AlertPresenter::get().show (
        juce::MessageBoxIconType::InfoIcon, "Installing - " + name,
        name +
            " is being installed in the background. Expansions are big and can take a while to install. "
            "So don't panic if the progress bar is not moving much! the install is working. **Important** "
            "But please do not close your DAW or remove Tavori before the install has finished!, if you do "
            "there will be missing instruments. But don't worry if this happens just import the expansion "
            "again :).",
        {}, &window, nullptr);
}

// The grid is rebuilt and the import button enabled on failure too, since some instruments may
// have arrived and the alert asks the user to import again.
void DownloadAndInstallReports::installFinished (juce::String name, bool failed)
{
    auto& list = window.expansionsPage->list;
    auto& grid = list.content;
    grid.updateContent (false);
    // Listener lists ignore a second add, so only the new icons gain the list.
    grid.addListener (&list, &list);
    grid.repaint();
    window.expansionsPage->importButton.setEnabled (true);

    if (failed)
        AlertPresenter::get().show (
            juce::MessageBoxIconType::WarningIcon, name + " did not install correctly!",
            name +
                " has not been install correctly. Either all or some instruments are "
                "missing. Please trying importing the Expansion again. If the problem "
                "persists please contact support at.... " +
                ContentSettings::read (window.state.dataFolder).supportPage,
            {}, &window, nullptr);
    else
    {
        auto message = name + " has successfully been installed! Thank you for your patience. Have fun.....";
        // The package's copies of the user's own presets were not installed.
        const auto& kept = window.processor->expansionInstaller.keptFiles;
        // With kept files "A" and "B" the message gains a blank line, the heading, then A and B on
        // lines of their own. With none it stays as it was.
        if (!kept.isEmpty())
            message << "\n\nYour own presets were kept in place:\n" << kept.joinIntoString ("\n");
        AlertPresenter::get().show (juce::MessageBoxIconType::InfoIcon, name + " is now ready to use!",
                                    message, {}, &window, nullptr);
    }
}

// Reads the current state afresh on each call, so it has to be called repeatedly while a download
// runs for the bar to move.
void DownloadAndInstallReports::updateDownloadBar()
{
    auto& processor = *window.processor;
    auto* downloader = processor.libraryDownloader.get();
    const bool running = downloader != nullptr && downloader->isInstalling();
    if (running)
    {
        // Loaded once into a local, so the comparison and the store use the same number even if
        // another thread writes a new one in between.
        const auto progress = processor.downloadProgress.load();
        if (progress != window.shownDownloadProgress)
            window.shownDownloadProgress = progress;
    }
    window.downloadProgressBar->setVisible (running);
    // A pass that ended without the library says so where the bar was.
    const auto text = downloader != nullptr ? juce::translate (downloader->getStatusText()) : juce::String();
    // Setting the text only when it differs spares the label needless updates. With no downloader
    // the text is empty, which also hides the label below.
    if (window.statusLabel.getText() != text)
        window.statusLabel.setText (text, juce::dontSendNotification);
    window.statusLabel.setBounds (statusLabelArea (running));
    // On the window's own ground, in the skin's accent at full strength.
    window.statusLabel.setColour (
        juce::Label::textColourId,
        window.findColour (tessan::TessanDefaultLookAndFeel::mainColourId).withAlpha (1.0f));
    window.statusLabel.setVisible (text.isNotEmpty());
}

juce::Rectangle<int> DownloadAndInstallReports::statusLabelArea (bool barShowing)
{
    // Beside the download bar while it runs; over its place once the pass ended.
    return { 435, 4, barShowing ? 160 : 665, 24 };
}

void DownloadAndInstallReports::downloadSucceededUI (ostr::DownloadManager*)
{
    window.downloadProgressBar->setVisible (false);
    window.statusLabel.setVisible (false);
}

// Captures a copy of windowPointer rather than this, because this object may be gone when the
// message is delivered. The null test runs on the message thread, where components are deleted, so
// the window cannot vanish between the test and the call.
void DownloadAndInstallReports::downloadFailed (ostr::DownloadManager*)
{
    juce::MessageManager::callAsync (
        [self = windowPointer]
        {
            if (self != nullptr)
                self->reports.offerRetry (
                    "Some downloads have failed!",
                    "Tavori could not download all the files. It could be an issue with "
                    "the download server or your internet connection, click Try again or "
                    "click cancel and try again later.");
        });
}

void DownloadAndInstallReports::probablyNoInternetConnection (ostr::DownloadManager*)
{
    offerRetry ("No internet detected!",
                "Tavori requires an internet connection to download your sound library. Please check your "
                "internet connection and click try again. Or click cancel and try again later.");
}

// The retry closure holds only a SafePointer to the window, so a prompt answered after the window
// has closed does nothing.
void DownloadAndInstallReports::offerRetry (const juce::String& title, const juce::String& message)
{
    juce::Component::SafePointer<MainUI> self (&window);
    auto retry = [self]
    {
        if (self != nullptr)
            self->processor->startDownloadLibrary();
    };
    // An installed prompt replaces the alert entirely. It receives the title and the closure but
    // not the message, and decides itself whether and when to call retry.
    if (retryPrompt)
    {
        retryPrompt (title, retry);
        return;
    }
    AlertPresenter::get().show (juce::MessageBoxIconType::InfoIcon, title, message,
                                { juce::translate ("Try Again!"), juce::translate ("Cancel") }, &window,
                                [retry] (int result)
                                {
                                    // Result 1 stands for the first button, "Try Again!". Other
                                    // results leave the download as it is.
                                    if (result == 1)
                                        retry();
                                });
}
