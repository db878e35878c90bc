/*
 * Lets only the left mouse button press an expansion icon, and paints a progress bar and caption
 * over its image while progress is below 1.
 */
#include "pages/library/ImageDropButton.h"

#include "ui/TessanDefaultLookAndFeel.h"

#include <cmath>

ImageDropButton::~ImageDropButton()
{
    fileListeners.clear();
}

void ImageDropButton::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
        juce::ImageButton::mouseDown (event);
}

void ImageDropButton::paint (juce::Graphics& g)
{
    juce::ImageButton::paint (g);
    if (progress >= 1.0)
        return;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (findColour (tessan::TessanDefaultLookAndFeel::mainColourId));
    // At a progress of 0.25, an icon of 200 by 200 gets a bar 50 wide and 20 high, and the caption
    // starts right below it at 20.
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w * (float) progress, h * 0.1f));
    g.setFont (24.0f);
    g.drawText ("Processing...",
                juce::Rectangle<int> (0, (int) std::floor (h * 0.1f), getWidth(), getHeight()),
                juce::Justification::centredTop, true);
}

bool ImageDropButton::isInterestedInFileDrag (const juce::StringArray&)
{
    return false;
}

void ImageDropButton::filesDropped (const juce::StringArray&, int, int) {}
