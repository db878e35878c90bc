/*
 * Paints a toggle either through the look and feel or from images, and can relabel it after
 * clicks. The constructor registers the button as its own listener, so a click made in the base
 * mouse handlers comes back through buttonClicked. The press and release handlers keep
 * mouseIsDown, which image mode reads to choose a picture; setImages switches the mode and
 * repaints.
 */
#include "ui/ImageToggleButton.h"

#include "ui/TessanDefaultLookAndFeel.h"

namespace tessan
{
ImageToggleButton::ImageToggleButton()
    : DragComponent (this, true, false)
{
    setRepaintsOnMouseActivity (true);
    addListener (this);
    setButtonText ("Off");
}

ImageToggleButton::~ImageToggleButton()
{
    removeListener (this);
}

void ImageToggleButton::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void ImageToggleButton::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void ImageToggleButton::mouseDown (const juce::MouseEvent& e)
{
    if (clickOnPress)
        setTriggeredOnMouseDown (true);
    // A click on the press can close the page that owns this button.
    juce::Component::SafePointer<ImageToggleButton> alive (this);
    juce::ToggleButton::mouseDown (e);
    if (alive == nullptr)
        return;
    // Set only after the base handler, so with clickOnPress the click's listeners still read
    // false.
    mouseIsDown = true;
    repaint();
}

void ImageToggleButton::mouseUp (const juce::MouseEvent& e)
{
    // A click can close the page that owns this button.
    juce::Component::SafePointer<ImageToggleButton> alive (this);
    juce::ToggleButton::mouseUp (e);
    if (alive != nullptr)
        mouseIsDown = false;
}

void ImageToggleButton::paint (juce::Graphics& g)
{
    if (useLookAndFeel)
    {
        if (isMouseOver())
        {
            const int id = TessanDefaultLookAndFeel::mainColourId +
                           (TessanDefaultLookAndFeel::usesSecondColour (*this) ? 1 : 0);
            const auto colour = findColour (id).withAlpha ((juce::uint8) 0x66);
            // The glow is radial: in a 100 by 40 button it fades from (50, 20) to nothing at (90,
            // 32), about 42 pixels out. Alpha 0x66 is 40 percent.
            g.setGradientFill (juce::ColourGradient (
                colour, (float) (getWidth() / 2), (float) (getHeight() / 2), juce::Colours::transparentWhite,
                0.9f * (float) getWidth(), 0.8f * (float) getHeight(), true));
            g.fillAll();
        }
        juce::ToggleButton::paint (g);
        return;
    }

    // On beats pointer-over: a switched-on button ignores hovering. The over image needs
    // mouseIsDown false and a valid image, else the off image stays.
    const juce::Image* image = &offImage;
    if (getToggleState())
        image = &onImage;
    else if (isMouseOver() && !mouseIsDown && overImage.isValid())
        image = &overImage;

    if (image->isValid())
        g.drawImage (*image, 0, 0, getWidth(), getHeight(), 0, 0, image->getWidth(), image->getHeight());
}

void ImageToggleButton::buttonClicked (juce::Button* button)
{
    if (changeTextOnClick && button != nullptr)
        button->setButtonText (button->getToggleState() ? "On" : "Off");
}

void ImageToggleButton::setImages (const juce::Image& on, const juce::Image& off, const juce::Image& over)
{
    onImage = on;
    offImage = off;
    overImage = over;
    useLookAndFeel = false;
    repaint();
}
} // namespace tessan
