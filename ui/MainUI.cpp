/*
 * Builds the instrument's main window, binds its controls to the plugin state and passes changes
 * between them. The constructor's order matters, because later steps reach into controls and pages
 * made by earlier ones; the destructor withdraws registrations before the widgets go. A choice in
 * the preset box travels through the browser, which reports it back so the preset is loaded and
 * the controls refreshed. A timer polls wheel moves and progress values kept by the synthesiser
 * and the processor. Dragging a modulation handle onto a control turns its component ID into a
 * destination number and writes a matrix row. Bounds and images come from the skin, or from a
 * built-in table while no positions are loaded.
 */
#include "MainUI.h"

#include "AlertPresenter.h"
#include "ContentSettings.h"
#include "FavouriteStar.h"
#include "Identifiers.h"
#include "LibraryDownloader.h"
#include "MenuPresenter.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "SkinImages.h"
#include "SkinLayout.h"
#include "SkinPositions.h"
#include "audio/PolledFloat.h"
#include "state/TextNumbers.h"
#include "ui/FileNameComparator.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace
{
// The place in this table is the matrix's destination number: ENV_ATTACK is 1, FILTER_CUTOFF 7,
// PAN 22, TREMOLO_DEPTH 62. linkDestinationsToKnobs() writes the same numbers out by hand and
// mouseUp() uses them on the matrix, so inserting or moving an entry shifts the later numbers and
// breaks both. Entry 0 is null and means no destination. Storing addresses instead of copies means
// the strings need not be constructed yet when the table is initialised.
const juce::String* const destinationIds[] = {
    nullptr,
    &ENV_ATTACK,
    &ENV_DECAY,
    &ENV_SUSTAIN,
    &ENV_RELEASE,
    &SAMPLE_LEVEL,
    &FILTER_DRIVE,
    &FILTER_CUTOFF,
    &FILTER_RES,
    &FILTER_ENV_AMOUNT,
    &FILTER_INPUT,
    &FILTER_ATTACK,
    &FILTER_DECAY,
    &FILTER_SUSTAIN,
    &FILTER_RELEASE,
    &LFO1_GAIN,
    &LFO2_GAIN,
    &LFO1_OCTAVE,
    &LFO2_OCTAVE,
    &MASTER_DRIVE,
    &MASTER_PITCH,
    &MASTER_LEVEL,
    &PAN,
    &REVERB_PRE_DELAY,
    &REVERB_SIZE,
    &REVERB_WIDTH,
    &REVERB_MIX,
    &REVERB_HIGHCUT,
    &REVERB_DAMPING,
    &REVERB_MODULATION,
    &COMPRESSOR_INPUT_GAIN,
    &COMPRESSOR_THRESHOLD,
    &COMPRESSOR_RATIO,
    &COMPRESSOR_ATTACK,
    &COMPRESSOR_RELEASE,
    &COMPRESSOR_SATURATION,
    &COMPRESSOR_MAKEUP_GAIN,
    &PHASER_SPEED,
    &PHASER_DEPTH,
    &PHASER_FEEDBACK,
    &CHORUS_PREDELAY,
    &CHORUS_RATE,
    &CHORUS_DEPTH,
    &CHORUS_MIX,
    &CHORUS_FEEDBACK,
    &CHORUS_LOWPASS,
    &DELAY_SPEED,
    &DELAY_FEED,
    &DELAY_DAMPING,
    &DELAY_MIX,
    &DELAY_LOWCUT,
    &DELAY_MODULATION,
    &PANNER_SPEED,
    &PANNER_DEPTH,
    &TRANCE_GATE_SMOOTH,
    &TRANCE_GATE_STEPS,
    &TRANCE_GATE_SPEED,
    &DISTORTION_AMOUNT,
    &DISTORTION_DRY_WET,
    &VIBRATO_SPEED,
    &VIBRATO_DEPTH,
    &TREMOLO_SPEED,
    &TREMOLO_DEPTH,
};

// The button comes from a plain new and belongs to the caller. The constructor mostly hands it
// straight to a unique_ptr with reset(), while makeCentreTabButtons() keeps bare pointers that
// then go to the centre screen through addTab().
tessan::ImageToggleButton* makeToggle (const juce::String& text)
{
    auto* b = new tessan::ImageToggleButton();
    b->setButtonText (text);
    return b;
}

// Reads back a page number that tabSelected() stored under the same key, so a reopened window
// shows the page the last one was on.
int runtimeInt (const tessan::PluginState& s, const char* key)
{
    return (int) s.values[juce::String (key)];
}
} // namespace

