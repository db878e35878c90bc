#pragma once

#include "window/OpenGLRender.h"

#include "ui/ZelAudioProcessorEditor.h"

namespace tessan
{
class PluginState;
}
class MainUI;
class TavoriAudioProcessor;

// The instrument's editor: the framework editor around MainUI, with a
// tooltip window, the resize corner and, while the processor's GPU flag is
// set, an OpenGL context whose first paint checks the version.
//
// Threads: message thread; paint also runs on JUCE's OpenGL thread (under
// the message-manager lock) while a context is attached.
class TavoriAudioProcessorEditor : public tessan::ZelAudioProcessorEditor
{
public:
    explicit TavoriAudioProcessorEditor (TavoriAudioProcessor& processor);
    ~TavoriAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The skin's "WindowSize" (x y width height), "0 0 1800 1300" without
    // one; a size below one pixel counts as none.
    static juce::Rectangle<int> readWindowSize (const tessan::PluginState& state);

    MainUI* mainUI = nullptr;
    OpenGLRender openGLRender;
    juce::TooltipWindow tooltipWindow;
    tessan::PluginState& state;
    TavoriAudioProcessor& audioProcessor;

    static constexpr int tooltipDelayMs = 8000;

private:
    // Where MainUI listens to keys: the editor's top-level component then.
    juce::Component::SafePointer<juce::Component> keyTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavoriAudioProcessorEditor)
};
