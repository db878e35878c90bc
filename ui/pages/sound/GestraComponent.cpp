/*
 * Connects four expression slots to the plugin state and keeps the controls and the state in step.
 * bindPluginState() creates the children, so until it has run the page is empty and the other
 * methods find nothing to work on. After that, a source choice goes to a string parameter and to
 * the slot's shape, and a destination choice goes to a matrix row. A change of the MPE parameter
 * rebuilds the source list. The slot number, 0 to 3, ties the arrays together: slot k owns entry k
 * of the editors, boxes and toggles, and destination buttons 4k to 4k + 3.
 */
#include "pages/sound/GestraComponent.h"

#include "Identifiers.h"
#include "widgets/DestinationsMenu.h"

#include "state/EnvelopeStages.h"
#include "state/ModulationMatrixState.h"
#include "state/PluginState.h"
#include "state/ZelAudioProcessor.h"

namespace
{
// The slot is used as an index without a check, so callers must pass 0 to 3. The same holds for
// the two lookups below.
const juce::String& sourceParameterOf (int slot)
{
    static const juce::String* const ids[] = { &EXPRESSION1_SOURCE, &EXPRESSION2_SOURCE, &EXPRESSION3_SOURCE,
                                               &EXPRESSION4_SOURCE };
    return *ids[slot];
}

const juce::String& shapeOf (int slot)
{
    static const juce::String* const ids[] = { &EXPRESSION1_SHAPE, &EXPRESSION2_SHAPE, &EXPRESSION3_SHAPE,
                                               &EXPRESSION4_SHAPE };
    return *ids[slot];
}

const juce::String& modulationSourceOf (int slot)
{
    static const juce::String* const ids[] = { &EXPRESSION1, &EXPRESSION2, &EXPRESSION3, &EXPRESSION4 };
    return *ids[slot];
}

// The matrix source ids by the name a control carries in "Source".
int sourceIdOf (const juce::String& name)
{
    // The position in this list is the id, so the order must agree with the matrix's own source
    // names. The empty name gives 0, EXPRESSION1 gives 5, and a name that is not listed gives -1.
    const juce::StringArray names (juce::StringArray{ "", ADSR_ENV1, ADSR_ENV2, LFO1, LFO2, EXPRESSION1,
                                                      EXPRESSION2, EXPRESSION3, EXPRESSION4 });
    return names.indexOf (name);
}

// Turns fractions of the component's size into pixels, rounding each number by itself. At a width
// of 1165, x = 0.02 gives 23 and w = 0.23 gives 268.
juce::Rectangle<int> fraction (const juce::Component& c, float x, float y, float w, float h)
{
    const float W = (float) c.getWidth(), H = (float) c.getHeight();
    return { juce::roundToInt (x * W), juce::roundToInt (y * H), juce::roundToInt (w * W),
             juce::roundToInt (h * H) };
}
} // namespace

GestraComponent::GestraComponent() = default;

GestraComponent::~GestraComponent()
{
    // The pointer is null when the page was never bound or the state has no such parameter.
    // Otherwise the parameter must still exist at this point.
    if (mpeMode != nullptr)
        mpeMode->removeListener (this);
}

void GestraComponent::createSourceList (bool mpe)
{
    // The order matters because comboBoxChanged() stores an item's index as the shape's source.
    // The MPE entries come last, at 5 to 9, so 0 to 4 mean the same in both modes.
    sourceList.clear();
    sourceList.addArray (
        { "---", "Velocity", "Pressure (After Touch)", "Modulation Wheel", "Keyboard Tracking" });
    if (mpe)
        sourceList.addArray ({ "MPE Slide (CC 74)", "MPE Glide (Pitch bend)", "MPE Lift (Note Off Velocity)",
                               "MPE Strike (Velocity)", "MPE Press (After touch)" });
}

void GestraComponent::fillBox (juce::ComboBox& box)
{
    // Item ids start at 1 because a JUCE combo box keeps 0 for "nothing selected"; the item index
    // is the id minus 1.
    box.addItemList (sourceList, 1);
}