MainUI::MainUI (tessan::PluginState& s)
    : state (s)
{
    // 1
    noteLengthNames = { "1/1D", "2/1T",  "1/1",   "1/2D", "1/1T",  "1/2",   "1/4D",
                        "1/2T", "1/4",   "1/8D",  "1/4T", "1/8",   "1/16D", "1/8T",
                        "1/16", "1/32D", "1/16T", "1/32", "1/64D", "1/32T", "1/64" };

    // 2: the state's owner is always the instrument's processor.
    processor = &static_cast<TavoriAudioProcessor&> (state.getProcessor());
    synthesiser = &processor->synth;
    // Held by mouseUp() while a drop changes the matrix rows and released straight afterwards.
    dropSuspension = std::make_unique<tessan::SuspensionHolder> (processor->getSuspension());
    // The installer has a single listener slot, so a new window takes it over from an earlier one.
    // That is why the destructor clears it only while it still points at this window.
    processor->expansionInstaller.listener = this;
    if (!state.listeners.contains (this))
        state.addListener (this);

    // 3, 4
    centerScreen = std::make_unique<TabbedScreen>();
    addAndMakeVisible (centerScreen.get());
    filterPanel = std::make_unique<FilterComponent>();
    addAndMakeVisible (filterPanel.get());

    // 5
    for (auto* k :
         { &masterAttackKnob, &masterDecayKnob, &masterSustainKnob, &masterReleaseKnob, &masterVolumeKnob })
    {
        *k = std::make_unique<TavoriKnob>();
        addAndMakeVisible (k->get());
    }

    // 6, 7
    statusLabel.setText (juce::translate ("Installing Library..."), juce::dontSendNotification);
    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setFont (juce::Font (20.0f, juce::Font::bold));
    statusLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (statusLabel);
    // The progress bar keeps a reference to shownDownloadProgress and reads it on its own timer,
    // so updateDownloadBar() moves the bar just by changing that member. The member has to outlive
    // the bar.
    downloadProgressBar = std::make_unique<juce::ProgressBar> (shownDownloadProgress);
    addAndMakeVisible (downloadProgressBar.get());
    updateDownloadBar();

    // 8
    outputGainKnob = std::make_unique<tessan::Knob>();
    addAndMakeVisible (outputGainKnob.get());
    quickSaveButton = std::make_unique<juce::TextButton> (juce::translate ("Override"));
    quickSaveButton->addListener (this);
    addAndMakeVisible (quickSaveButton.get());
    reloadPositionsButton = std::make_unique<juce::TextButton>();
    // A developer's button: wired to re-read the layout, and kept hidden.
    reloadPositionsButton->addListener (this);
    addChildComponent (reloadPositionsButton.get());

    // 9
    presetBox = std::make_unique<tessan::ZelComboBox> (false);
    presetBox->setTextWhenNothingSelected ({});
    presetBox->setTextWhenNoChoicesAvailable (juce::translate ("Select a Category (Bank) from the browser"));
    presetBox->addListener (this);
    presetBox->highlightOnHover = true;
    addAndMakeVisible (presetBox.get());

    // 10
    driveKnob = std::make_unique<tessan::Knob>();
    addAndMakeVisible (driveKnob.get());
    bottomScreen = std::make_unique<BottomTabbedScreen>();
    bottomScreen->layout = TabbedScreen::barAtTop;
    bottomScreen->barRatio = lowerBarRatio;
    addAndMakeVisible (bottomScreen.get());

    // 11
    for (auto* k : { &glideTimeKnob, &pitchWheelKnob, &modWheelKnob })
    {
        *k = std::make_unique<tessan::Knob>();
        addAndMakeVisible (k->get());
    }
    monoButton.reset (makeToggle (juce::translate ("Mono")));
    monoButton->addListener (this);
    legatoButton.reset (makeToggle (juce::translate ("Legato")));
    expansionButton.reset (makeToggle ({}));
    expansionButton->addListener (this);
    expansionButton->setToggleState (false, juce::dontSendNotification);
    // A click opens the Expansions page and is no on/off choice, so the button must not flip its
    // toggle state. Its caption carries the name of the selected expansion and is filled in
    // further down.
    expansionButton->setClickingTogglesState (false);
    expansionButton->getProperties().set ("Colour2", true);
    previousPresetButton.reset (makeToggle ("<"));
    nextPresetButton.reset (makeToggle (">"));
    savePresetButton.reset (makeToggle (juce::translate ("Save")));
    for (auto* b : { monoButton.get(), legatoButton.get(), expansionButton.get(), previousPresetButton.get(),
                     nextPresetButton.get(), savePresetButton.get() })
        addAndMakeVisible (b);
    for (auto* b : { previousPresetButton.get(), nextPresetButton.get(), savePresetButton.get() })
        b->addListener (this);
    leftMeter = std::make_unique<tessan::Knob>();
    rightMeter = std::make_unique<tessan::Knob>();
    for (auto* m : { leftMeter.get(), rightMeter.get() })
    {
        // A display: the level meter moves it, the mouse does not.
        m->setSliderStyle (juce::Slider::LinearBarVertical);
        m->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        m->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (m);
    }
    // The wheels share the meters' bar style but keep their mouse input. The style matters beyond
    // looks: paint() leaves out the name under a knob that is a LinearBarVertical, so neither
    // wheels nor meters get one.
    for (auto* w : { pitchWheelKnob.get(), modWheelKnob.get() })
    {
        w->setSliderStyle (juce::Slider::LinearBarVertical);
        w->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }

    // 12
    polyphonySlider = std::make_unique<NumberDragSlider>();
    pitchRangeSlider = std::make_unique<NumberDragSlider>();
    alwaysGlideButton.reset (makeToggle (juce::translate ("Always")));
    velocityButton.reset (makeToggle (juce::translate ("Velocity")));
    velocityCurveSlider = std::make_unique<CurveSlider>();
    for (juce::Component* c :
         { (juce::Component*) polyphonySlider.get(), (juce::Component*) pitchRangeSlider.get(),
           (juce::Component*) alwaysGlideButton.get(), (juce::Component*) velocityButton.get(),
           (juce::Component*) velocityCurveSlider.get() })
        addAndMakeVisible (c);

    // 13
    createPositionsButton = std::make_unique<juce::TextButton> ("Create XML of Positions");
    createPositionsButton->addListener (this);
    addAndMakeVisible (createPositionsButton.get());
    presetBox->getProperties().set ("Colour2", true);

    // 14
    panKnob = std::make_unique<TavoriKnob>();
    panKnob->getProperties().set ("uni", true);
    addAndMakeVisible (panKnob.get());

    // 15: the reverb section.
    reverbOnButton.reset (makeToggle (juce::translate ("Reverb")));
    reverbOnButton->changeTextOnClick = true;
    addAndMakeVisible (reverbOnButton.get());
    reverbAlgorithmBox = std::make_unique<tessan::ZelComboBox> (false);
    reverbAlgorithmBox->addListener (this);
    reverbAlgorithmBox->drawOutline = true;
    reverbAlgorithmBox->getProperties().set ("Colour2", true);
    addAndMakeVisible (reverbAlgorithmBox.get());
    for (auto* k : { &reverbPreDelayKnob, &reverbSizeKnob, &reverbWidthKnob, &reverbDampingKnob,
                     &reverbLowpassKnob, &reverbMixKnob })
    {
        *k = std::make_unique<TavoriKnob>();
        addAndMakeVisible (k->get());
    }
    impulseResponseButton = std::make_unique<IRDropButton>();
    // Holds this text just until bindVoiceControlsToLayer() replaces it with the name of the
    // state's impulse response.
    impulseResponseButton->setButtonText (juce::translate ("new button"));
    impulseResponseButton->addListener (this);
    // Files dropped on the button arrive in IRDropped(), while an ordinary click comes through
    // buttonClicked() and opens the menu.
    impulseResponseButton->fileListeners.add (this);
    impulseResponseButton->getProperties().set ("Colour2", true);
    addAndMakeVisible (impulseResponseButton.get());
    for (juce::Component* c :
         { (juce::Component*) polyphonySlider.get(), (juce::Component*) pitchRangeSlider.get(),
           (juce::Component*) velocityCurveSlider.get() })
        c->getProperties().set ("Colour2", true);

    // 16: the delay section.
    delayOnButton.reset (makeToggle (juce::translate ("Delay")));
    delayOnButton->changeTextOnClick = true;
    addAndMakeVisible (delayOnButton.get());
    for (auto* k : { &delaySpeedKnob, &delayDampingKnob, &delayModulationKnob, &delayFeedbackKnob,
                     &delayMixKnob, &delayHighpassKnob })
    {
        *k = std::make_unique<TavoriKnob>();
        addAndMakeVisible (k->get());
    }
    // Item IDs start at 1 and follow the order of noteLengthNames, which runs from the longest
    // note to the shortest: "1/1D" is 1, "1/4" is 9 and "1/64" is 21. A box linked to a parameter
    // depends on that order, so a new length cannot be slipped in without shifting the meaning of
    // the ones after it.
    for (auto* b : { &delayLeftSpeedBox, &delayRightSpeedBox })
    {
        *b = std::make_unique<tessan::ZelComboBox> (false);
        (*b)->addItemList (noteLengthNames, 1);
        (*b)->drawOutline = true;
        (*b)->getProperties().set ("Colour2", true);
        addAndMakeVisible (b->get());
    }

    // 17: the chorus section.
    chorusOnButton.reset (makeToggle (juce::translate ("Chorus")));
    chorusOnButton->changeTextOnClick = true;
    addAndMakeVisible (chorusOnButton.get());
    for (auto* k : { &chorusDepthKnob, &chorusMixKnob, &chorusFeedbackKnob, &chorusPredelayKnob,
                     &chorusRateKnob, &chorusLowpassKnob })
    {
        *k = std::make_unique<TavoriKnob>();
        addAndMakeVisible (k->get());
    }

    // 18: the effect-rack screen keeps only its tab record; the centre screen shows the page.
    effectRackScreen = std::make_unique<TabbedScreen>();
    effectRackScreen->layout = TabbedScreen::barAtTop;
    effectRackScreen->barRatio = effectRackBarRatio;
    effectPage = std::make_unique<MultiFXComponent>();
    effectRackScreen->addTab (juce::translate ("Effect Rack 1"), effectPage.get(), false);
    // The stored tab is shown before the window is added as a listener, so restoring it does not
    // come back through tabSelected() as if the user had picked it.
    effectRackScreen->setTabToShow (runtimeInt (state, "currentEffectRackTab"));
    if (!effectRackScreen->listeners.contains (this))
        effectRackScreen->listeners.add (this);

    // 19
    favouriteStar = FavouriteStar::createImage (64);
    const auto* expansion = state.getStringParameter (EXPANSION);
    const auto expansionName = expansion != nullptr ? expansion->value : juce::String();
    const auto bankName = state.bankName;
    const auto presetName = state.presetName;

    // 20, 21
    makeCentreTabButtons();
    scope = std::make_unique<StereoScope>();
    centerScreen->addTab (centreTabButtons[0], scope.get(), false);
    sequencerPage = std::make_unique<StepSequencerUI>();
    centerScreen->addTab (centreTabButtons[1], sequencerPage.get(), false);

    // 22
    const auto presets = state.dataFolder.getChildFile ("Presets");
    // The browser starts in the folder of the selected expansion, but its favourites folder sits
    // directly under "Presets" and stays the same whichever expansion is chosen.
    presetBrowser = std::make_unique<PresetBrowser> (
        PresetBrowser::presetRootFor (state.dataFolder, expansionName), presets.getChildFile ("Favorites"),
        favouriteStar, bankName, presetName, processor->libraryDownloader.get());
    centerScreen->addTab (centreTabButtons[2], presetBrowser.get(), false);
    centerScreen->addTab (centreTabButtons[3], effectPage.get(), false);

    // 23
    expansionsPage = std::make_unique<Expansions> (*processor);
    presetBrowser->presetExtension = presetFileExtension;

    {
        // 24: the audio thread walks the list only while the flag is set.
        const juce::ScopedLock sl (processor->getCallbackLock());
        processor->audioListeners.addIfNotAlreadyThere (scope.get());
        processor->audioListenersEnabled.exchange (true);
    }

    // 25
    centerScreen->addTab (juce::translate ("Expansions"), expansionsPage.get(), true);
    settingsPage = std::make_unique<SettingsComponent>();
    centerScreen->addTab (centreTabButtons[4], settingsPage.get(), false);
    savePage = std::make_unique<SavePage> (state);
    centerScreen->addTab (juce::translate ("Save"), savePage.get(), true);
    if (!savePage->listeners.contains (this))
        savePage->addListener (this);

    // 26
    expansionsPage->list.content.getPackImagesFiles();
    expansionsPage->list.content.buildGrid (&expansionsPage->list, &expansionsPage->list);

    // 27
    auto& generalTab = settingsPage->generalTab;
    generalTab.setPluginStateAndMainUI (state, this);
    auto& colourTab = settingsPage->colourTab;
    // The colour tab works on the general tab's own skin name through this pointer, so a change of
    // skin there is seen here without copying. The skin name, state and window pointers are set
    // before the colour tab loads its settings.
    colourTab.skinName = &generalTab.skinName;
    colourTab.state = &state;
    colourTab.mainUI = this;
    colourTab.loadSkinSettingsAndSetColourSelectors (false);
    generalTab.colourTab = &colourTab;
    if (generalTab.settings != nullptr)
        generalTab.rainbowToggle.setToggleState (generalTab.settings->getBoolAttribute ("Rainbow", false),
                                                 juce::sendNotification);

    // 28
    if (!expansionsPage->list.listeners.contains (this))
        expansionsPage->list.addListener (this);
    expansionButton->setButtonText (expansionName);

    // 29
    centerScreen->setTabToShow (runtimeInt (state, "centerTab"));
    if (!centerScreen->listeners.contains (this))
        centerScreen->listeners.add (this);
    centerScreen->barRatio = centreBarRatio;

    // 30
    bottomScreen->bindToState (state, this);
    if (!bottomScreen->listeners.contains (this))
        bottomScreen->listeners.add (this);
    // The lower tab buttons become children of the window and not of the lower screen, so
    // resized() can place them in window coordinates wherever the skin wants them.
    for (auto* b : bottomScreen->tabButtons)
        addAndMakeVisible (b);

    // 31, 32
    connectSequencerPage();
    if (!presetBrowser->listeners.contains (this))
        presetBrowser->addListener (this);

    // 33
    for (auto* parameter : state.parameters)
        parameter->addListener (this);

    // 34
    connectEffectPage();

    // 35
    for (auto* b : { previousPresetButton.get(), nextPresetButton.get(), savePresetButton.get() })
        b->setClickingTogglesState (false);
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId })
        expansionButton->setColour (id, juce::Colours::transparentBlack);

    // 36
    for (auto* m : { leftMeter.get(), rightMeter.get() })
    {
        // The top of the range is 0 dB, a level of 1.0, and the bottom is the same floor that
        // meterDecibels() clamps to. Both meters start at the floor, showing silence until
        // updateLevelMetersUI() moves them.
        m->setRange (meterFloorDb, 0.0, 0.0);
        m->setValue (meterFloorDb, juce::dontSendNotification);
    }

    // 37
    const auto window = TavoriAudioProcessorEditor::readWindowSize (state);
    // With no library found, a page covering the whole window is laid over the controls created so
    // far. It takes its bounds from the stored window size, because this component has no size of
    // its own until setSize() below.
    if (!state.libraryFound.load())
    {
        findLibraryPage = std::make_unique<FindLibraryComponent>();
        findLibraryPage->state = &state;
        addAndMakeVisible (findLibraryPage.get());
        findLibraryPage->setBounds (0, 0, window.getWidth(), window.getHeight());
    }
    // Changing the size calls resized(), so the panels and controls it places have to exist by
    // now. The notice label is created later, which the null check in the helper there allows for.
    setSize (window.getWidth(), window.getHeight());

    // 38, 39
    filterPanel->display.state = &state;
    bindVoiceControlsToLayer (state.values[LAYERPAGE].toString());
    state.bind (VOLUME, masterVolumeKnob.get());

    // 40, 41
    presetBox->drawOutline = false;
    // Timer ticks are delivered through the message loop, so timerCallback() does not run until
    // this constructor has returned and the members set below are in place.
    startTimer (timerIntervalMs);
    linkDestinationsToKnobs();

    // 42: the envelope knobs stop at 8 s whatever the parameters allow.
    masterAttackKnob->setRange (0.0, 8.0, 0.0);
    masterDecayKnob->setRange (0.0, 8.0, 0.0);
    masterReleaseKnob->setRange (0.001, 8.0, 0.0);
    for (auto* k :
         { masterAttackKnob.get(), masterDecayKnob.get(), masterSustainKnob.get(), masterReleaseKnob.get() })
        k->setSkewFactor (0.5, false);
    pitchWheelKnob->returnsToCentre = true;
    pitchWheelKnob->addListener (pitchWheelKnob.get());

    // 43, 44
    setComponentIds();
    // One glow effect is shared by the controls a drag can hover over. mouseDrag() therefore takes
    // it off the previous target before giving it to the next.
    glowEffect = std::make_unique<juce::GlowEffect>();
    glowEffect->setGlowProperties (2.0f, juce::Colours::white);

    // 45, 46
    loadSkin (settingsPage->generalTab.skinName);
    if (auto* meter = findMeter())
        meter->addListener (this);

    // 47, 48
    setTooltips();
    processor->addDownloadManagerListener (this);

    // 49: the browser's report fills the box and names the state's preset.
    presetBrowser->setCurrentBank (state.bankName, false);
    // From here a changed impulse response name reaches StringChanged(), which keeps the button's
    // caption in step. The destructor removes this registration by the same name.
    state.addStringParameterListener (REVERB_IR_NAME, this);

    // 50, 51
    updateReverbAlgorithmControls();
    createPositionsButton->setVisible (false);
    // A developer's button like the two above: kept hidden.
    quickSaveButton->setVisible (false);
    processor->mainWindowOpen = true;
    setWantsKeyboardFocus (true);

    audioDeviceNotice = std::make_unique<juce::Label> (
        "audioDeviceNotice",
        juce::translate ("No audio device could be opened, so nothing can be heard. Choose one with "
                         "Options > Audio/MIDI Settings... at the top left of this window."));
    audioDeviceNotice->setJustificationType (juce::Justification::centred);
    audioDeviceNotice->setFont (juce::Font (30.0f));
    // Wrapped onto two lines rather than squeezed into one.
    audioDeviceNotice->setMinimumHorizontalScale (1.0f);
    audioDeviceNotice->setColour (juce::Label::backgroundColourId, juce::Colour (0xffe0b040));
    audioDeviceNotice->setColour (juce::Label::textColourId, juce::Colours::black);
    addChildComponent (audioDeviceNotice.get());
    updateAudioDeviceNotice();
}

// Makes the buttons in caption order, which has to match the indexes used in the addTab() calls.
// They must exist before the first of those calls and become children of the window, so that
// resized() can place them in window coordinates.
void MainUI::makeCentreTabButtons()
{
    static const char* const captions[] = { "Scope", "Seq", "Browser", "Effects", "Settings" };
    for (int i = 0; i < 5; ++i)
    {
        centreTabButtons[i] = makeToggle (juce::translate (captions[i]));
        addAndMakeVisible (centreTabButtons[i]);
    }
}

// Gives the sequencer page its state, processor and step data, then binds its controls. Page and
// display both point at the state's own sequencerSteps, so an edit in either changes the one
// shared pattern, and the state has to outlive them.
void MainUI::connectSequencerPage()
{
    auto& page = *sequencerPage;
    page.state = &state;
    page.processor = processor;
    page.lockButton.setToggleState (processor->sequencerLocked, juce::dontSendNotification);
    page.steps = &state.sequencerSteps;
    page.display.state = &state;
    page.display.steps = &state.sequencerSteps;
    page.display.stepsSlider = &page.stepsKnob;
    if (!page.display.listeners.contains (&page))
        page.display.addListener (&page);
    // Removing the page before adding it keeps a second connection from registering it twice. The
    // destructor takes it off again before the page is deleted.
    state.sequencerSteps.removeListener (&page);
    state.sequencerSteps.addListener (&page);
    state.bind (SEQ_ON, &page.sequencerOnButton);
    state.bind (SEQ_SPEED, &page.speedKnob);
    state.bind (SEQ_STEPS, &page.stepsKnob);
    state.bind (SEQ_ARP_MODE, &page.arpModeBox);
    state.bind (SEQ_RETRIG, &page.retrigButton);
    state.bind (SEQ_HUMANIZE, &page.humanizeButton);
    page.createSequencerPresetFileList();
    // With no data folder set there is nothing to put "Sequencer" under, so the page keeps its
    // default folder.
    if (state.dataFolder != juce::File())
        page.sequenceFolder = state.dataFolder.getChildFile ("Sequencer");
    page.presetButton.setButtonText (state.sequencerSteps.name);
}

void MainUI::connectEffectPage()
{
    // The page takes the rack's order, makes a tab and a panel per effect,
    // binds the switches and shows the stored effect.
    effectPage->bindToState (state, EFFECT_RACK);
}

