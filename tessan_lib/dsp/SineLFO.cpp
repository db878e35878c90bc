/*
 * Sets the frequency to 440 before updateIncrement derives the phase step.
 */
#include "dsp/SineLFO.h"

namespace tessan
{
SineLFO::SineLFO()
{
    frequency = 440.0;
    updateIncrement();
}
} // namespace tessan
