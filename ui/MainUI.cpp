#include "MainUI.h"

#include "Identifiers.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "state/TextNumbers.h"

#include <algorithm>
#include <cmath>

namespace
{
std::unique_ptr<juce::Slider> makeWheel()
{
    auto wheel = std::make_unique<juce::Slider> (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
    wheel->setColour (juce::Slider::backgroundColourId, juce::Colour (0xff2c2c2c));
    wheel->setColour (juce::Slider::trackColourId, juce::Colours::grey);
    return wheel;
}

std::unique_ptr<juce::Slider> makeMeter()
{
    auto meter = std::make_unique<juce::Slider> (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
    meter->setColour (juce::Slider::backgroundColourId, juce::Colour (0xff2c2c2c));
    meter->setColour (juce::Slider::trackColourId, juce::Colours::azure.withAlpha (0.8f));
    meter->setRange (MainUI::meterFloorDb, 0.0, 0.0);
    meter->setValue (MainUI::meterFloorDb, juce::dontSendNotification);
    // A display: the level meter moves it, the mouse does not.
    meter->setInterceptsMouseClicks (false, false);
    return meter;
}
} // namespace

MainUI::MainUI (tessan::PluginState& s)
    : state (s)
{
    // The state's owner is always the instrument's processor.
    processor = &static_cast<TavoriAudioProcessor&> (state.getProcessor());
    synthesiser = &processor->synth;
    state.addListener (this);

    pitchWheelKnob = makeWheel();
    modWheelKnob = makeWheel();
    leftMeter = makeMeter();
    rightMeter = makeMeter();
    for (auto* c : { pitchWheelKnob.get(), modWheelKnob.get(), leftMeter.get(), rightMeter.get() })
        addAndMakeVisible (c);

    scope = std::make_unique<StereoScope>();
    addAndMakeVisible (scope.get());

    {
        // The audio thread walks the list under the callback lock, and only while the flag is set.
        const juce::ScopedLock sl (processor->getCallbackLock());
        processor->audioListeners.addIfNotAlreadyThere (scope.get());
        processor->audioListenersEnabled.exchange (true);
    }

    presetBox = std::make_unique<tessan::ZelComboBox> (false);
    presetBox->setTextWhenNothingSelected ({});
    presetBox->setTextWhenNoChoicesAvailable (juce::translate ("Select a Category (Bank) from the browser"));
    presetBox->highlightOnHover = true;
    presetBox->getProperties().set ("Colour2", true);
    presetBox->drawOutline = false;
    presetBox->addListener (this);
    addAndMakeVisible (presetBox.get());

    generalTab = std::make_unique<GeneralTab>();
    addAndMakeVisible (generalTab.get());
    generalTab->setPluginStateAndMainUI (state, this);

    keys = std::make_unique<Keys> (*processor);
    addAndMakeVisible (keys.get());

    downloadBar = std::make_unique<juce::ProgressBar> (shownDownloadProgress);
    addChildComponent (downloadBar.get());
    downloadStatus =
        std::make_unique<juce::Label> ("downloadStatus", juce::translate ("Downloading the library..."));
    downloadStatus->setFont (juce::Font (16.0f));
    downloadStatus->setColour (juce::Label::textColourId, juce::Colours::white);
    addChildComponent (downloadStatus.get());
    retryPrompt = [this] (const juce::String& title, std::function<void()> retry)
    {
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, title, {},
                                            juce::translate ("Try Again!"), juce::translate ("Cancel"), this,
                                            juce::ModalCallbackFunction::create (
                                                [retry] (int result)
                                                {
                                                    if (result == 1 && retry)
                                                        retry();
                                                }));
    };
    // Each once: the downloader's manager reports to the window.
    processor->addDownloadManagerListener (this);
    updateDownloadBar();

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

    const auto window = TavoriAudioProcessorEditor::readWindowSize (state);
    if (!state.libraryFound.load())
    {
        findLibraryPage = std::make_unique<FindLibraryComponent>();
        findLibraryPage->state = &state;
        addAndMakeVisible (findLibraryPage.get());
        findLibraryPage->setBounds (0, 0, window.getWidth(), window.getHeight());
    }
    setSize (window.getWidth(), window.getHeight());

    state.bind (PITCH_WHEEL, pitchWheelKnob.get());
    state.bind (MOD_WHEEL, modWheelKnob.get());

    startTimer (timerIntervalMs);

    if (auto* meter = findMeter())
        meter->addListener (this);

    // The browser would report its current bank here; the box lists all of them.
    refillPresetBox();
    presetBox->setText (state.presetName, juce::dontSendNotification);

    state.addStringParameterListener (REVERB_IR_NAME, this);

    processor->mainWindowOpen = true;
    setWantsKeyboardFocus (true);
    updateAudioDeviceNotice();
}

MainUI::~MainUI()
{
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer();

    processor->mainWindowOpen = false;
    if (processor->libraryDownloader != nullptr)
        processor->libraryDownloader->manager.removeListener (this);

    {
        // A host may close the window while it plays: once this returns, no
        // block is still calling the scope deleted below.
        const juce::ScopedLock sl (processor->getCallbackLock());
        processor->audioListenersEnabled.exchange (false);
        processor->audioListeners.removeAllInstancesOf (scope.get());
    }

    if (auto* reverbIr = state.getStringParameter (REVERB_IR_NAME))
        reverbIr->removeListener (this);

    // No parameter may keep a pointer to a widget deleted below.
    for (auto* parameter : state.parameters)
        parameter->unbindComponents();

    if (auto* meter = findMeter())
        meter->removeListener (this);
    state.removeListener (this);
    presetBox->removeListener (this);

    missingInstrumentPage.reset();
    findLibraryPage.reset();
    downloadBar.reset();
    downloadStatus.reset();
    audioDeviceNotice.reset();
    keys.reset();
    generalTab.reset();
    presetBox.reset();
    scope.reset();
    pitchWheelKnob.reset();
    modWheelKnob.reset();
    leftMeter.reset();
    rightMeter.reset();
}

tessan::LevelMeter* MainUI::findMeter() const
{
    for (auto* meter : state.levelMeters)
        if (meter->name == "Meter")
            return meter;
    return nullptr;
}

void MainUI::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff161616));

    // Bar sliders draw only their value and the scope only its traces; the
    // wells show where the wheels, meters and scope are at rest.
    const std::initializer_list<juce::Component*> atRest{ pitchWheelKnob.get(), modWheelKnob.get(),
                                                          leftMeter.get(), rightMeter.get(), scope.get() };
    for (auto* c : atRest)
    {
        const auto well = c->getBounds().toFloat().expanded (2.0f);
        g.setColour (juce::Colour (0xff2c2c2c));
        g.fillRoundedRectangle (well, 3.0f);
        g.setColour (juce::Colour (0xff444444));
        g.drawRoundedRectangle (well, 3.0f, 1.0f);
    }
}

