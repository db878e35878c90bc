#pragma once

namespace tessan
{
// A float that one thread writes and a widget polls without a lock (modulation
// amounts, load progress). Both sides go through relaxed atomic accesses, so a
// read never tears and the pair is no data race; a stale value only delays one
// tick of drawing. The float itself stays a plain float, so owners can keep
// handing out `const float*`.
class PolledFloat
{
public:
    static float read (const float* source) noexcept
    {
        float value;
        __atomic_load (const_cast<float*> (source), &value, __ATOMIC_RELAXED);
        return value;
    }

    static void write (float* destination, float value) noexcept
    {
        __atomic_store (destination, &value, __ATOMIC_RELAXED);
    }
};
} // namespace tessan
