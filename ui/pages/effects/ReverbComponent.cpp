/*
 * Lays out the reverb's controls at fixed positions and ties them to a plugin state. The
 * constructor places everything once; bindToState() then connects the controls to their parameters
 * and listens to the state, the impulse name and the algorithm box. A change of algorithm, from
 * the box or from a loaded preset, ends in applyVisibility(), which swaps the impulse button with
 * two knobs that share its place. Impulses arrive through the button's menu or as a dropped file,
 * and both paths end in loadImpulse(). The button's text also decides which menu item is ticked.
 */
#include "pages/effects/ReverbComponent.h"

#include "Identifiers.h"
#include "PluginProcessor.h"
#include "window/MenuPresenter.h"

#include "platform/SafeFileReplacement.h"
#include "ui/FileNameComparator.h"

ReverbComponent::ReverbComponent()
{
    algorithmBox.setJustificationType (juce::Justification::centredLeft);
    algorithmBox.setTextWhenNoChoicesAvailable (juce::translate ("(no choices)"));
    algorithmBox.setBounds (192, 84, 180, 30);
    algorithmBox.setTooltip (
        "Change the algorithm of the reverb. Plate recreates the sound of a real hardware plate reverb while "
        "Room simulates a large or small room. Convolution takes the impulse response of a real world space "
        "and "
        "applies it to the signal.");
    addAndMakeVisible (algorithmBox);
    addCaption (algorithmLabel, "Algorithm", { 192, 120, 180, 24 });
    // Shares its strip with the Size and Damping captions: this one spans x 180 to 390, they span
    // 184 to 280 and 296 to 392, all at y 256. applyVisibility() must therefore not show both sets
    // together.
    addCaption (irLabel, "Impulse Response", { 180, 256, 210, 24 });
    addKnob (
        preDelayKnob, { 80, 168, 80, 80 },
        "Reverb preDelay. Sets a delay before the full reflections of the reverb start. Predelays make the "
        "reverberation space seem larger because it takes longer for the main reflections to 'bounce' off "
        "the walls of the space.");
    addCaption (preDelayLabel, "PreDelay", { 64, 256, 112, 24 });
    addKnob (sizeKnob, { 192, 168, 80, 80 }, "Set the size of the reverb space.");
    addCaption (sizeLabel, "Size", { 184, 256, 96, 24 });
    addKnob (widthKnob, { 240, 312, 80, 80 },
             "Makes the reverb tail either mono at 0% or fully stereo at 100%.");
    addCaption (widthLabel, "Width", { 232, 400, 96, 24 });
    addKnob (mixKnob, { 416, 168, 80, 80 },
             "Mix the original signal with the reverb tail. 0% means the signal passes through with no "
             "reverberation. 100% means only the reverb will pass.");
    addCaption (mixLabel, "Mix", { 408, 256, 96, 24 });
    addKnob (dampingKnob, { 304, 168, 80, 80 },
             "Sets the level that high frequencies will fade from the reverb tail.");
    addCaption (dampingLabel, "Damping", { 296, 256, 96, 24 });
    addKnob (highCutKnob, { 120, 312, 80, 80 },
             "Cuts high frequency content from the signal before entering the reverb algorithm.");
    addCaption (highCutLabel, "HighCut", { 104, 400, 104, 24 });
    addKnob (modulationKnob, { 360, 312, 80, 80 },
             "Simulates the walls of the reverb space moving at a set frequency.");
    addCaption (modulationLabel, "Modulation", { 336, 400, 136, 24 });
    // Replaced by the impulse's name, or by an empty text, as soon as bindToState() runs.
    irButton.setButtonText ("new button");
    irButton.setBounds (180, 195, 210, 30);
    irButton.setTooltip (
        "Select a different Impulse response. Drag and drop your own impulse responses here to add "
        "your own, must be wav files.");
    addAndMakeVisible (irButton);

    algorithmBox.addListener (this);
    irButton.addListener (this);
    irButton.fileListeners.add (this);
    // Replaces the caption given above; the knob itself stays tied to REVERB_HIGHCUT.
    highCutLabel.setText ("Lowpass", juce::dontSendNotification);
    setSize (600, 600);
}

// Both pointers stay null until bindToState(), so a panel that was not bound skips them. A bound
// state must outlive the panel, because it is still called here.
ReverbComponent::~ReverbComponent()
{
    if (state != nullptr)
        state->removeListener (this);
    if (irName != nullptr)
        irName->removeListener (this);
    irButton.fileListeners.remove (this);
    irButton.removeListener (this);
    algorithmBox.removeListener (this);
}

// The order matters: state is set before linkKnobsToDestinations() passes it on, and the box is
// bound before its selected id decides the visibility at the end.
void ReverbComponent::bindToState (tessan::PluginState& s, juce::String newRackName)
{
    state = &s;
    s.addListener (this);
    rackName = newRackName;

    s.bind (REVERB_ALGORITHM, &algorithmBox);
    s.bind (REVERB_SIZE, &sizeKnob);
    s.bind (REVERB_PRE_DELAY, &preDelayKnob);
    s.bind (REVERB_MIX, &mixKnob);
    s.bind (REVERB_MODULATION, &modulationKnob);
    s.bind (REVERB_WIDTH, &widthKnob);
    s.bind (REVERB_HIGHCUT, &highCutKnob);
    s.bind (REVERB_DAMPING, &dampingKnob);

    irName = s.getStringParameter (REVERB_IR_NAME);
    setButtonText (irName != nullptr ? irName->value : juce::String());

    setComponentIDs ({ { &sizeKnob, REVERB_SIZE },
                       { &preDelayKnob, REVERB_PRE_DELAY },
                       { &mixKnob, REVERB_MIX },
                       { &modulationKnob, REVERB_MODULATION },
                       { &widthKnob, REVERB_WIDTH },
                       { &highCutKnob, REVERB_HIGHCUT },
                       { &dampingKnob, REVERB_DAMPING } });
    // Taken out before being added, so that binding the same parameter again does not register the
    // panel twice.
    if (irName != nullptr)
    {
        irName->removeListener (this);
        irName->addListener (this);
    }
    linkKnobsToDestinations (rackName);
    // The constructor has registered the panel already; this pair leaves one registration, not
    // two.
    algorithmBox.removeListener (this);
    algorithmBox.addListener (this);
    applyVisibility (algorithmBox.getSelectedId());
}

