/*
 * Builds the synthesiser's whole window and then routes events between its controls, the plugin
 * state and the processor. The constructor creates the widgets, wires the pages to each other,
 * sizes the window and only then binds parameters, loads the skin and starts listening to the
 * meter. After that, clicks and box changes are told apart by comparing pointers, while a timer
 * polls the values and flags that the processor, synthesiser and state expose. Tab choices are
 * written into the state's values and read back when the window is next built. Several callbacks
 * use the pages without null checks, so the construction order matters, and the destructor takes
 * the registrations down before it deletes the widgets.
 */
#include "window/MainUI.h"

#include "Identifiers.h"
#include "LibraryDownloader.h"
#include "PluginProcessor.h"
#include "audio/PolledFloat.h"
#include "ui/TessanDefaultLookAndFeel.h"
#include "widgets/FavouriteStar.h"
#include "window/AlertPresenter.h"
#include "window/ControlTooltips.h"
#include "window/PlainWindowArt.h"
#include "window/PluginEditor.h"

namespace
{
// Returns a bare new object: the caller must give it to an owner at once, either a unique_ptr or a
// screen that takes it as a tab button.
tessan::ImageToggleButton* makeToggle (const juce::String& text)
{
    auto* b = new tessan::ImageToggleButton();
    b->setButtonText (text);
    return b;
}

int runtimeInt (const tessan::PluginState& s, const char* key)
{
    return (int) s.values[juce::String (key)];
}
} // namespace

