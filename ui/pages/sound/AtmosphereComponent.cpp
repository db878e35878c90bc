/*
 * Runs two sample layers, a main one and one for note release, through the same code. Each layer
 * has a menu filled from its own folder, and the file list built beside it turns a menu position
 * back into a file. Choosing or dropping a file loads the layer's wave, has the processor save its
 * path and switches the layer on. Name changes come back through StringChanged, which updates the
 * text without loading anything. The other controls are bound to parameters in the constructor and
 * have to be let go in the destructor.
 */
#include "pages/sound/AtmosphereComponent.h"

#include "Identifiers.h"
#include "PluginProcessor.h"

#include "platform/SafeFileReplacement.h"
#include "state/PluginState.h"

namespace
{
const juce::String samplesFolderName ("Samples");
const juce::String releaseSamplesFolderName ("Release Samples");

// SAMPLE_LEVEL's slot among the matrix state's destination values.
constexpr int sampleLevelDestination = 5;

struct PathIgnoringCase
{
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        // Names that differ only in case still get one fixed order.
        return order != 0 ? order : a.getFullPathName().compare (b.getFullPathName());
    }
};

bool isUsableFolder (const juce::File& folder)
{
    return folder.getFullPathName().isNotEmpty() && folder.isDirectory();
}

// JUCE matches wildcards case-sensitively on Linux, so the extensions are compared here.
bool isSampleFile (const juce::File& file)
{
    const auto extension = file.getFileExtension();
    return extension.equalsIgnoreCase (".wav") || extension.equalsIgnoreCase (".tessanx");
}

void setUpLabel (juce::Label& label, const juce::String& text, float height)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (height));
    label.setJustificationType (juce::Justification::centred);
}
} // namespace

// pluginState must not be null and its processor must be a TavoriAudioProcessor: both are used
// straight away, and jassert checks only in debug builds. The processor is looked up before the
// menus are set up because they point into its waves. The two combo callbacks differ only in the
// flag that names the layer.
AtmosphereComponent::AtmosphereComponent (tessan::PluginState* pluginState)
    : state (pluginState)
    , sampleCombo ([this] (juce::File f) { sampleDropped (f, false); })
    , releaseSampleCombo ([this] (juce::File f) { sampleDropped (f, true); })
{
    jassert (state != nullptr);
    setUpLabel (sampleTitleLabel, "Atmosphere Layer", 28.0f);
    setUpLabel (levelLabel, "Gain", 24.0f);
    setUpLabel (attackLabel, "A", 24.0f);
    setUpLabel (decayLabel, "D", 24.0f);
    setUpLabel (sustainLabel, "S", 24.0f);
    setUpLabel (releaseLabel, "R", 24.0f);
    setUpLabel (releaseTitleLabel, "On Release Sample", 28.0f);
    setUpLabel (releaseLevelLabel, "Gain", 24.0f);

    processor = dynamic_cast<TavoriAudioProcessor*> (&state->getProcessor());
    jassert (processor != nullptr);

    setUpMenu (sampleCombo, processor->sampleLayerWave);
    setUpMenu (releaseSampleCombo, processor->releaseSampleWave);

    sampleFiles.ensureStorageAllocated (500);
    releaseSampleFiles.ensureStorageAllocated (20);
    addSamplesListToMenu (false);

    sampleOnButton.changeTextOnClick = true;
    releaseOnButton.changeTextOnClick = true;
    loopButton.setButtonText ("Loop");
    followPitchButton.setButtonText ("Follow Pitch");
    bypassFilterButton.setButtonText ("Bypass Filter");
    alwaysButton.setButtonText ("Always");
    pitchSlider.drawOutline = true;
    for (auto* slider : { &attackSlider, &decaySlider, &sustainSlider, &releaseSlider })
    {
        slider->setSliderStyle (juce::Slider::LinearBarVertical);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 80, 20);
        slider->setRange (0.0, 10.0);
    }

    for (auto* c : std::initializer_list<juce::Component*>{
             &sampleTitleLabel,  &sampleCombo,       &sampleOnButton,     &loopButton,
             &followPitchButton, &pitchSlider,       &bypassFilterButton, &levelKnob,
             &levelLabel,        &attackSlider,      &decaySlider,        &sustainSlider,
             &releaseSlider,     &attackLabel,       &decayLabel,         &sustainLabel,
             &releaseLabel,      &releaseTitleLabel, &releaseSampleCombo, &releaseOnButton,
             &alwaysButton,      &releaseLevelKnob,  &releaseLevelLabel })
        addAndMakeVisible (c);

    // A control that is neither a Button nor a Slider would be passed over without a word, so a
    // new kind of control needs its own branch here.
    for (const auto& [control, id] : boundControls())
    {
        if (auto* button = dynamic_cast<juce::Button*> (control))
            state->bind (id, button);
        else if (auto* slider = dynamic_cast<juce::Slider*> (control))
            state->bind (id, slider);
    }

    state->addStringParameterListener (SAMPLE_NAME, this);
    state->addStringParameterListener (RELEASE_SAMPLE_NAME, this);

    // The knob gets the address of the slot, not its current number, so the slot must stay in
    // place while the knob uses it. With no matrix state the pointer is left alone.
    if (state->matrixState != nullptr)
        levelKnob.modulationValue = &state->matrixState->destinationValues[sampleLevelDestination];
    levelKnob.modulationIsProportion = true;

    sampleCombo.setTooltip (
        "Load a sample. Click the center of the screen to open a drop down menu to select a "
        "sample. Or use the previous and next buttons. To import your own wav files simply "
        "drag and drop the wav file here.");
    levelKnob.setTooltip ("Set the sample level in decibels");
    loopButton.setTooltip (
        "Loop the sample. When the sample reaches its end it will automatically play again "
        "from the beginning.");
    pitchSlider.setTooltip (
        "Offset the pitch of the sample. 12 equals an Octave. Only has an effect when Follow "
        "Pitch is enabled");
    sampleOnButton.setTooltip ("Turn On or Off the current sample.");
    bypassFilterButton.setTooltip ("Bypass the filter and send the sample output straight to the effects.");
    alwaysButton.setTooltip (
        "When on the release sample will play polyphonically for every note release. When "
        "off the release sample will be randomized and will not play for every released "
        "note.");
}

