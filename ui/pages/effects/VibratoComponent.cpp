/*
 * Configures the shared rate and depth panel with the vibrato's parameters.
 */
#include "pages/effects/VibratoComponent.h"

#include "Identifiers.h"

VibratoComponent::VibratoComponent()
    : RateDepthComponent ({ VIBRATO_SPEED, VIBRATO_DEPTH, 59, 60, {}, {}, 400 })
{
}