void GestraComponent::bindPluginState (tessan::PluginState& stateToUse)
{
    // Call this once: the arrays below are appended to and never emptied, so a second call would
    // add a second set of controls.
    state = &stateToUse;
    matrix = stateToUse.matrixState.get();

    for (int k = 0; k < numSlots; ++k)
    {
        auto* shape = stateToUse.getEnvelope (shapeOf (k));
        auto* editor = shape != nullptr ? new ExpressionEnvelope (shape) : nullptr;
        // A null is added too, so that an editor's index stays equal to its slot.
        envelopeEditors.add (editor);
        if (editor != nullptr)
        {
            // The lock is handed over before the timer starts, so the first tick already finds it.
            editor->audioLock = &stateToUse.getProcessor().getCallbackLock();
            editor->startTimer (100);
            addAndMakeVisible (editor);
        }
    }
    for (int k = 0; k < numSlots; ++k)
        if (auto* editor = envelopeEditors[k])
            editor->number = k + 1;

    mpeMode = stateToUse.getParameter (MPE_MODE);
    if (mpeMode != nullptr)
        mpeMode->addListener (this);
    // The list has to be ready before the boxes are made, since fillBox() copies it into each one.
    createSourceList (mpeMode != nullptr && mpeMode->getValue() != 0.0f);

    for (int k = 0; k < numSlots; ++k)
    {
        auto* box = sourceBoxes.add (new tessan::ZelComboBox (false));
        fillBox (*box);
        addAndMakeVisible (box);
    }
    for (int k = 0; k < numSlots; ++k)
    {
        auto* toggle = destToggles.add (new tessan::ImageToggleButton());
        toggle->setButtonText ("Dest");
        toggle->addListener (this);
        addAndMakeVisible (toggle);
    }
    for (auto* box : sourceBoxes)
        box->addListener (this);
    // These start hidden; a slot's "Dest" toggle shows its four in place of the editor.
    for (int i = 0; i < numSlots * 4; ++i)
        addChildComponent (destinationButtons.add (new juce::TextButton()));

    for (int k = 0; k < numSlots; ++k)
    {
        destToggles[k]->getProperties().set ("Row", 100 + 4 * k);
        destToggles[k]->getProperties().set ("Source", modulationSourceOf (k));
    }
    for (int i = 0; i < destinationButtons.size(); ++i)
    {
        // Button 5, for example, gets row 21 and, as 5 / 4 is 1, the source EXPRESSION2.
        // buttonClicked() reads both properties back.
        destinationButtons[i]->getProperties().set ("Row", firstRow + i);
        destinationButtons[i]->getProperties().set ("Source", modulationSourceOf (i / 4));
        destinationButtons[i]->addListener (this);
    }

    updateMatrixRows();
    setSize (1165, 220);
}

void GestraComponent::updateMatrixRows()
{
    if (state == nullptr)
        return;
    for (int k = 0; k < sourceBoxes.size(); ++k)
    {
        auto* parameter = state->getStringParameter (sourceParameterOf (k));
        // The notification reaches comboBoxChanged() later, from the message loop, and that is how
        // a restored text also sets the shape's source index.
        sourceBoxes[k]->setText (parameter != nullptr ? parameter->value : juce::String(),
                                 juce::sendNotificationAsync);
    }
    if (matrix != nullptr)
        for (int i = 0; i < destinationButtons.size(); ++i)
            destinationButtons[i]->setButtonText (matrix->getRow (firstRow + i)->destName);
}

void GestraComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentBlack);
}