// Undoes the constructor's ties to the state and the processor while the controls still exist,
// since members are destroyed only after this body. A binding is undone only if it still points at
// this page's control; one that has since gone to another control is kept.
AtmosphereComponent::~AtmosphereComponent()
{
    for (auto* id : { &SAMPLE_NAME, &RELEASE_SAMPLE_NAME })
        if (auto* parameter = state->getStringParameter (*id))
            parameter->removeListener (this);
    // A parameter that still points at one of these controls would refresh it after it is gone.
    for (const auto& [control, id] : boundControls())
        if (auto* parameter = state->getParameter (id))
            if (parameter->slider == control || parameter->button == control)
                parameter->unbindComponents();
    for (auto* combo : { &sampleCombo, &releaseSampleCombo })
    {
        combo->stopTimer();
        combo->progressValue = nullptr;
    }
}

// Both the constructor and the destructor walk this table, so a control added here is bound and
// unbound together; one bound elsewhere would miss the clean-up.
std::vector<std::pair<juce::Component*, juce::String>> AtmosphereComponent::boundControls()
{
    return { { &sampleOnButton, SAMPLE_ON },
             { &loopButton, SAMPLE_LOOP },
             { &pitchSlider, SAMPLE_PITCH },
             { &followPitchButton, SAMPLE_KEYTRACK },
             { &levelKnob, SAMPLE_LEVEL },
             { &attackSlider, SAMPLE_ATTACK },
             { &decaySlider, SAMPLE_DECAY },
             { &sustainSlider, SAMPLE_SUSTAIN },
             { &releaseSlider, SAMPLE_RELEASE },
             { &bypassFilterButton, SAMPLE_BYPASS_FILTER },
             { &releaseOnButton, RELEASE_SAMPLE_ON },
             { &releaseLevelKnob, RELEASE_SAMPLE_LEVEL },
             { &alwaysButton, RELEASE_SAMPLE_ALWAYS } };
}

void AtmosphereComponent::setUpMenu (SampleCombo& combo, Wave& wave)
{
    combo.setEditableText (false);
    combo.setJustificationType (juce::Justification::centredLeft);
    combo.setTextWhenNothingSelected ({});
    combo.setTextWhenNoChoicesAvailable (TRANS ("No Samples!"));
    combo.addListener (this);
    combo.highlightOnHover = true;
    combo.drawOutline = true;
    combo.progressValue = &wave.loadProgress;
    combo.startTimer (menuTimerMs);
}

void AtmosphereComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentBlack);
}