// Takes the window apart in the reverse spirit of the constructor: first the sources of new calls
// are stopped, then the pointers to this window and its widgets are withdrawn from the processor
// and the state, which live on, and last the widgets are deleted. Moving a reset() above the
// unbinding would leave parameters pointing at a deleted control.
MainUI::~MainUI()
{
    // 1
    juce::PopupMenu::dismissAllActiveMenus();
    // Stops the ticks first, since timerCallback() reaches into pages and knobs that are deleted
    // further down.
    stopTimer();

    // 2
    if (auto* downloader = processor->libraryDownloader.get())
    {
        // The listing job has to be finished before its callback is cleared on the next line,
        // because the job may be calling it at that moment.
        stopPresetListing();
        downloader->onAvailablePresets = nullptr;
        downloader->manager.removeListener (this);
    }

    // 3
    if (processor->expansionInstaller.listener == this)
        processor->expansionInstaller.listener = nullptr;
    processor->mainWindowOpen = false;

    {
        // 4: the flag first; the lock then waits out a block that read it
        // just before, so no block still calls the scope deleted below.
        processor->audioListenersEnabled.exchange (false);
        const juce::ScopedLock sl (processor->getCallbackLock());
        processor->audioListeners.removeAllInstancesOf (scope.get());
    }

    // 5
    if (auto* reverbIr = state.getStringParameter (REVERB_IR_NAME))
        reverbIr->removeListener (this);

    // 6: no parameter may keep a pointer to a widget deleted below.
    for (auto* parameter : state.parameters)
        parameter->unbindComponents();
    // The rack orders belong to the state and outlive this window, so their listeners are dropped
    // while the effect page still exists. Clearing the page's own pointer afterwards cuts the link
    // from the other side as well.
    for (auto* order : state.effectRackOrders)
        order->listeners.clear();
    effectPage->rackOrder = nullptr;

    // 7
    for (auto* id : { &FILTER_CUTOFF, &FILTER_RES, &FILTER_TYPE })
        state.removeParameterListener (*id, &filterPanel->display);

    // 8
    for (auto* parameter : state.parameters)
        parameter->removeListener (this);
    if (auto* meter = findMeter())
        meter->removeListener (this);
    state.removeListener (this);
    state.sequencerSteps.removeListener (sequencerPage.get());

    // 9: the centre screen's pages go with their owners below; the screen first.
    centerScreen.reset();
    filterPanel.reset();
    masterAttackKnob.reset();
    masterDecayKnob.reset();
    masterSustainKnob.reset();
    masterReleaseKnob.reset();
    masterVolumeKnob.reset();
    presetBox.reset();
    driveKnob.reset();
    bottomScreen.reset();
    glideTimeKnob.reset();
    pitchWheelKnob.reset();
    modWheelKnob.reset();
    monoButton.reset();
    legatoButton.reset();
    expansionButton.reset();
    previousPresetButton.reset();
    nextPresetButton.reset();
    savePresetButton.reset();
    leftMeter.reset();
    rightMeter.reset();
    missingInstrumentPage.reset();
    audioDeviceNotice.reset();
}

// Cancels the job that lists presets and waits for it, without touching other work in the
// downloader's pool. With no downloader or no pool there is nothing to wait for.
void MainUI::stopPresetListing()
{
    auto* downloader = processor->libraryDownloader.get();
    auto* pool = downloader != nullptr ? downloader->getPool() : nullptr;
    if (pool == nullptr)
        return;
    // The job calls the callback destroyed next: it must have stopped first,
    // however long that takes, not merely been asked to.
    struct ListingJobs : juce::ThreadPool::JobSelector
    {
        // Jobs are picked by name, so renaming the job where it is created would make this
        // selector match nothing and the wait below would end at once with the job still running.
        bool isJobSuitable (juce::ThreadPoolJob* job) override
        {
            return job->getJobName() == "AvailablePresets";
        }
    } listingJobs;
    // The first argument asks a running job to stop, and the timeout of -1 makes the call wait
    // without limit. This can block the message thread, so a listing job must not itself wait for
    // that thread.
    pool->removeAllJobs (true, -1, &listingJobs);
}

// Looks the meter up by name on each call and returns null when the state has none, so callers
// have to check the result. The meter belongs to the state.
tessan::LevelMeter* MainUI::findMeter() const
{
    for (auto* meter : state.levelMeters)
        if (meter->name == "Meter")
            return meter;
    return nullptr;
}

// Connects the controls outside the pages to their parameters. The filter, envelope and voice
// controls use bind(), while the reverb, delay and chorus sections use bindLinked() through three
// small helpers. It needs the filter panel and the knobs to exist, and it runs before the
// constructor narrows the envelope ranges.
void MainUI::bindVoiceControlsToLayer (juce::String)
{
    auto& f = *filterPanel;
    state.bind (FILTER_CUTOFF, &f.cutoffKnob);
    state.bind (FILTER_RES, &f.resonanceKnob);
    state.bind (FILTER_TYPE, &f.typeKnob);
    state.bind (FILTER_SLOPE, &f.slopeBox);
    // Taken after the slope box was bound, so it records the text that goes with the parameter's
    // value and not the empty box.
    f.slopeText = f.slopeBox.getText();
    state.bind (FILTER_ATTACK, &f.attackKnob);
    state.bind (FILTER_DECAY, &f.decayKnob);
    state.bind (FILTER_SUSTAIN, &f.sustainKnob);
    state.bind (FILTER_RELEASE, &f.releaseKnob);
    state.bind (FILTER_ENV_AMOUNT, &f.envAmountKnob);
    // The display draws the filter's curve from these three parameters, so it listens to them
    // directly. The destructor removes the same three by name, and an ID added here has to be
    // added there too.
    for (auto* id : { &FILTER_CUTOFF, &FILTER_RES, &FILTER_TYPE })
        state.addParameterListener (*id, &f.display);

    state.bind (ENV_ATTACK, masterAttackKnob.get());
    state.bind (ENV_DECAY, masterDecayKnob.get());
    state.bind (ENV_SUSTAIN, masterSustainKnob.get());
    state.bind (ENV_RELEASE, masterReleaseKnob.get());
    state.bind (MASTER_DRIVE, driveKnob.get());
    state.bind (PAN, panKnob.get());
    state.bind (MAKEUP_GAIN, outputGainKnob.get());
    state.bind (MOD_WHEEL, modWheelKnob.get());
    state.bind (PITCH_WHEEL, pitchWheelKnob.get());
    state.bind (PORTAMENTO, glideTimeKnob.get());
    state.bind (NUMBER_OF_VOICES, polyphonySlider.get());
    state.bind (PITCH_WHEEL_RANGE, pitchRangeSlider.get());
    state.bind (GLIDE_ALWAYS, alwaysGlideButton.get());
    state.bind (MONO_POLY, monoButton.get());
    state.bind (LEGATO, legatoButton.get());
    state.bind (VELOCITY, velocityButton.get());
    state.bind (VEL_CURVE, velocityCurveSlider.get());

    // A value of 0 means polyphonic, so the voice count can be edited. parameterChanged(),
    // buttonClicked() and refreshAfterPresetLoad() apply the same rule when the mode changes
    // later.
    if (auto* mono = state.getParameter (MONO_POLY))
        polyphonySlider->setEnabled (mono->getValue() == 0.0f);

    // This helper and the two after it look the parameter up and skip the binding if the state has
    // none by that name. The control then stays on screen but moves nothing.
    const auto linkSlider = [this] (const juce::String& id, juce::Slider* s)
    {
        if (auto* p = state.getParameter (id))
            p->bindLinked (s);
    };
    const auto linkButton = [this] (const juce::String& id, juce::Button* b)
    {
        if (auto* p = state.getParameter (id))
            p->bindLinked (b);
    };
    const auto linkBox = [this] (const juce::String& id, juce::ComboBox* c)
    {
        if (auto* p = state.getParameter (id))
            p->bindLinked (c);
    };

    linkButton (REVERB_ONOFF, reverbOnButton.get());
    linkBox (REVERB_ALGORITHM, reverbAlgorithmBox.get());
    linkSlider (REVERB_PRE_DELAY, reverbPreDelayKnob.get());
    linkSlider (REVERB_WIDTH, reverbWidthKnob.get());
    linkSlider (REVERB_SIZE, reverbSizeKnob.get());
    linkSlider (REVERB_HIGHCUT, reverbLowpassKnob.get());
    linkSlider (REVERB_DAMPING, reverbDampingKnob.get());
    linkSlider (REVERB_MIX, reverbMixKnob.get());
    {
        const auto* irName = state.getStringParameter (REVERB_IR_NAME);
        const auto text = irName != nullptr ? irName->value : juce::String();
        // The caption is compared first so that an unchanged name causes no repaint. IRDropped()
        // and StringChanged() follow the same pattern.
        if (impulseResponseButton->getButtonText() != text)
        {
            impulseResponseButton->setButtonText (text);
            impulseResponseButton->repaint();
        }
    }
    linkButton (DELAY_ONOFF, delayOnButton.get());
    linkSlider (DELAY_SPEED, delaySpeedKnob.get());
    linkSlider (DELAY_FEED, delayFeedbackKnob.get());
    linkSlider (DELAY_MIX, delayMixKnob.get());
    linkSlider (DELAY_DAMPING, delayDampingKnob.get());
    linkSlider (DELAY_MODULATION, delayModulationKnob.get());
    linkSlider (DELAY_LOWCUT, delayHighpassKnob.get());
    linkBox (DELAY_LEFT_SPEED, delayLeftSpeedBox.get());
    linkBox (DELAY_RIGHT_SPEED, delayRightSpeedBox.get());
    linkButton (CHORUS_ONOFF, chorusOnButton.get());
    linkSlider (CHORUS_PREDELAY, chorusPredelayKnob.get());
    linkSlider (CHORUS_MIX, chorusMixKnob.get());
    linkSlider (CHORUS_DEPTH, chorusDepthKnob.get());
    linkSlider (CHORUS_RATE, chorusRateKnob.get());
    linkSlider (CHORUS_FEEDBACK, chorusFeedbackKnob.get());
    linkSlider (CHORUS_LOWPASS, chorusLowpassKnob.get());
}

// Points each listed knob at the matrix's current modulation value for its destination, so the
// knob can show movement without being told about it. The pointers lead into the matrix object
// itself, which is why presetSelected() calls this again after a preset has loaded. Without a
// matrix the knobs keep whatever links they had.
void MainUI::linkDestinationsToKnobs()
{
    auto* matrix = state.matrixState.get();
    if (matrix == nullptr)
        return;
    // The numbers are places in destinationIds: the pan knob's 22 is PAN and the cutoff knob's 7
    // is FILTER_CUTOFF. A wrong number would compile and make the knob show another control's
    // modulation.
    const std::pair<tessan::Knob*, int> links[] = {
        { panKnob.get(), 22 },
        { masterVolumeKnob.get(), 21 },
        { driveKnob.get(), 19 },
        { masterAttackKnob.get(), 1 },
        { masterDecayKnob.get(), 2 },
        { masterSustainKnob.get(), 3 },
        { masterReleaseKnob.get(), 4 },
        { &filterPanel->cutoffKnob, 7 },
        { &filterPanel->resonanceKnob, 8 },
        { &filterPanel->envAmountKnob, 9 },
        { &filterPanel->attackKnob, 11 },
        { &filterPanel->decayKnob, 12 },
        { &filterPanel->sustainKnob, 13 },
        { &filterPanel->releaseKnob, 14 },
        { reverbPreDelayKnob.get(), 23 },
        { reverbSizeKnob.get(), 24 },
        { reverbWidthKnob.get(), 25 },
        { reverbMixKnob.get(), 26 },
        { reverbLowpassKnob.get(), 27 },
        { reverbDampingKnob.get(), 28 },
        { chorusPredelayKnob.get(), 40 },
        { chorusRateKnob.get(), 41 },
        { chorusDepthKnob.get(), 42 },
        { chorusMixKnob.get(), 43 },
        { chorusFeedbackKnob.get(), 44 },
        { chorusLowpassKnob.get(), 45 },
        { delaySpeedKnob.get(), 46 },
        { delayFeedbackKnob.get(), 47 },
        { delayDampingKnob.get(), 48 },
        { delayMixKnob.get(), 49 },
        { delayHighpassKnob.get(), 50 },
        { delayModulationKnob.get(), 51 },
    };
    for (const auto& [knob, destination] : links)
    {
        knob->modulationValue = &matrix->destinationValues[destination];
        knob->modulationIsProportion = true;
    }
    // The filter display follows the same two values as the cutoff and resonance knobs, at 7 and
    // 8, and also holds the parameters themselves. Modulation moves its curve together with the
    // knobs.
    auto& display = filterPanel->display;
    display.cutoffModulation = &matrix->destinationValues[7];
    display.resonanceModulation = &matrix->destinationValues[8];
    display.cutoffParameter = state.getParameter (FILTER_CUTOFF);
    display.resonanceParameter = state.getParameter (FILTER_RES);
}

