#pragma once

#include "state/PluginState.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The first-start page over the whole main window: installs the library into
// the default folder (documents / "Ostrel Audio" / "Tavori Instruments") or a
// chosen one, records it in the library-location file and starts the
// download. It removes itself from its parent once the file is written.
// Built 1700 by 1100, then given the window's size. Message thread only.
class FindLibraryComponent : public juce::Component, public juce::Button::Listener
{
public:
    FindLibraryComponent();
    ~FindLibraryComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    // Documents / "Ostrel Audio" / "Tavori Instruments".
    static juce::File getDefaultFolder();

    tessan::PluginState* state = nullptr;
    juce::File defaultFolder;
    std::unique_ptr<juce::TextButton> chooseButton;
    std::unique_ptr<juce::TextButton> defaultButton;
    std::unique_ptr<juce::Label> pathLabel;

    static constexpr const char* libraryFolderName = "Tavori Instruments";
    static constexpr const char* probeFolderName = "bass blakk rims 808";

private:
    // The chosen folder F: recorded, then the processor takes it and downloads.
    void useFolder (const juce::File& folder);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FindLibraryComponent)
};