// Positions are fractions of this component's size: at a width of 1000 the sample menu spans 65 to
// 220 and its on button starts at 230.
void AtmosphereComponent::resized()
{
    const auto place = [] (juce::Component& c, float x, float y, float w, float h)
    { c.setBoundsRelative (x, y, w, h); };
    place (sampleTitleLabel, 0.18f, 0.05f, 0.2f, 0.12f);
    place (sampleCombo, 0.065f, 0.25f, 0.155f, 0.15f);
    place (sampleOnButton, 0.23f, 0.25f, 0.06f, 0.15f);
    place (loopButton, 0.3f, 0.25f, 0.06f, 0.15f);
    place (followPitchButton, 0.065f, 0.42f, 0.122f, 0.15f);
    place (pitchSlider, 0.19f, 0.42f, 0.03f, 0.15f);
    place (bypassFilterButton, 0.065f, 0.6f, 0.122f, 0.15f);
    place (levelKnob, 0.24f, 0.42f, 0.1f, 0.25f);
    place (levelLabel, 0.24f, 0.62f, 0.1f, 0.15f);
    const float envelopeX[] = { 0.39f, 0.42f, 0.45f, 0.48f };
    juce::Slider* sliders[] = { &attackSlider, &decaySlider, &sustainSlider, &releaseSlider };
    juce::Label* labels[] = { &attackLabel, &decayLabel, &sustainLabel, &releaseLabel };
    for (int i = 0; i < 4; ++i)
    {
        place (*sliders[i], envelopeX[i], 0.25f, 0.02f, 0.5f);
        place (*labels[i], envelopeX[i], 0.75f, 0.02f, 0.12f);
    }
    place (releaseTitleLabel, 0.66f, 0.05f, 0.2f, 0.12f);
    place (releaseSampleCombo, 0.65f, 0.25f, 0.15f, 0.15f);
    place (releaseOnButton, 0.81f, 0.25f, 0.06f, 0.15f);
    place (alwaysButton, 0.65f, 0.41f, 0.1f, 0.15f);
    place (releaseLevelKnob, 0.75f, 0.41f, 0.1f, 0.25f);
    place (releaseLevelLabel, 0.75f, 0.62f, 0.1f, 0.15f);
}

// Gathers what differs between the two layers, so the menu, drop and selection code is written
// once and takes only a flag. The values must stand in the order Layer expects.
AtmosphereComponent::Layer AtmosphereComponent::layer (bool isRelease)
{
    if (isRelease)
        return { releaseSampleCombo,
                 releaseSampleFiles,
                 processor->releaseSampleWave,
                 releaseSamplesFolderName,
                 RELEASE_SAMPLE_NAME,
                 RELEASE_SAMPLE_ON,
                 true };
    return { sampleCombo, sampleFiles, processor->sampleLayerWave, samplesFolderName, SAMPLE_NAME,
             SAMPLE_ON,   false };
}

void AtmosphereComponent::setLayerOn (const Layer& l, float value)
{
    if (auto* parameter = state->getParameter (l.onId))
        parameter->setValue (value);
}

// Looks at one level only and returns an empty array for a missing folder. The order decides the
// menu ids later, so it is sorted here rather than left to the file system.
juce::Array<juce::File> AtmosphereComponent::findSampleFiles (const juce::File& folder)
{
    juce::Array<juce::File> result;
    if (!isUsableFolder (folder))
        return result;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (isSampleFile (file))
            result.add (file);
    PathIgnoringCase order;
    result.sort (order, true);
    return result;
}

// Fills the menu and the file list in step: each file item gets the next id and its file goes to
// the end of the list. With a sub-folder Rain holding a.wav and b.wav, and c.wav beside it, the
// ids are 2, 3 and 4, the menu positions 1, 2 and 3, and the places in files 0, 1 and 2.
// comboBoxChanged relies on that difference of one, so files must be empty on entry.
void AtmosphereComponent::buildLayerMenu (juce::PopupMenu& menu, juce::Array<juce::File>& files,
                                          const juce::File& folder, const juce::String& current)
{
    juce::Array<juce::File> subFolders;
    if (isUsableFolder (folder))
        subFolders = folder.findChildFiles (juce::File::findDirectories, false, "*");
    PathIgnoringCase order;
    subFolders.sort (order, true);

    menu.addItem (1, "---", true, false);
    int id = 2;
    const auto addFileItem = [&] (juce::PopupMenu& target, const juce::File& file)
    {
        const auto name = file.getFileNameWithoutExtension();
        target.addItem (id++, name, true, name == current);
        files.add (file);
    };
    for (const auto& subFolder : subFolders)
    {
        juce::PopupMenu subMenu;
        for (const auto& file : findSampleFiles (subFolder))
            addFileItem (subMenu, file);
        // Built by hand: addSubMenu disables an empty sub-menu, and empty folders stay choosable.
        juce::PopupMenu::Item item (subFolder.getFileName());
        item.subMenu = std::make_unique<juce::PopupMenu> (std::move (subMenu));
        // An id of 0 keeps the folder itself from counting as a position; otherwise each folder
        // would shift the files after it by one.
        item.itemID = 0;
        item.isEnabled = true;
        menu.addItem (std::move (item));
    }
    for (const auto& file : findSampleFiles (folder))
        addFileItem (menu, file);
}