void MainUI::resized()
{
    // The skin's layout file takes over these places once it is read.
    scope->setBounds (100, 60, 1500, 300);
    generalTab->setBounds (100, 400, 1500, 500);
    leftMeter->setBounds (1680, 60, 40, 840);
    rightMeter->setBounds (1730, 60, 40, 840);
    pitchWheelKnob->setBounds (20, 980, 70, 280);
    modWheelKnob->setBounds (100, 980, 70, 280);
    keys->setBounds (190, 960, 1590, 320);
    presetBox->setBounds (readPosition (state, "Preset", { 650, 8, 500, 44 }));
    downloadBar->setBounds (readPosition (state, "DownloadBar", { 650, 54, 500, 8 }));
    downloadStatus->setBounds (readPosition (state, "DownloadStatus", { 1160, 40, 400, 24 }));
    // Clear of the notice pages' close button at the top right.
    audioDeviceNotice->setBounds (100, 60, 1250, 90);
    for (juce::Component* page :
         { (juce::Component*) findLibraryPage.get(), (juce::Component*) missingInstrumentPage.get() })
        if (page != nullptr)
            page->setBounds (getLocalBounds());
}

bool MainUI::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return keys->keyPressed (key);
}

bool MainUI::keyStateChanged (bool isKeyDown, juce::Component*)
{
    return keys->keyStateChanged (isKeyDown);
}

void MainUI::updateAudioDeviceNotice()
{
    // The stand-alone application prepares the processor only while a device
    // runs; a host prepares it before it plays, so there this shows nothing.
    const bool noDevice =
        juce::JUCEApplicationBase::isStandaloneApp() && !processor->preparedForPlayback.load();
    if (audioDeviceNotice->isVisible() == noDevice)
        return;
    audioDeviceNotice->setVisible (noDevice);
    // Over the notice pages too: without sound nothing else matters first.
    if (noDevice)
        audioDeviceNotice->toFront (false);
}

void MainUI::timerCallback()
{
    // Taken once, when the window is first on screen (a window not yet mapped
    // refuses it, so a few ticks may pass); afterwards the focus goes where the
    // user clicks.
    if (!keyboardFocusTaken && keys->isShowing())
    {
        keys->grabKeyboardFocus();
        const auto* focused = getCurrentlyFocusedComponent();
        keyboardFocusTaken = (focused != nullptr && (focused == this || isParentOf (focused))) ||
                             ++keyboardFocusAttempts >= maxKeyboardFocusAttempts;
    }
    updateAudioDeviceNotice();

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

    if (state.instrumentMissing.load())
    {
        missingInstrumentPage = std::make_unique<InstrumentNotFoundComponent> (&state);
        addAndMakeVisible (missingInstrumentPage.get());
        missingInstrumentPage->setBounds (getLocalBounds());
        state.instrumentMissing = false;
    }

    updateDownloadBar();
}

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
    downloadBar->setVisible (running);
    downloadStatus->setVisible (running);
}

