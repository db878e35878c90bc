/*
 * Builds the four-band EQ panel and keeps its knobs, type boxes and display in step. A handle drag
 * or a wheel turn only sets a knob, with an asynchronous notice; sliderValueChanged then updates
 * the display from the knob's value. A type change goes through comboBoxChanged, since the type
 * decides which knob drives a handle's height. Loaded presets take another path: handleAsyncUpdate
 * sets the knobs without notice, and refresh places the handles from them. Positions depend on the
 * display's size, so resized ends in refresh as well.
 */
#include "pages/effects/MultiEQComponent.h"

#include "Identifiers.h"
#include "window/MenuPresenter.h"

#include "ui/TessanDefaultLookAndFeel.h"

namespace
{
// The array's order ties a band index to its parameter, and the three functions below follow the
// same pattern. The band must be 0 to 3, as the index is not checked.
const juce::String& frequencyID (int band)
{
    // The table holds addresses, not copies, so it cannot capture a string before that string is
    // constructed.
    static const juce::String* const ids[] = { &EQ_BAND1_FREQ, &EQ_BAND2_FREQ, &EQ_BAND3_FREQ,
                                               &EQ_BAND4_FREQ };
    return *ids[band];
}
const juce::String& gainID (int band)
{
    static const juce::String* const ids[] = { &EQ_BAND1_GAIN, &EQ_BAND2_GAIN, &EQ_BAND3_GAIN,
                                               &EQ_BAND4_GAIN };
    return *ids[band];
}
const juce::String& bandwidthID (int band)
{
    static const juce::String* const ids[] = { &EQ_BAND1_BANDWIDTH, &EQ_BAND2_BANDWIDTH, &EQ_BAND3_BANDWIDTH,
                                               &EQ_BAND4_BANDWIDTH };
    return *ids[band];
}
const juce::String& typeID (int band)
{
    static const juce::String* const ids[] = { &EQ_BAND1_TYPE, &EQ_BAND2_TYPE, &EQ_BAND3_TYPE,
                                               &EQ_BAND4_TYPE };
    return *ids[band];
}

void setUpLabel (juce::Component& parent, juce::Label& label, const juce::String& text, float height)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (height));
    label.setJustificationType (juce::Justification::centred);
    parent.addAndMakeVisible (label);
}
} // namespace

MultiEQComponent::MultiEQComponent()
{
    for (auto& k : bandwidthKnobs)
        addAndMakeVisible (k);
    for (auto& k : frequencyKnobs)
        addChildComponent (k);
    for (auto& k : gainKnobs)
        addChildComponent (k);
    for (auto& b : typeBoxes)
        addAndMakeVisible (b);
    // Bands count from 0 in the code and from 1 on screen, so band 0 reads "1".
    for (int k = 0; k < numBands; ++k)
        setUpLabel (*this, bandNumberLabels[k], juce::String (k + 1), 30.0f);
    for (auto& l : typeLabels)
        setUpLabel (*this, l, "Type", 24.0f);
    for (auto& l : bandwidthLabels)
    {
        // Smaller than the other captions, and with a thin border: whole in its 100-wide box.
        setUpLabel (*this, l, "Bandwidth", 20.0f);
        l.setBorderSize ({ 1, 1, 1, 1 });
    }

    addAndMakeVisible (display);
    // Panel and display are mouse listeners of each other. The display hears the panel's own
    // events, and the panel hears the display's (added below), which is how a right-click on a
    // handle reaches mouseDown here.
    addMouseListener (&display, false);
    for (auto& k : frequencyKnobs)
        k.addListener (this);
    for (auto& k : gainKnobs)
        k.addListener (this);
    for (auto& k : bandwidthKnobs)
        k.addListener (this);
    display.addListener (this);
    display.addMouseListener (this, false);
    for (auto& b : typeBoxes)
        b.addListener (this);

    for (auto& k : bandwidthKnobs)
        k.setTooltip ("Limit or boost the amount of frequencies around the set frequency.");
    for (auto& b : typeBoxes)
        b.setTooltip ("Select the type of filter used for this band. Can be Lowpass, Highpass or peak.");
}

