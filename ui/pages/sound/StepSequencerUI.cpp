/*
 * Keeps the sequencer page's controls and its note grid in line with the shared step list. A
 * change in the list arrives at stepsChanged, which copies its values into the controls; knob
 * movements go back through sliderValueChanged, which stores them under the list's lock. The
 * preset menu and the arrows share presetFiles and end in loadPresetAt, which reads the chosen
 * file into the list. A timer follows the player's position and repaints when it moves. The
 * pointers state, processor and steps start out null, so the handlers test them before use.
 */
#include "pages/sound/StepSequencerUI.h"

#include "PluginProcessor.h"
#include "window/FileChooserPresenter.h"
#include "window/MenuPresenter.h"

#include "state/PluginState.h"

#include <cmath>

namespace
{
void setUpLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (18.0f));
    label.setJustificationType (juce::Justification::centred);
}
} // namespace

// Registers the page with its buttons, knobs and mode box. Joining the step list's and the grid's
// listeners is left to whoever connects the page, although the destructor leaves both.
StepSequencerUI::StepSequencerUI()
    : viewport (std::make_unique<juce::Viewport>())
{
    // The grid and the controls take the mouse; the page itself ignores it.
    setInterceptsMouseClicks (false, true);

    // False keeps ownership here: display is a member, so the viewport must not delete it.
    viewport->setViewedComponent (&display, false);
    viewport->setScrollBarThickness (scrollBarThickness);
    // Vertical bar only; resized() makes the grid twice as tall as the view but narrower than the
    // page.
    viewport->setScrollBarsShown (true, false);
    addAndMakeVisible (*viewport);

    sequencerOnButton.setButtonText ("Off");
    lockButton.setButtonText ("Lock");
    clearButton.setButtonText ("Clear Notes");
    // Clearing is a single action, so a click must not leave the button switched on.
    clearButton.setClickingTogglesState (false);
    retrigButton.setButtonText ("Retrig");
    humanizeButton.setButtonText ("Humanize");
    arpModeBox.setEditableText (false);
    arpModeBox.setJustificationType (juce::Justification::centred);
    setUpLabel (arpModeLabel, "ArpMode");
    setUpLabel (speedLabel, "Speed");
    setUpLabel (stepsLabel, "Steps");
    for (auto* knob : { &speedKnob, &stepsKnob })
    {
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    }

    for (auto* c : std::initializer_list<juce::Component*>{
             &sequencerOnButton, &lockButton, &presetButton, &clearButton, &previousButton, &nextButton,
             &saveButton, &retrigButton, &humanizeButton, &arpModeBox, &arpModeLabel, &speedKnob, &speedLabel,
             &stepsKnob, &stepsLabel })
        addAndMakeVisible (c);

    for (auto* b :
         std::initializer_list<juce::Button*>{ &sequencerOnButton, &lockButton, &presetButton, &clearButton,
                                               &previousButton, &nextButton, &saveButton, &retrigButton })
        b->addListener (this);
    speedKnob.addListener (this);
    stepsKnob.addListener (this);
    arpModeBox.addListener (this);

    sequencerOnButton.setTooltip (
        "Enable or disable the sequencer. If the sequencer is enabled with no notes set in "
        "the sequencer you will end up with silence.");
    lockButton.setTooltip (
        "Lock the sequencer during preset change. When lock is enabled the sequencer will keep "
        "its current settings when changing preset. So any settings from another preset will "
        "be ignored. Useful when you have a nice sequence going and want to change the sound "
        "only. ");
    presetButton.setTooltip ("Load a previously saved sequencer preset.");
    clearButton.setTooltip ("Clear all the notes in the sequencer.");
    previousButton.setTooltip ("Load the previous sequencer preset from the list of available presets.");
    nextButton.setTooltip ("Load the next sequencer preset from the list of available presets.");
    saveButton.setTooltip ("Save a custom sequencer preset.");
    retrigButton.setTooltip (
        "When retrigger is on, the sequencer will always start from the beginning of the sequence for the "
        "first "
        "note played. When off the sequencer is free running, which means even when a note is not playing "
        "the "
        "sequencer is still silently running in the background. When you play a new note the sequencer will "
        "carry on from the position in the sequence it would have been at if the note was still held. This "
        "can "
        "be used for interesting note progressions during the sequence as the sequence will not start from "
        "the "
        "beginning for every new first note. ");
    humanizeButton.setTooltip (
        "Adds variation to the timing and velocity of each note in the sequencer. This "
        "gives a more natural feel like being played by a human being.");
    arpModeBox.setTooltip (
        "When playing multiple notes at once the notes will be arpeggiated based on this setting. Played "
        "means "
        "that the notes are arpeggiated based on the order of the notes played. Up means the notes are "
        "arpeggiated in order of lowest note to highest. Down means highest to lowest. While Up Down means "
        "lowest to highest followed be highest to lowest and vice a versa for Down Up.");
    speedKnob.setTooltip (
        "Set the speed of the sequencer. First number represents the number of bars and the "
        "second number represents beats. So for instance 1/4 means 4 beats per bar. The T in "
        "1/4T stands for triplets while the D in 1/4D dotted timings. ");
    stepsKnob.setTooltip ("Set the number of steps this sequence will loop over.");

    // Polling starts once the controls are set up. The callback runs on the message thread, so it
    // can repaint directly.
    startTimer (timerIntervalMs);
}

