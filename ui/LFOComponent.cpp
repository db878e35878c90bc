/*
 * Shows two LFOs side by side, each with its own controls and four rows of the modulation matrix.
 * The constructor creates the layout, and bindToState then connects the controls to parameters,
 * wavetables and matrix rows. From there, clicks on the row buttons write to the matrix, while
 * updateDestinations copies the matrix back into the buttons and knobs. Local row k always stands
 * for matrix row firstRow + k, with the first four belonging to LFO 1 and the rest to LFO 2.
 */
#include "LFOComponent.h"

#include "DestinationsMenu.h"
#include "Identifiers.h"

#include "state/ModulationMatrixState.h"
#include "state/PluginState.h"

namespace
{
void setUpSlider (juce::Slider& s, juce::Slider::SliderStyle style)
{
    s.setSliderStyle (style);
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}
} // namespace

LFOComponent::LFOComponent()
{
    // The names are in the same order as the button list in the loop below, which takes them by a
    // running index; reordering one list means reordering the other.
    static const char* const toggleNames[] = { "Retrig", "Bipolar", "Sync", "Osc" };
    for (auto& lfo : lfos)
    {
        for (auto* s : { &lfo.speed, &lfo.gain, &lfo.phase, &lfo.smooth })
        {
            setUpSlider (*s, juce::Slider::RotaryVerticalDrag);
            addAndMakeVisible (s);
        }
        int n = 0;
        for (auto* b : { &lfo.retrig, &lfo.bipolar, &lfo.sync, &lfo.oscMode })
        {
            b->setButtonText (juce::translate (toggleNames[n++]));
            addAndMakeVisible (b);
        }
        // Of the four toggles this is the one the panel listens to itself, because it changes
        // which others can be used.
        lfo.oscMode.addListener (this);
        addAndMakeVisible (lfo.octave);
        addAndMakeVisible (lfo.selector);
    }
    for (int k = 0; k < numRows; ++k)
    {
        destinationButtons[k].addListener (this);
        addAndMakeVisible (destinationButtons[k]);
        setUpSlider (amountKnobs[k], juce::Slider::RotaryVerticalDrag);
        amountKnobs[k].getProperties().set ("uni", true);
        addAndMakeVisible (amountKnobs[k]);
        onOffButtons[k].addListener (this);
        addAndMakeVisible (onOffButtons[k]);
    }
    setSize (1456, 312);
}

LFOComponent::~LFOComponent() = default;

// Connects the panel to a state. The state is kept by pointer, so it must outlive the panel's use
// of it. A null dragListener is allowed and just leaves the destination buttons without one.
void LFOComponent::bindToState (tessan::PluginState& state, juce::MouseListener* dragListener)
{
    tessan::Wavetable* tables[2] = { state.getWavetable (LFO1_WAVETABLE),
                                     state.getWavetable (LFO2_WAVETABLE) };
    // Matrix rows count from 0, so the panel's rows are 8 to 15, the ones whose amount parameters
    // are named ROW9 to ROW16.
    firstRow = 8;
    sourceOffset = 2;
    for (auto& lfo : lfos)
        lfo.selector.useFileList = false;
    matrixState = state.matrixState.get();
    pluginState = &state;
    // Needs firstRow and matrixState, so it has to follow both assignments.
    updateDestinations();
    for (auto& lfo : lfos)
    {
        lfo.selector.thumbnailMenu = true;
        lfo.selector.repaint();
    }
    for (int k = 0; k < numRows; ++k)
    {
        // The button carries its matrix row as a property, so code that receives just the
        // component can tell which row it stands for.
        destinationButtons[k].getProperties().set ("Row", firstRow + k);
        if (dragListener != nullptr)
            destinationButtons[k].addMouseListener (dragListener, false);
    }
    for (int l = 0; l < 2; ++l)
    {
        lfos[l].selector.setWavetable (tables[l]);
        lfos[l].selector.state = &state;
    }
    // Rows 0 to 3 are marked with LFO1 and rows 4 to 7 with LFO2, the same split resized uses to
    // place them.
    for (int k = 0; k < numRows; ++k)
        destinationButtons[k].getProperties().set ("Source", k < 4 ? LFO1 : LFO2);

    // The column order is a contract with the bind calls below, which pick the IDs by number:
    // ids[1][4] is LFO2_PHASE and goes to the second LFO's phase knob. A swapped entry would still
    // compile but bind a control to the wrong parameter.
    static const juce::String* const ids[2][9] = {
        { &LFO1_SPEED, &LFO1_GAIN, &LFO1_RETRIG, &LFO1_BIPOLAR, &LFO1_PHASE, &LFO1_SYNC, &LFO1_OSC,
          &LFO1_OCTAVE, &LFO1_SMOOTH },
        { &LFO2_SPEED, &LFO2_GAIN, &LFO2_RETRIG, &LFO2_BIPOLAR, &LFO2_PHASE, &LFO2_SYNC, &LFO2_OSC,
          &LFO2_OCTAVE, &LFO2_SMOOTH },
    };
    for (int l = 0; l < 2; ++l)
    {
        auto& lfo = lfos[l];
        state.bind (*ids[l][0], &lfo.speed);
        state.bind (*ids[l][1], &lfo.gain);
        state.bind (*ids[l][2], &lfo.retrig);
        state.bind (*ids[l][3], &lfo.bipolar);
        state.bind (*ids[l][4], &lfo.phase);
        state.bind (*ids[l][5], &lfo.sync);
        state.bind (*ids[l][6], &lfo.oscMode);
        state.bind (*ids[l][7], &lfo.octave);
        state.bind (*ids[l][8], &lfo.smooth);
    }
    // Entry k belongs to matrix row firstRow + k: k = 0 is ROW9_AMOUNT for row 8, and k = 7 is
    // ROW16_AMOUNT for row 15.
    static const juce::String* const amountIds[numRows] = { &ROW9_AMOUNT,  &ROW10_AMOUNT, &ROW11_AMOUNT,
                                                            &ROW12_AMOUNT, &ROW13_AMOUNT, &ROW14_AMOUNT,
                                                            &ROW15_AMOUNT, &ROW16_AMOUNT };
    for (int k = 0; k < numRows; ++k)
        state.bind (*amountIds[k], &amountKnobs[k]);
}

