/*
 * Shows the sliders of two envelopes and eight modulation rows, and keeps those rows in step with
 * the matrix. The constructor builds and sizes the controls, but the rows reach no data until
 * bindToState stores the matrix pointer; until then the callbacks return at once. After that,
 * edits go to matrix row firstRow + k, and updateDestinations carries values the other way. The
 * matrix is borrowed, so the state given to bindToState must outlive the callbacks of this
 * component.
 */
#include "pages/sound/EnvComponent.h"

#include "widgets/CaptionFit.h"

#include "Identifiers.h"
#include "widgets/DestinationsMenu.h"

#include "state/ModulationMatrixState.h"
#include "state/PluginState.h"

namespace
{
// The text is also the lookup key: translate returns it unchanged when the active language has no
// entry for it.
void setupCaption (juce::Label& label, const juce::String& text)
{
    label.setText (juce::translate (text), juce::dontSendNotification);
    label.setFont (juce::Font (25.0f).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
}

// Bounds as fractions of the page, each product rounded on its own.
juce::Rectangle<int> fraction (int w, int h, float x, float y, float fw, float fh)
{
    // The position and the size are rounded separately, so a right or bottom edge can differ by a
    // pixel from the rounded sum.
    const float W = (float) w, H = (float) h;
    return { juce::roundToInt (x * W), juce::roundToInt (y * H), juce::roundToInt (fw * W),
             juce::roundToInt (fh * H) };
}

const char* const destinationTooltip =
    "Destination to route this modulator source to. Click to select from the menu or drag and drop from here "
    "to "
    "any knob. Knobs that can be dragged and dropped to will glow when hovering over them while dragging.";
const char* const amountTooltip =
    "Set the amount of this modulator to send to the destination. Negative values will invert the modulator.";
} // namespace

EnvComponent::EnvComponent()
{
    // Same interleaved order as the sliders, index s * 2 + e: entry 5 is sustain (s = 2) of the
    // second envelope (e = 1).
    static const char* const captions[] = { "Att", "Att", "Dec", "Dec", "Sus", "Sus", "Rel", "Rel" };
    for (int i = 0; i < 8; ++i)
    {
        auto& s = envelopeSliders[i];
        // An interval of 0 leaves the value continuous, with no snapping.
        s.setRange (0.0, 10.0, 0.0);
        s.setSliderStyle (juce::Slider::LinearBarVertical);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        s.addListener (this);
        addAndMakeVisible (s);

        setupCaption (envelopeCaptions[i], captions[i]);
        addAndMakeVisible (envelopeCaptions[i]);
    }
    for (int e = 0; e < 2; ++e)
    {
        setupCaption (destinationsCaptions[e], "Destinations");
        addAndMakeVisible (destinationsCaptions[e]);
        setupCaption (titles[e], e == 0 ? "ADSR 1" : "ADSR 2");
        addAndMakeVisible (titles[e]);
    }
    for (int k = 0; k < numRows; ++k)
    {
        auto& b = destinationButtons[k];
        b.addListener (this);
        b.setTooltip (destinationTooltip);
        addAndMakeVisible (b);

        auto& knob = amountKnobs[k];
        knob.setRange (0.0, 10.0, 0.0);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        knob.addListener (this);
        knob.getProperties().set ("uni", true);
        knob.setTooltip (amountTooltip);
        addAndMakeVisible (knob);

        onOffButtons[k].addListener (this);
        addAndMakeVisible (onOffButtons[k]);
    }
    // Stays last: growing from the empty size calls resized, which lays out the children set up
    // above.
    setSize (1456, 312);
}

EnvComponent::~EnvComponent() = default;

void EnvComponent::bindToState (tessan::PluginState& state, juce::MouseListener* dragListener)
{
    static const juce::String* const ids[2][4] = {
        { &ENV1_ATTACK, &ENV1_DECAY, &ENV1_SUSTAIN, &ENV1_RELEASE },
        { &ENV2_ATTACK, &ENV2_DECAY, &ENV2_SUSTAIN, &ENV2_RELEASE },
    };
    // The IDs are grouped by envelope while the sliders are stored interleaved; envelopeSlider
    // converts between the two orders.
    for (int e = 0; e < 2; ++e)
        for (int s = 0; s < 4; ++s)
            state.bind (*ids[e][s], &envelopeSlider (e, s));
    static const juce::String* const amountIds[numRows] = { &ROW1_AMOUNT, &ROW2_AMOUNT, &ROW3_AMOUNT,
                                                            &ROW4_AMOUNT, &ROW5_AMOUNT, &ROW6_AMOUNT,
                                                            &ROW7_AMOUNT, &ROW8_AMOUNT };
    for (int k = 0; k < numRows; ++k)
        state.bind (*amountIds[k], &amountKnobs[k]);

    firstRow = 0;
    sourceOffset = 0;
    // Must be set before updateDestinations, which does nothing while this pointer is null.
    matrixState = state.matrixState.get();
    pluginState = &state;
    updateDestinations();

    for (int k = 0; k < numRows; ++k)
    {
        auto& b = destinationButtons[k];
        // Holds the matrix row, not the button index; the two agree while firstRow is 0.
        b.getProperties().set ("Row", firstRow + k);
        if (dragListener != nullptr)
            b.addMouseListener (dragListener, false);
        b.getProperties().set ("Source", k < 4 ? ADSR_ENV1 : ADSR_ENV2);
    }
}

// Here the matrix leads and the widgets follow. dontSendNotification keeps a refreshed amount from
// coming back through sliderValueChanged as if the user had moved the knob. Nothing in this class
// watches the matrix, so a change of destination or switch made elsewhere shows after the next
// call.
void EnvComponent::updateDestinations()
{
    if (matrixState == nullptr)
        return;
    for (int k = 0; k < numRows; ++k)
    {
        auto* row = matrixState->getRow (firstRow + k);
        destinationButtons[k].setButtonText (row->destName);
        amountKnobs[k].setValue (row->modAmt.load(), juce::dontSendNotification);
        onOffButtons[k].setToggleState (row->enabled, juce::dontSendNotification);
    }
}

void EnvComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // At the built size of 1456 x 312 the first slider lands at x = 0.0385 * 1456 = 56 and y =
    // 0.1795 * 312 = 56, and is 32 wide and 176 high.
    static const float sliderX[2][4] = { { 0.0385f, 0.0714f, 0.1099f, 0.1484f },
                                         { 0.5055f, 0.544f, 0.5824f, 0.6209f } };
    for (int e = 0; e < 2; ++e)
        for (int s = 0; s < 4; ++s)
            envelopeSlider (e, s).setBounds (fraction (w, h, sliderX[e][s], 0.1795f, 0.022f, 0.5641f));