MultiEQComponent::~MultiEQComponent()
{
    // An update still queued must not run on a half-destroyed panel. The state is used here too,
    // so it has to outlive the panel; it is null if the panel was never bound.
    cancelPendingUpdate();
    if (state != nullptr)
        state->removeListener (this);
    display.removeListener (this);
    display.removeMouseListener (this);
    removeMouseListener (&display);
}

void MultiEQComponent::bindToState (tessan::PluginState& s, juce::String)
{
    state = &s;
    for (int k = 0; k < numBands; ++k)
        s.bind (bandwidthID (k), &bandwidthKnobs[k]);
    for (int k = 0; k < numBands; ++k)
        s.bind (frequencyID (k), &frequencyKnobs[k]);
    for (int k = 0; k < numBands; ++k)
        s.bind (gainID (k), &gainKnobs[k]);
    for (int k = 0; k < numBands; ++k)
        s.bind (typeID (k), &typeBoxes[k]);
    // Called by hand so that band types and handles are right even if binding sends no notice. It
    // has to follow the binding of every knob and box, because refresh reads them all.
    for (auto& b : typeBoxes)
        comboBoxChanged (&b);
    s.addListener (this);
}

void MultiEQComponent::presetLoaded()
{
    // Only queues the work: several loads before the message loop runs again give one update, and
    // the values are read then, not now.
    triggerAsyncUpdate();
}

void MultiEQComponent::afterHostHasLoadedState()
{
    triggerAsyncUpdate();
}

// Parameter values are held as 0 to 1, so each is converted through its own range first: in a
// linear range of -12 to 12, 0.75 becomes 6. The knobs are set without notice, so no listener
// takes a load for a turn of the knob. That also means sliderValueChanged does not run, and
// refresh has to place the handles instead.
void MultiEQComponent::handleAsyncUpdate()
{
    if (state == nullptr)
        return;
    for (int k = 0; k < numBands; ++k)
        for (auto* knob : { &frequencyKnobs[k], &gainKnobs[k], &bandwidthKnobs[k] })
            if (auto* p = state->getParameter (knob == &frequencyKnobs[k] ? frequencyID (k)
                                               : knob == &gainKnobs[k]    ? gainID (k)
                                                                          : bandwidthID (k)))
                knob->setValue (p->getRange().convertFrom0to1 (p->getValue()), juce::dontSendNotification);
    refresh();
}

bool MultiEQComponent::isShelf (int band) const
{
    // A box with nothing selected has id 0 and so counts as Peak.
    const int id = typeBoxes[band].getSelectedId();
    return id == 1 || id == 2;
}

// The frequency is a fraction of the display's width, not hertz. The radius is taken off because
// setX places the handle's left edge: at width 600, 0.5 puts that edge one radius left of 300.
float MultiEQComponent::handleXFor (float frequency) const
{
    return (float) display.getWidth() * frequency - display.handleRadius;
}

// Gain runs from +12 at the top to -12 at the bottom: at height 400 a gain of 6 gives (0.5 - 0.25)
// * 400 = 100, less the radius. bandMoved holds the inverse, so the 24 must change in both.
float MultiEQComponent::handleYForGain (float gain) const
{
    const float h = (float) display.getHeight();
    return juce::jmin (h - display.handleRadius, (0.5f - gain / 24.0f) * h - display.handleRadius);
}

// Full bandwidth is at the top and zero at the bottom: 0.25 at height 400 gives 300, less the
// radius. bandMoved inverts this with 1 - y.
float MultiEQComponent::handleYForBandwidth (float bandwidth) const
{
    const float h = (float) display.getHeight();
    return juce::jmin (h - display.handleRadius, (1.0f - bandwidth) * h - display.handleRadius);
}

