#pragma once

#include "dsp/AudioComponent.h"

namespace tessan
{
// A one-pole smoother: state = x + (state - x) c. Its owner sets the
// coefficient; time (ms) is what the owner derives it from.
class SmoothingFilter : public AudioComponent
{
public:
    using AudioComponent::process;
    float process (float x) override;

    float state = 0.0f;
    float coefficient = 0.0f;
    double time = 4.0;
};
} // namespace tessan
