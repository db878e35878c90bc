#pragma once

#include "DownloadManager.h"
#include "FindLibraryComponent.h"
#include "GeneralTab.h"
#include "InstrumentNotFoundComponent.h"
#include "Keys.h"
#include "StereoScope.h"

#include "audio/LevelMeter.h"
#include "state/PluginState.h"
#include "state/StringParameter.h"
#include "ui/ZelComboBox.h"

#include <memory>

class DravikMPESynthesiser;
class TavoriAudioProcessor;
class TavoriAudioProcessorEditor;

// The main window's one content component, laid out at the skin's window
// size and scaled by the editor. So far it holds the scope, the keyboard
// page with the pitch and modulation wheels, the output meters, the preset
// box, the general settings page, the library-location and missing-instrument
// pages and the library download's progress bar.
//
// Until the preset browser exists the preset box lists every bank of the
// preset root (data folder / "Presets" / the EXPANSION name) itself, one
// section per bank, and loads the chosen file.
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
               public juce::ComboBox::Listener,
               public tessan::LevelMeter::Listener,
               public tessan::PluginState::Listener,
               public tessan::StringParameter::Listener,
               public juce::KeyListener,
               public ostr::DownloadManager::Listener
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

    // Every 66 ms: the missing-instrument page, the download bar, the
    // audio-device notice, the keyboard focus once the window is on screen,
    // and the wheels moved by MIDI.
    void timerCallback() override;

    // The library download's reports. downloadFailed may come on any thread:
    // it posts its offer to the message thread.
    void downloadSucceeded (ostr::DownloadManager*) override {}
    void downloadSucceededUI (ostr::DownloadManager*) override;
    void downloadFailed (ostr::DownloadManager*) override;
    void probablyNoInternetConnection (ostr::DownloadManager*) override;
    // Shows an alert with the title and the buttons "Try Again!" and
    // "Cancel"; "Try Again!" calls retry. Tests replace it.
    std::function<void (const juce::String& title, std::function<void()> retry)> retryPrompt;
    // The level meter's linear peaks, shown in decibels from -46 to 0.
    void updateLevelMetersUI (float left, float right) override;
    void presetLoaded() override;
    void afterHostHasLoadedState() override {}
    void StringChanged (juce::String name, juce::String value) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    // Loads a preset file as a choice in the browser would, keeping the
    // selected expansion; the box shows root / bank / preset afterwards.
    void presetSelected (const juce::File& file);
    // Applies the skin of data folder / "Skins" / name.
    void loadSkin (const juce::String& name);
    // Re-reads the preset root into the box: a heading per bank that holds
    // presets, then its presets with ids counting on from 1.
    void refillPresetBox();
    // Data folder / "Presets" / the EXPANSION name.
    juce::File getPresetRoot() const;
    // The preset file behind a box item id; none for an unknown id.
    juce::File getPresetFileForId (int itemId) const;

    // A rectangle of the skin's positions element, or the fallback when the
    // element or the key is absent.
    static juce::Rectangle<int> readPosition (const tessan::PluginState& state, const juce::String& key,
                                              juce::Rectangle<int> fallback);

    // Decibels shown for a linear level: -46 for silence and anything quieter.
    static double meterDecibels (float level);

    static constexpr int timerIntervalMs = 66;
    static constexpr double meterFloorDb = -46.0;
    static constexpr const char* presetFileExtension = ".tavoriPreset";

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
    std::unique_ptr<tessan::ZelComboBox> presetBox;
    // Full path of the preset last chosen, empty until one loads.
    juce::String currentPresetFile;
    std::unique_ptr<FindLibraryComponent> findLibraryPage;
    std::unique_ptr<InstrumentNotFoundComponent> missingInstrumentPage;
    // Shown while a library downloader exists and is not done; follows the
    // processor's downloadProgress through shownDownloadProgress.
    double shownDownloadProgress = 0.0;
    std::unique_ptr<juce::ProgressBar> downloadBar;
    std::unique_ptr<juce::Label> downloadStatus;
    // Shown in the stand-alone application while no audio device runs.
    std::unique_ptr<juce::Label> audioDeviceNotice;
    // The keyboard page took the focus when the window first showed, so the
    // computer keyboard plays before anything is clicked.
    bool keyboardFocusTaken = false;
    int keyboardFocusAttempts = 0;
    static constexpr int maxKeyboardFocusAttempts = 30;

private:
    tessan::LevelMeter* findMeter() const;
    void updateAudioDeviceNotice();
    void updateDownloadBar();
    void offerRetry (const juce::String& title);

    // Made on the message thread; reports from other threads post copies of it.
    juce::Component::SafePointer<MainUI> selfPointer{ this };

    // Index i holds the file of item id i + 1.
    juce::Array<juce::File> presetBoxFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainUI)
};