MainUI::MainUI (tessan::PluginState& s)
    : state (s)
{
    // Ordered from longest to shortest, with D as one and a half times the length and T as two
    // thirds: 1/1T is 0.667 of a bar, so it sits between 1/2D (0.75) and 1/2 (0.5). The delay
    // boxes number their items by position, so moving an entry changes what an item ID means.
    noteLengthNames = { "1/1D", "2/1T",  "1/1",   "1/2D", "1/1T",  "1/2",   "1/4D",
                        "1/2T", "1/4",   "1/8D",  "1/4T", "1/8",   "1/16D", "1/8T",
                        "1/16", "1/32D", "1/16T", "1/32", "1/64D", "1/32T", "1/64" };

    // The state's owner is always the instrument's processor.
    processor = &static_cast<TavoriAudioProcessor&> (state.getProcessor());
    synthesiser = &processor->synth;
    processor->expansionInstaller.listener = &reports;
    // From here on a preset load can call presetLoaded while the constructor is still running,
    // which is why that method tests the pages for null.
    if (!state.listeners.contains (this))
        state.addListener (this);

    centerScreen = std::make_unique<TabbedScreen>();
    addAndMakeVisible (centerScreen.get());
    filterPanel = std::make_unique<FilterComponent>();
    addAndMakeVisible (filterPanel.get());

    // The list holds the addresses of the members, so the loop can fill each unique_ptr in place.
    for (auto* k :
         { &masterAttackKnob, &masterDecayKnob, &masterSustainKnob, &masterReleaseKnob, &masterVolumeKnob })
    {
        *k = std::make_unique<TavoriKnob>();
        addAndMakeVisible (k->get());
    }

    // Made before the first layout, so a start without a device shows it placed at once.
    audioDeviceNotice = std::make_unique<AudioDeviceNotice>();
    addChildComponent (audioDeviceNotice.get());

    statusLabel.setText (juce::translate ("Installing Library..."), juce::dontSendNotification);
    statusLabel.setJustificationType (juce::Justification::centred);
    // Small enough for "Installing Library..." in its box beside the bar.
    statusLabel.setFont (juce::Font (15.0f, juce::Font::bold));
    addAndMakeVisible (statusLabel);
    downloadProgressBar = std::make_unique<juce::ProgressBar> (shownDownloadProgress);
    addAndMakeVisible (downloadProgressBar.get());
    // Called once here so that the bar does not wait for the first timer tick.
    reports.updateDownloadBar();

    outputGainKnob = std::make_unique<tessan::Knob>();
    addAndMakeVisible (outputGainKnob.get());
    quickSaveButton = std::make_unique<juce::TextButton> (juce::translate ("Override"));
    quickSaveButton->addListener (this);
    addAndMakeVisible (quickSaveButton.get());
    reloadPositionsButton = std::make_unique<juce::TextButton>();
    // A developer's button: wired to re-read the layout, and kept hidden.
    reloadPositionsButton->addListener (this);
    addChildComponent (reloadPositionsButton.get());

    presetBox = std::make_unique<tessan::ZelComboBox> (false);
    presetBox->setTextWhenNothingSelected ({});
    presetBox->setTextWhenNoChoicesAvailable (juce::translate ("Select a Category (Bank) from the browser"));
    presetBox->addListener (this);
    presetBox->highlightOnHover = true;
    addAndMakeVisible (presetBox.get());

    driveKnob = std::make_unique<tessan::Knob>();
    addAndMakeVisible (driveKnob.get());
    bottomScreen = std::make_unique<BottomTabbedScreen>();
    bottomScreen->layout = TabbedScreen::barAtTop;
    bottomScreen->barRatio = lowerBarRatio;
    addAndMakeVisible (bottomScreen.get());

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
    // A click only opens the expansions page, so the button must not flip its own state and look
    // switched on.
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
    // These take the same bar style as the meters but keep their mouse input, since the user can
    // drag them.
    for (auto* w : { pitchWheelKnob.get(), modWheelKnob.get() })
    {
        w->setSliderStyle (juce::Slider::LinearBarVertical);
        w->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }

    polyphonySlider = std::make_unique<NumberDragSlider>();
    pitchRangeSlider = std::make_unique<NumberDragSlider>();
    alwaysGlideButton.reset (makeToggle (juce::translate ("Always")));
    velocityButton.reset (makeToggle (juce::translate ("Velocity")));
    velocityCurveSlider = std::make_unique<CurveSlider>();
    // The casts give the list one element type; without them it could not be deduced from pointers
    // to different classes.
    for (juce::Component* c :
         { (juce::Component*) polyphonySlider.get(), (juce::Component*) pitchRangeSlider.get(),
           (juce::Component*) alwaysGlideButton.get(), (juce::Component*) velocityButton.get(),
           (juce::Component*) velocityCurveSlider.get() })
        addAndMakeVisible (c);

    createPositionsButton = std::make_unique<juce::TextButton> ("Create XML of Positions");
    createPositionsButton->addListener (this);
    addAndMakeVisible (createPositionsButton.get());
    presetBox->getProperties().set ("Colour2", true);

    panKnob = std::make_unique<TavoriKnob>();
    panKnob->getProperties().set ("uni", true);
    addAndMakeVisible (panKnob.get());

    // The reverb section.
    reverbOnButton.reset (new tessan::ImageToggleButton());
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
    impulseResponseButton->setButtonText (juce::translate ("new button"));
    impulseResponseButton->addListener (this);
    // Two routes lead to the impulse responses: a click comes to buttonClicked, which opens the
    // menu, while the button's file listeners are called directly without passing through this
    // class.
    impulseResponseButton->fileListeners.add (&impulseResponses);
    impulseResponseButton->getProperties().set ("Colour2", true);
    addAndMakeVisible (impulseResponseButton.get());
    for (juce::Component* c :
         { (juce::Component*) polyphonySlider.get(), (juce::Component*) pitchRangeSlider.get(),
           (juce::Component*) velocityCurveSlider.get() })
        c->getProperties().set ("Colour2", true);

    // The delay section.
    delayOnButton.reset (new tessan::ImageToggleButton());
    delayOnButton->changeTextOnClick = true;
    addAndMakeVisible (delayOnButton.get());
    for (auto* k : { &delaySpeedKnob, &delayDampingKnob, &delayModulationKnob, &delayFeedbackKnob,
                     &delayMixKnob, &delayHighpassKnob })
    {
        *k = std::make_unique<TavoriKnob>();
        addAndMakeVisible (k->get());
    }
    // Item IDs start at 1 because a JUCE combo box uses 0 for no selection. "1/1D" is therefore 1,
    // "1/4" is 9 and "1/64", the last of the 21, is 21.
    for (auto* b : { &delayLeftSpeedBox, &delayRightSpeedBox })
    {
        *b = std::make_unique<tessan::ZelComboBox> (false);
        (*b)->addItemList (noteLengthNames, 1);
        (*b)->drawOutline = true;
        (*b)->getProperties().set ("Colour2", true);
        addAndMakeVisible (b->get());
    }

    // The chorus section.
    chorusOnButton.reset (new tessan::ImageToggleButton());
    chorusOnButton->changeTextOnClick = true;
    addAndMakeVisible (chorusOnButton.get());
    for (auto* k : { &chorusDepthKnob, &chorusMixKnob, &chorusFeedbackKnob, &chorusPredelayKnob,
                     &chorusRateKnob, &chorusLowpassKnob })
    {
        *k = std::make_unique<TavoriKnob>();
        addAndMakeVisible (k->get());
    }

    // The effect-rack screen keeps only its tab record; the centre screen shows the page.
    effectRackScreen = std::make_unique<TabbedScreen>();
    effectRackScreen->layout = TabbedScreen::barAtTop;
    effectRackScreen->barRatio = effectRackBarRatio;
    effectPage = std::make_unique<MultiFXComponent>();
    effectRackScreen->addTab (juce::translate ("Effect Rack 1"), effectPage.get(), false);
    // The stored tab is chosen before this window becomes a listener, so the restore does not come
    // back through tabSelected and write the value again.
    effectRackScreen->setTabToShow (runtimeInt (state, "currentEffectRackTab"));
    if (!effectRackScreen->listeners.contains (this))
        effectRackScreen->listeners.add (this);

    favouriteStar = FavouriteStar::createImage (64);
    // A state without this parameter is treated as having no expansion: the name stays empty and
    // is passed on like that.
    const auto* expansion = state.getStringParameter (EXPANSION);
    const auto expansionName = expansion != nullptr ? expansion->value : juce::String();
    const auto bankName = state.bankName;
    const auto presetName = state.presetName;

    // The buttons must exist before the addTab calls below, which take them by index.
    makeCentreTabButtons();
    scope = std::make_unique<StereoScope>();
    centerScreen->addTab (centreTabButtons[0], scope.get(), false);
    sequencerPage = std::make_unique<StepSequencerUI>();
    centerScreen->addTab (centreTabButtons[1], sequencerPage.get(), false);

    const auto presets = state.dataFolder.getChildFile ("Presets");
    presetBrowser = std::make_unique<PresetBrowser> (
        PresetBrowser::presetRootFor (state.dataFolder, expansionName), presets.getChildFile ("Favorites"),
        favouriteStar, bankName, presetName, processor->libraryDownloader.get());
    centerScreen->addTab (centreTabButtons[2], presetBrowser.get(), false);
    centerScreen->addTab (centreTabButtons[3], effectPage.get(), false);

    expansionsPage = std::make_unique<Expansions> (*processor);
    presetBrowser->presetExtension = presetFileExtension;

    {
        // The audio thread walks the list only while the flag is set.
        const juce::ScopedLock sl (processor->getCallbackLock());
        processor->audioListeners.addIfNotAlreadyThere (scope.get());
        // Raised after the scope has joined the list, so a block that sees the flag also finds the
        // scope.
        processor->audioListenersEnabled.exchange (true);
    }

    // Tab indices follow the order of the addTab calls: Scope 0, Seq 1, Browser 2, Effects 3,
    // Expansions 4, Settings 5, Save 6. buttonClicked jumps to 4 and 6 by number and the state
    // stores the index, so a tab inserted or moved here changes both. The button array has its own
    // numbering: its entry 4 is Settings, which is tab 5.
    centerScreen->addTab (juce::translate ("Expansions"), expansionsPage.get(), true);
    settingsPage = std::make_unique<SettingsComponent>();
    centerScreen->addTab (centreTabButtons[4], settingsPage.get(), false);
    savePage = std::make_unique<SavePage> (state);
    centerScreen->addTab (juce::translate ("Save"), savePage.get(), true);
    if (!savePage->listeners.contains (&presetSelection))
        savePage->addListener (&presetSelection);

    expansionsPage->list.content.getPackImagesFiles();
    expansionsPage->list.content.buildGrid (&expansionsPage->list, &expansionsPage->list);

    auto& generalTab = settingsPage->generalTab;
    generalTab.setPluginStateAndMainUI (state, this);
    auto& colourTab = settingsPage->colourTab;
    // The colour tab keeps a pointer to the general tab's skin name rather than a copy, so it sees
    // later changes. This pointer, the state and the window are set before the skin settings are
    // loaded.
    colourTab.skinName = &generalTab.skinName;
    colourTab.state = &state;
    colourTab.mainUI = this;
    colourTab.loadSkinSettingsAndSetColourSelectors (false);
    generalTab.colourTab = &colourTab;
    // The settings can be absent, in which case the toggle keeps its default. The change is sent
    // as a notification so that the toggle's listeners react as they would to a click.
    if (generalTab.settings != nullptr)
        generalTab.rainbowToggle.setToggleState (generalTab.settings->getBoolAttribute ("Rainbow", false),
                                                 juce::sendNotification);

    if (!expansionsPage->list.listeners.contains (&presetSelection))
        expansionsPage->list.addListener (&presetSelection);
    expansionButton->setButtonText (expansionName);

    // Restored once the seven tabs are in place, since the stored index may point at any of them,
    // and before this window listens to the screen.
    centerScreen->setTabToShow (runtimeInt (state, "centerTab"));
    if (!centerScreen->listeners.contains (this))
        centerScreen->listeners.add (this);
    centerScreen->barRatio = centreBarRatio;

    bottomScreen->bindToState (state, this);
    if (!bottomScreen->listeners.contains (this))
        bottomScreen->listeners.add (this);
    // Adding the buttons here makes them children of the window instead of the screen, so their
    // bounds are in window coordinates.
    for (auto* b : bottomScreen->tabButtons)
        addAndMakeVisible (b);

    bindings.connectSequencerPage();
    if (!presetBrowser->listeners.contains (&presetSelection))
        presetBrowser->addListener (&presetSelection);

    // The window hears every parameter, and parameterChanged picks out the one it needs. The
    // destructor has the matching removal.
    for (auto* parameter : state.parameters)
        parameter->addListener (this);

    connectEffectPage();

    // These trigger an action and hold no on or off state, so a click must not leave them lit.
    for (auto* b : { previousPresetButton.get(), nextPresetButton.get(), savePresetButton.get() })
        b->setClickingTogglesState (false);
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId })
        expansionButton->setColour (id, juce::Colours::transparentBlack);

    for (auto* m : { leftMeter.get(), rightMeter.get() })
    {
        // An interval of 0 makes the range continuous. The bars start at the floor, so they look
        // silent until the first peak arrives.
        m->setRange (LevelMeterDisplay::meterFloorDb, 0.0, 0.0);
        m->setValue (LevelMeterDisplay::meterFloorDb, juce::dontSendNotification);
    }

    // The size is read before it is applied because the library page below needs it: this
    // component still has no bounds, so getLocalBounds would be empty.
    const auto window = TavoriAudioProcessorEditor::readWindowSize (state);
    if (!state.libraryFound.load())
    {
        findLibraryPage = std::make_unique<FindLibraryComponent>();
        findLibraryPage->state = &state;
        addAndMakeVisible (findLibraryPage.get());
        findLibraryPage->setBounds (0, 0, window.getWidth(), window.getHeight());
    }
    // This triggers resized and with it the full layout, which is why it comes after the widgets
    // are created. The earlier guards in resized no longer stop it, as all three screens it tests
    // for now exist.
    setSize (window.getWidth(), window.getHeight());

    filterPanel->display.state = &state;
    // The voice controls follow the layer stored in the state, while the master volume is bound on
    // its own below and does not depend on the layer.
    bindings.bindVoiceControlsToLayer (state.values[LAYERPAGE].toString());
    state.bind (VOLUME, masterVolumeKnob.get());

    presetBox->drawOutline = false;
    // A tick uses the browser, the expansions page and the device notice unchecked, so they must
    // exist by now. Timer callbacks run on the message thread, so none can interrupt the rest of
    // this constructor.
    startTimer (timerIntervalMs);
    bindings.linkDestinationsToKnobs();

    // The envelope knobs stop at 8 s whatever the parameters allow.
    masterAttackKnob->setRange (0.0, 8.0, 0.0);
    masterDecayKnob->setRange (0.0, 8.0, 0.0);
    // The release starts at 0.001 rather than 0, so the knob cannot ask for a release of no
    // length.
    masterReleaseKnob->setRange (0.001, 8.0, 0.0);
    // A skew of 0.5 gives the short times more of the travel: halfway round, an attack knob reads
    // 8 * 0.5 * 0.5 = 2 s instead of 4 s. The sustain knob gets the same curve but keeps its own
    // range.
    for (auto* k :
         { masterAttackKnob.get(), masterDecayKnob.get(), masterSustainKnob.get(), masterReleaseKnob.get() })
        k->setSkewFactor (0.5, false);
    pitchWheelKnob->returnsToCentre = true;
    pitchWheelKnob->addListener (pitchWheelKnob.get());

    bindings.setComponentIds();

    skinImages.loadSkin (settingsPage->generalTab.skinName);
    // Attached only now because the first callback writes to both meter knobs, which need their
    // decibel range by then.
    meters.attach();

    ControlTooltips::setTooltips (*this);
    reports.attach();

    // The browser's report fills the box and names the state's preset.
    presetBrowser->setCurrentBank (state.bankName, false);
    // The destructor removes this listener again through the parameter itself.
    state.addStringParameterListener (REVERB_IR_NAME, &impulseResponses);

    // Called by hand so that the controls match the selected algorithm even if the box has sent no
    // change.
    updateReverbAlgorithmControls();
    createPositionsButton->setVisible (false);
    // A developer's button like the two above: kept hidden.
    quickSaveButton->setVisible (false);
    processor->mainWindowOpen = true;
    setWantsKeyboardFocus (true);

    // The switches say their state; the window names each section once, beside them.
    for (auto* b : { reverbOnButton.get(), delayOnButton.get(), chorusOnButton.get() })
        b->setButtonText (b->getToggleState() ? "On" : "Off");
    // Decides on the notice now instead of at the first tick. It needs the window already laid
    // out, since placing it depends on what is visible.
    updateAudioDeviceNotice();
}