    envelopeCaption (0, 0).setBounds (fraction (w, h, 0.0385f, 0.7692f, 0.0275f, 0.0769f));
    envelopeCaption (0, 1).setBounds (fraction (w, h, 0.0659f, 0.7692f, 0.0385f, 0.0769f));
    envelopeCaption (0, 2).setBounds (fraction (w, h, 0.1044f, 0.7692f, 0.033f, 0.0769f));
    envelopeCaption (0, 3).setBounds (fraction (w, h, 0.1429f, 0.7692f, 0.033f, 0.0769f));
    static const float caption2X[4] = { 0.5f, 0.5385f, 0.5769f, 0.6154f };
    for (int s = 0; s < 4; ++s)
        envelopeCaption (1, s).setBounds (fraction (w, h, caption2X[s], 0.7692f, 0.033f, 0.0769f));

    // Has to follow the setBounds calls above, which would otherwise overwrite the adjusted
    // bounds.
    for (auto& caption : envelopeCaptions)
        CaptionFit::widenToText (caption);

    titles[0].setBounds (fraction (w, h, 0.055f, 0.0513f, 0.1044f, 0.0769f));
    titles[1].setBounds (fraction (w, h, 0.522f, 0.0513f, 0.1044f, 0.0769f));
    destinationsCaptions[0].setBounds (fraction (w, h, 0.2253f, 0.0513f, 0.1429f, 0.0769f));
    destinationsCaptions[1].setBounds (fraction (w, h, 0.7143f, 0.0513f, 0.1429f, 0.0769f));

    static const float rowY[4] = { 0.1795f, 0.359f, 0.5385f, 0.718f };
    // The knobs are taller than the buttons, so they start higher to share a centre line: at
    // height 312 the first knob spans 48 to 103 and its button 56 to 96.
    static const float knobY[4] = { 0.1538f, 0.3333f, 0.5128f, 0.6923f };
    for (int k = 0; k < numRows; ++k)
    {
        // Rows 0 to 3 fill the left half and 4 to 7 the right: k = 5 gives e = 1, r = 1, the
        // second line on the right.
        const int e = k / 4, r = k % 4;
        destinationButtons[k].setBounds (
            fraction (w, h, e == 0 ? 0.1923f : 0.6813f, rowY[r], 0.206f, 0.1282f));
        amountKnobs[k].setBounds (fraction (w, h, e == 0 ? 0.4066f : 0.8956f, knobY[r], 0.0378f, 0.1763f));
        onOffButtons[k].setBounds (fraction (w, h, e == 0 ? 0.4506f : 0.9396f, rowY[r], 0.0275f, 0.1282f));
    }
}

// The envelope sliders report here too, but match no amount knob and change nothing; their values
// travel through the bindings made in bindToState.
void EnvComponent::sliderValueChanged (juce::Slider* slider)
{
    if (matrixState == nullptr)
        return;
    for (int k = 0; k < numRows; ++k)
        if (slider == &amountKnobs[k])
            matrixState->getRow (firstRow + k)->modAmt.store ((float) slider->getValue());
}

void EnvComponent::buttonClicked (juce::Button* button)
{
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
            // The row's present destination goes in, and an index into destinationNames comes
            // back. A negative result means no choice and leaves the row untouched.
            const int chosen = openDestinationsMenu (button, matrixState->getRow (row)->dest);
            if (chosen >= 0)
            {
                // A choice rewrites the source along with the destination: with sourceOffset 0, k
                // = 5 gives source 2, whatever source the row had before.
                const int source = sourceForRow (k);
                const auto destName = matrixState->destinationNames[chosen];
                matrixState->setRow (row, source, chosen, matrixState->sourceNames[source], destName);
                destinationButtons[k].setButtonText (destName);
            }
            button->repaint();
            return;
        }
    }
}
