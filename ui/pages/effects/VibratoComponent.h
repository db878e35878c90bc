/*
 * Declares a panel that adds nothing but its constructor to RateDepthComponent.
 */
#pragma once

#include "pages/effects/RateDepthComponent.h"

// The vibrato effect's panel.
class VibratoComponent : public RateDepthComponent
{
public:
    VibratoComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VibratoComponent)
};
