/*
 * Routes folder requests to a replaceable presenter. Callers go through get, which returns the one
 * passed to set or else a native chooser that answers asynchronously.
 */
#include "FileChooserPresenter.h"

#include <memory>

namespace
{
class NativeFileChooserPresenter : public FileChooserPresenter
{
public:
    void chooseFolder (const juce::String& title, const juce::File& start,
                       std::function<void (const juce::File&)> done) override
    {
        // One chooser at a time; it lives until it has answered.
        chooser = std::make_unique<juce::FileChooser> (title, start, "*", true);
        chooser->launchAsync (juce::FileBrowserComponent::openMode |
                                  juce::FileBrowserComponent::canSelectDirectories,
                              [done = std::move (done)] (const juce::FileChooser& fc)
                              {
                                  // An empty callback is allowed, and the answer is then dropped.
                                  if (done)
                                      done (fc.getResult());
                              });
    }

private:
    std::unique_ptr<juce::FileChooser> chooser;
};

FileChooserPresenter* installed = nullptr;
} // namespace

FileChooserPresenter& FileChooserPresenter::get()
{
    // Created on the first call and kept until the program ends, so references to it stay valid.
    static NativeFileChooserPresenter native;
    return installed != nullptr ? *installed : native;
}

void FileChooserPresenter::set (FileChooserPresenter* presenter)
{
    // Just the pointer is stored, so a presenter must be uninstalled with null before it is
    // destroyed.
    installed = presenter;
}