// Refreshes the row controls from the matrix. It does nothing before bindToState has supplied one,
// and has to be called again when rows change elsewhere for the panel to show it.
void LFOComponent::updateDestinations()
{
    if (matrixState == nullptr)
        return;
    for (int k = 0; k < numRows; ++k)
    {
        auto* row = matrixState->getRow (firstRow + k);
        destinationButtons[k].setButtonText (row->destName);
        // The values come from the matrix, so no notification is sent; otherwise a refresh would
        // be handled like an edit by the user.
        amountKnobs[k].setValue (row->modAmt.load(), juce::dontSendNotification);
        onOffButtons[k].setToggleState (row->enabled, juce::dontSendNotification);
    }
}

void LFOComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.setFont (20.0f);
    g.drawText ("LFO 1", 0, 0, getWidth() / 2, 30, juce::Justification::centred);
    g.drawText ("LFO 2", getWidth() / 2, 0, getWidth() / 2, 30, juce::Justification::centred);
}

// Splits each half into a selector on the left, the controls in the middle and the four matrix
// rows on the right. At the default 1456 by 312, a half leaves 716 by 270 inside its margins: 179
// for the selector, 268 for the controls and 269 for the rows.
void LFOComponent::resized()
{
    const int half = getWidth() / 2;
    const int h = getHeight();
    for (int l = 0; l < 2; ++l)
    {
        auto& lfo = lfos[l];
        auto area = juce::Rectangle<int> (l * half, 30, half, h - 30).reduced (6);
        lfo.selector.setBounds (area.removeFromLeft (area.getWidth() / 4).reduced (4));
        auto controls = area.removeFromLeft (area.getWidth() / 2);
        auto top = controls.removeFromTop (controls.getHeight() / 2);
        // One knob width sets the columns for both the knobs and the toggles below them, so the
        // two groups line up.
        const int knob = top.getWidth() / 4;
        int n = 0;
        for (auto* s : { &lfo.speed, &lfo.gain, &lfo.phase, &lfo.smooth })
            s->setBounds (top.getX() + knob * n++, top.getY(), knob, juce::jmin (knob, top.getHeight()));
        auto buttons = controls.removeFromTop (controls.getHeight() / 2);
        n = 0;
        for (auto* b : { &lfo.retrig, &lfo.bipolar, &lfo.sync, &lfo.oscMode })
            b->setBounds (buttons.getX() + knob * n++, buttons.getY(), knob - 4, buttons.getHeight() - 4);
        lfo.octave.setBounds (controls.withWidth (knob * 2).reduced (2));
        const int rowHeight = area.getHeight() / 4;
        for (int r = 0; r < 4; ++r)
        {
            // Turns the LFO and its row into the shared index: the second LFO's third row is 1 * 4
            // + 2 = 6, matrix row 14.
            const int k = l * 4 + r;
            auto row = area.removeFromTop (rowHeight).reduced (2);
            // The two squares are cut from the right before the destination button takes what is
            // left. A row of 265 by 63 gives 63 each to the switch and the amount knob, and 139 to
            // the button.
            onOffButtons[k].setBounds (row.removeFromRight (row.getHeight()));
            amountKnobs[k].setBounds (row.removeFromRight (row.getHeight()));
            destinationButtons[k].setBounds (row);
        }
    }
}

// Handles three kinds of buttons. The oscillator toggles come first because they need no matrix
// and so also work before bindToState; the row buttons are ignored until then.
void LFOComponent::buttonClicked (juce::Button* button)
{
    for (auto& lfo : lfos)
    {
        if (button == &lfo.oscMode)
        {
            // The oscillator mode runs at audio rates: sync and retrigger mean nothing there.
            const bool oscillator = lfo.oscMode.getToggleState();
            // The two toggles are disabled but keep their values, so leaving oscillator mode
            // brings the earlier settings back into use.
            lfo.sync.setEnabled (!oscillator);
            lfo.retrig.setEnabled (!oscillator);
            return;
        }
    }
    if (matrixState == nullptr)
        return;
    for (int k = 0; k < numRows; ++k)
    {
        if (button == &onOffButtons[k])
        {
            matrixState->setRowEnabled (firstRow + k, onOffButtons[k].getToggleState());
            return;
        }
        if (button == &destinationButtons[k])
        {
            const int row = firstRow + k;
            // The choice is returned directly. A negative result leaves the row as it was, while 0
            // is a valid choice and is written like the others.
            const int chosen = openDestinationsMenu (button, matrixState->getRow (row)->dest);
            if (chosen >= 0)
            {
                // The source is looked up by the local index k, whereas the matrix calls take the
                // full row number; the two must not be mixed up.
                const int source = sourceForRow (k);
                const auto destName = matrixState->destinationNames[chosen];
                matrixState->setRow (row, source, chosen, matrixState->sourceNames[source], destName);
                // The label is set here because this path does not go through updateDestinations.
                destinationButtons[k].setButtonText (destName);
            }
            return;
        }
    }
}
