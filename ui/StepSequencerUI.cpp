/*
 * Lays out the step-sequencer page and keeps its grid up to date. The grid is repainted from two
 * sides: at once when the steps report a change, and on a timer for movement that no change
 * message announces. The page takes itself off the grid's and the steps' listener lists on
 * destruction, so a steps object still set in the display must be alive at that point.
 */
#include "StepSequencerUI.h"

#include <algorithm>

StepSequencerUI::StepSequencerUI()
{
    onToggle.setButtonText (juce::translate ("On"));
    retrigToggle.setButtonText (juce::translate ("Retrig"));
    humanizeToggle.setButtonText (juce::translate ("Humanize"));
    lockToggle.setButtonText (juce::translate ("Lock"));
    for (auto* s : { &speedSlider, &stepsSlider })
    {
        s->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }
    sequenceNameButton.setButtonText ("---");
    for (juce::Component* c :
         { (juce::Component*) &display, (juce::Component*) &onToggle, (juce::Component*) &retrigToggle,
           (juce::Component*) &humanizeToggle, (juce::Component*) &lockToggle,
           (juce::Component*) &speedSlider, (juce::Component*) &stepsSlider, (juce::Component*) &modeBox,
           (juce::Component*) &sequenceNameButton })
        addAndMakeVisible (c);
    startTimer (timerIntervalMs);
}

// The timer stops first so that no tick reaches a page being torn down. The steps pointer may be
// null when none was connected.
StepSequencerUI::~StepSequencerUI()
{
    stopTimer();
    display.removeListener (this);
    if (display.steps != nullptr)
        display.steps->removeListener (this);
}

// The list is emptied before the folder check, so a missing folder leaves no entries from an
// earlier scan. Subfolders are not searched. Case is ignored in the order, so "bass.seq" comes
// before "Kick.seq".
void StepSequencerUI::createSequencerPresetFileList()
{
    sequenceFiles.clearQuick();
    if (sequenceFolder == juce::File() || !sequenceFolder.isDirectory())
        return;
    sequenceFiles = sequenceFolder.findChildFiles (juce::File::findFiles, false, "*.seq");
    std::sort (sequenceFiles.begin(), sequenceFiles.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });
}

void StepSequencerUI::setSequenceName (const juce::String& name)
{
    sequenceNameButton.setButtonText (name);
}

void StepSequencerUI::stepsChanged()
{
    display.repaint();
}

void StepSequencerUI::timerCallback()
{
    // A hidden page skips the repaint but its timer keeps running, so the marker resumes by the
    // next tick once the page is shown.
    if (isShowing())
        display.repaint();
}

void StepSequencerUI::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.setFont (18.0f);
    g.drawText (juce::translate ("Sequencer"), getLocalBounds().removeFromTop (28),
                juce::Justification::centred);
}

void StepSequencerUI::resized()
{
    auto area = getLocalBounds().reduced (8);
    area.removeFromTop (28);
    // At 656 by 416 the area left is 640 by 372, so the bar is 62 high, the grid 310 and each of
    // the eight cells 80 wide. The minimum of 30 keeps the controls usable on a low page.
    auto bar = area.removeFromBottom (juce::jmax (30, area.getHeight() / 6));
    display.setBounds (area);
    // The divisor must match the number of components in the list below.
    const int w = bar.getWidth() / 8;
    for (juce::Component* c :
         { (juce::Component*) &onToggle, (juce::Component*) &retrigToggle, (juce::Component*) &humanizeToggle,
           (juce::Component*) &lockToggle, (juce::Component*) &speedSlider, (juce::Component*) &stepsSlider,
           (juce::Component*) &modeBox, (juce::Component*) &sequenceNameButton })
        c->setBounds (bar.removeFromLeft (w).reduced (3));
}