void MainUI::makeCentreTabButtons()
{
    // The position here is the index into centreTabButtons, so the order must match the indices
    // used in the constructor's addTab calls.
    static const char* const captions[] = { "Scope", "Seq", "Browser", "Effects", "Settings" };
    for (int i = 0; i < 5; ++i)
    {
        centreTabButtons[i] = makeToggle (juce::translate (captions[i]));
        // The buttons become children of the window, not of the centre screen, although the screen
        // owns them once they are added as tabs.
        addAndMakeVisible (centreTabButtons[i]);
    }
}

void MainUI::connectEffectPage()
{
    // The page takes the rack's order, makes a tab and a panel per effect,
    // binds the switches and shows the stored effect.
    effectPage->bindToState (state, EFFECT_RACK);
}

MainUI::~MainUI()
{
    // An open menu could otherwise still deliver its choice to a window that is being destroyed.
    juce::PopupMenu::dismissAllActiveMenus();
    // Stopped before anything is deleted, because a tick uses the pages without checking them.
    stopTimer();
    reports.detach();
    processor->mainWindowOpen = false;

    {
        // The flag first; the lock then waits out a block that read it
        // just before, so no block still calls the scope deleted below.
        processor->audioListenersEnabled.exchange (false);
        const juce::ScopedLock sl (processor->getCallbackLock());
        processor->audioListeners.removeAllInstancesOf (scope.get());
    }

    // The parameter belongs to the state and outlives this window, so it must not keep a pointer
    // to the impulse-response member.
    if (auto* reverbIr = state.getStringParameter (REVERB_IR_NAME))
        reverbIr->removeListener (&impulseResponses);

    // No parameter may keep a pointer to a widget deleted below.
    bindings.unbindAll();

    for (auto* parameter : state.parameters)
        parameter->removeListener (this);
    meters.detach();
    state.removeListener (this);
    // Done while the page still exists: the state's step list lives on and would otherwise call a
    // deleted listener.
    state.sequencerSteps.removeListener (sequencerPage.get());

    // The centre screen's pages go with their owners below; the screen first.
    centerScreen.reset();
    // Widgets not reset here go with the members, in reverse order of declaration. presetSelection
    // is declared before the browser, expansions and save pages, so it outlives those that list it
    // as a listener.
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

// Item 4 of the algorithm box is the convolver. With it selected, the impulse-response button
// appears and the size and damping knobs stay in place but take no input; with another item, the
// reverse holds.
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
    // Looked up at each paint so that a new skin colour reaches the button's text. JUCE ignores a
    // colour equal to the one already set, so this does not cause endless repainting.
    expansionButton->setColour (juce::ToggleButton::textColourId,
                                findColour (tessan::TessanDefaultLookAndFeel::mainColourId));
    if (backgroundImage.isValid())
    {
        // Fills what the image leaves bare, either because it is smaller than the window or
        // because it is partly transparent.
        g.fillAll (juce::Colour::fromRGB (23, 23, 23));
        // Unscaled at its own place; the clip keeps it to the dirty region.
        g.drawImageAt (backgroundImage, 0, 0);
        return;
    }

    // Without a skin's background, the same layout drawn plainly.
    PlainWindowArt::paint (g, *this);
}