void MainUI::downloadSucceededUI (ostr::DownloadManager*)
{
    downloadBar->setVisible (false);
    downloadStatus->setVisible (false);
}

void MainUI::downloadFailed (ostr::DownloadManager*)
{
    juce::MessageManager::callAsync (
        [self = selfPointer]
        {
            if (self != nullptr)
                self->offerRetry (juce::translate ("Some downloads have failed!"));
        });
}

void MainUI::probablyNoInternetConnection (ostr::DownloadManager*)
{
    offerRetry (juce::translate ("No internet detected!"));
}

void MainUI::offerRetry (const juce::String& title)
{
    if (!retryPrompt)
        return;
    juce::Component::SafePointer<MainUI> self (this);
    retryPrompt (title,
                 [self]
                 {
                     if (self != nullptr)
                         self->processor->startDownloadLibrary();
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
    presetBox->setText (state.presetName, juce::dontSendNotification);
    repaint();
}

void MainUI::StringChanged (juce::String, juce::String) {}

void MainUI::comboBoxChanged (juce::ComboBox* box)
{
    if (box != presetBox.get())
        return;
    const auto file = getPresetFileForId (presetBox->getSelectedId());
    if (file != juce::File())
        presetSelected (file);
}

juce::File MainUI::getPresetRoot() const
{
    const auto* expansion = state.getStringParameter (EXPANSION);
    const auto name = expansion != nullptr ? expansion->value : juce::String();
    return state.dataFolder.getChildFile ("Presets").getChildFile (name);
}

juce::File MainUI::getPresetFileForId (int itemId) const
{
    return itemId >= 1 && itemId <= presetBoxFiles.size() ? presetBoxFiles.getReference (itemId - 1)
                                                          : juce::File();
}

void MainUI::refillPresetBox()
{
    presetBox->clear (juce::dontSendNotification);
    presetBoxFiles.clearQuick();

    const auto root = getPresetRoot();
    // An empty data folder would make the root a relative path: list nothing.
    if (state.dataFolder == juce::File() || !root.isDirectory())
        return;

    const auto byName = [] (const juce::File& a, const juce::File& b)
    { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; };
    auto banks = root.findChildFiles (juce::File::findDirectories, false, "*");
    std::sort (banks.begin(), banks.end(), byName);
    for (const auto& bank : banks)
    {
        auto presets =
            bank.findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetFileExtension);
        if (presets.isEmpty())
            continue;
        std::sort (presets.begin(), presets.end(),
                   [] (const juce::File& a, const juce::File& b) {
                       return a.getFileNameWithoutExtension().compareIgnoreCase (
                                  b.getFileNameWithoutExtension()) < 0;
                   });
        presetBox->addSectionHeading (bank.getFileNameWithoutExtension());
        for (const auto& preset : presets)
        {
            presetBoxFiles.add (preset);
            presetBox->addItem (preset.getFileNameWithoutExtension(), presetBoxFiles.size());
        }
    }
}

void MainUI::presetSelected (const juce::File& file)
{
    refillPresetBox();
    const auto shownText = getPresetRoot().getFileNameWithoutExtension() + "/" +
                           file.getParentDirectory().getFileName() + "/" + file.getFileNameWithoutExtension();
    presetBox->setText (shownText, juce::dontSendNotification);

    // A preset never changes the selected expansion.
    auto* expansion = state.getStringParameter (EXPANSION);
    const auto expansionName = expansion != nullptr ? expansion->value : juce::String();
    const bool loaded = state.loadPreset (file);
    if (expansion != nullptr)
        expansion->setValue (expansionName);

    if (loaded)
    {
        // Only a preset that loaded is the one a quick save may write over.
        currentPresetFile = file.getFullPathName();
        presetBox->setText (shownText, juce::dontSendNotification);
    }
    else
    {
        // The state is unchanged, so the box goes back to naming its preset.
        presetBox->setText (state.presetName, juce::dontSendNotification);
    }

    processor->updateHostDisplay();
}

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

void MainUI::loadSkin (const juce::String& name)
{
    // The window's skin images arrive with its full composition; until then
    // a skin change only repaints in the skin's colours.
    juce::ignoreUnused (name);
    repaint();
}
