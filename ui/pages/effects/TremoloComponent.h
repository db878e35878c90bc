/*
 * Declares a panel that adds nothing but its constructor to RateDepthComponent.
 */
#pragma once

#include "pages/effects/RateDepthComponent.h"

// The tremolo effect's panel.
class TremoloComponent : public RateDepthComponent
{
public:
    TremoloComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TremoloComponent)
};