// Labels the controls that can take a modulation cable. findDestinationAt() reads a control's
// component ID and looks it up in destinationNames, so a knob left without an ID here cannot be
// dropped on, and an ID that is not in the table is ignored.
void MainUI::setComponentIds()
{
    // The place in this list is the matrix's source number, with 0 for none. LFO1 at 3 and LFO2 at
    // 4 agree with LFOComponent::sourceForRow(), which gives 2 + 1 for rows 0 to 3 and 2 + 2 for
    // rows 4 to 7 at the default sourceOffset.
    sourceNames = {
        {}, ADSR_ENV1, ADSR_ENV2, LFO1, LFO2, EXPRESSION1, EXPRESSION2, EXPRESSION3, EXPRESSION4
    };
    // Emptied first, so a second call rebuilds the list and does not append to it, which would
    // leave its length out of step with the table. The null entry becomes an empty name to keep
    // the numbers aligned.
    destinationNames.clearQuick();
    for (auto* id : destinationIds)
        destinationNames.add (id != nullptr ? *id : juce::String());

    // This knob is bound to the VOLUME parameter but carries the ID MASTER_LEVEL, because that is
    // the name in the destination table. A cable dropped on it therefore gets destination 21, the
    // number it is linked to in linkDestinationsToKnobs().
    masterVolumeKnob->setComponentID (MASTER_LEVEL);
    driveKnob->setComponentID (MASTER_DRIVE);
    panKnob->setComponentID (PAN);
    masterAttackKnob->setComponentID (ENV_ATTACK);
    masterDecayKnob->setComponentID (ENV_DECAY);
    masterSustainKnob->setComponentID (ENV_SUSTAIN);
    masterReleaseKnob->setComponentID (ENV_RELEASE);
    filterPanel->cutoffKnob.setComponentID (FILTER_CUTOFF);
    filterPanel->resonanceKnob.setComponentID (FILTER_RES);
    filterPanel->envAmountKnob.setComponentID (FILTER_ENV_AMOUNT);
    filterPanel->attackKnob.setComponentID (FILTER_ATTACK);
    filterPanel->decayKnob.setComponentID (FILTER_DECAY);
    filterPanel->sustainKnob.setComponentID (FILTER_SUSTAIN);
    filterPanel->releaseKnob.setComponentID (FILTER_RELEASE);
    reverbPreDelayKnob->setComponentID (REVERB_PRE_DELAY);
    reverbSizeKnob->setComponentID (REVERB_SIZE);
    reverbWidthKnob->setComponentID (REVERB_WIDTH);
    reverbDampingKnob->setComponentID (REVERB_DAMPING);
    reverbLowpassKnob->setComponentID (REVERB_HIGHCUT);
    reverbMixKnob->setComponentID (REVERB_MIX);
    chorusDepthKnob->setComponentID (CHORUS_DEPTH);
    chorusMixKnob->setComponentID (CHORUS_MIX);
    chorusFeedbackKnob->setComponentID (CHORUS_FEEDBACK);
    chorusPredelayKnob->setComponentID (CHORUS_PREDELAY);
    chorusRateKnob->setComponentID (CHORUS_RATE);
    chorusLowpassKnob->setComponentID (CHORUS_LOWPASS);
    delaySpeedKnob->setComponentID (DELAY_SPEED);
    delayDampingKnob->setComponentID (DELAY_DAMPING);
    delayModulationKnob->setComponentID (DELAY_MODULATION);
    delayFeedbackKnob->setComponentID (DELAY_FEED);
    delayMixKnob->setComponentID (DELAY_MIX);
    delayHighpassKnob->setComponentID (DELAY_LOWCUT);
}

// The English texts double as lookup keys for translate(), so rewording one here also loses its
// translation until the language file has the new wording. The adjacent string pieces are joined
// by the compiler into one key.
void MainUI::setTooltips()
{
    alwaysGlideButton->setTooltip (
        juce::translate ("When OFF portamento pitch glide will only happen on overlapping notes. When ON the "
                         "pitch will always glide "
                         "from the previously played note. **Requires portamento time to be set**"));
    glideTimeKnob->setTooltip (
        juce::translate ("Portamento glide time between overlapping notes, or all notes when Always is ON."));
    monoButton->setTooltip (juce::translate ("When Mono is ON Tavori will use one voice only, the voices "
                                             "control is disabled while in mono mode."));
    pitchRangeSlider->setTooltip (juce::translate ("Range of the pitch wheel in semitones."));
    polyphonySlider->setTooltip (juce::translate (
        "Set the number of polyphonic voices for Tavori. Keep this as low as possible to save CPU. "
        "High voices and long Envelope release times can make the CPU rise fast."));
    expansionButton->setTooltip (
        juce::translate ("Click to select another Expansion or access your Favorites."));
    presetBox->setTooltip (juce::translate (
        "A list of presets from the currently selected category. Use the Browser in the screen to "
        "select different categories. Or browse easily with the previous and next buttons."));
    previousPresetButton->setTooltip (juce::translate ("Load the previous preset in the list."));
    nextPresetButton->setTooltip (juce::translate ("Load the next preset in the list."));
    driveKnob->setTooltip (juce::translate ("Overdrive the entire output of the synth."));
    masterVolumeKnob->setTooltip (
        juce::translate ("Set the overall volume of the synth. Range is in decibels."));
    masterAttackKnob->setTooltip (juce::translate ("Attack time for the level of each note played."));
    masterDecayKnob->setTooltip (juce::translate ("Decay time for the level of each note played."));
    masterSustainKnob->setTooltip (juce::translate ("Sustain level for each note played."));
    masterReleaseKnob->setTooltip (juce::translate ("Release time for the level of each note played."));
    savePresetButton->setTooltip (
        juce::translate ("Save your current settings as a preset in the Custom expansion"));
    velocityButton->setTooltip (juce::translate (
        "When On the output level of Tavori will respond to the velocity of your keyboard. When Off, Tavori "
        "will "
        "play at full velocity all the time. Can be useful for sounds where you want the level to remain "
        "constant "
        "while playing. When Off velocity can still be routed to destinations within the Expression tab."));
    velocityCurveSlider->setTooltip (juce::translate (
        "Velocity Curve. Set a curve for the velocity response. Can make the velocity respond more naturally "
        "and "
        "may sound better than a linear response. The curve only affects the velocity level of the master "
        "output."));
    panKnob->setTooltip (juce::translate ("Pan the output to the left or right"));
    reverbPreDelayKnob->setTooltip (juce::translate (
        "Reverb preDelay. Sets a delay before the full reflections of the reverb start. Predelays make the "
        "reverberation space seem larger because it takes longer for the main reflections to 'bounce' off "
        "the "
        "walls of the space."));
    reverbAlgorithmBox->setTooltip (juce::translate (
        "Change the algorithm of the reverb. Plate recreates the sound of a real hardware plate reverb while "
        "Room "
        "simulates a large or small room. Convolution takes the impulse response of a real world space and "
        "applies it to the signal."));
    reverbSizeKnob->setTooltip (juce::translate ("Set the size of the reverb space."));
    reverbWidthKnob->setTooltip (
        juce::translate ("Makes the reverb tail either mono at 0% or fully stereo at 100%."));
    reverbMixKnob->setTooltip (juce::translate (
        "Mix the original signal with the reverb tail. 0% means the signal passes through with no "
        "reverberation. 100% means only the reverb will pass."));
    reverbDampingKnob->setTooltip (
        juce::translate ("Sets the level that high frequencies will fade from the reverb tail."));
    reverbLowpassKnob->setTooltip (juce::translate (
        "Cuts high frequency content from the signal before entering the reverb algorithm."));
    impulseResponseButton->setTooltip (juce::translate (
        "Select a different Impulse response. Drag and drop your own impulse responses here to add "
        "your own, must be wav files."));
    delayLeftSpeedBox->setTooltip (
        juce::translate ("Set the speed in beats per bar for only the left channel."));
    delayRightSpeedBox->setTooltip (
        juce::translate ("Set the speed in beats per bar for only the right channel."));
    delayMixKnob->setTooltip (
        juce::translate ("Mix the original none delayed signal with the delayed signal."));
    delayFeedbackKnob->setTooltip (juce::translate (
        "Feeds the output of the delay back into the input. Sets the same feedback amount for both "
        "left and right channels."));
    delayDampingKnob->setTooltip (juce::translate ("Controls the rate at which high frequencies are dampened "
                                                   "in the delay. Makes it sound more natural."));
    delaySpeedKnob->setTooltip (
        juce::translate ("Speed of the delay in beats per Bar. Sets the speed the same for the left and "
                         "right channels. Use the Left "
                         "and Right controls above to set the speed individualy for each channels."));
    delayHighpassKnob->setTooltip (juce::translate ("Cut the lower frequencies from the delays"));
    delayModulationKnob->setTooltip (juce::translate ("Adds a chorus effect to the delays."));
    chorusRateKnob->setTooltip (juce::translate ("Speed of the Chorus effect."));
    chorusDepthKnob->setTooltip (
        juce::translate ("Depth of the chorus effect. Higher values will give a more intense effect."));
    chorusPredelayKnob->setTooltip (juce::translate ("Time it takes for the chorus to fully take effect."));
    chorusMixKnob->setTooltip (juce::translate ("Mix the dry and wet signal. 0% is the original signal "
                                                "without chorus. 100% means a completely chorused "
                                                "signal."));
    chorusFeedbackKnob->setTooltip (juce::translate ("Feedback the output back to the input."));
    chorusLowpassKnob->setTooltip (juce::translate ("Allow the frequencies below to pass untouched by the "
                                                    "Chorus. Useful to keep the fundamental frequency "
                                                    "intact."));
}

// Shows the impulse response button just for the convolution item and disables size and damping
// while it is chosen. It reads the box and not the parameter, so it has to run after the box has
// been updated: at the end of the constructor, when the user picks an item and after a preset
// load.
void MainUI::updateReverbAlgorithmControls()
{
    const bool convolver = reverbAlgorithmBox->getSelectedId() == convolverItemId;
    impulseResponseButton->setVisible (convolver);
    reverbSizeKnob->setEnabled (!convolver);
    reverbDampingKnob->setEnabled (!convolver);
}

void MainUI::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    // Taken from the look-and-feel at each paint, so the caption follows a change of the main
    // colour. JUCE reports a colour change just when the value differs, so setting the same colour
    // again does not start another repaint.
    expansionButton->setColour (juce::ToggleButton::textColourId,
                                findColour (tessan::TessanDefaultLookAndFeel::mainColourId));
    g.fillAll (juce::Colour::fromRGB (23, 23, 23));
    if (backgroundImage.isValid())
    {
        // Unscaled at its own place; the clip keeps it to the dirty region.
        g.drawImageAt (backgroundImage, 0, 0);
        return;
    }

    // Until the skin's background: wells behind the sections.
    g.setColour (juce::Colour (0xff222222));
    for (auto* c : { (juce::Component*) centerScreen.get(), (juce::Component*) filterPanel.get(),
                     (juce::Component*) bottomScreen.get() })
        g.fillRoundedRectangle (c->getBounds().toFloat().expanded (4.0f), 6.0f);
    // Nothing of the background may sit under the centre screen: its pages
    // are transparent, so it would show through them.
    const int belowCentre = centerScreen->getBottom() + 8;
    // A well that overlaps the centre screen has its top moved below it while its bottom stays. If
    // the screen ends at y = 700, belowCentre is 708 and the first area, from 690 to 940, shrinks
    // to 708 to 940, a height of 232. One pushed past its own bottom becomes empty and is not
    // drawn.
    for (const auto& area :
         { juce::Rectangle<int> (440, 690, 1100, 250), juce::Rectangle<int> (1560, 80, 220, 860),
           juce::Rectangle<int> (20, 890, 400, 60) })
        if (const auto well = area.getIntersection (centerScreen->getBounds()).isEmpty()
                                  ? area
                                  : area.withTop (juce::jmax (area.getY(), belowCentre));
            !well.isEmpty())
            g.fillRoundedRectangle (well.toFloat(), 6.0f);
    // Each section's name beside its switch, which shows "On" or "Off".
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.setFont (16.0f);
    for (const auto& [button, caption] :
         { std::pair (reverbOnButton.get(), "Reverb"), std::pair (delayOnButton.get(), "Delay"),
           std::pair (chorusOnButton.get(), "Chorus") })
        if (button != nullptr)
            g.drawText (juce::translate (caption), button->getRight() + 8, button->getY(), 120,
                        button->getHeight(), juce::Justification::centredLeft);

    // Each knob's parameter name under it.
    g.setFont (12.0f);
    // Goes through direct children, so the filter knobs, which live inside the filter panel, are
    // not captioned here. The caption starts 2 pixels above the knob's bottom edge and reaches 12
    // pixels past it on either side to leave room for longer names.
    for (auto* c : getChildren())
        if (auto* knob = dynamic_cast<tessan::Knob*> (c);
            knob != nullptr && knob->isVisible() && knob->getSliderStyle() != juce::Slider::LinearBarVertical)
            g.drawText (knob->getName(),
                        knob->getBounds().withY (knob->getBottom() - 2).withHeight (14).expanded (12, 0),
                        juce::Justification::centred, true);
}