void ReverbComponent::linkKnobsToDestinations (juce::String name)
{
    linkDestinations (state, name,
                      { { &preDelayKnob, 23 },
                        { &sizeKnob, 24 },
                        { &widthKnob, 25 },
                        { &mixKnob, 26 },
                        { &highCutKnob, 27 },
                        { &dampingKnob, 28 },
                        { &modulationKnob, 29 } });
}

// Only id 4 selects the convolver view. Each other id, including 0 for a box without a selection,
// shows Size and Damping and hides the impulse button.
void ReverbComponent::applyVisibility (int algorithmId)
{
    const bool convolver = algorithmId == convolverId;
    irButton.setVisible (convolver);
    irLabel.setVisible (convolver);
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{ &sizeKnob, &sizeLabel, &dampingKnob, &dampingLabel })
        c->setVisible (!convolver);
    modulationKnob.setVisible (true);
    modulationLabel.setVisible (true);
}

// openIRMenu() compares file names with this text, so an impulse is ticked there only if the text
// is its bare name without the extension.
void ReverbComponent::setButtonText (const juce::String& text)
{
    if (irButton.getButtonText() != text)
    {
        irButton.setButtonText (text);
        irButton.repaint();
    }
}

void ReverbComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &algorithmBox)
        applyVisibility (algorithmBox.getSelectedId());
}

void ReverbComponent::buttonClicked (juce::Button* button)
{
    if (button == &irButton)
        openIRMenu();
}

// Changes the button's text only; no impulse is loaded from here.
void ReverbComponent::StringChanged (juce::String name, juce::String value)
{
    if (name == REVERB_IR_NAME)
        setButtonText (value);
}

// Takes the algorithm from the parameter rather than from the box. A missing parameter counts as
// id 0 and gives the view with Size and Damping.
void ReverbComponent::presetLoaded()
{
    if (state == nullptr)
        return;
    auto* algorithm = state->getParameter (REVERB_ALGORITHM);
    // Rounding keeps the id whole: 3.9999 becomes 4, where a plain cast would give 3 and hide the
    // impulse button.
    const int id = algorithm != nullptr ? juce::roundToInt (algorithm->getRangedValue()) : 0;
    applyVisibility (id);
    if (id == convolverId)
    {
        auto* s = state->getStringParameter (REVERB_IR_NAME);
        setButtonText (s != nullptr ? s->value : juce::String());
    }
}

// Without a state this is an empty File, so the callers here test state first.
juce::File ReverbComponent::impulseFolder() const
{
    return state != nullptr ? state->dataFolder.getChildFile ("Impulse Responses") : juce::File();
}

// With a processor of another type the cast gives null and the request is dropped.
void ReverbComponent::loadImpulse (const juce::File& file)
{
    if (state == nullptr)
        return;
    if (auto* processor = dynamic_cast<TavoriAudioProcessor*> (&state->getProcessor()))
        processor->loadImpulseIntoReverb (file, true);
}

void ReverbComponent::openIRMenu()
{
    if (state == nullptr)
        return;
    auto files = impulseFolder().findChildFiles (juce::File::findFiles, false, "*.wav");
    if (files.size() > 1)
    {
        tessan::FileNameComparator comparator;
        files.sort (comparator, true);
    }

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    // Item ids start at 1 because a JUCE menu returns 0 when it is dismissed; id 2 therefore
    // stands for files[1].
    for (int i = 0; i < files.size(); ++i)
    {
        const auto name = files[i].getFileNameWithoutExtension();
        menu.addItem (i + 1, name, true, name == irButton.getButtonText());
    }

    // The choice may come after the panel has been deleted, and the pointer then reads null. The
    // file list is captured by value, so the chosen id still matches the list that was shown, even
    // if the folder has changed since.
    juce::Component::SafePointer<ReverbComponent> self (this);
    MenuPresenter::get().show (menu, &irButton,
                               [self, files] (int result)
                               {
                                   // The range helper also accepts 0, hence the extra test. With
                                   // three files, results 1 to 3 pass.
                                   if (self != nullptr &&
                                       juce::isPositiveAndNotGreaterThan (result, files.size()) && result > 0)
                                       self->loadImpulse (files[result - 1]);
                               });
}

void ReverbComponent::IRDropped (juce::File file)
{
    if (state == nullptr)
        return;
    const auto folder = impulseFolder();
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
        return;

    // The preset keeps only the name, found again in the folder on reload:
    // load the copy there, and nothing when the copy failed.
    auto target = folder.getChildFile (file.getFileName());
    // A file dropped from the folder itself is already in place and would be copied onto itself.
    if (file.getParentDirectory() != folder)
    {
        if (tessan::SafeFileReplacement::copyFile (file, target).failed())
            return;
    }
    loadImpulse (target);
    // The same form as the menu's item names, so the dropped impulse is ticked when the menu opens
    // next.
    setButtonText (target.getFileNameWithoutExtension());
}
