#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessan
{
class PluginState;
}

// The page on which the current sound is saved as a user preset: a
// category (a sub-folder of data folder / "Presets" / "CUSTOM"), chosen from
// the box or created by name, and a preset name. "Saved OK!" shows for a
// second after a successful save. Names typed here become file names, so a
// name holding a path separator, or being "." or "..", is refused.
//
// Threads: message thread only.
class SavePage : public juce::Component,
                 public juce::Timer,
                 public juce::TextEditor::Listener,
                 public juce::ComboBox::Listener,
                 public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // After every save attempt with a category and a name, written or not.
        virtual void presetSaved (juce::String category, juce::String presetName) = 0;
        // Never called by the page.
        virtual void openCustomExpansion() {}
    };

    explicit SavePage (tessan::PluginState& state);
    ~SavePage() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Lists the categories, in the file system's order sorted ignoring case,
    // and selects the first.
    void setupCategories();
    void savePreset();
    void createCategory();

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;

    // A name that can be one file or folder name: not empty, no "/" or "\",
    // not "." or "..".
    static bool isPlainName (const juce::String& name);

    static constexpr int defaultWidth = 408;
    static constexpr int defaultHeight = 232;
    static constexpr int statusMs = 4000;
    static constexpr const char* savedText = "Saved OK!";
    static constexpr const char* presetFileExtension = ".tavoriPreset";
    // The expansion the user's presets are saved in, inside "Presets".
    static constexpr const char* userExpansionName = "CUSTOM";
    static constexpr const char* noCategoryText = "Create a category above";
    // A failed save of a longer name is put down to its length: the file
    // system allows 255 bytes for a file name, and a save first writes a
    // temporary file whose name is longer than the preset's.
    static constexpr int maxNameBytes = 200;

    juce::Array<Listener*> listeners;
    juce::File userPresetFolder;
    juce::String category;
    tessan::PluginState* state = nullptr;
    std::unique_ptr<juce::TextEditor> categoryNameEditor;
    std::unique_ptr<juce::TextEditor> presetNameEditor;
    std::unique_ptr<juce::ComboBox> categoryBox;
    std::unique_ptr<juce::Label> categoryLabel;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<juce::TextButton> saveButton;
    std::unique_ptr<juce::TextButton> createButton;
    std::unique_ptr<juce::Label> titleLabel;
    juce::Path arrow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePage)
};
