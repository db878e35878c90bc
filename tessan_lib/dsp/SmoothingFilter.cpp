/*
 * Closes a fraction 1 - coefficient of the gap per sample: at 0.9, state 0 and input 1 give 0.1.
 */
#include "dsp/SmoothingFilter.h"

namespace tessan
{
float SmoothingFilter::process (float x)
{
    state = x + (state - x) * coefficient;
    return state;
}
} // namespace tessan
