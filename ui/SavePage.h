#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class PluginState;
}

// The save page: a preset name and a Save button that writes the state as a
// preset into the custom expansion's category folder.
class SavePage : public juce::Component, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetSaved (juce::String presetName, juce::String category) = 0;
    };

    explicit SavePage (tessan::PluginState& state);
    ~SavePage() override;

    // Writes categoryFolder / category / name + extension; false for an empty
    // name, one with a path separator or "..", or a failed write.
    bool savePreset (const juce::String& name, const juce::String& category);

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    tessan::PluginState& state;
    juce::File categoryFolder;
    juce::StringArray categories;
    juce::TextEditor nameEditor;
    juce::TextButton saveButton{ "Save" };
    juce::ListenerList<Listener> listeners;
    juce::String presetExtension{ ".tavoriPreset" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePage)
};