void MainUI::resized()
{
    // The constructor sizes the window before every child exists.
    if (filterPanel == nullptr || centerScreen == nullptr || bottomScreen == nullptr)
        return;
    skinLayout.layOut();
}

void MainUI::tabSelected (TabbedScreen* screen, int index)
{
    // The screens are told apart by address, and each has its own key. The constructor reads the
    // centre and effect-rack keys back when the window is next opened, so the spelling must stay
    // the same in both places.
    if (screen == centerScreen.get())
        state.values.set ("centerTab", index);
    else if (screen == effectRackScreen.get())
        state.values.set ("currentEffectRackTab", index);
    else if (screen == bottomScreen.get())
        state.values.set ("bottomTab", index);
}

void MainUI::parameterChanged (tessan::ZelAudioParameter& parameter)
{
    // Mono plays one voice: the voice count means nothing meanwhile.
    if (parameter.parameterID == MONO_POLY && polyphonySlider != nullptr)
        polyphonySlider->setEnabled (parameter.getValue() == 0.0f);
}

bool MainUI::keyPressed (const juce::KeyPress& key)
{
    return keyHandler.keyPressed (key);
}

bool MainUI::keyStateChanged (bool isKeyDown)
{
    return keyHandler.keyStateChanged (isKeyDown);
}

