/*
 * Edits and draws a row of step values. Mouse positions become a column through columnAt and a
 * value through setStep, which writes to the bound array and then tells the listeners; paint reads
 * the values back through valueOf. readoutValue links the two halves of a mouse action: it has to
 * be updated before setReadout turns it into text.
 */
#include "pages/effects/GateComponent.h"

#include "ui/TessanDefaultLookAndFeel.h"

namespace
{
// Decides both whether the mouse may edit and whether paint uses the faded colours.
bool enabledWithParents (const juce::Component& c)
{
    return c.isEnabled() && (c.getParentComponent() == nullptr || c.getParentComponent()->isEnabled());
}

juce::Colour lighten (juce::Colour c, float amount)
{
    // Moves a channel towards 255 by shrinking its distance to it: 155 with amount 0.4 gives 255 -
    // 100 / 1.4, cut to 183.
    auto channel = [amount] (juce::uint8 v)
    { return (juce::uint8) (int) (255.0f - (255.0f - v) / (1.0f + amount)); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}
} // namespace

GateComponent::GateComponent()
{
    readout.setFont (juce::Font (25.0f));
    addChildComponent (readout);
    readout.setInterceptsMouseClicks (false, false);
}

void GateComponent::resized()
{
    readout.setBounds (0, 0, 100, 30);
}

void GateComponent::callListeners (const std::function<void (Listener&)>& call)
{
    // Backwards with a second index check, so a listener may remove itself or others during the
    // call.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            call (*listeners[i]);
}

int GateComponent::columnAt (int x) const
{
    // Whole-pixel columns leave a remainder that the limit gives to the last one: at 325 pixels
    // and 16 steps a column is 20 wide, and x = 324 yields 16, limited to 15. The inner and outer
    // minimum of 1 keep both divisions valid.
    const int colW = juce::jmax (1, getWidth() / juce::jmax (1, numSteps));
    return juce::jlimit (0, juce::jmax (0, numSteps - 1), (int) ((float) x / (float) colW));
}

float GateComponent::valueOf (int step) const
{
    if (steps == nullptr || !juce::isPositiveAndBelow (step, steps->getSize()))
        return 0.0f;
    return steps->getValue (step);
}

void GateComponent::setStep (int step, int y)
{
    if (steps == nullptr || !juce::isPositiveAndBelow (step, steps->getSize()) || getHeight() <= 0)
        return;
    const float p = juce::jlimit (0.0f, 1.0f, 1.0f - (float) y / (float) getHeight());
    // The range's interval serves here as the number of steps, not their size. At height 300, y =
    // 100 gives p = 0.6667, rounded to 667 of 1000, so 0.667 is stored.
    const float q = (float) juce::roundToInt (p * valueRange.interval) / valueRange.interval;
    const float value = valueRange.convertFrom0to1 (q);
    readoutValue = value;
    {
        // Held for the write alone and released before the listeners run, so no callback executes
        // under the array's lock.
        const std::lock_guard<std::recursive_mutex> hold (steps->getLock());
        steps->setValue (step, value);
    }
    callListeners ([this, value] (Listener& l) { l.gateChanged (this, value, 0, 1); });
}

void GateComponent::setReadout (int x, int y)
{
    // The 100 and 30 match the readout's size in resized. Near the right edge it flips to the
    // pointer's left: at width 400, x = 350 puts it at 250, while x = 100 puts it at 116.
    const int ly = juce::jmax (0, juce::jmin (y, getHeight() - 30));
    const int lx = x > getWidth() - 100 ? juce::jmin (x - 100, getWidth() - 100) : juce::jmax (x, 0) + 16;
    readout.setTopLeftPosition (lx, ly);
    readout.setText (juce::String ((double) readoutValue, 2), juce::dontSendNotification);
    readout.setColour (juce::Label::textColourId, juce::Colours::white);
}

void GateComponent::mouseEnter (const juce::MouseEvent&)
{
    readout.setVisible (true);
}

void GateComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    readoutValue = valueOf (columnAt (p.x));
    readout.setVisible (true);
    setReadout (p.x, p.y);
    repaint();
}

