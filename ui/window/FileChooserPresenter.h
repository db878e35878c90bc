#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Where the pages ask the user for a folder or a file. The installed presenter shows
// the system's native chooser; tests install one that answers with a folder
// or a cancel.
class FileChooserPresenter
{
public:
    virtual ~FileChooserPresenter() = default;

    // Message thread. Calls done with the chosen folder, or with juce::File()
    // when the user cancels; possibly after this returns.
    virtual void chooseFolder (const juce::String& title, const juce::File& start,
                               std::function<void (const juce::File&)> done) = 0;

    // Message thread. Calls done with the chosen file (one matching
    // `patterns`), or with juce::File() on a cancel; possibly after this
    // returns. A presenter that offers only folders cancels.
    virtual void chooseFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                             std::function<void (const juce::File&)> done);

    // Message thread. Asks where to save a file (one matching `patterns`),
    // warning before an existing file is overwritten; calls done with the
    // chosen file, or with juce::File() on a cancel. A presenter that offers
    // no save dialog cancels.
    virtual void chooseFileToSave (const juce::String& title, const juce::File& start,
                                   const juce::String& patterns,
                                   std::function<void (const juce::File&)> done);

    // The installed presenter, or the native one.
    static FileChooserPresenter& get();
    // Installs a presenter (not owned); null puts the native one back.
    static void set (FileChooserPresenter* presenter);
};
