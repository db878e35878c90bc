/*
 * Runs a page with two LFO halves, pairing each control of the first with its twin in the second.
 * The constructor configures the controls, and bindToState() then connects them to parameters,
 * wavetables and eight matrix rows, four for each LFO. Clicks and slider moves arrive in shared
 * callbacks, which tell the controls apart by address and update the matrix or the wave display.
 * Choosing a wavetable copies its cycle into an editable array, and the edit callback opens an
 * editor over the whole page on that array. The matrix and state pointers are set by
 * bindToState(), and the handlers that use them do nothing while they are null.
 */
#include "pages/sound/LFOComponent.h"

#include "Identifiers.h"
#include "widgets/DestinationsMenu.h"

#include "state/FloatArrayParameter.h"
#include "state/ModulationMatrixState.h"
#include "state/PluginState.h"

#include <mutex>

namespace
{
// Shared look of the labels: centred, not editable, and set without notifying anyone. The font
// size of 24 is a default that the constructor lowers for the small captions.
void setupLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (24.0f).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

const char* const destinationTooltip =
    "Destination to route this modulator source to. Click to select from the menu or drag and drop from here "
    "to any knob. Knobs that can be dragged and dropped to will glow when hovering over them while dragging.";
const char* const amountTooltip =
    "Set the amount of this modulator to send to the destination. Negative values will invert the modulator.";
const char* const retrigTooltip =
    "Retrigger. When On the LFO will reset it's phase with every new note played. When Off the LFO is free "
    "running, meaning the phase is never reset, and will sync with the host play back position when Sync is "
    "enabled";

// A rectangle of the 1456 x 312 design scaled to the page.
juce::Rectangle<int> scaled (int width, int height, int x, int y, int w, int h)
{
    // The two axes scale separately, so the proportions follow the page. On a 728 x 156 page both
    // factors are 0.5, and the rectangle 392, 56, 200, 40 becomes 196, 28, 100, 20.
    const float sx = (float) width / 1456.0f, sy = (float) height / 312.0f;
    return { juce::roundToInt ((float) x * sx), juce::roundToInt ((float) y * sy),
             juce::roundToInt ((float) w * sx), juce::roundToInt ((float) h * sy) };
}
} // namespace

