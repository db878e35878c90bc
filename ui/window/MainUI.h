#pragma once

#include "DownloadManager.h"
#include "TavoriExpansionInstaller.h"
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
#include "window/BottomTabbedScreen.h"
#include "window/TabbedScreen.h"

#include "audio/LevelMeter.h"
#include "state/PluginState.h"
#include "state/StringParameter.h"
#include "state/SuspensionHolder.h"
#include "state/ZelAudioParameter.h"
#include "ui/ImageToggleButton.h"
#include "ui/Knob.h"
#include "ui/WaveDisplaySelector.h"
#include "ui/ZelComboBox.h"

#include <functional>
#include <memory>
#include <vector>

class DravikMPESynthesiser;
class TavoriAudioProcessor;
class TavoriAudioProcessorEditor;

// The main window's one content component: it builds every page and control
// in one fixed order, connects the pages to the state, the processor and each
// other, hands the scope to the processor's audio hand-over, restores the
// tabs selected when the window was last open and binds its own controls.
// Until the skin's layout places them, its own places are a plain grid.
//
// The preset box follows the preset browser: it holds the browser's selected
// bank (its heading and presets), and a choice in it goes to the browser,
// which reports it back as presetSelected.
//
// Its destructor undoes every registration (the audio hand-over flag first),
// and every parameter's widget binding, before any child is deleted.
//
// Threads: message thread only; the scope's audioCallback runs on the audio
// thread while audioListenersEnabled is set, downloadSucceeded on the
// download thread.
class MainUI : public juce::Component,
               public PresetBrowser::Listener,
               public TabbedScreen::Listener,
               public tessan::ZelAudioParameter::Listener,
               public juce::Slider::Listener,
               public ExpansionList::Listener,
               public juce::ComboBox::Listener,
               public juce::Button::Listener,
               public juce::Timer,
               public tessan::LevelMeter::Listener,
               public juce::TextEditor::Listener,
               public tessan::PluginState::Listener,
               public tessan::WaveDisplaySelector::EditListener,
               public IRDropButton::FileListener,
               public tessan::StringParameter::Listener,
               public SavePage::Listener,
               public TavoriExpansionInstaller::Listener,
               public juce::KeyListener,
               public ostr::DownloadManager::Listener
{
public:
    explicit MainUI (tessan::PluginState& state);
    ~MainUI() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void tabSelected (TabbedScreen* screen, int index) override;
    void parameterChanged (tessan::ZelAudioParameter& parameter) override;
    // Up and down step through the presets; every other key plays the
    // keyboard page. The listener versions act only for the top-level window.
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;

    // Modulation by drag and drop: a press on a handle (a component with
    // "Row"), a cable while dragging, the destination under the pointer
    // glowing, and the matrix row written on release over a destination.
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    // What a drag event repaints: the union of the cable's new and previous
    // boxes (an empty one adds nothing) grown by 200 px, clipped to bounds.
    static juce::Rectangle<int> cableRepaintArea (juce::Rectangle<int> newBox,
                                                  juce::Rectangle<int> previousBox,
                                                  juce::Rectangle<int> bounds);
    // The cable's path: circles of radius 4 at both ends and a sagging curve.
    static juce::Path makeCablePath (juce::Point<float> start, juce::Point<float> end);
    // The destination control under a window position: the deepest component
    // there, or its nearest ancestor, whose component ID names a destination.
    juce::Component* findDestinationAt (juce::Point<int> position, int& destinationIndex);

    // The "*.wav" files directly in the data folder's "Impulse Responses",
    // naturally sorted; item i + 1 is file i, ticked when it is the caption.
    juce::PopupMenu buildImpulseResponseMenu (juce::Array<juce::File>& files) const;
    juce::File getImpulseResponseFolder() const;
    void showImpulseResponseMenu();
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}
    // Roots the browser at the expansion's presets, selects the state's bank
    // there and shows the browser.
    void expansionSelected (juce::String name) override;

    // Every 66 ms: the missing-instrument page, the download bar, the
    // audio-device notice, the keyboard focus once the window is on screen,
    // and the wheels moved by MIDI.
    void timerCallback() override;
    // The level meter's linear peaks, shown in decibels from -46 to 0.
    void updateLevelMetersUI (float left, float right) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override {}
    void presetLoaded() override;
    void afterHostHasLoadedState() override {}
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void editClicked (tessan::WaveDisplaySelector*) override {}
    void wavetableChanged (tessan::WaveDisplaySelector*) override {}
    void IRDropped (juce::File file) override;
    void StringChanged (juce::String name, juce::String value) override;
    // The browser re-reads the current bank.
    void presetSaved (juce::String, juce::String) override;
    // The installer's reports: alerts through AlertPresenter; a finished
    // install refreshes the icon grid and enables the import button first.
    void installStarted (juce::String name) override;
    void installFinished (juce::String name, bool failed) override;

    // The library download's reports. downloadFailed may come on any thread:
    // it posts its offer to the message thread.
    void probablyNoInternetConnection (ostr::DownloadManager*) override;
    void downloadSucceeded (ostr::DownloadManager*) override {}
    void downloadSucceededUI (ostr::DownloadManager*) override;
    void downloadFailed (ostr::DownloadManager*) override;
    // When set, shown in place of the download alerts (title, retry); empty,
    // the alerts go through AlertPresenter with "Try Again!" and "Cancel".
    std::function<void (const juce::String& title, std::function<void()> retry)> retryPrompt;

    // Message thread. The RMS of both channels of the meter's latest handed-over
    // block, averaged; false (level untouched) while no block waits. Reads only
    // while the meter's hand-over flag is set, so the audio thread is not
    // writing the block then.
    static bool readMeterLevel (const tessan::LevelMeter& meter, double& level);
    // The modulation-ring colour knobs draw with.
    static constexpr int modulationColourId = 34;

    // The box holds the browser's bank and names the state's preset.
    void bankSelected (juce::File&) override;
    // Loads a preset file as a choice in the browser would, keeping the
    // selected expansion; the box holds the browser's bank and shows
    // root / bank / preset as the browser's columns select them.
    void presetSelected (juce::File& file) override;
    void presetSelected (const juce::File& file)
    {
        auto copy = file;
        presetSelected (copy);
    }

    // Binds the filter panel, the master section, the voice settings and
    // the window's copies of the reverb, delay and chorus controls.
    void bindVoiceControlsToLayer (juce::String layer);
    // Points each modulatable control at its destination's display value.
    void linkDestinationsToKnobs();
    // Applies the skin of data folder / "Skins" / name: images only, no
    // layout and no colours.
    void loadSkin (const juce::String& name);
    // Writes the current layout into the skin's "Positions.txt".
    void createXMLFromPositions();
    // Reads the skin's "Positions.txt" again, sizes the window from its
    // "WindowSize" where it stands and lays it out.
    void reloadPositions();
    // Every control the positions file places, by its ID, in reading order.
    std::vector<std::pair<const char*, juce::Component*>> layoutControls() const;

    // Refills the box from the browser: the selected bank's heading, then the
    // browser's presets with ids counting on from 1.
    void refillPresetBox();
    // Data folder / "Presets" / the EXPANSION name.
    juce::File getPresetRoot() const;

    // A rectangle of the skin's positions element, or the fallback when the
    // element or the key is absent.
    static juce::Rectangle<int> readPosition (const tessan::PluginState& state, const juce::String& key,
                                              juce::Rectangle<int> fallback);
    // The positions file's rectangle for an ID; the window's own layout
    // table when no positions element could be read.
    juce::Rectangle<int> positionOf (const char* id) const;
    void setRingMargin (const char* marginId, std::initializer_list<tessan::Knob*> knobs) const;

    // Decibels shown for a linear level: -46 for silence and anything quieter.
    static double meterDecibels (float level);

    static constexpr int timerIntervalMs = 66;
    static constexpr double meterFloorDb = -46.0;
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
    std::unique_ptr<juce::GlowEffect> glowEffect;
    juce::StringArray sourceNames;
    juce::StringArray destinationNames;
    tessan::PluginState& state;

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
    // Shown in the stand-alone application while no audio device runs.
    std::unique_ptr<juce::Label> audioDeviceNotice;
    // The keyboard page took the focus when the window first showed, so the
    // computer keyboard plays before anything is clicked.
    bool keyboardFocusTaken = false;

    // The drag-and-drop gesture.
    bool dragArmed = false;
    bool dragging = false;
    int dragSourceIndex = 0;
    juce::Point<int> dragStart;
    juce::Point<int> dragPosition;
    juce::Rectangle<int> cableArea;
    juce::Component* dropTarget = nullptr;
    // The drop's claim on processing: counted, so a drop during an instrument
    // load never resumes audio the load still holds suspended.
    std::unique_ptr<tessan::SuspensionHolder> dropSuspension;
    int keyboardFocusAttempts = 0;
    static constexpr int maxKeyboardFocusAttempts = 30;

private:
    void makeCentreTabButtons();
    void connectSequencerPage();
    void connectEffectPage();
    void setComponentIds();
    void setTooltips();
    void updateReverbAlgorithmControls();
    void stopPresetListing();
    tessan::LevelMeter* findMeter() const;
    void updateAudioDeviceNotice();
    void updateDownloadBar();
    void offerRetry (const juce::String& title, const juce::String& message);
    void updateRainbow();
    // What the bound parameters do not refresh themselves after a preset load.
    void refreshAfterPresetLoad();
    // The level the rainbow last turned the colours by.
    double rainbowLevel = 0.0;

    // The five image tab buttons of the centre screen, owned by it once added.
    tessan::ImageToggleButton* centreTabButtons[5] = {};

    // Made on the message thread; reports from other threads post copies of it.
    juce::Component::SafePointer<MainUI> selfPointer{ this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainUI)
};
