#pragma once

#include "GeneralTab.h"
#include "Keys.h"
#include "NoticePage.h"
#include "StereoScope.h"

#include "audio/LevelMeter.h"
#include "state/PluginState.h"
#include "state/StringParameter.h"

#include <memory>

class DravikMPESynthesiser;
class TavoriAudioProcessor;
class TavoriAudioProcessorEditor;

// The main window's one content component, laid out at the skin's window
// size and scaled by the editor. So far it holds the scope, the keyboard
// page with the pitch and modulation wheels, the output meters and the
// general settings page; the library pages are plain notices.
//
// It registers wherever it needs reports (the state's preset-load
// listeners, a string parameter, the level meter "Meter", the processor's
// audio hand-over and editor-open flag) and undoes every registration, and
// every parameter's widget binding, before any child is deleted.
//
// Threads: message thread only; the scope's audioCallback runs on the audio
// thread while audioListenersEnabled is set.
class MainUI : public juce::Component,
               public juce::Timer,
               public tessan::LevelMeter::Listener,
               public tessan::PluginState::Listener,
               public tessan::StringParameter::Listener,
               public juce::KeyListener
{
public:
    explicit MainUI (tessan::PluginState& state);
    ~MainUI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;

    // Every 66 ms: the missing-instrument notice and the wheels moved by MIDI.
    void timerCallback() override;
    // The level meter's linear peaks, shown in decibels from -46 to 0.
    void updateLevelMetersUI (float left, float right) override;
    void presetLoaded() override;
    void afterHostHasLoadedState() override {}
    void StringChanged (juce::String name, juce::String value) override;

    // Decibels shown for a linear level: -46 for silence and anything quieter.
    static double meterDecibels (float level);

    static constexpr int timerIntervalMs = 66;
    static constexpr double meterFloorDb = -46.0;

    tessan::PluginState& state;
    TavoriAudioProcessor* processor = nullptr;
    DravikMPESynthesiser* synthesiser = nullptr;
    TavoriAudioProcessorEditor* editor = nullptr;

    std::unique_ptr<StereoScope> scope;
    std::unique_ptr<GeneralTab> generalTab;
    std::unique_ptr<Keys> keys;
    std::unique_ptr<juce::Slider> pitchWheelKnob;
    std::unique_ptr<juce::Slider> modWheelKnob;
    std::unique_ptr<juce::Slider> leftMeter;
    std::unique_ptr<juce::Slider> rightMeter;
    std::unique_ptr<NoticePage> findLibraryPage;
    std::unique_ptr<NoticePage> missingInstrumentPage;

private:
    tessan::LevelMeter* findMeter() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainUI)
};
