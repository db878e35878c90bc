#include "ui/TessanDefaultLookAndFeel.h"

#include "state/PluginState.h"
#include "state/UIScaleRatio.h"

#include <cmath>

namespace tessan
{
TessanDefaultLookAndFeel::TessanDefaultLookAndFeel()
{
    setColour (mainColourId, juce::Colours::azure);
    setColour (secondColourId, juce::Colours::azure);
}

juce::Font TessanDefaultLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    double ratio = 1.0;
    if (state != nullptr && state->values.contains (UI_SCALE_RATIO))
        ratio = (double) state->values[UI_SCALE_RATIO];
    return juce::Font ((float) std::floor (26.0 * ratio));
}

int TessanDefaultLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    return juce::BubbleComponent::above;
}
} // namespace tessan
