/*
 * Filters mouse presses, paints the knob's face and keeps its modulation ring up to date. resized
 * allocates the ring's image, timerCallback has drawModulationToImage fill it, and paint only
 * copies it over the face, so a repaint between ticks reuses the last ring. mouseDown records in
 * pressIgnored whether the press counts; drag and release follow that flag until mouseUp clears
 * it.
 */
#include "ui/Knob.h"

#include "audio/PolledFloat.h"
#include "ui/TessanDefaultLookAndFeel.h"

#include <cmath>

namespace tessan
{
Knob::Knob()
    : DragComponent (this, false, true)
{
    setBounds (getX(), getY(), 60, 60);
    setRange (0.0, 1.0, 0.01);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRepaintsOnMouseActivity (true);
    startTimer (50);
}

Knob::~Knob()
{
    stopTimer();
    modulationImage = juce::Image();
    filmStrip = juce::Image();
}

void Knob::setFilmStrip (juce::Image image, int frames, bool vertical)
{
    filmStrip = image;
    numberOfFrames = frames;
    filmStripIsVertical = vertical;
    useLookAndFeel = false;
}

float Knob::readModulation() const
{
    // NaN compares unequal to zero, so the timer would take it for modulation and pass it on to
    // the ring's angles; it is read as none.
    const float v = PolledFloat::read (modulationValue);
    return std::isnan (v) ? 0.0f : v;
}

void Knob::mouseDown (const juce::MouseEvent& event)
{
    pressIgnored = ignoresMouse || event.mods.isCtrlDown() || event.mods.isRightButtonDown();
    if (pressIgnored)
        return;
    juce::Slider::mouseDown (event);
}

void Knob::mouseDrag (const juce::MouseEvent& event)
{
    if (!pressIgnored)
        juce::Slider::mouseDrag (event);
}

void Knob::mouseUp (const juce::MouseEvent& event)
{
    if (!pressIgnored)
        juce::Slider::mouseUp (event);
    pressIgnored = false;
}

void Knob::resized()
{
    juce::Slider::resized();
    // Without an area the image stays null, and the drawing code tests isValid before using it.
    if (getWidth() > 0 && getHeight() > 0)
        modulationImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
    else
        modulationImage = juce::Image();
}

void Knob::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    if (useLookAndFeel)
    {
        juce::Slider::paint (g);
    }
    else
    {
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        // A strip of fewer than one frame counts as none.
        if (filmStrip.isValid() && numberOfFrames >= 1)
        {
            const int n = numberOfFrames;
            const double proportion = valueToProportionOfLength (getValue());
            // The last frame needs the full proportion 1: with 100 frames, 0.5 gives 99 * 0.5 =
            // 49.5, cut to frame 49.
            const int frame = juce::jlimit (0, n - 1, (int) ((double) (n - 1) * proportion));
            const int stripWidth = filmStrip.getWidth();
            const int stripHeight = filmStrip.getHeight();

            if (filmStripIsVertical)
            {
                const int fh = stripHeight / n;
                const int sourceY = juce::jmin (frame * fh, stripHeight - fh);
                const int m = imageMargin;
                g.drawImage (filmStrip, m, m, w - 2 * m, h - 2 * m, 0, sourceY, stripWidth, fh);
            }
            else
            {
                const int fw = stripWidth / n;
                // Multiplying before dividing spreads a remainder over the strip: at width 1000
                // and 64 frames, frame 63 starts at 984, not at 63 * 15 = 945.
                const int sourceX = (frame * stripWidth) / n;
                g.drawImage (filmStrip, 0, 0, w, h, sourceX, 0, fw, stripHeight);
            }
        }
    }

    if (modulationValue != nullptr && modulationImage.isValid())
        g.drawImageAt (modulationImage, 0, 0);

    if (!isEnabled())
    {
        g.setColour (juce::Colour (0x80000000));
        g.fillEllipse ((float) imageMargin, (float) ringOffsetY, (float) w, (float) (h - ringOffsetY));
    }
}

void Knob::timerCallback()
{
    if (!isVisible() || modulationValue == nullptr)
        return;

    if (readModulation() != 0.0f)
    {
        drawModulationToImage();
        repaint();
        ringVisible = true;
    }
    else if (ringVisible)
    {
        // Runs once when the modulation falls to zero: the ring is wiped, and clearing ringVisible
        // keeps later idle ticks from repainting.
        if (modulationImage.isValid())
            modulationImage.clear (modulationImage.getBounds());
        repaint();
        ringVisible = false;
    }
}

void Knob::drawModulationToImage()
{
    if (!modulationImage.isValid())
        return;

    const int w = getWidth();
    const int h = getHeight();
    modulationImage.clear ({ 0, 0, w, h }, juce::Colours::transparentWhite);
    if (modulationValue == nullptr)
        return;
    juce::Graphics g (modulationImage);

    const float r = (float) juce::jmin (h / 2, w / 2) - ringMargin;
    const auto rotary = getRotaryParameters();
    const float start = rotary.startAngleRadians + ringAngleInset;
    const float end = rotary.endAngleRadians - ringAngleInset;
    const float span = end - start;
    const auto a0 = (float) (valueToProportionOfLength (getValue()) * (double) span + (double) start);

    float m = readModulation();
    if (!modulationIsProportion)
    {
        const auto range = getRange();
        // Turns modulation in value units into a share of the sweep: for a range of -24 to 24, 12
        // becomes 12 / 48 = 0.25.
        m = (float) ((double) m / (std::abs (range.getStart()) + range.getEnd()));
    }
    // Modulation beyond the scale stops at its end: proportion 0.8 plus 0.5 is cut to 1. A
    // negative m draws the segment backwards from the value.
    const float a1 = juce::jlimit (start, end, a0 + m * span);

    g.setColour (isEnabled() ? findColour (TessanDefaultLookAndFeel::modulationColourId)
                             : juce::Colour (0x80808080));
    juce::Path pie;
    pie.addPieSegment ((float) w * 0.5f - r, (float) h * 0.5f - r + (float) ringOffsetY, 2.0f * r, 2.0f * r,
                       a0, a1, ringInnerProportion);
    g.fillPath (pie);
}

void Knob::sliderValueChanged (juce::Slider*) {}

void Knob::sliderDragEnded (juce::Slider*)
{
    // The middle of the travel, which is not the middle value if the range is skewed. Listeners
    // hear of it in a later message, not inside this call.
    if (returnsToCentre)
        setValue (proportionOfLengthToValue (0.5), juce::sendNotificationAsync);
}
} // namespace tessan