// Pairs the names used in the skin's positions with the controls they place. Both resized() and
// createXMLFromPositions() work from this list. Its order counts as well: resized() sets ring
// margins when it meets certain names, before it places the knobs that follow them. It
// dereferences the filter panel, so that must exist.
std::vector<std::pair<const char*, juce::Component*>> MainUI::layoutControls() const
{
    // Gives null for a screen or a tab that does not exist, and the callers skip such an entry.
    // "Settings" asks for tab 5 and not 4, because the Expansions page comes before it.
    const auto tab = [] (const TabbedScreen* screen, int i) -> juce::Component*
    { return screen != nullptr && i < screen->tabButtons.size() ? screen->tabButtons[i] : nullptr; };
    auto* filter = filterPanel.get();
    return {
        { "Scope", tab (centerScreen.get(), 0) },
        { "Seq", tab (centerScreen.get(), 1) },
        { "Browser", tab (centerScreen.get(), 2) },
        { "Effects", tab (centerScreen.get(), 3) },
        { "Settings", tab (centerScreen.get(), 5) },
        { "Keys", tab (bottomScreen.get(), 0) },
        { "Gestra", tab (bottomScreen.get(), 1) },
        { "ADSR", tab (bottomScreen.get(), 2) },
        { "LFO", tab (bottomScreen.get(), 3) },
        { "Sample", tab (bottomScreen.get(), 4) },
        { "CenterScreen", centerScreen.get() },
        { "FilterType", &filter->typeKnob },
        { "FilterCutoff", &filter->cutoffKnob },
        { "FilterRes", &filter->resonanceKnob },
        { "FilterEnv", &filter->envAmountKnob },
        { "FilterAttack", &filter->attackKnob },
        { "FilterDecay", &filter->decayKnob },
        { "FilterSustain", &filter->sustainKnob },
        { "FilterRelease", &filter->releaseKnob },
        { "MasterAttack", masterAttackKnob.get() },
        { "MasterDecay", masterDecayKnob.get() },
        { "MasterSustain", masterSustainKnob.get() },
        { "MasterRelease", masterReleaseKnob.get() },
        { "MasterVol", masterVolumeKnob.get() },
        { "Preset", presetBox.get() },
        { "MasterDrive", driveKnob.get() },
        { "MasterPan", panKnob.get() },
        { "Expansion", expansionButton.get() },
        { "PrevPreset", previousPresetButton.get() },
        { "NextPreset", nextPresetButton.get() },
        { "SavePreset", savePresetButton.get() },
        { "LeftMeter", leftMeter.get() },
        { "RightMeter", rightMeter.get() },
        { "BottomScreen", bottomScreen.get() },
        { "Polyphony", polyphonySlider.get() },
        { "PitchRange", pitchRangeSlider.get() },
        { "AlwaysGlide", alwaysGlideButton.get() },
        { "Velocity", velocityButton.get() },
        { "VelCurve", velocityCurveSlider.get() },
        { "GlideTime", glideTimeKnob.get() },
        { "PitchWheel", pitchWheelKnob.get() },
        { "ModWheel", modWheelKnob.get() },
        { "Mono", monoButton.get() },
        { "ReverbOn", reverbOnButton.get() },
        { "ReverbAlgo", reverbAlgorithmBox.get() },
        { "ReverbPreDelay", reverbPreDelayKnob.get() },
        { "ReverbSize", reverbSizeKnob.get() },
        { "ReverbDamping", reverbDampingKnob.get() },
        { "ReverbMix", reverbMixKnob.get() },
        { "ReverbLowpass", reverbLowpassKnob.get() },
        { "ReverbWidth", reverbWidthKnob.get() },
        { "ReverbIR", impulseResponseButton.get() },
        { "DelayOn", delayOnButton.get() },
        { "DelayHighpass", delayHighpassKnob.get() },
        { "DelaySpeed", delaySpeedKnob.get() },
        { "DelayFeedback", delayFeedbackKnob.get() },
        { "DelayDamping", delayDampingKnob.get() },
        { "DelayMod", delayModulationKnob.get() },
        { "DelayMix", delayMixKnob.get() },
        { "DelayLeftSpeed", delayLeftSpeedBox.get() },
        { "DelayRightSpeed", delayRightSpeedBox.get() },
        { "ChorusOn", chorusOnButton.get() },
        { "ChorusPredelay", chorusPredelayKnob.get() },
        { "ChorusRate", chorusRateKnob.get() },
        { "ChorusDepth", chorusDepthKnob.get() },
        { "ChorusFeedback", chorusFeedbackKnob.get() },
        { "ChorusLowpass", chorusLowpassKnob.get() },
        { "ChorusMix", chorusMixKnob.get() },
    };
}

// Picks the source of a control's bounds: the built-in table when no positions are loaded,
// otherwise the skin's element. It takes the names listed in layoutControls().
juce::Rectangle<int> MainUI::positionOf (const char* id) const
{
    // Without any positions element the window's own layout table answers.
    const auto* positions = state.positions.get();
    if (positions == nullptr)
        return SkinLayout::boundsOf (id);
    // The filter type control is the one entry that brings a rectangle of its own as a fallback,
    // at 20, 30 with a size of 352 by 96.
    if (juce::String (id) == "FilterType")
        return SkinPositions::read (positions, id, { 20, 30, 352, 96 });
    return SkinPositions::read (positions, id);
}

// Sets how far a knob's modulation ring is inset and shifted. Null knobs are passed over, so a
// list may name knobs that are not built yet.
void MainUI::setRingMargin (const char* marginId, std::initializer_list<tessan::Knob*> knobs) const
{
    // With positions loaded, both numbers come from the skin under marginId. Without them the ID's
    // prefix decides the inset: "TopKnobModMargin" takes the top inset and any other name the
    // bottom one, while the vertical offset is the same for both.
    const auto margin = state.positions != nullptr
                            ? SkinPositions::readMargin (state.positions.get(), marginId)
                            : SkinPositions::Margin{ (float) (juce::String (marginId).startsWith ("Top")
                                                                  ? SkinLayout::topKnobRingInset
                                                                  : SkinLayout::bottomKnobRingInset),
                                                     SkinLayout::knobRingOffset };
    for (auto* k : knobs)
    {
        if (k == nullptr)
            continue;
        k->ringMargin = margin.inset;
        k->ringOffsetY = margin.offset;
    }
}

// Places everything from two sources: fixed rectangles for the status line, the buttons at the top
// and the notices, and positionOf() for the controls a skin can move. Before the filter panel,
// centre screen and lower screen exist it does nothing.
void MainUI::resized()
{
    // The constructor sizes the window before every child exists.
    if (filterPanel == nullptr || centerScreen == nullptr || bottomScreen == nullptr)
        return;
    const int w = getWidth();
    // Skips a control that has not been created, which lets this run in the middle of construction
    // and with optional pages absent.
    const auto fixed = [] (juce::Component* c, juce::Rectangle<int> r)
    {
        if (c != nullptr)
            c->setBounds (r);
    };
    fixed (&statusLabel, { 435, 4, 160, 24 });
    fixed (downloadProgressBar.get(), { 600, 4, 500, 20 });
    fixed (outputGainKnob.get(), { w - 80, 0, 80, 80 });
    fixed (createPositionsButton.get(), { 0, 0, 400, 50 });
    fixed (quickSaveButton.get(), { w - 280, 0, 200, 50 });
    fixed (reloadPositionsButton.get(), { w - 490, 0, 200, 50 });

    auto& f = *filterPanel;
    // The names that trigger setRingMargin() come just ahead of the knobs they cover:
    // "FilterRelease" is followed by the master knobs, "Mono" by the reverb section, "DelayOn" and
    // "ChorusOn" by their own. The new margins are therefore set before those knobs get their
    // bounds. Reordering layoutControls() would upset this.
    for (const auto& [id, control] : layoutControls())
    {
        const juce::String key (id);
        if (key == "FilterType")
        {
            // The panel sits at the window's origin, so the filter controls inside it can use the
            // same window coordinates as the rest of the skin's positions. Moving the panel would
            // shift them all by the same amount.
            filterPanel->setBounds (0, 0, 400, 800);
            setRingMargin ("TopKnobModMargin",
                           { &f.cutoffKnob, &f.resonanceKnob, &f.envAmountKnob, &f.attackKnob, &f.decayKnob,
                             &f.sustainKnob, &f.releaseKnob });
        }
        if (control != nullptr)
            control->setBounds (positionOf (id));
        if (key == "FilterRelease")
            setRingMargin ("TopKnobModMargin", { masterAttackKnob.get(), masterDecayKnob.get(),
                                                 masterSustainKnob.get(), masterReleaseKnob.get(),
                                                 masterVolumeKnob.get(), driveKnob.get(), panKnob.get() });
        else if (key == "Mono")
            setRingMargin ("BottomKnobModMargin",
                           { reverbPreDelayKnob.get(), reverbSizeKnob.get(), reverbDampingKnob.get(),
                             reverbMixKnob.get(), reverbLowpassKnob.get(), reverbWidthKnob.get() });
        else if (key == "DelayOn")
            setRingMargin ("BottomKnobModMargin",
                           { delayHighpassKnob.get(), delaySpeedKnob.get(), delayFeedbackKnob.get(),
                             delayDampingKnob.get(), delayModulationKnob.get(), delayMixKnob.get() });
        else if (key == "ChorusOn")
            setRingMargin ("BottomKnobModMargin",
                           { chorusPredelayKnob.get(), chorusRateKnob.get(), chorusDepthKnob.get(),
                             chorusFeedbackKnob.get(), chorusLowpassKnob.get(), chorusMixKnob.get() });
    }

    // Clear of the notice pages' close button at the top right.
    fixed (audioDeviceNotice.get(), { 100, 60, 1250, 90 });
    // Both notice pages exist just in certain situations and cover the full window, so they grow
    // and shrink along with it.
    for (juce::Component* page :
         { (juce::Component*) findLibraryPage.get(), (juce::Component*) missingInstrumentPage.get() })
        if (page != nullptr)
            page->setBounds (getLocalBounds());
}

// Writes the current bounds of the controls to the positions file in the current skin's folder, in
// the form the skin is read back from. Filter controls report bounds relative to their panel,
// which equal window coordinates because the panel sits at 0, 0.
void MainUI::createXMLFromPositions()
{
    // The layout table's order is the file's; the window's own list gives the controls.
    juce::XmlElement xml ("Positions");
    xml.setAttribute ("WindowSize", SkinLayout::toText (getBounds()));
    const auto controls = layoutControls();
    // The outer loop fixes the order of the attributes and the inner one finds the control by
    // name. A name that is in one list but not the other, or whose control is null, writes no
    // attribute.
    for (const auto& c : SkinLayout::controls())
        for (const auto& [key, control] : controls)
            if (juce::String (key) == c.id && control != nullptr)
                xml.setAttribute (c.id, SkinLayout::toText (control->getBounds()));

    // A skin that is no folder under "Skins" gets nothing, silently.
    const auto folder = SkinPositions::skinFolder (state.dataFolder, state.skinName);
    if (folder != juce::File() && folder.isDirectory())
        SkinPositions::write (xml, folder.getChildFile (SkinPositions::fileName));
}

// Reads the positions again and applies the window size they give. With an editor attached the
// editor is resized along with its outer window; without one the component sizes itself.
void MainUI::reloadPositions()
{
    SkinPositions::load (state);
    const auto size = SkinPositions::readWindowSize (state.positions.get());
    if (editor != nullptr)
    {
        // The window keeps its place; only its size follows the file.
        auto* top = editor->getTopLevelComponent();
        // Remembered before initializeEditor(), which may move the outer window, and put back once
        // the new size is in effect.
        const auto place = top->getPosition();
        editor->initializeEditor (size.getWidth(), size.getHeight(), true, true);
        top->setTopLeftPosition (place);
    }
    else
    {
        setSize (size.getWidth(), size.getHeight());
    }
    // JUCE calls resized() by itself when the size has changed. This explicit call covers a
    // positions file that moves controls but keeps the window size.
    resized();
}

// Stores the chosen page under a key per screen. The constructor reads "centerTab" and
// "currentEffectRackTab" back, so a renamed key has to change in both places. Calls from other
// screens are ignored.
void MainUI::tabSelected (TabbedScreen* screen, int index)
{
    if (screen == centerScreen.get())
        state.values.set ("centerTab", index);
    else if (screen == effectRackScreen.get())
        state.values.set ("currentEffectRackTab", index);
    else if (screen == bottomScreen.get())
        state.values.set ("bottomTab", index);
}

// Follows changes to the mono setting that do not come from a click, such as host automation. The
// null check covers calls that arrive before the voice slider exists.
void MainUI::parameterChanged (tessan::ZelAudioParameter& parameter)
{
    // Mono plays one voice: the voice count means nothing meanwhile.
    if (parameter.parameterID == MONO_POLY && polyphonySlider != nullptr)
        polyphonySlider->setEnabled (parameter.getValue() == 0.0f);
}

// Up and down select the previous and next preset and are reported as used. Other keys go to the
// keyboard page, whose answer is passed back so JUCE knows whether to offer the key to someone
// else.
bool MainUI::keyPressed (const juce::KeyPress& key)
{
    // The arrows browse presets, so they must never reach the keyboard page.
    if (key == juce::KeyPress::upKey)
    {
        presetBrowser->previousPreset();
        return true;
    }
    if (key == juce::KeyPress::downKey)
    {
        presetBrowser->nextPreset();
        return true;
    }
    return bottomScreen->keys->keyPressed (key);
}

bool MainUI::keyStateChanged (bool isKeyDown)
{
    return bottomScreen->keys->keyStateChanged (isKeyDown);
}

// The listener form, for keys reported by the top-level window. It forwards them to the same
// handling as keys that reach this component directly; for another origin it returns false, so
// JUCE carries on looking for a taker.
bool MainUI::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (origin == nullptr || origin != getTopLevelComponent())
        return false;
    return keyPressed (key);
}

bool MainUI::keyStateChanged (bool isKeyDown, juce::Component* origin)
{
    if (origin == nullptr || origin != getTopLevelComponent())
        return false;
    return keyStateChanged (isKeyDown);
}

// Sorts clicks by comparing pointers with the window's own buttons. The two literal tab numbers
// are places in the centre screen: 6 is the Save page and 4 the Expansions page, as set by the
// order of addTab() calls in the constructor.
void MainUI::buttonClicked (juce::Button* button)
{
    if (button == monoButton.get())
        polyphonySlider->setEnabled (!monoButton->getToggleState());
    else if (button == createPositionsButton.get())
        createXMLFromPositions();
    else if (button == reloadPositionsButton.get())
        reloadPositions();
    else if (button == previousPresetButton.get())
        presetBrowser->previousPreset();
    else if (button == nextPresetButton.get())
        presetBrowser->nextPreset();
    else if (button == savePresetButton.get())
        centerScreen->setTabToShow (6);
    else if (button == expansionButton.get())
        centerScreen->setTabToShow (4);
    else if (button == impulseResponseButton.get())
        showImpulseResponseMenu();
    else if (button == quickSaveButton.get())
        state.savePreset (juce::File (currentPresetFile));
}

