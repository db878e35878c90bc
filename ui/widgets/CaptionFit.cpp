/*
 * Measures a label's text and widens the label about its centre when text and border do not fit.
 */
#include "widgets/CaptionFit.h"

#include <cmath>

void CaptionFit::widenToText (juce::Label& label)
{
    const auto border = label.getBorderSize();
    // The font the window's look and feel draws captions in.
    const auto font = label.getFont();
    // Text 50.3 wide with borders of 5 each side needs 51 + 10 + 2 = 63.
    const int needed =
        (int) std::ceil (font.getStringWidthFloat (label.getText())) + border.getLeftAndRight() + 2;
    if (label.getWidth() < needed)
        label.setBounds (label.getBounds().withSizeKeepingCentre (needed, label.getHeight()));
}

void CaptionFit::widenToText (std::initializer_list<juce::Label*> labels)
{
    for (auto* l : labels)
        widenToText (*l);
}