void GateComponent::mouseDown (const juce::MouseEvent& event)
{
    if (!enabledWithParents (*this))
        return;
    const auto p = event.getPosition();
    // Sent before the first write, so listeners know of the gesture before its first gateChanged.
    callListeners ([this] (Listener& l) { l.gateChangeStart (this); });
    lastY = p.y;
    setStep (columnAt (p.x), p.y);
    readout.setVisible (true);
    setReadout (p.x, p.y);
    repaint();
}

void GateComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (!event.mouseWasDraggedSinceMouseDown() || !enabledWithParents (*this))
        return;
    const auto p = event.getPosition();
    const int column = columnAt (p.x);
    int target = p.y;
    // The command key (control here) moves the step at half speed from where it is.
    if (event.mods.isCommandDown())
    {
        const float p0 = juce::jlimit (0.0f, 1.0f, valueRange.convertTo0to1 (valueOf (column)));
        // Starts from the step's present height and adds half the pointer's travel: at height 200,
        // value 0.5 and a move from y 80 to 90, the target is 100 + 5 = 105, which stores 0.475.
        target = (int) ((float) getHeight() * (1.0f - p0)) + (int) ((float) (p.y - lastY) * 0.5f);
    }
    setStep (column, target);
    lastY = p.y;
    setReadout (p.x, p.y);
    repaint();
}

void GateComponent::mouseUp (const juce::MouseEvent&)
{
    readout.setVisible (false);
    callListeners ([this] (Listener& l) { l.gateChangeFinish (this); });
}

void GateComponent::mouseExit (const juce::MouseEvent&)
{
    readout.setVisible (false);
    // Leaving the component also reports a finish, even after plain hovering, so listeners must
    // accept one without a start.
    callListeners ([this] (Listener& l) { l.gateChangeFinish (this); });
}

void GateComponent::paint (juce::Graphics& g)
{
    const float colW = (float) getWidth() / (float) juce::jmax (1, numSteps);
    const float h = (float) getHeight();
    const auto accent = findColour (tessan::TessanDefaultLookAndFeel::mainColourId);
    const bool enabled = enabledWithParents (*this);

    g.setColour (juce::Colours::lightgrey);
    for (int i = 1; i < numSteps; ++i)
        g.fillRect ((float) i * colW, 0.0f, 1.0f, h);

    barColour =
        enabled ? accent.darker (0.4f).withAlpha ((juce::uint8) 0xE6) : accent.withAlpha ((juce::uint8) 0x1A);
    for (int i = 0; i < numSteps; ++i)
    {
        // A step beyond the array reads as 0 and gets a bar without height.
        const float v = juce::jlimit (0.0f, 1.0f, valueRange.convertTo0to1 (valueOf (i)));
        const auto bar = juce::Rectangle<float> ((float) i * colW, h - h * v, colW, h * v);
        g.setColour (i < activeSteps ? barColour : barColour.withAlpha ((juce::uint8) 0x1A));
        g.fillRect (bar);
        g.setColour (juce::Colours::black);
        g.drawRect (bar, 1.0f);
    }
    // -1 means no step is running. The overlay is drawn after the bars and before the numbers,
    // which stay readable on it.
    if (runningStep != -1)
    {
        g.setColour (lighten (barColour, 0.4f).withAlpha ((juce::uint8) 0x80));
        g.fillRect ((float) runningStep * colW, 0.0f, colW, h);
    }

    const auto textColour =
        enabled ? juce::Colours::lightgrey : juce::Colours::grey.withAlpha ((juce::uint8) 0x99);
    g.setFont (24.0f);
    for (int i = 0; i < numSteps; ++i)
    {
        // A number on its bar takes black or white against the bar.
        const float v = juce::jlimit (0.0f, 1.0f, valueRange.convertTo0to1 (valueOf (i)));
        // The numbers sit in the bottom 28 pixels, so a bar must be that tall to back them: at
        // height 200, value 0.2 gives 40 and counts, 0.1 gives 20 and does not.
        const bool onBar = enabled && i < activeSteps && h * v >= 28.0f;
        g.setColour (onBar ? barColour.withAlpha (1.0f).contrasting (1.0f) : textColour);
        g.drawText (juce::String (i + 1),
                    juce::Rectangle<int> ((int) ((float) i * colW + 8.0f), (int) h - 28, 60, 30),
                    juce::Justification::centredLeft);
    }
    g.setColour (textColour);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), h), 1.0f);
}