void GestraComponent::resized()
{
    static const float slotX[numSlots] = { 0.02f, 0.26f, 0.51f, 0.75f };
    static const float toggleX[numSlots] = { 0.202f, 0.442f, 0.692f, 0.932f };
    static const float buttonY[4] = { 0.04f, 0.22f, 0.40f, 0.58f };
    for (int k = 0; k < numSlots; ++k)
    {
        // OwnedArray returns null for an index outside its range, so a layout before binding
        // passes through here without touching anything.
        if (auto* editor = envelopeEditors[k])
            editor->setBounds (fraction (*this, slotX[k], 0.04f, 0.23f, 0.79f));
        for (int b = 0; b < 4; ++b)
            if (auto* button = destinationButtons[k * 4 + b])
                button->setBounds (fraction (*this, slotX[k], buttonY[b], 0.23f, 0.15f));
        if (auto* box = sourceBoxes[k])
            box->setBounds (fraction (*this, slotX[k], 0.84f, 0.18f, 0.13f));
        if (auto* toggle = destToggles[k])
            toggle->setBounds (fraction (*this, toggleX[k], 0.84f, 0.05f, 0.13f));
    }
}

void GestraComponent::buttonClicked (juce::Button* button)
{
    int slot = -1;
    for (int k = 0; k < destToggles.size(); ++k)
        if (destToggles[k] == button)
            slot = k;
    if (slot >= 0)
    {
        const bool showRows = button->getToggleState();
        if (auto* editor = envelopeEditors[slot])
            editor->setVisible (!showRows);
        for (int b = 0; b < 4; ++b)
            destinationButtons[slot * 4 + b]->setVisible (showRows);
        return;
    }

    // Only buttons from this array carry a matrix row that may be edited here.
    bool isDestinationButton = false;
    for (auto* b : destinationButtons)
        isDestinationButton = isDestinationButton || b == button;
    if (!isDestinationButton || matrix == nullptr)
        return;

    const int row = (int) button->getProperties()["Row"];
    if (!juce::isPositiveAndBelow (row, matrix->getNumRows()))
        return;
    const int chosen = openDestinationsMenu (button, matrix->getRow (row)->dest);
    // A negative result leaves the row and the button's text as they were.
    if (chosen >= 0)
    {
        const int source = sourceIdOf (button->getProperties()["Source"].toString());
        const auto destName = matrix->destinationNames[chosen];
        matrix->setRow (row, source, chosen, matrix->sourceNames[source], destName);
        button->setButtonText (destName);
    }
    button->repaint();
}

void GestraComponent::parameterChanged (tessan::ZelAudioParameter& parameter)
{
    // bindPluginState() registers this listener before it makes the boxes, so a call may come
    // while there are none.
    if (sourceBoxes.isEmpty() || state == nullptr)
        return;
    createSourceList (parameter.getValue() != 0.0f);
    for (int k = 0; k < sourceBoxes.size(); ++k)
    {
        auto* box = sourceBoxes[k];
        box->clear (juce::dontSendNotification);
        fillBox (*box);
        auto* text = state->getStringParameter (sourceParameterOf (k));
        // The stored text is put back silently, so the shape keeps its source. With MPE off, a
        // stored MPE name matches no item: it is still displayed, but no item is selected.
        box->setText (text != nullptr ? text->value : juce::String(), juce::dontSendNotification);
    }
}

void GestraComponent::comboBoxChanged (juce::ComboBox* box)
{
    int slot = -1;
    for (int k = 0; k < sourceBoxes.size(); ++k)
        if (sourceBoxes[k] == box)
            slot = k;
    if (slot < 0 || state == nullptr)
        return;
    // The index is -1 when the text matches no item, and then neither the parameter nor the shape
    // is changed.
    const int index = box->getSelectedItemIndex();
    if (index < 0)
        return;

    // The voices read the shape's source during a block: change it between blocks.
    const juce::ScopedLock lock (state->getProcessor().getCallbackLock());
    // The text is what the page reads back later, while the shape takes the index: "Modulation
    // Wheel" is stored as text and as source 3.
    state->setStringParameter (sourceParameterOf (slot), box->getText());
    if (auto* shape = state->getEnvelope (shapeOf (slot)))
        shape->source = index;
}
