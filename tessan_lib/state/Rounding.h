#pragma once

#include <cmath>

namespace tessan
{
// Nearest integer with halves going to the even neighbour (the FPU's default
// mode); not-a-number and infinities give 0.
inline int roundHalfToEven (double x)
{
    if (!std::isfinite (x))
        return 0;
    return (int) std::nearbyint (x);
}
} // namespace tessan
