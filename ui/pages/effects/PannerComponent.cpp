/*
 * Hands RateDepthComponent the panner's parameter IDs, destinations 52 for speed and 53 for depth,
 * both tooltips and the height; the base builds and binds the knobs.
 */
#include "pages/effects/PannerComponent.h"

#include "Identifiers.h"

PannerComponent::PannerComponent()
    : RateDepthComponent (
          { PANNER_SPEED, PANNER_DEPTH, 52, 53,
            "Set the speed of the Panner. First number represents the number of bars and the second number "
            "represents beats. So for instance 1/4 means 4 beats per bar. The T in 1/4T stands for "
            "triplets while the D in 1/4D dotted timings. ",
            "Control the depth of the panning effect.", 600 })
{
}