// Undoes the links to objects the page does not own before its members are destroyed, since those
// objects may live longer than the page.
StepSequencerUI::~StepSequencerUI()
{
    stopTimer();
    if (steps != nullptr)
        steps->removeListener (this);
    display.removeListener (this);
    // A parameter that still points at one of these controls would refresh it after it is gone.
    if (state != nullptr)
        for (auto* parameter : state->parameters)
            if (parameter->slider == &speedKnob || parameter->slider == &stepsKnob ||
                parameter->button == &sequencerOnButton || parameter->button == &retrigButton ||
                parameter->button == &humanizeButton || parameter->comboBox == &arpModeBox)
                parameter->unbindComponents();
    // display is declared after viewport and is therefore destroyed first. Detaching it here means
    // the viewport no longer refers to it by then.
    viewport->setViewedComponent (nullptr, false);
}

// With neither a set folder nor a state the result is an empty path, which
// createSequencerPresetFileList takes as having no folder to search.
juce::File StepSequencerUI::getSequenceFolder() const
{
    if (sequenceFolder.getFullPathName().isNotEmpty())
        return sequenceFolder;
    return state != nullptr ? state->dataFolder.getChildFile ("Sequencer") : juce::File();
}

// Builds the new list aside and then swaps it in. A missing folder gives an empty list, not the
// previous one.
void StepSequencerUI::createSequencerPresetFileList()
{
    const auto folder = getSequenceFolder();
    juce::Array<juce::File> files;
    if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
        files = folder.findChildFiles (juce::File::findFiles, false, "*.seq");
    // Menu entries and arrows follow this order, so it must not depend on the order in which the
    // file system returns the files.
    files.sort();
    presetFiles.swapWith (files);
}

void StepSequencerUI::resized()
{
    // The fractions refer to the page's own size. The viewport comes first because the scroll
    // speed and the grid's height are derived from its new height.
    viewport->setBoundsRelative (0.0f, 0.001f, 1.0f, 0.88f);
    const auto viewHeight = viewport->getHeight();
    // The cap in pixels for one auto-scroll call, from an integer division: a 440 pixel view gives
    // 880 / 25 = 35.
    autoScrollSpeed = (float) (2 * viewHeight / 25);
    // Half of the rows are in view at a time. With a 440 pixel view the grid is 880 high and the
    // start position is 0.485 * 440, rounded to 213; row 24, at about 431 to 449 if the rows are
    // equally high, then appears at 218 to 236, near the middle.
    display.setSize (getWidth() - 4, 2 * viewHeight);
    // Row "0" near the middle after every resize.
    viewport->setViewPosition (0,
                               juce::jmax (0, juce::roundToInt (0.485 * (display.getHeight() - viewHeight))));

    // Places a control by fractions of the page. The viewport ends at 0.881, so the control strip
    // starts just below it at 0.884.
    const auto place = [] (juce::Component& c, float x, float y, float w, float h)
    { c.setBoundsRelative (x, y, w, h); };
    place (sequencerOnButton, 0.001f, 0.884f, 0.09f, 0.066f);
    place (lockButton, 0.001f, 0.95f, 0.09f, 0.05f);
    place (presetButton, 0.10f, 0.885f, 0.20f, 0.065f);
    place (clearButton, 0.10f, 0.95f, 0.15f, 0.05f);
    place (previousButton, 0.31f, 0.885f, 0.05f, 0.065f);
    place (nextButton, 0.37f, 0.885f, 0.05f, 0.065f);
    place (saveButton, 0.43f, 0.885f, 0.085f, 0.065f);
    place (retrigButton, 0.52f, 0.886f, 0.104f, 0.065f);
    place (humanizeButton, 0.51f, 0.95f, 0.122f, 0.05f);
    place (arpModeBox, 0.63f, 0.888f, 0.15f, 0.06f);
    place (arpModeLabel, 0.63f, 0.945f, 0.15f, 0.05f);
    // Each knob above its caption, the two apart.
    place (speedKnob, 0.785f, 0.884f, 0.105f, 0.064f);
    place (speedLabel, 0.785f, 0.948f, 0.105f, 0.05f);
    place (stepsKnob, 0.87f, 0.884f, 0.105f, 0.064f);
    place (stepsLabel, 0.87f, 0.948f, 0.105f, 0.05f);
}