LFOComponent::LFOComponent()
{
    setupLabel (lfoLabel1, "LFO 1");
    setupLabel (lfoLabel2, "LFO 2");
    for (auto* l : { &destinationsLabel1, &destinationsLabel2 })
        setupLabel (*l, "Destinations");
    for (auto* l : { &speedLabel1, &speedLabel2 })
        setupLabel (*l, "Speed");
    for (auto* l : { &octaveLabel1, &octaveLabel2 })
        setupLabel (*l, "Octave");
    for (auto* l : { &gainLabel1, &gainLabel2 })
        setupLabel (*l, "Gain");
    for (auto* l : { &smoothLabel1, &smoothLabel2 })
        setupLabel (*l, "Smooth");
    // The knobs' captions sit in boxes 72 to 80 wide and 24 high: at 20 they
    // fit whole, neither squeezed nor cut below.
    for (auto* l : { &speedLabel1, &speedLabel2, &octaveLabel1, &octaveLabel2, &gainLabel1, &gainLabel2,
                     &smoothLabel1, &smoothLabel2 })
        l->setFont (juce::Font (20.0f).withTypefaceStyle ("Regular"));

    for (auto* box : { &octaveBox1, &octaveBox2 })
    {
        // The ids run from the highest octave to the lowest, so the id is 3 minus the octave: "+2"
        // is 1, "0" is 3 and "-2" is 5.
        box->addItem ("+2", 1);
        box->addItem ("+1", 2);
        box->addItem ("0", 3);
        box->addItem ("-1", 4);
        box->addItem ("-2", 5);
        box->setEditableText (false);
        box->setJustificationType (juce::Justification::centredLeft);
        box->setTextWhenNothingSelected ({});
        box->setTextWhenNoChoicesAvailable ("(no choices)");
        box->addListener (this);
    }

    for (int k = 0; k < numRows; ++k)
    {
        auto& b = destinationButtons[k];
        b.setTooltip (destinationTooltip);
        b.addListener (this);

        auto& amount = amountSliders[k];
        // An interval of 0 makes the slider continuous, without steps.
        amount.setRange (0.0, 10.0, 0.0);
        amount.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        amount.setTextBoxStyle (juce::Slider::NoTextBox, true, 80, 20);
        amount.getProperties().set ("uni", true);
        amount.setTooltip (amountTooltip);
        amount.addListener (this);

        rowSwitches[k].addListener (this);
    }

    for (auto* s : { &phaseSlider1, &phaseSlider2 })
    {
        s->setRange (0.0, 10.0, 0.0);
        s->setSliderStyle (juce::Slider::LinearBar);
        s->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        s->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::grey);
        s->addListener (this);
    }
    for (auto* s : { &smoothKnob1, &smoothKnob2 })
        s->addListener (this);

    for (auto* b : { &retrigButton1, &retrigButton2 })
        b->setTooltip (retrigTooltip);
    // One callback serves these buttons and the row buttons above; buttonClicked() sorts them out
    // by address.
    for (auto* b : { &oscModeButton1, &oscModeButton2, &retrigButton1, &retrigButton2, &bipolarButton1,
                     &bipolarButton2, &syncButton1, &syncButton2 })
        b->addListener (this);

    for (auto* selector : { &waveSelector1, &waveSelector2 })
    {
        // Through this list the selectors reach editClicked() and wavetableChanged(). The
        // destructor takes the page out again.
        selector->editListeners.add (this);
        selector->darkenOnHover = false;
        selector->menuItemWidth = 150.0f;
        selector->menuItemHeight = 75.0f;
        selector->smoothCurve = true;
    }

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &oscModeButton1,     &oscModeButton2, &lfoLabel1,     &lfoLabel2,     &destinationsLabel1,
             &destinationsLabel2, &waveSelector1,  &waveSelector2, &phaseSlider1,  &phaseSlider2,
             &speedKnob1,         &speedKnob2,     &octaveBox1,    &octaveBox2,    &gainKnob1,
             &gainKnob2,          &smoothKnob1,    &smoothKnob2,   &retrigButton1, &retrigButton2,
             &bipolarButton1,     &bipolarButton2, &speedLabel1,   &speedLabel2,   &octaveLabel1,
             &octaveLabel2,       &gainLabel1,     &gainLabel2,    &smoothLabel1,  &smoothLabel2,
             &syncButton1,        &syncButton2 })
        addAndMakeVisible (c);
    for (int k = 0; k < numRows; ++k)
    {
        addAndMakeVisible (destinationButtons[k]);
        addAndMakeVisible (amountSliders[k]);
        addAndMakeVisible (rowSwitches[k]);
    }

    // The change from an empty size makes JUCE call resized() here. There is no editor yet, which
    // is why resized() tests for one.
    setSize (1456, 312);
}

LFOComponent::~LFOComponent()
{
    // The selectors are members and are destroyed after this body, so their lists must not keep a
    // pointer to a page that is already partly gone.
    for (auto* selector : { &waveSelector1, &waveSelector2 })
        selector->editListeners.remove (this);
}

//==============================================================================
void LFOComponent::bindToState (tessan::PluginState& state, juce::MouseListener* dragListener)
{
    // Matrix rows count from 0, so the page covers rows 8 to 15: 8 to 11 for the first LFO and 12
    // to 15 for the second.
    firstRow = 8;
    sourceOffset = 2;
    for (auto* selector : { &waveSelector1, &waveSelector2 })
        selector->useFileList = false;
    // These pointers have to be set before updateDestinations(), which returns at once when the
    // matrix is null.
    matrixState = state.matrixState.get();
    pluginState = &state;
    updateDestinations();
    for (auto* selector : { &waveSelector1, &waveSelector2 })
    {
        selector->thumbnailMenu = true;
        selector->repaint();
    }

    for (int k = 0; k < numRows; ++k)
    {
        auto& b = destinationButtons[k];
        // The properties let code that sees only the button, such as the drag listener, find its
        // matrix row and source. Button 5, for example, carries row 13 and LFO2.
        b.getProperties().set ("Row", firstRow + k);
        b.getProperties().set ("Source", k < 4 ? LFO1 : LFO2);
        // The false limits the listener to events on the button itself, leaving out any children.
        // The button does not own the listener.
        if (dragListener != nullptr)
            b.addMouseListener (dragListener, false);
    }

    waveSelector1.setWavetable (state.getWavetable (LFO1_WAVETABLE));
    waveSelector2.setWavetable (state.getWavetable (LFO2_WAVETABLE));
    waveSelector1.state = &state;
    waveSelector2.state = &state;

    state.bind (LFO1_OSC, &oscModeButton1);
    state.bind (LFO2_OSC, &oscModeButton2);
    state.bind (LFO1_PHASE, &phaseSlider1);
    state.bind (LFO2_PHASE, &phaseSlider2);
    state.bind (LFO1_SPEED, &speedKnob1);
    state.bind (LFO2_SPEED, &speedKnob2);
    state.bind (LFO1_OCTAVE, &octaveBox1);
    state.bind (LFO2_OCTAVE, &octaveBox2);
    state.bind (LFO1_GAIN, &gainKnob1);
    state.bind (LFO2_GAIN, &gainKnob2);
    state.bind (LFO1_SMOOTH, &smoothKnob1);
    state.bind (LFO2_SMOOTH, &smoothKnob2);
    state.bind (LFO1_RETRIG, &retrigButton1);
    state.bind (LFO2_RETRIG, &retrigButton2);
    state.bind (LFO1_BIPOLAR, &bipolarButton1);
    state.bind (LFO2_BIPOLAR, &bipolarButton2);
    state.bind (LFO1_SYNC, &syncButton1);
    state.bind (LFO2_SYNC, &syncButton2);
    // The parameter names count rows from 1 while the matrix counts from 0, so ROW9_AMOUNT belongs
    // to row 8, the page's first. The order here must follow the order of the sliders.
    static const juce::String* const amountIds[numRows] = { &ROW9_AMOUNT,  &ROW10_AMOUNT, &ROW11_AMOUNT,
                                                            &ROW12_AMOUNT, &ROW13_AMOUNT, &ROW14_AMOUNT,
                                                            &ROW15_AMOUNT, &ROW16_AMOUNT };
    for (int k = 0; k < numRows; ++k)
        state.bind (*amountIds[k], &amountSliders[k]);
}

