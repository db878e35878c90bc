#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Where the pages ask the user for a folder. The installed presenter shows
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

    // The installed presenter, or the native one.
    static FileChooserPresenter& get();
    // Installs a presenter (not owned); null puts the native one back.
    static void set (FileChooserPresenter* presenter);
};
