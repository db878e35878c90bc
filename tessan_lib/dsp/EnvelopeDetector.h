#pragma once

#include <cmath>

namespace tessan
{
// An attack/release level follower. In analog mode a step is followed to
// 63.2 % in the set time (ln 0.368), in digital mode to 90 % (ln 0.1).
class EnvelopeDetector
{
public:
    static constexpr double analogLogDefault = -0.9996723408132061;
    static constexpr double digitalLogDefault = -2.3025850929940455;

    double coefficientFor (double milliseconds) const noexcept
    {
        return std::exp ((analogTimeConstant ? analogLog : digitalLog) / (sampleRate * milliseconds * 0.001));
    }
    void setAttack (double milliseconds) noexcept { attackCoefficient = coefficientFor (milliseconds); }
    void setRelease (double milliseconds) noexcept { releaseCoefficient = coefficientFor (milliseconds); }

    inline double process (double x) noexcept
    {
        const double c = x <= envelope ? releaseCoefficient : attackCoefficient;
        envelope = x + (envelope - x) * c;
        return envelope;
    }

    double sampleRate = 44100.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double envelope = 0.0;
    double analogLog = analogLogDefault;
    double digitalLog = digitalLogDefault;
    bool analogTimeConstant = true;
    bool outputInDecibels = false;
};
} // namespace tessan