void AtmosphereComponent::addSamplesListToMenu (bool clearFirst)
{
    for (const bool isRelease : { false, true })
    {
        auto l = layer (isRelease);
        if (clearFirst)
        {
            // Menu and list are emptied together: a leftover in either would make positions point
            // to the wrong file.
            l.files.clearQuick();
            l.combo.clear (juce::dontSendNotification);
        }
        const auto* nameParameter = state->getStringParameter (l.nameId);
        const auto current = nameParameter != nullptr ? nameParameter->value : juce::String();
        // Before the items exist, so the text shows with nothing selected.
        l.combo.setText (current, juce::dontSendNotification);
        buildLayerMenu (*l.combo.getRootMenu(), l.files, state->dataFolder.getChildFile (l.folderName),
                        current);
    }
}

// Returns the file inside the folder, or an empty File if the name or the copy is refused, so
// callers compare with File().
juce::File AtmosphereComponent::copyIntoFolder (const juce::File& file, const juce::File& folder)
{
    const auto name = file.getFileName();
    if (folder.getFullPathName().isEmpty() || name.isEmpty() || name == "." || name == ".." ||
        name.containsAnyOf ("/\\"))
        return {};
    const auto target = folder.getChildFile (name);
    if (target.getParentDirectory() != folder)
        return {};
    // A file already in the folder needs no copy and must not be copied onto itself. This comes
    // before the check that it exists, so sampleDropped looks again before loading.
    if (target == file)
        return target;
    // The source is checked first, so a missing one leaves no new folder behind.
    if (!file.existsAsFile() || !folder.createDirectory())
        return {};
    // Copied beside the target first, so a failed copy leaves a file already there untouched.
    if (tessan::SafeFileReplacement::copyFile (file, target).failed())
        return {};
    return target;
}

void AtmosphereComponent::sampleDropped (const juce::File& file, bool isRelease)
{
    auto l = layer (isRelease);
    const auto target = copyIntoFolder (file, state->dataFolder.getChildFile (l.folderName));
    if (target == juce::File())
        return;
    setLayerOn (l, 1.0f);
    if (target.existsAsFile())
    {
        l.wave.loadSound (target);
        processor->saveRelativepathForSample (target, isRelease);
    }
    // Comes last, so the rebuilt menus include the new file and the text is taken from the name
    // parameter as it stands after the drop.
    addSamplesListToMenu (true);
}

void AtmosphereComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &sampleCombo && box != &releaseSampleCombo)
        return;
    auto l = layer (box == &releaseSampleCombo);
    // Counts the menu's items across its sub-menus, leaving out those with id 0. It is -1 when the
    // text matches no chosen item, and then no sample is touched.
    const auto index = box->getSelectedItemIndex();
    if (index >= 0)
    {
        processor->synth.turnOffAllVoices (false);
        if (index == 0)
        {
            l.wave.clear();
            state->setStringParameter (l.nameId, "---");
            setLayerOn (l, 0.0f);
        }
        else
        {
            // Position 0 is "---", so position 3 is files[2]. A JUCE array gives a default File
            // when the index is out of range, which the empty-path test catches; the existence
            // test covers a file removed since the menu was built.
            const auto file = l.files[index - 1];
            if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
            {
                l.wave.loadSound (file);
                processor->saveRelativepathForSample (file, l.isRelease);
            }
            setLayerOn (l, 1.0f);
        }
    }
    box->repaint();
}

// Only the text is updated. A notice from setText could call comboBoxChanged, which would stop the
// voices and load the sample again.
void AtmosphereComponent::StringChanged (juce::String name, juce::String value)
{
    if (name == SAMPLE_NAME)
        sampleCombo.setText (value, juce::dontSendNotification);
    else if (name == RELEASE_SAMPLE_NAME)
        releaseSampleCombo.setText (value, juce::dontSendNotification);
}
