/*
 * Adds only a constructor to RateDepthComponent, which holds the knobs and binding.
 */
#pragma once

#include "pages/effects/RateDepthComponent.h"

// The auto-panner's panel.
class PannerComponent : public RateDepthComponent
{
public:
    PannerComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PannerComponent)
};
