#pragma once

#include "pages/library/ExpansionList.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TavoriAudioProcessor;

// The "Expansions" page: the expansion grid, a button to the maker's
// expansions page, the package import with its progress bar, and a name
// field that creates the folders of a new, empty expansion. The main window
// copies the installer's progress onto the bar and enables the import again
// when an install has finished.
class Expansions : public juce::Component, public juce::TextEditor::Listener, public juce::Button::Listener
{
public:
    explicit Expansions (TavoriAudioProcessor& processor);
    ~Expansions() override;

    void resized() override;
    void paint (juce::Graphics&) override {}
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    // The import chooser's answer: a package starts an install.
    void chooserFinished (const juce::File& result);
    // Creates the folders of a new expansion; false when it exists or the
    // name cannot be one folder.
    bool createExpansion (const juce::String& name);
    // The image a new expansion carries, drawn here.
    static juce::Image makeExpansionImage (const juce::String& name);

    static constexpr const char* packagePattern = "*.tavoriExp";
    static const juce::StringArray newExpansionBanks;

    TavoriAudioProcessor& processor;
    tessan::PluginState* state;
    juce::Slider progressBar;
    juce::Label title;
    ExpansionList list;
    juce::TextButton moreButton;
    juce::TextButton importButton;
    juce::TextEditor nameEditor;
    // The program that opens web pages; tests point it at a recorder.
    juce::String openerProgram{ "xdg-open" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Expansions)
};