void MainUI::mouseDown (const juce::MouseEvent& e)
{
    modulationDrag.mouseDown (e);
}

void MainUI::mouseDrag (const juce::MouseEvent& e)
{
    modulationDrag.mouseDrag (e);
}

void MainUI::mouseUp (const juce::MouseEvent& e)
{
    modulationDrag.mouseUp (e);
}

void MainUI::paintOverChildren (juce::Graphics& g)
{
    modulationDrag.paintCable (g);
}

void MainUI::buttonClicked (juce::Button* button)
{
    // The voice count reacts to the click directly here. Further down, the numbers 6 and 4 are
    // centre-screen tab indices: Save and Expansions in the order the constructor added them.
    if (button == monoButton.get())
        polyphonySlider->setEnabled (!monoButton->getToggleState());
    else if (button == createPositionsButton.get())
        skinLayout.createXMLFromPositions();
    else if (button == reloadPositionsButton.get())
        skinLayout.reloadPositions();
    else if (button == previousPresetButton.get())
        presetBrowser->previousPreset();
    else if (button == nextPresetButton.get())
        presetBrowser->nextPreset();
    else if (button == savePresetButton.get())
        centerScreen->setTabToShow (6);
    else if (button == expansionButton.get())
        centerScreen->setTabToShow (4);
    else if (button == impulseResponseButton.get())
        impulseResponses.showImpulseResponseMenu();
    else if (button == quickSaveButton.get())
        state.savePreset (juce::File (currentPresetFile));
}