// Copies the matrix rows into the page's buttons, sliders and switches. It can be called again
// whenever the rows have changed elsewhere, and before binding it does nothing.
void LFOComponent::updateDestinations()
{
    if (matrixState == nullptr)
        return;
    for (int k = 0; k < numRows; ++k)
    {
        auto* row = matrixState->getRow (firstRow + k);
        if (row == nullptr)
            continue;
        // Comparing first avoids a repaint for rows whose destination is unchanged.
        if (destinationButtons[k].getButtonText() != row->destName)
        {
            destinationButtons[k].setButtonText (row->destName);
            destinationButtons[k].repaint();
        }
        // The amount and the switch are set silently, since a notification would run this page's
        // own handlers and write the values just read back into the matrix.
        amountSliders[k].setValue (row->modAmt.load(), juce::dontSendNotification);
        rowSwitches[k].setToggleState (row->enabled, juce::dontSendNotification);
    }
}

//==============================================================================
void LFOComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentBlack);
}

void LFOComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    // One entry places a control and its twin, which share y, width and height. The second x is
    // the first plus 736, except for the "Smooth" captions at 188 and 928.
    struct Place
    {
        juce::Component* first;
        juce::Component* second;
        int x1, x2, y, w, h;
    };
    // The speed knob and the octave box overlap on purpose, as do their captions at the same
    // place: showOscillatorMode() shows one set and hides the other.
    const Place places[] = {
        { &oscModeButton1, &oscModeButton2, 30, 766, 24, 104, 32 },
        { &waveSelector1, &waveSelector2, 32, 768, 56, 334, 88 },
        { &phaseSlider1, &phaseSlider2, 32, 768, 144, 334, 16 },
        { &speedKnob1, &speedKnob2, 40, 776, 168, 56, 56 },
        { &octaveBox1, &octaveBox2, 40, 776, 184, 56, 32 },
        { &gainKnob1, &gainKnob2, 120, 856, 168, 56, 56 },
        { &smoothKnob1, &smoothKnob2, 200, 936, 168, 56, 56 },
        { &retrigButton1, &retrigButton2, 280, 1016, 168, 88, 32 },
        { &bipolarButton1, &bipolarButton2, 280, 1016, 216, 88, 32 },
        { &speedLabel1, &speedLabel2, 32, 768, 224, 72, 24 },
        { &octaveLabel1, &octaveLabel2, 32, 768, 224, 72, 24 },
        { &gainLabel1, &gainLabel2, 112, 848, 224, 72, 24 },
        { &smoothLabel1, &smoothLabel2, 188, 928, 224, 80, 24 },
        { &syncButton1, &syncButton2, 32, 768, 258, 80, 32 },
    };
    for (const auto& p : places)
    {
        p.first->setBounds (scaled (W, H, p.x1, p.y, p.w, p.h));
        p.second->setBounds (scaled (W, H, p.x2, p.y, p.w, p.h));
    }
    // The title and caption rectangles differ between the halves.
    lfoLabel1.setBounds (scaled (W, H, 160, 24, 88, 22));
    lfoLabel2.setBounds (scaled (W, H, 888, 24, 112, 22));
    destinationsLabel1.setBounds (scaled (W, H, 384, 24, 216, 25));
    destinationsLabel2.setBounds (scaled (W, H, 1120, 24, 208, 25));

    for (int k = 0; k < numRows; ++k)
    {
        const bool second = k >= 4;
        // The rows are 56 apart and start again in the second half: k = 5 gives 5 % 4 = 1 and y =
        // 112. The amount slider is 55 high against the button's 40, so starting 8 higher centres
        // the two on each other to within half a unit.
        const int y = 56 + 56 * (k % 4);
        destinationButtons[k].setBounds (scaled (W, H, second ? 1128 : 392, y, 200, 40));
        amountSliders[k].setBounds (scaled (W, H, second ? 1336 : 600, y - 8, 55, 55));
        rowSwitches[k].setBounds (scaled (W, H, second ? 1392 : 656, y, 40, 40));
    }

    // An open editor covers the whole page and has to follow its size.
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