juce::File MainUI::getImpulseResponseFolder() const
{
    return state.dataFolder.getChildFile ("Impulse Responses");
}

// Fills the caller's array and builds the menu from the same sorted order, so the two have to be
// used together. The array is emptied before the early return, so with no folder both the menu and
// the list are empty.
juce::PopupMenu MainUI::buildImpulseResponseMenu (juce::Array<juce::File>& files) const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    files.clearQuick();
    const auto folder = getImpulseResponseFolder();
    // An unset data folder would make the folder a relative path: list nothing.
    if (state.dataFolder == juce::File() || !folder.isDirectory())
        return menu;
    files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    if (files.size() > 1)
    {
        tessan::FileNameComparator comparator;
        files.sort (comparator);
    }
    const auto current = impulseResponseButton->getButtonText();
    for (int i = 0; i < files.size(); ++i)
    {
        const auto name = files.getReference (i).getFileNameWithoutExtension();
        // IDs start at 1 because JUCE reports 0 for a menu closed without a choice. The third file
        // has ID 3 and sits at index 2. The tick goes to the file whose name without extension
        // equals the button's caption.
        menu.addItem (i + 1, name, true, name == current);
    }
    return menu;
}

// The menu answers later, after this method has returned. The file list is therefore shared with
// the callback to keep it alive, and the window is held through a SafePointer that turns null if
// it is closed first.
void MainUI::showImpulseResponseMenu()
{
    auto files = std::make_shared<juce::Array<juce::File>>();
    const auto menu = buildImpulseResponseMenu (*files);
    juce::Component::SafePointer<MainUI> self (this);
    MenuPresenter::get().show (menu, impulseResponseButton.get(),
                               [self, files] (int result)
                               {
                                   if (self == nullptr || result <= 0 || result > files->size())
                                       return;
                                   self->processor->loadImpulseIntoReverb (files->getReference (result - 1),
                                                                           true);
                               });
}

// Takes a dropped impulse response: copies it into the data folder when there is one, loads it and
// names it on the button. JUCE replaces an existing file on copying, so a dropped file takes the
// place of one with the same name in that folder.
void MainUI::IRDropped (juce::File file)
{
    const auto folder = getImpulseResponseFolder();
    if (state.dataFolder != juce::File())
    {
        folder.createDirectory();
        // Kept there so the menu lists it from now on; a failed copy only
        // costs that, the file still loads from where it was dropped.
        if (folder.isDirectory() && file.getParentDirectory() != folder)
            file.copyFileTo (folder.getChildFile (file.getFileName()));
    }
    // Loads the file from where it was dropped and not from the copy, so the outcome of the copy
    // has no bearing on what is heard.
    processor->loadImpulseIntoReverb (file, true);
    const auto name = file.getFileNameWithoutExtension();
    if (impulseResponseButton->getButtonText() != name)
    {
        impulseResponseButton->setButtonText (name);
        impulseResponseButton->repaint();
    }
}

//==============================================================================
juce::Component* MainUI::findDestinationAt (juce::Point<int> position, int& destinationIndex)
{
    // Set before the search, so a caller that finds nothing is left with 0, the number for no
    // destination.
    destinationIndex = 0;
    // Climbs from the innermost component under the mouse towards this window, because the pointer
    // may be over a child such as a slider's text box while the ID sits on the knob. The first
    // component whose ID is in the destination table wins; an empty ID is skipped outright, as it
    // would otherwise match the blank entry 0.
    for (auto* c = getComponentAt (position); c != nullptr && c != this; c = c->getParentComponent())
    {
        const auto id = c->getComponentID();
        const int index = id.isEmpty() ? -1 : destinationNames.indexOf (id);
        if (index >= 1)
        {
            destinationIndex = index;
            return c;
        }
    }
    return nullptr;
}

// Arms a drag when the press lands on a component with a "Row" property, such as the matrix's
// destination buttons. Presses on the window itself or on other components are ignored. Nothing is
// drawn yet: the cable appears once mouseDrag() sets dragging.
void MainUI::mouseDown (const juce::MouseEvent& e)
{
    auto* handle = e.eventComponent;
    if (handle == nullptr || handle == this || !handle->getProperties().contains ("Row"))
        return;
    dragArmed = true;
    // A name that is not in sourceNames gives -1, and a handle without "Source" leaves the 0 from
    // the last mouseUp(). In both cases mouseUp() treats the drop as one that sets just the
    // destination of a row.
    if (handle->getProperties().contains ("Source"))
        dragSourceIndex = sourceNames.indexOf (handle->getProperties()["Source"].toString());
    dragStart = e.getEventRelativeTo (this).getPosition();
}

// Follows an armed drag: moves the cable's free end, puts the glow on the control under the
// pointer and asks for a repaint of the area the cable left and the one it enters. It changes no
// matrix row; that is left to mouseUp().
void MainUI::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragArmed)
        return;
    if (e.eventComponent != nullptr)
        e.eventComponent->setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    dragging = true;
    // Converted to window coordinates, because the event is relative to the handle where the press
    // began. The early return below leaves the glow and the repaint area as they were while the
    // pointer is outside the window.
    dragPosition = e.getEventRelativeTo (this).getPosition();
    if (!getLocalBounds().contains (dragPosition))
        return;

    int index = 0;
    auto* target = findDestinationAt (dragPosition, index);
    if (target != nullptr)
    {
        // The old target has to lose the glow before the new one gets it, since there is just one
        // effect object. Staying on the same control skips this step.
        if (dropTarget != nullptr && dropTarget != target)
        {
            dropTarget->setComponentEffect (nullptr);
            dropTarget->repaint();
        }
        dropTarget = target;
        // The colour is fetched anew during the drag, so the glow matches the current skin's main
        // colour and not the white set in the constructor.
        glowEffect->setGlowProperties (2.0f, findColour (tessan::TessanDefaultLookAndFeel::mainColourId));
        target->setComponentEffect (glowEffect.get());
        target->repaint();
    }
    else if (dropTarget != nullptr)
    {
        dropTarget->setComponentEffect (nullptr);
        dropTarget->repaint();
        dropTarget = nullptr;
    }

    // The corners are sorted with the smaller and larger coordinates, because a drag may run up or
    // to the left and a rectangle needs a width and height that are not negative. From 300, 200 to
    // 100, 250 the box becomes 100, 200 with a size of 200 by 50.
    const auto newBox = juce::Rectangle<int>::leftTopRightBottom (
        juce::jmin (dragStart.x, dragPosition.x), juce::jmin (dragStart.y, dragPosition.y),
        juce::jmax (dragStart.x, dragPosition.x), juce::jmax (dragStart.y, dragPosition.y));
    const auto area = cableRepaintArea (newBox, cableArea, getLocalBounds());
    if (!area.isEmpty())
        repaint (area);
    // Kept for the next move, when the cable drawn here has to be painted over.
    cableArea = newBox;
}

// Joins the old and new boxes, grows the result by 200 pixels on each side for the sag, the plugs
// and the stroke width, and cuts it to the window. A box from 500, 400 to 600, 450 becomes 300,
// 200 to 800, 650 before the cut.
juce::Rectangle<int> MainUI::cableRepaintArea (juce::Rectangle<int> newBox, juce::Rectangle<int> previousBox,
                                               juce::Rectangle<int> bounds)
{
    // A straight horizontal or vertical cable still sags: with both boxes
    // empty the new one's place is grown.
    return newBox.getUnion (previousBox).expanded (200).getIntersection (bounds);
}

// Ends a drag. Inside the window a drop on a destination writes a matrix row; outside it, or on
// something that is no destination, the rows stay as they were. In either case the glow, the cable
// and the drag state are cleared. A press without movement returns early and just disarms.
void MainUI::mouseUp (const juce::MouseEvent& e)
{
    if (!dragging)
    {
        dragArmed = false;
        dragSourceIndex = 0;
        return;
    }
    auto* handle = e.eventComponent;
    if (handle != nullptr)
        handle->setMouseCursor (juce::MouseCursor::NormalCursor);

    const auto position = e.getEventRelativeTo (this).getPosition();
    if (getLocalBounds().contains (position))
    {
        // Voices are turned off and the suspension held before the matrix is changed. The
        // release() at the end of this block has to be reached on each way through it, so an early
        // return in between would leave the processor suspended.
        synthesiser->turnOffAllVoices (false);
        dropSuspension->hold();

        int d = 0;
        if (auto* under = getComponentAt (position);
            under != nullptr && under != this && under->getComponentEffect() != nullptr)
        {
            under->setComponentEffect (nullptr);
            under->repaint();
        }
        // Searches again at the release point and does not rely on dropTarget. When nothing is
        // found d stays 0, and the test for d >= 1 below leaves the matrix alone.
        findDestinationAt (position, d);

        auto& matrix = *state.matrixState;
        const int row = handle != nullptr ? (int) handle->getProperties()["Row"] : 0;
        const bool isRow = juce::isPositiveAndBelow (row, 32);
        const auto destName = matrix.destinationNames[d];
        if (d >= 1)
        {
            // Without a known source the drop passes on a destination for the handle's own row and
            // no source. Row numbers outside 0 to 31 are ignored here.
            if (dragSourceIndex < 1)
            {
                if (isRow)
                    matrix.setDestinationForRow (row, d, destName);
            }
            else if (row >= 100)
            {
                // A row property of 100 or more names a group of four rows and not a single one.
                // For 100 the search runs from row 16 to 19, since 100 - 84 = 16 and 100 - 81 =
                // 19, with the upper end held to the matrix's last row. If the first row of the
                // group already has this destination, or no row is free, the drop changes nothing.
                const int first = row - 84;
                auto* firstRow = first < matrix.getNumRows() ? matrix.getRow (first) : nullptr;
                if (firstRow != nullptr && firstRow->dest != d)
                {
                    const int free =
                        matrix.findFreeRow (first, juce::jmin (row - 81, matrix.getNumRows() - 1));
                    if (free >= 0)
                        matrix.setRow (free, dragSourceIndex, d, matrix.sourceNames[dragSourceIndex],
                                       destName);
                }
            }
            else if (isRow)
            {
                // A handle with a source of its own and a plain row number writes source and
                // destination into exactly that row, replacing what it held.
                matrix.setRow (row, dragSourceIndex, d, matrix.sourceNames[dragSourceIndex], destName);
            }
        }
        dropSuspension->release();
    }

    if (dropTarget != nullptr)
    {
        dropTarget->setComponentEffect (nullptr);
        dropTarget->repaint();
        dropTarget = nullptr;
    }
    dragSourceIndex = 0;
    dragging = false;
    dragArmed = false;
    repaint();
}

// Builds the cable as one path: a plug circle at the start, the hanging curve and a plug circle at
// the end. The curve's first control point hangs below the start by 0.6 of the horizontal distance
// and its second lies on the end point. For a level cable 300 pixels wide the control point is 180
// down, and the curve itself dips 4/9 of that, 80 pixels.
juce::Path MainUI::makeCablePath (juce::Point<float> s, juce::Point<float> e)
{
    const auto circle = [] (juce::Path& p, juce::Point<float> c)
    {
        // Four cubic arcs approximate a circle when their handles are about 0.55 times the radius;
        // 2.2 for a radius of 4 gives that. Changing r means changing k in proportion, or the plug
        // turns into a rounded square or a diamond.
        constexpr float r = 4.0f, k = 2.2f;
        p.startNewSubPath (c.x, c.y - r);
        p.cubicTo (c.x + k, c.y - r, c.x + r, c.y - k, c.x + r, c.y);
        p.cubicTo (c.x + r, c.y + k, c.x + k, c.y + r, c.x, c.y + r);
        p.cubicTo (c.x - k, c.y + r, c.x - r, c.y + k, c.x - r, c.y);
        p.cubicTo (c.x - r, c.y - k, c.x - k, c.y - r, c.x, c.y - r);
        p.closeSubPath();
    };
    juce::Path path;
    circle (path, s);
    path.startNewSubPath (s);
    // Sags by 60 % of its horizontal span, like a cable hanging between plugs.
    path.cubicTo (s.x + 0.4f * (e.x - s.x), s.y + 0.6f * std::abs (e.x - s.x), e.x, e.y, e.x, e.y);
    circle (path, e);
    return path;
}

