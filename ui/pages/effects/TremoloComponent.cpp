/*
 * Configures the shared rate and depth panel with the tremolo's parameters.
 */
#include "pages/effects/TremoloComponent.h"

#include "Identifiers.h"

TremoloComponent::TremoloComponent()
    : RateDepthComponent ({ TREMOLO_SPEED, TREMOLO_DEPTH, 61, 62, {}, {}, 400 })
{
}