void StepSequencerUI::setSequenceName (const juce::String& text)
{
    if (presetButton.getButtonText() != text)
    {
        presetButton.setButtonText (text);
        presetButton.repaint();
    }
}

// Copies the list's values into the controls. The knobs notify asynchronously, so
// sliderValueChanged runs after this method has returned and writes the knob values back to the
// list; a length of 16 within the knob's range comes back as 16.
void StepSequencerUI::stepsChanged()
{
    if (steps == nullptr)
        return;
    speedKnob.setValue (steps->speed, juce::sendNotificationAsync);
    stepsKnob.setValue ((double) steps->numSteps, juce::sendNotificationAsync);
    // The mode's number doubles as the item id, so the box's items must carry the same numbers.
    // JUCE reserves id 0 for no selection.
    arpModeBox.setSelectedId ((int) steps->arpMode, juce::sendNotificationAsync);
    setSequenceName (steps->name);
    // Notifies before returning, and just when the state really changes, unlike the knobs above.
    humanizeButton.setToggleState (steps->human, juce::sendNotificationSync);
    repaint();
}

void StepSequencerUI::sliderValueChanged (juce::Slider* slider)
{
    if (steps == nullptr)
        return;
    if (slider == &speedKnob)
    {
        // The player reads the list on the audio thread, so the store is made under the lock and
        // the lock is held for nothing else.
        const std::lock_guard<std::recursive_mutex> sl (steps->getLock());
        steps->speed = speedKnob.getValue();
    }
    else if (slider == &stepsKnob)
    {
        {
            const std::lock_guard<std::recursive_mutex> sl (steps->getLock());
            // Adding 0.499 and cutting off the fraction rounds to the nearest step, with halves
            // going down: 15.6 becomes 16, 15.5 becomes 15.
            steps->numSteps = (juce::int32) (stepsKnob.getValue() + 0.499);
        }
        // The grid shades the columns past the length, so it has to be redrawn. The inner block
        // has already released the lock.
        repaint();
    }
}

void StepSequencerUI::timerCallback()
{
    if (state == nullptr)
        return;
    // Relaxed order is enough because the number is just displayed and no other data is read on
    // the strength of it.
    const auto running = (int) state->currentSequencerStep.load (std::memory_order_relaxed);
    // Repainting on a change alone keeps a stopped sequencer from redrawing ten times a second. A
    // step shorter than the timer interval may be passed over, as the latest position is what
    // counts.
    if (running != lastShownStep)
    {
        lastShownStep = running;
        repaint();
    }
}

// Lets a dragged note pull the grid along when the pointer leaves the view at the top or bottom.
void StepSequencerUI::stepMoved (tessan::SequencerStep*, const juce::MouseEvent& event)
{
    // The event is relative to the grid, whose origin moves as it scrolls. Relative to the page,
    // the height matches the viewport, which starts at the page's top edge.
    const auto e = event.getEventRelativeTo (this);
    // The fixed x of 5 keeps sideways movement out of the scrolling. A border of 0 means that
    // scrolling starts outside the view, not near its edge.
    viewport->autoScroll (5, e.getPosition().y, 0, (int) autoScrollSpeed);
}

void StepSequencerUI::loadPresetAt (int index)
{
    // An index outside the array yields an empty File here, not an invalid access.
    const auto file = presetFiles[index];
    // The position moves even if the load then fails, so the arrows can get past an unreadable
    // file: if entry 3 fails, the next click tries entry 4.
    presetIndex = index;
    if (steps == nullptr || !steps->loadSequence (file))
        return;
    // The menu ticks the entry with this name, so it changes after a successful load and not
    // before.
    currentPresetName = file.getFileNameWithoutExtension();
    setSequenceName (currentPresetName);
    repaint();
}