void MainUI::updateAudioDeviceNotice()
{
    // The stand-alone application prepares the processor only while a device
    // runs; a host prepares it before it plays, so there this shows nothing.
    const bool noDevice =
        juce::JUCEApplicationBase::isStandaloneApp() && !processor->preparedForPlayback.load();
    // Nothing to do unless the state has changed, so the layout work below runs on a transition
    // and not on each of the timer's ticks.
    if (audioDeviceNotice->isVisible() == noDevice)
        return;
    // Placed again when it shows: what lies free depends on what is visible.
    if (noDevice)
        skinLayout.placeAudioDeviceNotice();
    audioDeviceNotice->setVisible (noDevice);
    // Over the notice pages too: without sound nothing else matters first.
    if (noDevice)
        audioDeviceNotice->toFront (false);
}

void MainUI::timerCallback()
{
    keyHandler.takeKeyboardFocusOnce();
    updateAudioDeviceNotice();
    // Warnings are gathered into one message, one per line, so several failed samples do not open
    // several alerts.
    if (const auto warnings = processor->takeNewSampleWarnings(); !warnings.isEmpty())
        AlertPresenter::get().show (juce::MessageBoxIconType::WarningIcon, "Some samples did not load",
                                    warnings.joinIntoString ("\n"), {}, this, nullptr);

    // The synthesiser raises a flag when a wheel moves and the timer lowers it after copying the
    // position. No notification is sent, so showing a position is not mistaken for the user
    // turning the knob.
    if (synthesiser->pitchWheelMoved.load())
    {
        pitchWheelKnob->setValue (synthesiser->pitchWheelPosition.load(), juce::dontSendNotification);
        synthesiser->pitchWheelMoved = false;
    }
    if (synthesiser->modWheelMoved.load())
    {
        modWheelKnob->setValue (synthesiser->modWheelPosition.load(), juce::dontSendNotification);
        synthesiser->modWheelMoved = false;
    }

    // Lowering the flag at the end makes this run once per report. A second report replaces the
    // earlier page, which the assignment deletes.
    if (state.instrumentMissing.load())
    {
        missingInstrumentPage = std::make_unique<InstrumentNotFoundComponent> (&state);
        missingInstrumentPage->missingInstrument = processor->getMissingInstrumentName();
        addAndMakeVisible (missingInstrumentPage.get());
        missingInstrumentPage->setBounds (getLocalBounds());
        state.instrumentMissing = false;
    }

    const auto progress = tessan::PolledFloat::read (&processor->instrumentWave.loadProgress);
    // Repaints while loading is under way and once more when it ends. After a tick at 0.4, a
    // reading of 1.0 still differs from timerValue and draws the finished state; the next 1.0 is
    // equal and costs nothing.
    if (progress != timerValue || progress < 1.0f)
    {
        presetBrowser->presetsColumn->loadProgress = progress;
        presetBrowser->presetsColumn->repaint();
        timerValue = progress;
    }

    expansionsPage->progressBar.setValue (processor->expansionInstaller.progress.load(),
                                          juce::dontSendNotification);
    // Runs on every tick even with the rainbow off, because that is how the normal colours come
    // back after the toggle is cleared.
    meters.updateRainbow();
    reports.updateDownloadBar();
}

void MainUI::presetLoaded()
{
    // Sent without a notification, since a change callback would reach comboBoxChanged and be
    // handled as if the user had picked the preset.
    presetBox->setText (state.presetName, juce::dontSendNotification);
    // The window listens to the state before all its pages exist.
    if (bottomScreen != nullptr)
        bottomScreen->matrixStateChanged (false);
    if (presetBrowser != nullptr && presetBrowser->presetsColumn != nullptr)
    {
        // A loaded preset counts as complete at once, so the column does not keep showing an old
        // partial value. If samples are still loading, the next tick puts the real progress back.
        presetBrowser->presetsColumn->loadProgress = 1.0f;
        presetBrowser->presetsColumn->repaint();
    }
    repaint();
}

void MainUI::comboBoxChanged (juce::ComboBox* box)
{
    // Only the reverb algorithm and preset boxes register this window as a listener in the
    // constructor; the delay's note-length boxes do not, so they need no branch here.
    if (box == reverbAlgorithmBox.get())
    {
        updateReverbAlgorithmControls();
        return;
    }
    if (box == presetBox.get())
        presetSelection.presetBoxChanged();
}