void MultiEQComponent::setHandleY (int k)
{
    display.handles[k].setY (isShelf (k) ? handleYForBandwidth ((float) bandwidthKnobs[k].getValue())
                                         : handleYForGain ((float) gainKnobs[k].getValue()));
}

void MultiEQComponent::refresh()
{
    for (int k = 0; k < numBands; ++k)
    {
        display.handles[k].setX (handleXFor ((float) frequencyKnobs[k].getValue()));
        setHandleY (k);
        display.bandwidths[k] = (float) bandwidthKnobs[k].getValue();
    }
    display.repaint();
}

void MultiEQComponent::sliderValueChanged (juce::Slider* slider)
{
    for (int k = 0; k < numBands; ++k)
    {
        if (slider == &frequencyKnobs[k])
        {
            display.handles[k].setX (handleXFor ((float) slider->getValue()));
            display.repaint();
        }
        else if (slider == &gainKnobs[k])
        {
            // A Lowpass or Highpass handle shows bandwidth as its height, so a gain change moves
            // nothing there.
            if (!isShelf (k))
            {
                setHandleY (k);
                display.repaint();
            }
        }
        else if (slider == &bandwidthKnobs[k])
        {
            if (isShelf (k))
                setHandleY (k);
            else
                display.bandwidths[k] = (float) slider->getValue();
            display.repaint();
        }
    }
}

void MultiEQComponent::comboBoxChanged (juce::ComboBox* box)
{
    for (int k = 0; k < numBands; ++k)
        if (box == &typeBoxes[k])
        {
            // The display takes the item index, counted from 0, while isShelf compares ids, which
            // start at 1.
            display.bandTypes[k] = box->getSelectedItemIndex();
            display.repaint();
        }
    // The handle's height may now stand for the other knob, so the positions are worked out again.
    refresh();
}

// x and y are fractions of the display, y counted from the top. For a Peak band y = 0.25 gives a
// gain of 12 - 6 = 6, for the others a bandwidth of 0.75. A band outside 0 to 3 is ignored.
void MultiEQComponent::bandMoved (int band, float x, float y)
{
    if (!juce::isPositiveAndBelow (band, numBands))
        return;
    frequencyKnobs[band].setValue (x, juce::sendNotificationAsync);
    if (isShelf (band))
        bandwidthKnobs[band].setValue (1.0f - y, juce::sendNotificationAsync);
    else
        gainKnobs[band].setValue (12.0f - 24.0f * y, juce::sendNotificationAsync);
}

void MultiEQComponent::mouseDown (const juce::MouseEvent& event)
{
    if (!(event.mods.isRightButtonDown() || event.mods.isCtrlDown()))
        return;
    const int band = display.bandAt (event.getPosition());
    if (band < 0)
        return;

    auto& box = typeBoxes[band];
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    // Item i gets result i + 1, because a result of 0 means the menu was dismissed. The result is
    // then used as the box's id, so those ids must run 1, 2, 3 in item order.
    for (int i = 0; i < box.getNumItems(); ++i)
        menu.addItem (i + 1, box.getItemText (i), true, i == box.getSelectedItemIndex());

    // The menu shows at the handle; a child stands in for it as the target.
    auto anchor = std::make_shared<juce::Component>();
    addAndMakeVisible (*anchor);
    // Handles are in display coordinates but the anchor is a child of the panel, hence the added
    // position: a handle at (100, 50) in a display at (8, 8) gives (108, 58).
    anchor->setBounds (display.handles[band].getSmallestIntegerContainer() + display.getPosition());
    // The menu answers later, when the panel may be gone; the safe pointer is then null. The
    // callback holds a share of the anchor, which keeps it alive for as long as the callback
    // exists.
    juce::Component::SafePointer<MultiEQComponent> self (this);
    MenuPresenter::get().show (menu, anchor.get(),
                               [self, band, anchor] (int result)
                               {
                                   if (self == nullptr)
                                       return;
                                   if (result > 0)
                                       self->typeBoxes[band].setSelectedId (result,
                                                                            juce::sendNotificationAsync);
                                   self->removeChildComponent (anchor.get());
                               });
}

void MultiEQComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // A wheel over the display arrives twice: from the display as its mouse
    // listener, and passed up by the display to this panel. Act on one.
    if (event.eventComponent == this && event.originalComponent == &display)
        return;

    // The event may be relative to the display or to the panel, so its position is converted
    // before the search.
    const int band = display.bandAt (event.getEventRelativeTo (&display).getPosition());
    if (band < 0)
        return;
    // At height 600 the step is 150, so a wheel delta of 0.3 changes the bandwidth by 0.002. A
    // positive delta lowers it.
    const float step = (float) (getHeight() / 4);
    auto& knob = bandwidthKnobs[band];
    knob.setValue (knob.getValue() - wheel.deltaY / step, juce::sendNotificationAsync);
}

void MultiEQComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At width 620 each column is (620 - 20) / 4 = 150 wide, so band 2 starts at 300 and its knob
    // at 340.
    const int col = (w - 20) / 4;
    display.setBounds (8, 8, w - 46, h - 250);
    for (int k = 0; k < numBands; ++k)
    {
        const int o = k * col;
        bandwidthKnobs[k].setBounds (40 + o, h - 180, 64, 64);
        bandNumberLabels[k].setBounds (34 + o, h - 220, 80, 40);
        bandwidthLabels[k].setBounds (24 + o, h - 120, 100, 30);
        typeBoxes[k].setBounds (26 + o, h - 84, 96, 32);
        typeLabels[k].setBounds (26 + o, h - 52, 96, 30);
    }
    for (int k = 0; k < numBands; ++k)
        display.bandTypes[k] = typeBoxes[k].getSelectedItemIndex();
    display.repaint();
    // Handles are placed in pixels, so this must come after the display has its new bounds.
    refresh();
}

void MultiEQComponent::paint (juce::Graphics& g)
{
    const auto accent = findColour (tessan::TessanDefaultLookAndFeel::mainColourId);
    const auto bandColour = accent.brighter (0.2f);
    // Set on each paint so that the knobs follow a change of accent colour. Each band is a quarter
    // turn of hue further on: 0, 0.25, 0.5 and 0.75.
    for (int k = 0; k < numBands; ++k)
        bandwidthKnobs[k].setColour (juce::Slider::rotarySliderFillColourId,
                                     k == 0 ? bandColour : bandColour.withRotatedHue (0.25f * (float) k));

    g.fillAll (juce::Colours::transparentBlack);
    // The scale in the full accent: at half strength it is lost on light and warm skins.
    g.setColour (accent.withAlpha (1.0f));
    g.setFont (20.0f);

    const int w = getWidth();
    const int dh = display.getHeight();
    static const char* const gains[] = { "+12", "+8", "+4", "0", "-4", "-8", "-12" };
    // Seven captions make six gaps of 4, matching the range of 24 in handleYForGain. The division
    // is whole: a height of 350 gives 58 per gap, so the last caption starts at 348.
    for (int k = 0; k <= 6; ++k)
        g.drawText (gains[k], juce::Rectangle<int> (w - 50, k * (dh / 6), 48, 24),
                    juce::Justification::centredRight);

    static const char* const names[] = { "50", "100", "200", "500", "1k", "2k", "5k", "10k" };
    static const double frequencies[] = { 50, 100, 200, 500, 1000, 2000, 5000, 10000 };
    for (int i = 0; i < 8; ++i)
        g.drawText (names[i], frequencyLabelBounds (frequencies[i]), juce::Justification::centredLeft);
}

juce::Rectangle<int> MultiEQComponent::frequencyLabelBounds (double hertz) const
{
    // The display's top is at 8, so its height plus 8 is its lower edge in panel coordinates,
    // where the names start.
    return { (int) display.xForFrequency (hertz, display.getWidth()), display.getHeight() + 8, 60, 24 };
}