void StepSequencerUI::showSequenceMenu()
{
    // Rescanned at each opening, so that files added or removed since the last time show
    // correctly.
    createSequencerPresetFileList();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    for (int i = 0; i < presetFiles.size(); ++i)
    {
        // Item ids start at 1 because a menu result of 0 means that nothing was chosen.
        const auto name = presetFiles[i].getFileNameWithoutExtension();
        menu.addItem (i + 1, name, true, name == currentPresetName);
    }
    // The answer may come later; it picks from the list this menu was built from.
    const auto files = presetFiles;
    juce::Component::SafePointer<StepSequencerUI> safeThis (this);
    MenuPresenter::get().show (menu, &presetButton,
                               [safeThis, files] (int result)
                               {
                                   // The page may have been deleted while the menu was open, which
                                   // makes safeThis null. Otherwise result 3 stands for entry 2 of
                                   // the captured list.
                                   if (safeThis == nullptr || result <= 0 || result > files.size())
                                       return;
                                   // A save may have rebuilt presetFiles in the meantime. Putting
                                   // the captured list back makes the index match what the menu
                                   // showed, and the arrows continue from there.
                                   safeThis->presetFiles = files;
                                   safeThis->loadPresetAt (result - 1);
                               });
}

void StepSequencerUI::saveSequence()
{
    if (steps == nullptr)
        return;
    const auto folder = getSequenceFolder();
    const auto shown = presetButton.getButtonText();
    // The placeholder "---" is no usable file name, so the dialog then starts at the folder. A
    // button showing Bass suggests Bass.seq.
    const auto start = shown != "---" ? folder.getChildFile (shown + ".seq") : folder;
    juce::Component::SafePointer<StepSequencerUI> safeThis (this);
    FileChooserPresenter::get().chooseFileToSave (
        "Save...", start, "*.seq",
        [safeThis] (const juce::File& chosen)
        {
            // The answer can arrive after the page has gone or steps has been reset, so both are
            // tested again here.
            if (safeThis == nullptr || safeThis->steps == nullptr || chosen.getFullPathName().isEmpty())
                return;
            // Listed only with its extension.
            const auto file =
                chosen.getFileExtension().isEmpty() ? chosen.withFileExtension (".seq") : chosen;
            // A failed write leaves the list and the shown name as they were. By now a chosen name
            // such as riff has become riff.seq.
            if (!safeThis->steps->saveSequence (file))
                return;
            safeThis->createSequencerPresetFileList();
            safeThis->setSequenceName (file.getFileNameWithoutExtension());
        });
}

void StepSequencerUI::buttonClicked (juce::Button* button)
{
    if (button == &sequencerOnButton)
    {
        // Just the caption is handled here; this branch passes the on state to nothing else.
        sequencerOnButton.setButtonText (sequencerOnButton.getToggleState() ? "On" : "Off");
    }
    else if (button == &presetButton)
    {
        showSequenceMenu();
    }
    else if (button == &previousButton)
    {
        // The arrows stop at both ends and do not wrap round. With an empty list the index stays 0
        // and neither arrow loads anything.
        if (presetIndex >= 1)
            loadPresetAt (presetIndex - 1);
    }
    else if (button == &nextButton)
    {
        if (presetIndex + 1 < presetFiles.size())
            loadPresetAt (presetIndex + 1);
    }
    else if (button == &saveButton)
    {
        saveSequence();
    }
    else if (button == &lockButton)
    {
        // JUCE flips the toggle state before it calls the listeners, so this is already the new
        // setting. It is kept in two places, which must agree.
        const auto locked = lockButton.getToggleState();
        if (state != nullptr)
            state->sequenceLocked = locked;
        if (processor != nullptr)
            processor->sequencerLocked = locked;
    }
    else if (button == &clearButton)
    {
        if (steps != nullptr)
        {
            // Clearing and publishing share one lock, so no other holder of the lock can come
            // between the two. Speed, length and mode stay as they are.
            const std::lock_guard<std::recursive_mutex> sl (steps->getLock());
            steps->steps.clear();
            steps->publishSteps();
        }
        repaint();
    }
}
