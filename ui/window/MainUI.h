#pragma once

#include "pages/effects/MultiFXComponent.h"
#include "pages/library/Expansions.h"
#include "pages/library/FindLibraryComponent.h"
#include "pages/library/InstrumentNotFoundComponent.h"
#include "pages/presets/PresetBrowser.h"
#include "pages/presets/SavePage.h"
#include "pages/presets/SettingsComponent.h"
#include "pages/sound/FilterComponent.h"
#include "pages/sound/StepSequencerUI.h"
#include "widgets/CurveSlider.h"
#include "widgets/IRDropButton.h"
#include "widgets/NumberDragSlider.h"
#include "widgets/StereoScope.h"
#include "widgets/TavoriKnob.h"
#include "window/AudioDeviceNotice.h"
#include "window/BottomTabbedScreen.h"
#include "window/ControlBindings.h"
#include "window/DownloadAndInstallReports.h"
#include "window/ImpulseResponseMenu.h"
#include "window/LevelMeterDisplay.h"
#include "window/ModulationDragAndDrop.h"
#include "window/PresetSelection.h"
#include "window/SkinImagesPass.h"
#include "window/SkinLayoutPass.h"
#include "window/TabbedScreen.h"
#include "window/WindowKeyHandler.h"

#include "audio/LevelMeter.h"
#include "state/PluginState.h"
#include "state/ZelAudioParameter.h"
#include "ui/ImageToggleButton.h"
#include "ui/Knob.h"
#include "ui/WaveDisplaySelector.h"
#include "ui/ZelComboBox.h"

#include <memory>
#include <vector>

class DravikMPESynthesiser;
class TavoriAudioProcessor;
class TavoriAudioProcessorEditor;