// Draws the cable after the children, so it passes over knobs and pages instead of disappearing
// behind them. It uses the start and end points kept by the mouse methods and draws nothing unless
// a drag is under way.
void MainUI::paintOverChildren (juce::Graphics& g)
{
    if (!dragging)
        return;
    const auto s = dragStart.toFloat();
    const auto e = dragPosition.toFloat();
    const auto path = makeCablePath (s, e);
    const auto accent = findColour (tessan::TessanDefaultLookAndFeel::mainColourId);
    // Halves the three colour channels the given number of times with integer division and leaves
    // the alpha alone: 200 becomes 100 after one pass and 50 after two.
    const auto halved = [] (juce::Colour c, int times)
    {
        auto r = c.getRed(), gr = c.getGreen(), b = c.getBlue();
        for (int i = 0; i < times; ++i)
        {
            r = (juce::uint8) (r / 2);
            gr = (juce::uint8) (gr / 2);
            b = (juce::uint8) (b / 2);
        }
        return juce::Colour (r, gr, b, c.getAlpha());
    };
    // Moves each channel towards 255 by dividing its distance from it by 1.3. A channel of 0
    // becomes 58, since 255 - 255 / 1.3 is about 58.8 and is rounded down, while 255 stays 255.
    const auto brightened = [] (juce::Colour c)
    {
        const auto up = [] (juce::uint8 x) { return (juce::uint8) std::floor (255.0 - (255.0 - x) / 1.3); };
        return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
    };

    // The wide dark stroke goes first and the narrow bright one over it. The 8 pixel line then
    // shows as a dark edge of 2.5 pixels on either side of the 3 pixel core; in the opposite order
    // it would cover the core.
    g.setGradientFill (juce::ColourGradient (halved (accent, 2), s, halved (accent, 1), e, true));
    g.strokePath (path,
                  juce::PathStrokeType (8.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setGradientFill (juce::ColourGradient (accent, s, brightened (accent), e, true));
    g.strokePath (path,
                  juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void MainUI::updateAudioDeviceNotice()
{
    // The stand-alone application prepares the processor only while a device
    // runs; a host prepares it before it plays, so there this shows nothing.
    const bool noDevice =
        juce::JUCEApplicationBase::isStandaloneApp() && !processor->preparedForPlayback.load();
    // Called on each timer tick, so it leaves at once when the notice already has the right
    // visibility and brings it to the front just when it appears.
    if (audioDeviceNotice->isVisible() == noDevice)
        return;
    audioDeviceNotice->setVisible (noDevice);
    // Over the notice pages too: without sound nothing else matters first.
    if (noDevice)
        audioDeviceNotice->toFront (false);
}

// Runs on the message thread and carries over what the synthesiser, the loader and the installer
// have left in shared values since the last tick. Flags for one-off events are cleared here once
// handled, so each is acted on by this window alone.
void MainUI::timerCallback()
{
    auto& keys = *bottomScreen->keys;
    // Taken once, when the window is first on screen (a window not yet mapped
    // refuses it, so a few ticks may pass); afterwards the focus goes where the
    // user clicks.
    if (!keyboardFocusTaken && keys.isShowing())
    {
        keys.grabKeyboardFocus();
        const auto* focused = getCurrentlyFocusedComponent();
        // The attempt counter goes up just when the focus did not arrive, because the || skips the
        // increment once it is inside the window. After maxKeyboardFocusAttempts tries it gives
        // up, so the window does not go on pulling the focus away from elsewhere.
        keyboardFocusTaken = (focused != nullptr && (focused == this || isParentOf (focused))) ||
                             ++keyboardFocusAttempts >= maxKeyboardFocusAttempts;
    }
    updateAudioDeviceNotice();

    if (synthesiser->pitchWheelMoved.load())
    {
        // Set without notification, so showing a wheel move that came from the synthesiser does
        // not send it back as if the user had turned the knob. The modulation wheel below works
        // the same way.
        pitchWheelKnob->setValue (synthesiser->pitchWheelPosition.load(), juce::dontSendNotification);
        synthesiser->pitchWheelMoved = false;
    }
    if (synthesiser->modWheelMoved.load())
    {
        modWheelKnob->setValue (synthesiser->modWheelPosition.load(), juce::dontSendNotification);
        synthesiser->modWheelMoved = false;
    }

    if (state.instrumentMissing.load())
    {
        // Replaces an earlier page if one is still there, and is sized here because resized() runs
        // just on a change of size. Clearing the flag afterwards keeps the page from being rebuilt
        // on the next tick.
        missingInstrumentPage = std::make_unique<InstrumentNotFoundComponent> (&state);
        addAndMakeVisible (missingInstrumentPage.get());
        missingInstrumentPage->setBounds (getLocalBounds());
        state.instrumentMissing = false;
    }

    const auto progress = tessan::PolledFloat::read (&processor->instrumentWave.loadProgress);
    // Repaints on each tick while a load is below 1 and once more when it reaches 1. After that
    // the value equals timerValue and the column is left in peace until the next load begins.
    if (progress != timerValue || progress < 1.0f)
    {
        presetBrowser->presetsColumn->loadProgress = progress;
        presetBrowser->presetsColumn->repaint();
        timerValue = progress;
    }

    // The installer's progress is copied without notification, since the bar is a display and has
    // nothing to report back.
    expansionsPage->progressBar.setValue (processor->expansionInstaller.progress.load(),
                                          juce::dontSendNotification);
    updateRainbow();
    updateDownloadBar();
}

// Gives the mean of the left and right RMS levels of the meter's last block. It returns false and
// leaves the level untouched while no block is ready, so a caller can keep its previous value. The
// acquire load makes the samples written before the flag was set visible before they are read.
bool MainUI::readMeterLevel (const tessan::LevelMeter& meter, double& level)
{
    if (!meter.levelsReady.load (std::memory_order_acquire))
        return false;
    const auto& buffer = meter.displayBuffer;
    const int length = juce::jmin (meter.blockLength, buffer.getNumSamples());
    // A cleared buffer, a length of zero or a channel that does not exist counts as silence, which
    // also avoids dividing by zero. A mono block with an RMS of 0.5 therefore gives (0.5 + 0) / 2
    // = 0.25.
    const auto rms = [&] (int channel)
    {
        if (buffer.hasBeenCleared() || length <= 0 || channel >= buffer.getNumChannels())
            return 0.0;
        const auto* samples = buffer.getReadPointer (channel);
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += (double) samples[i] * (double) samples[i];
        return std::sqrt (sum / (double) length);
    };
    level = (rms (0) + rms (1)) / 2.0;
    return true;
}

// While the rainbow switch is on, turns the hue of the key and modulation colours with the output
// level. When it is switched off the plain colours are put back once, and rainbowActive then keeps
// later ticks from setting them again.
void MainUI::updateRainbow()
{
    auto& skinLook = state.getLookAndFeel();
    const auto& colours = settingsPage->colourTab;
    if (settingsPage->generalTab.rainbowToggle.getToggleState())
    {
        settingsPage->rainbowActive = true;
        // Between two hand-overs the colours stay where the last block put them.
        if (auto* meter = findMeter())
            readMeterLevel (*meter, rainbowLevel);
        // The level is used as a fraction of the full colour circle, so 0.25 turns the hue by a
        // quarter. The turn starts from the colour tab's own colours on each tick and not from the
        // last result, so it does not add up over time.
        const auto turn = (float) rainbowLevel;
        skinLook.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId,
                            colours.mainColour.withRotatedHue (turn));
        skinLook.setColour (modulationColourId, colours.modColour.withRotatedHue (turn));
    }
    else if (settingsPage->rainbowActive)
    {
        skinLook.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, colours.mainColour);
        skinLook.setColour (modulationColourId, colours.modColour);
        settingsPage->rainbowActive = false;
        rainbowLevel = 0.0;
    }
}

void MainUI::installStarted (juce::String name)
{
    AlertPresenter::get().show (
        juce::MessageBoxIconType::InfoIcon, "Installing - " + name,
        name +
            " is being installed in the background. Expansions are big and can take a while to install. "
            "So don't panic if the progress bar is not moving much! the install is working. **Important** "
            "But please do not close your DAW or remove Tavori before the install has finished!, if you do "
            "there will be missing instruments. But don't worry if this happens just import the expansion "
            "again :).",
        {}, this, nullptr);
}

// Rebuilds the expansion grid whether or not the install worked, makes importing possible again
// and then reports the outcome. The rebuild comes first so that new icons exist before the list is
// added as their listener.
void MainUI::installFinished (juce::String name, bool failed)
{
    auto& list = expansionsPage->list;
    auto& grid = list.content;
    grid.updateContent (false);
    // Listener lists ignore a second add, so only the new icons gain the list.
    grid.addListener (&list, &list);
    grid.repaint();
    expansionsPage->importButton.setEnabled (true);

    if (failed)
        AlertPresenter::get().show (
            juce::MessageBoxIconType::WarningIcon, name + " did not install correctly!",
            name +
                " has not been install correctly. Either all or some instruments are "
                "missing. Please trying importing the Expansion again. If the problem "
                "persists please contact support at.... " +
                ContentSettings::read (state.dataFolder).supportPage,
            {}, this, nullptr);
    else
    {
        auto message = name + " has successfully been installed! Thank you for your patience. Have fun.....";
        // The package's copies of the user's own presets were not installed.
        const auto& kept = processor->expansionInstaller.keptFiles;
        if (!kept.isEmpty())
            message << "\n\nYour own presets were kept in place:\n" << kept.joinIntoString ("\n");
        AlertPresenter::get().show (juce::MessageBoxIconType::InfoIcon, name + " is now ready to use!",
                                    message, {}, this, nullptr);
    }
}

// Copies the processor's download progress into the value the progress bar reads and shows bar and
// label just while a downloader exists and has not finished. It is called once in the constructor
// and then on each tick, so the bar also disappears without a separate message.
void MainUI::updateDownloadBar()
{
    auto* downloader = processor->libraryDownloader.get();
    const bool running = downloader != nullptr && !downloader->done.load();
    if (running)
    {
        const auto progress = processor->downloadProgress.load();
        if (progress != shownDownloadProgress)
            shownDownloadProgress = progress;
    }
    downloadProgressBar->setVisible (running);
    statusLabel.setVisible (running);
}

void MainUI::downloadSucceededUI (ostr::DownloadManager*)
{
    downloadProgressBar->setVisible (false);
    statusLabel.setVisible (false);
}

void MainUI::downloadFailed (ostr::DownloadManager*)
{
    // The prompt is posted to the message thread, where windows may be opened. It runs later than
    // this call, so it goes through selfPointer and does nothing if the window has been closed by
    // then.
    juce::MessageManager::callAsync (
        [self = selfPointer]
        {
            if (self != nullptr)
                self->offerRetry ("Some downloads have failed!",
                                  "Tavori could not download all the files. It could be an issue with the "
                                  "download server or your internet connection, click Try again or click "
                                  "cancel and try again later.");
        });
}

void MainUI::probablyNoInternetConnection (ostr::DownloadManager*)
{
    offerRetry ("No internet detected!",
                "Tavori requires an internet connection to download your sound library. Please check your "
                "internet connection and click try again. Or click cancel and try again later.");
}

// Asks whether to start the library download again. The answer comes after this method has
// returned, so the retry holds the window through a SafePointer and does nothing once it is gone.
void MainUI::offerRetry (const juce::String& title, const juce::String& message)
{
    juce::Component::SafePointer<MainUI> self (this);
    auto retry = [self]
    {
        if (self != nullptr)
            self->processor->startDownloadLibrary();
    };
    // When retryPrompt is set it takes the place of the alert: it receives the title and the retry
    // action and decides itself whether to call it. The message text is not passed on.
    if (retryPrompt)
    {
        retryPrompt (title, retry);
        return;
    }
    // A result of 1 stands for the first button in the list, "Try Again!". Swapping the two
    // captions would make Cancel start the download.
    AlertPresenter::get().show (juce::MessageBoxIconType::InfoIcon, title, message,
                                { juce::translate ("Try Again!"), juce::translate ("Cancel") }, this,
                                [retry] (int result)
                                {
                                    if (result == 1)
                                        retry();
                                });
}

double MainUI::meterDecibels (float level)
{
    const double db = level > 0.0f ? 20.0 * std::log10 ((double) level) : -96.0;
    return db < meterFloorDb ? meterFloorDb : db;
}

void MainUI::updateLevelMetersUI (float left, float right)
{
    leftMeter->setValue (meterDecibels (left), juce::sendNotificationAsync);
    rightMeter->setValue (meterDecibels (right), juce::sendNotificationAsync);
}

void MainUI::presetLoaded()
{
    // Puts the bare preset name into the box. presetSelected() writes its longer text again after
    // a load, because this may have replaced it in the meantime.
    presetBox->setText (state.presetName, juce::dontSendNotification);
    // The window listens to the state before all its pages exist.
    if (bottomScreen != nullptr)
        bottomScreen->matrixStateChanged (false);
    if (presetBrowser != nullptr && presetBrowser->presetsColumn != nullptr)
    {
        presetBrowser->presetsColumn->loadProgress = 1.0f;
        presetBrowser->presetsColumn->repaint();
    }
    repaint();
}

void MainUI::StringChanged (juce::String name, juce::String value)
{
    if (name == REVERB_IR_NAME && impulseResponseButton->getButtonText() != value)
    {
        impulseResponseButton->setButtonText (value);
        impulseResponseButton->repaint();
    }
}

void MainUI::comboBoxChanged (juce::ComboBox* box)
{
    // Handles the user's choice in two boxes. The algorithm box just switches which reverb
    // controls are available, while the preset box passes its text on to the browser.
    if (box == reverbAlgorithmBox.get())
    {
        updateReverbAlgorithmControls();
        return;
    }
    if (box != presetBox.get())
        return;
    // Only a listed preset is a choice: the box's own texts ("ALL/Bass/Sub")
    // name no item.
    if (presetBox->getSelectedId() == 0)
        return;
    // The browser selects it and reports it back, so both stay in step.
    presetBrowser->setCurrentPreset (presetBox->getText(), true);
}

juce::File MainUI::getPresetRoot() const
{
    const auto* expansion = state.getStringParameter (EXPANSION);
    const auto name = expansion != nullptr ? expansion->value : juce::String();
    // Only a plain folder name inside "Presets" is listed.
    return PresetBrowser::presetRootFor (state.dataFolder, name);
}

// Fills the box with the presets of the browser's selected bank, headed by the bank's name. It
// leaves no item selected, so the callers set the text to show afterwards.
void MainUI::refillPresetBox()
{
    presetBox->clear (juce::dontSendNotification);
    // No root (an expansion name that is no plain folder name) has no name to head with.
    const auto heading = presetBrowser->getSelectedBank().getFileNameWithoutExtension();
    if (heading.isNotEmpty())
        presetBox->addSectionHeading (heading);
    // IDs count the items added and not the places in the browser's list: "A", "", "B" become A
    // with 1 and B with 2. This is why comboBoxChanged() passes the chosen text to the browser and
    // not the ID. They start at 1 because JUCE uses 0 for no selection.
    int id = 0;
    for (const auto& name : presetBrowser->presets)
        if (name.isNotEmpty()) // a box cannot show an empty item
            presetBox->addItem (name, ++id);
}

// The browser calls this when a preset is chosen, and this is where the preset is actually loaded.
// The box is refilled first, then shows root, bank and preset, such as "ALL/Bass/Sub". After the
// load it shows either that text or, on failure, the name of the preset still in place.
void MainUI::presetSelected (juce::File& file)
{
    refillPresetBox();
    const auto& banksColumn = *presetBrowser->banksColumn;
    const auto& presetsColumn = *presetBrowser->presetsColumn;
    const auto shownText = presetBrowser->rootFolder.getFileNameWithoutExtension() + "/" +
                           banksColumn.nameAt (banksColumn.getSelectedRow()) + "/" +
                           presetsColumn.nameAt (presetsColumn.getSelectedRow());
    presetBox->setText (shownText, juce::dontSendNotification);

    // A preset never changes the selected expansion.
    auto* expansion = state.getStringParameter (EXPANSION);
    // A copy taken before the load, so the expansion parameter can be set back to it even if the
    // preset file carries another name. This happens on failure as well.
    const auto expansionName = expansion != nullptr ? expansion->value : juce::String();
    const bool loaded = state.loadPreset (file);
    if (expansion != nullptr)
        expansion->setValue (expansionName);

    if (loaded)
    {
        // Only a preset that loaded is the one a quick save may write over.
        currentPresetFile = file.getFullPathName();
        // Written a second time because presetLoaded() puts the bare preset name into the box when
        // the state reports the load.
        presetBox->setText (shownText, juce::dontSendNotification);
        // The knobs and the filter display hold pointers into the matrix, so these are set again
        // after a load, and the effect panels do the same for their own knobs. It is not needed on
        // failure, when the state stays as it was.
        linkDestinationsToKnobs();
        for (auto* panel : effectPage->panels)
            panel->linkKnobsToDestinations (effectPage->rackName);
    }
    else
    {
        // The state is unchanged, so the box goes back to naming its preset.
        presetBox->setText (state.presetName, juce::dontSendNotification);
    }

    refreshAfterPresetLoad();
    processor->updateHostDisplay();
}

// Brings the parts that a load may leave showing old values back in line with the state: the
// sequence name, the filter display, the voice count, the equaliser controls, the delay feedback
// knob and the reverb controls. It just reads parameters, so presetSelected() can run it after a
// failed load too.
void MainUI::refreshAfterPresetLoad()
{
    auto& sequenceButton = sequencerPage->presetButton;
    if (sequenceButton.getButtonText() != state.sequencerSteps.name)
    {
        sequenceButton.setButtonText (state.sequencerSteps.name);
        sequenceButton.repaint();
    }

    auto& display = filterPanel->display;
    if (auto* cutoff = state.getParameter (FILTER_CUTOFF))
    {
        // The display keeps the cutoff twice: in hertz for the filter and as a position for
        // drawing. Both are set from the same value, so they cannot drift apart.
        const auto hz = cutoff->getRangedValue();
        display.cutoffPosition = VAStateFilterDisplay::cutoffPositionFor (hz);
        display.cutoff = hz;
        display.repaint();
    }
    if (auto* resonance = state.getParameter (FILTER_RES))
    {
        display.resonance = resonance->getRangedValue();
        display.repaint();
    }

    if (auto* mono = state.getParameter (MONO_POLY))
        polyphonySlider->setEnabled (mono->getValue() == 0.0f);

    for (const auto* id : { &EQ_BAND1_FREQ, &EQ_BAND2_FREQ, &EQ_BAND3_FREQ, &EQ_BAND4_FREQ, &EQ_BAND1_GAIN,
                            &EQ_BAND2_GAIN, &EQ_BAND3_GAIN, &EQ_BAND4_GAIN, &EQ_BAND1_BANDWIDTH,
                            &EQ_BAND2_BANDWIDTH, &EQ_BAND3_BANDWIDTH, &EQ_BAND4_BANDWIDTH })
        if (auto* parameter = state.getParameter (*id))
            parameter->updateComponent();

    // Set directly and without notification, so bringing the knob in line does not count as a
    // change of the parameter.
    if (auto* feedback = state.getParameter (DELAY_FEED))
        delayFeedbackKnob->setValue (feedback->getRangedValue(), juce::dontSendNotification);

    updateReverbAlgorithmControls();
}

// A change of bank renews the list but loads nothing, so the box goes on naming the preset that is
// playing.
void MainUI::bankSelected (juce::File&)
{
    refillPresetBox();
    presetBox->setText (state.presetName, juce::dontSendNotification);
}

// Switches the browser to another expansion and opens its page, tab 2. The parameter is set first
// because getPresetRoot() reads the name back from it; in the opposite order the browser would get
// the previous expansion's folder.
void MainUI::expansionSelected (juce::String name)
{
    if (auto* expansion = state.getStringParameter (EXPANSION))
        expansion->setValue (name);

    presetBrowser->rootFolder = getPresetRoot();
    // The favourites and banks are renewed after rootFolder has changed, and the current bank is
    // then selected by name among the new ones.
    presetBrowser->updateFavouritesList();
    presetBrowser->updateBanksArray (presetBrowser->rootFolder, true);
    presetBrowser->setCurrentBank (state.bankName, false);

    if (expansionButton->getButtonText() != name)
    {
        expansionButton->setButtonText (name);
        expansionButton->repaint();
    }
    centerScreen->setTabToShow (2);
    presetBrowser->refresh();
    presetBrowser->repaint();
}

// Reads a rectangle stored as text under the given key, with x, y, width and height in that order:
// "10,20,300,40" gives a 300 by 40 area at 10, 20. Without a positions element or without that key
// the fallback is returned unchanged.
juce::Rectangle<int> MainUI::readPosition (const tessan::PluginState& s, const juce::String& key,
                                           juce::Rectangle<int> fallback)
{
    if (s.positions == nullptr || !s.positions->hasAttribute (key))
        return fallback;
    const auto tokens =
        juce::StringArray::fromTokens (s.positions->getStringAttribute (key), ",; \t\r\n", "");
    return { tessan::parseInt (tokens[0]), tessan::parseInt (tokens[1]), tessan::parseInt (tokens[2]),
             tessan::parseInt (tokens[3]) };
}

// Loads a skin's images and hands them to the controls, ending with a repaint. Images that are not
// valid are mostly passed over, so a skin may bring just some of them. The background is the
// exception: an empty one is taken over too, and paint() then draws its plain wells.
void MainUI::loadSkin (const juce::String& name)
{
    const auto skin = SkinImages::load (state.dataFolder, name);
    const auto hasAny = [] (const SkinImages::ButtonImages& b)
    { return b.on.isValid() || b.off.isValid() || b.over.isValid(); };
    backgroundImage = skin.background;

    // The button families in their table's order.
    const auto centreTab = [this] (int i) -> tessan::ImageToggleButton*
    {
        return centerScreen != nullptr && i < centerScreen->tabButtons.size() ? centerScreen->tabButtons[i]
                                                                              : nullptr;
    };
    const auto lowerTab = [this] (int i) -> tessan::ImageToggleButton*
    {
        return bottomScreen != nullptr && i < bottomScreen->tabButtons.size() ? bottomScreen->tabButtons[i]
                                                                              : nullptr;
    };
    // Pairs by position with skin.buttons, so the order here must match the order in which the
    // skin loader fills that list. Swapping two entries would give buttons each other's pictures.
    // The entry for Settings is centre tab 5, as Expansions at 4 has no images of its own in this
    // list.
    tessan::ImageToggleButton* const familyButtons[]{ monoButton.get(),
                                                      alwaysGlideButton.get(),
                                                      lowerTab (0),
                                                      lowerTab (1),
                                                      lowerTab (2),
                                                      lowerTab (3),
                                                      lowerTab (4),
                                                      centreTab (0),
                                                      centreTab (1),
                                                      centreTab (2),
                                                      centreTab (3),
                                                      centreTab (5),
                                                      previousPresetButton.get(),
                                                      nextPresetButton.get(),
                                                      savePresetButton.get(),
                                                      velocityButton.get() };
    // Stops at the shorter of the two lists, so a skin with fewer families leaves the remaining
    // buttons alone. A family with at least one usable picture is applied as a whole, with its
    // other pictures possibly empty.
    for (size_t i = 0; i < skin.buttons.size() && i < std::size (familyButtons); ++i)
        if (auto* b = familyButtons[i]; b != nullptr && hasAny (skin.buttons[i]))
            b->setImages (skin.buttons[i].on, skin.buttons[i].off, skin.buttons[i].over);
    // The three effect switches share one pair of images. The third argument is the picture for
    // the mouse being over the button, and here it is the off image again.
    if (skin.switchOn.isValid() || skin.switchOff.isValid())
        for (auto* b : { reverbOnButton.get(), delayOnButton.get(), chorusOnButton.get() })
            b->setImages (skin.switchOn, skin.switchOff, skin.switchOff);

    // Without any image a control keeps its look-and-feel drawing, so a
    // window without skins still shows every control.
    const auto strip = [] (tessan::Knob& knob, const juce::Image& image, int frames, bool vertical)
    {
        // An image that is not valid leaves the knob as it is, so this helper can be called for
        // each knob without checking the skin first.
        if (image.isValid())
            knob.setFilmStrip (image, frames, vertical);
    };
    constexpr int frames = SkinImages::knobFrames;
    for (auto* k : std::initializer_list<tessan::Knob*>{ driveKnob.get(), masterVolumeKnob.get(),
                                                         masterAttackKnob.get(), masterDecayKnob.get(),
                                                         masterSustainKnob.get(), masterReleaseKnob.get() })
        strip (*k, skin.topRightKnob, frames, true);
    strip (*panKnob, skin.bipolarKnob, frames, true);
    strip (*glideTimeKnob, skin.glideKnob, frames, true);
    auto& f = *filterPanel;
    // The filter type strip has its own flag and its own frame count, which differs from the one
    // shared by the round knobs.
    if (skin.hasFilterStrip)
        strip (f.typeKnob, skin.filterStrip, SkinImages::filterFrames, true);
    strip (f.cutoffKnob, skin.topLeftKnob, frames, true);
    strip (f.resonanceKnob, skin.topLeftKnob, frames, true);
    strip (f.envAmountKnob, skin.bipolarKnob, frames, true);
    for (auto* k : { &f.attackKnob, &f.decayKnob, &f.sustainKnob, &f.releaseKnob })
        strip (*k, skin.topLeftKnob, frames, true);
    for (auto* k : std::initializer_list<tessan::Knob*>{
             reverbPreDelayKnob.get(), reverbSizeKnob.get(), reverbWidthKnob.get(), reverbDampingKnob.get(),
             reverbLowpassKnob.get(), reverbMixKnob.get(), delaySpeedKnob.get(), delayDampingKnob.get(),
             delayModulationKnob.get(), delayFeedbackKnob.get(), delayMixKnob.get(),
             delayHighpassKnob.get() })
        strip (*k, skin.bottomLeftKnob, frames, true);
    for (auto* k : std::initializer_list<tessan::Knob*>{ chorusDepthKnob.get(), chorusMixKnob.get(),
                                                         chorusFeedbackKnob.get(), chorusPredelayKnob.get(),
                                                         chorusRateKnob.get(), chorusLowpassKnob.get() })
        strip (*k, skin.bottomRightKnob, frames, true);

    // Wheels and meters use strips laid out sideways, hence the false, and the frame count kept
    // for such strips. The round knobs above use vertical ones.
    for (auto* k : { pitchWheelKnob.get(), modWheelKnob.get() })
        strip (*k, skin.wheel, SkinImages::stripFrames, false);
    for (auto* k : { leftMeter.get(), rightMeter.get() })
        strip (*k, skin.led, SkinImages::stripFrames, false);
    if (presetBrowser != nullptr)
        presetBrowser->starImage = skin.favourites;

    if (bottomScreen != nullptr && bottomScreen->keys != nullptr)
    {
        auto& keysPage = *bottomScreen->keys;
        keysPage.background = skin.keyboardBackground;
        // A new skin's keys replace every slot, so none of the old skin's stays behind.
        for (int slot = 0; slot < TessanKeyboard::numBlackKeySlots; ++slot)
            keysPage.keyboard->setBlackKeyImage (
                slot, slot < (int) skin.blackKeys.size() ? skin.blackKeys[(size_t) slot] : juce::Image());
        // Called by hand because a new skin does not change the page's size, and JUCE would then
        // not lay it out again with the new images.
        keysPage.resized();
        keysPage.repaint();
    }
    repaint();
}

// Reads the folders again, so a newly saved preset appears in the browser without the window being
// reopened.
void MainUI::presetSaved (juce::String, juce::String)
{
    presetBrowser->refresh();
}