//==============================================================================
void LFOComponent::showOscillatorMode (int lfo, bool oscillatorMode)
{
    // Swaps the controls in the shared space of one half: speed and sync show when the mode is
    // off, the octave box when it is on. Here 0 means the first LFO and any other number the
    // second. Only visibility changes, so the hidden controls keep their values.
    auto& speedLabel = lfo == 0 ? speedLabel1 : speedLabel2;
    auto& speedKnob = lfo == 0 ? speedKnob1 : speedKnob2;
    auto& syncButton = lfo == 0 ? syncButton1 : syncButton2;
    auto& octaveBox = lfo == 0 ? octaveBox1 : octaveBox2;
    auto& octaveLabel = lfo == 0 ? octaveLabel1 : octaveLabel2;
    speedLabel.setVisible (!oscillatorMode);
    speedKnob.setVisible (!oscillatorMode);
    syncButton.setVisible (!oscillatorMode);
    octaveBox.setVisible (oscillatorMode);
    octaveLabel.setVisible (oscillatorMode);
}

void LFOComponent::buttonClicked (juce::Button* button)
{
    // The loop looks for a destination button first. A match ends in a return, so a click on one
    // never reaches the tests further down.
    for (int k = 0; k < numRows; ++k)
    {
        if (button != &destinationButtons[k])
            continue;
        if (matrixState != nullptr)
        {
            const int row = firstRow + k;
            const int chosen = openDestinationsMenu (button, matrixState->getRow (row)->dest);
            // A result of -1 means that no destination was chosen, and the row stays as it is.
            if (chosen != -1)
            {
                // This takes the page's own row number, 0 to 7, and not the matrix row used in the
                // calls around it.
                const int source = sourceForRow (k);
                const auto destName = matrixState->destinationNames[chosen];
                matrixState->setRow (row, source, chosen, matrixState->sourceNames[source], destName);
                if (destinationButtons[k].getButtonText() != destName)
                    destinationButtons[k].setButtonText (destName);
            }
        }
        button->repaint();
        return;
    }

    // These four are bound to their parameters in bindToState() and change nothing else on the
    // page, so a click needs no further work.
    if (button == &retrigButton1 || button == &retrigButton2 || button == &syncButton1 ||
        button == &syncButton2)
        return;

    if (button == &bipolarButton1 || button == &bipolarButton2)
    {
        // The display draws its centre line while the LFO is bipolar.
        auto& selector = button == &bipolarButton1 ? waveSelector1 : waveSelector2;
        selector.showCentreLine = button->getToggleState();
        selector.repaint();
        return;
    }

    if (button == &oscModeButton1 || button == &oscModeButton2)
    {
        showOscillatorMode (button == &oscModeButton1 ? 0 : 1, button->getToggleState());
        return;
    }

    for (int k = 0; k < numRows; ++k)
        if (button == &rowSwitches[k])
        {
            // The row switches have no binding in bindToState(), so this call is what carries a
            // click into the matrix.
            if (matrixState != nullptr)
                matrixState->setRowEnabled (firstRow + k, rowSwitches[k].getToggleState());
            return;
        }

    button->repaint();
}