// The main window's one content component: it builds every page and control
// in one fixed order, connects the pages to the state, the processor and each
// other, hands the scope to the processor's audio hand-over and restores the
// tabs selected when the window was last open. Its separable jobs are members
// of their own: the control bindings, the skin's layout and images, modulation
// by drag and drop, the keys, the preset choice, the level meters, the
// impulse-response menu and the download and install reports.
//
// Its destructor undoes every registration (the audio hand-over flag first),
// and every parameter's widget binding, before any child is deleted.
//
// Threads: message thread only; the scope's audioCallback runs on the audio
// thread while audioListenersEnabled is set.
class MainUI : public juce::Component,
               public TabbedScreen::Listener,
               public tessan::ZelAudioParameter::Listener,
               public juce::Slider::Listener,
               public juce::ComboBox::Listener,
               public juce::Button::Listener,
               public juce::Timer,
               public juce::TextEditor::Listener,
               public tessan::PluginState::Listener,
               public tessan::WaveDisplaySelector::EditListener
{
public:
    explicit MainUI (tessan::PluginState& state);
    ~MainUI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void tabSelected (TabbedScreen* screen, int index) override;
    void parameterChanged (tessan::ZelAudioParameter& parameter) override;
    // Passed on to keyHandler.
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    // Passed on to modulationDrag.
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent&) override {}
    void paintOverChildren (juce::Graphics& g) override;

    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

    // Every 66 ms: the missing-instrument page, the download bar, the
    // audio-device notice, the keyboard focus once the window is on screen,
    // and the wheels moved by MIDI.
    void timerCallback() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override {}
    void presetLoaded() override;
    void afterHostHasLoadedState() override {}
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void editClicked (tessan::WaveDisplaySelector*) override {}
    void wavetableChanged (tessan::WaveDisplaySelector*) override {}
    // The convolver hides the size and damping knobs and shows the
    // impulse-response button.
    void updateReverbAlgorithmControls();

    static constexpr int timerIntervalMs = 66;
    static constexpr const char* presetFileExtension = ".tavoriPreset";
    static constexpr int convolverItemId = 4;
    static constexpr float centreBarRatio = 0.07f;
    static constexpr float effectRackBarRatio = 0.06f;
    static constexpr float lowerBarRatio = 0.14f;
    static constexpr float effectTabHeight = 0.083f;

    //==============================================================================
    std::unique_ptr<BottomTabbedScreen> bottomScreen;
    juce::Label statusLabel;
    std::unique_ptr<juce::ProgressBar> downloadProgressBar;
    std::unique_ptr<juce::TextButton> createPositionsButton;
    float timerValue = 1.0f;

    std::unique_ptr<TavoriKnob> panKnob;
    std::unique_ptr<tessan::ImageToggleButton> reverbOnButton;
    std::unique_ptr<tessan::ZelComboBox> reverbAlgorithmBox;
    std::unique_ptr<TavoriKnob> reverbPreDelayKnob;
    std::unique_ptr<TavoriKnob> reverbSizeKnob;
    std::unique_ptr<TavoriKnob> reverbWidthKnob;
    std::unique_ptr<TavoriKnob> reverbDampingKnob;
    std::unique_ptr<TavoriKnob> reverbLowpassKnob;
    std::unique_ptr<TavoriKnob> reverbMixKnob;
    std::unique_ptr<IRDropButton> impulseResponseButton;
    std::unique_ptr<tessan::ImageToggleButton> delayOnButton;
    std::unique_ptr<TavoriKnob> delaySpeedKnob;
    std::unique_ptr<TavoriKnob> delayDampingKnob;
    std::unique_ptr<TavoriKnob> delayModulationKnob;
    std::unique_ptr<TavoriKnob> delayFeedbackKnob;
    std::unique_ptr<TavoriKnob> delayMixKnob;
    std::unique_ptr<TavoriKnob> delayHighpassKnob;
    std::unique_ptr<tessan::ZelComboBox> delayLeftSpeedBox;
    std::unique_ptr<tessan::ZelComboBox> delayRightSpeedBox;
    std::unique_ptr<tessan::ImageToggleButton> chorusOnButton;
    std::unique_ptr<TavoriKnob> chorusDepthKnob;
    std::unique_ptr<TavoriKnob> chorusMixKnob;
    std::unique_ptr<TavoriKnob> chorusFeedbackKnob;
    std::unique_ptr<TavoriKnob> chorusPredelayKnob;
    std::unique_ptr<TavoriKnob> chorusRateKnob;
    std::unique_ptr<TavoriKnob> chorusLowpassKnob;

    DravikMPESynthesiser* synthesiser = nullptr;
    TavoriAudioProcessor* processor = nullptr;
    juce::Image backgroundImage;
    tessan::PluginState& state;

    ControlBindings bindings{ *this, state };
    SkinLayoutPass skinLayout{ *this, state };
    SkinImagesPass skinImages{ *this, state };
    ModulationDragAndDrop modulationDrag{ *this, state };
    WindowKeyHandler keyHandler{ *this };
    ImpulseResponseMenu impulseResponses{ *this, state };
    DownloadAndInstallReports reports{ *this };
    PresetSelection presetSelection{ *this, state };
    LevelMeterDisplay meters{ *this, state };

    std::unique_ptr<PresetBrowser> presetBrowser;
    std::unique_ptr<StepSequencerUI> sequencerPage;
    std::unique_ptr<MultiFXComponent> effectPage;
    std::unique_ptr<TabbedScreen> effectRackScreen;
    std::unique_ptr<SettingsComponent> settingsPage;
    std::unique_ptr<StereoScope> scope;
    std::unique_ptr<Expansions> expansionsPage;
    std::unique_ptr<SavePage> savePage;

    std::unique_ptr<NumberDragSlider> polyphonySlider;
    std::unique_ptr<NumberDragSlider> pitchRangeSlider;
    std::unique_ptr<tessan::ImageToggleButton> alwaysGlideButton;
    std::unique_ptr<tessan::ImageToggleButton> velocityButton;
    std::unique_ptr<CurveSlider> velocityCurveSlider;

    // Full path of the preset last chosen, empty until one loads.
    juce::String currentPresetFile;
    std::unique_ptr<TabbedScreen> centerScreen;
    std::unique_ptr<FilterComponent> filterPanel;
    std::unique_ptr<juce::TextButton> reloadPositionsButton;

    std::unique_ptr<TavoriKnob> masterAttackKnob;
    std::unique_ptr<TavoriKnob> masterDecayKnob;
    std::unique_ptr<TavoriKnob> masterSustainKnob;
    std::unique_ptr<TavoriKnob> masterReleaseKnob;
    std::unique_ptr<TavoriKnob> masterVolumeKnob;
    std::unique_ptr<tessan::Knob> outputGainKnob;
    std::unique_ptr<tessan::ZelComboBox> presetBox;
    std::unique_ptr<tessan::Knob> driveKnob;

    std::unique_ptr<tessan::Knob> glideTimeKnob;
    std::unique_ptr<tessan::Knob> pitchWheelKnob;
    std::unique_ptr<tessan::Knob> modWheelKnob;
    std::unique_ptr<tessan::ImageToggleButton> monoButton;
    std::unique_ptr<tessan::ImageToggleButton> legatoButton;
    std::unique_ptr<tessan::ImageToggleButton> expansionButton;
    std::unique_ptr<tessan::ImageToggleButton> previousPresetButton;
    std::unique_ptr<tessan::ImageToggleButton> nextPresetButton;
    std::unique_ptr<tessan::ImageToggleButton> savePresetButton;
    std::unique_ptr<juce::TextButton> quickSaveButton;
    std::unique_ptr<tessan::Knob> leftMeter;
    std::unique_ptr<tessan::Knob> rightMeter;
    std::unique_ptr<FindLibraryComponent> findLibraryPage;
    juce::StringArray noteLengthNames;

    //==============================================================================
    TavoriAudioProcessorEditor* editor = nullptr;
    juce::Image favouriteStar;
    std::unique_ptr<InstrumentNotFoundComponent> missingInstrumentPage;
    // The progress bar's own copy of the processor's downloadProgress, taken
    // by the timer: the bar reads a plain double on its own timer.
    double shownDownloadProgress = 0.0;
    // Shown in the stand-alone application while no audio device runs, from
    // the first paint on.
    std::unique_ptr<AudioDeviceNotice> audioDeviceNotice;

private:
    void makeCentreTabButtons();
    void connectEffectPage();
    void updateAudioDeviceNotice();

    // The five image tab buttons of the centre screen, owned by it once added.
    tessan::ImageToggleButton* centreTabButtons[5] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainUI)
};
