/*
 * Turns stage times in samples into the one-pole coefficients that process steps through. Each
 * setter refreshes its own coefficient and base, while gateOn and gateOff leave the output alone,
 * so a new curve carries on from the present level.
 */
#include "dsp/ADSR.h"

#include <cmath>

namespace tessan
{
ADSR::ADSR()
{
    setAttackRate (attackRate);
    setDecayRate (decayRate);
    setReleaseRate (releaseRate);
    setSustainLevel (sustainLevel);
}

float ADSR::curveCoef (float rate, float ratio)
{
    return (float) std::exp (-std::log ((1.0 + (double) ratio) / (double) ratio) / (double) rate);
}

void ADSR::setAttackRate (float samples)
{
    attackRate = samples;
    attackCoef = curveCoef (samples, targetRatioA);
    // Rising from 0, the output after attackRate samples is 1.3 x (1 - 0.3 / 1.3) = 1, where
    // process ends the attack.
    attackBase = (1.0f + targetRatioA) * (1.0f - attackCoef);
}

void ADSR::setDecayRate (float samples)
{
    decayRate = samples;
    decayCoef = curveCoef (samples, targetRatioDR);
    decayBase = (sustainLevel - targetRatioDR) * (1.0f - decayCoef);
}

void ADSR::setSustainLevel (float level)
{
    sustainLevel = level;
    // The base depends on both the level and the decay coefficient, so setDecayRate works it out
    // too and the two can be called in either order.
    decayBase = (level - targetRatioDR) * (1.0f - decayCoef);
}

void ADSR::setReleaseRate (float samples)
{
    releaseRate = samples;
    releaseCoef = curveCoef (samples, targetRatioDR);
    releaseBase = -targetRatioDR * (1.0f - releaseCoef);
}

void ADSR::gateOn()
{
    stage = attack;
    stageChanged = true;
}

void ADSR::gateOff()
{
    if (stage != idle)
        stage = release;
}

void ADSR::reset()
{
    output = 0.0f;
    previousStage = idle;
}
} // namespace tessan