void LFOComponent::sliderValueChanged (juce::Slider* slider)
{
    for (int k = 0; k < numRows; ++k)
        if (slider == &amountSliders[k])
        {
            // The row's amount is written directly through its atomic store, matching the load in
            // updateDestinations().
            if (matrixState != nullptr)
                if (auto* row = matrixState->getRow (firstRow + k))
                    row->modAmt.store ((float) slider->getValue());
            return;
        }

    if (slider == &phaseSlider1 || slider == &phaseSlider2)
    {
        auto& selector = slider == &phaseSlider1 ? waveSelector1 : waveSelector2;
        // This updates the drawing only; the phase parameter is bound to the same slider
        // separately.
        selector.phase = (float) slider->getValue();
        selector.repaint();
    }
    else if (slider == &smoothKnob1 || slider == &smoothKnob2)
    {
        auto& selector = slider == &smoothKnob1 ? waveSelector1 : waveSelector2;
        // The display's scale runs opposite to the knob's: a knob value of 0.25 gives 0.75, and 0
        // gives 1.
        selector.curveSmoothing = 1.0f - (float) slider->getValue();
        selector.repaint();
    }
}

//==============================================================================
namespace
{
// Names the state entries behind one LFO's editable waveform: the array with its samples, the flag
// telling whether it was edited, and the editor's title. The ids are pointed to and not copied,
// and a null array means that the table belongs to neither LFO.
struct EditTarget
{
    const juce::String* array = nullptr;
    const juce::String* flag = nullptr;
    const char* title = "";
};

EditTarget editTargetFor (const tessan::Wavetable& table)
{
    // The choice depends on the table's name and not on which selector called, so a table under
    // another name gets the empty target and both callbacks then return early.
    if (table.name == LFO1_WAVETABLE)
        return { &LFO1_EDIT_WAVEFORM, &LFO1_WAS_EDITED, "LFO 1" };
    if (table.name == LFO2_WAVETABLE)
        return { &LFO2_EDIT_WAVEFORM, &LFO2_WAS_EDITED, "LFO 2" };
    return {};
}

// Resamples the table's cycle into the array, under the array's lock.
void resampleInto (tessan::FloatArrayParameter& array, tessan::Wavetable& table)
{
    // Without source data the array keeps its contents and its listeners hear nothing.
    if (table.data == nullptr)
        return;
    {
        // The inner block ends the lock before notifyListeners(), so the listeners are not called
        // while this function holds it. Keep the notification outside the braces.
        const std::lock_guard<std::recursive_mutex> guard (array.getLock());
        table.copyWavetable (array.getData(), array.getSize(), table.data, table.size);
    }
    array.notifyListeners();
}
} // namespace

void LFOComponent::editClicked (tessan::WaveDisplaySelector* selector)
{
    // Every lookup is checked before anything is changed, so a failed one leaves the array and any
    // open editor as they were.
    if (selector == nullptr || selector->wavetable == nullptr || pluginState == nullptr)
        return;
    auto* table = selector->wavetable;
    const auto target = editTargetFor (*table);
    if (target.array == nullptr)
        return;
    auto* array = pluginState->getFloatArray (*target.array);
    if (array == nullptr)
        return;

    auto* flag = pluginState->getStringParameter (*target.flag);
    // The array is filled from the table only when the flag is missing or "0". Any other value
    // means that the waveform was edited, and copying the table would wipe out that work.
    if (flag == nullptr || flag->value == "0")
        resampleInto (*array, *table);

    // Assigning the new editor deletes the previous one, so at most one is open. The array and the
    // table are passed as plain pointers and must outlive the editor.
    editor = std::make_unique<LFOEditor> (array, table, target.title);
    addAndMakeVisible (*editor);
    editor->toFront (false);
    // Adding the editor does not lay out the page, so the first bounds are set here; later changes
    // of size go through resized().
    editor->setBounds (0, 0, getWidth(), getHeight());
    // The editor and its drawing each hold their own state pointer, so both have to be set.
    editor->pluginState = pluginState;
    editor->drawing.pluginState = pluginState;
    repaint();
}

void LFOComponent::wavetableChanged (tessan::WaveDisplaySelector* selector)
{
    if (selector == nullptr || selector->wavetable == nullptr || pluginState == nullptr)
        return;
    const auto target = editTargetFor (*selector->wavetable);
    if (target.array == nullptr)
        return;
    // Unlike editClicked(), this does not look at the edited flag: a newly chosen table replaces
    // whatever the array held, a drawn waveform included.
    if (auto* array = pluginState->getFloatArray (*target.array))
        resampleInto (*array, *selector->wavetable);
    // An editor that is already open stays open and only redraws, since the array it works on has
    // been refilled in place.
    if (editor != nullptr)
        editor->drawing.repaint();
}
