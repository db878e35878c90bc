/*
 * Routes file and folder questions to one replaceable presenter. Callers ask get() for it and
 * receive the answer through a callback, with an empty juce::File meaning a cancel. Unless set()
 * has installed another, the native presenter answers asynchronously with the system's dialogs,
 * and the base class answers file questions it cannot show with an immediate cancel.
 */
#include "window/FileChooserPresenter.h"

#include <memory>

namespace
{
class NativeFileChooserPresenter : public FileChooserPresenter
{
public:
    // launchAsync returns at once, so done is moved into the closure to outlive this call. An
    // empty done is allowed and the answer is then dropped.
    void chooseFolder (const juce::String& title, const juce::File& start,
                       std::function<void (const juce::File&)> done) override
    {
        // One chooser at a time; it lives until it has answered.
        chooser = std::make_unique<juce::FileChooser> (title, start, "*", true);
        // getResult() gives an empty juce::File after a cancel, which is the value callers are
        // promised, so no separate cancel branch is needed.
        chooser->launchAsync (juce::FileBrowserComponent::openMode |
                                  juce::FileBrowserComponent::canSelectDirectories,
                              [done = std::move (done)] (const juce::FileChooser& fc)
                              {
                                  if (done)
                                      done (fc.getResult());
                              });
    }

    void chooseFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                     std::function<void (const juce::File&)> done) override
    {
        chooser = std::make_unique<juce::FileChooser> (title, start, patterns, true);
        chooser->launchAsync (juce::FileBrowserComponent::openMode |
                                  juce::FileBrowserComponent::canSelectFiles,
                              [done = std::move (done)] (const juce::FileChooser& fc)
                              {
                                  if (done)
                                      done (fc.getResult());
                              });
    }

    void chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& patterns,
                           std::function<void (const juce::File&)> done) override
    {
        chooser = std::make_unique<juce::FileChooser> (title, start, patterns, true);
        chooser->launchAsync (juce::FileBrowserComponent::saveMode |
                                  juce::FileBrowserComponent::canSelectFiles |
                                  juce::FileBrowserComponent::warnAboutOverwriting,
                              [done = std::move (done)] (const juce::FileChooser& fc)
                              {
                                  if (done)
                                      done (fc.getResult());
                              });
    }

private:
    // Held as a member because a local chooser would be destroyed on return, while its dialog is
    // still open.
    std::unique_ptr<juce::FileChooser> chooser;
};

// Not owned: whoever installs a presenter keeps it alive until set() has replaced it.
FileChooserPresenter* installed = nullptr;
} // namespace

// Runs done before returning, so callers must have their own state ready before they ask.
void FileChooserPresenter::chooseFile (const juce::String&, const juce::File&, const juce::String&,
                                       std::function<void (const juce::File&)> done)
{
    if (done)
        done (juce::File());
}

void FileChooserPresenter::chooseFileToSave (const juce::String&, const juce::File&, const juce::String&,
                                             std::function<void (const juce::File&)> done)
{
    if (done)
        done (juce::File());
}

FileChooserPresenter& FileChooserPresenter::get()
{
    // Built on the first get(), even when another presenter is installed, and kept until shutdown,
    // so the reference returned stays valid between calls.
    static NativeFileChooserPresenter native;
    return installed != nullptr ? *installed : native;
}

void FileChooserPresenter::set (FileChooserPresenter* presenter)
{
    installed = presenter;
}
