#pragma once

#include <vector>

// The delay line of the effects as their design describes it, kept plain for
// reference models in tests: every sample ever written, read n samples back.
class ReferenceDelayLine
{
public:
    // The sample written age + 1 writes ago (age 0: the newest); silence
    // before the first write.
    float ago (int age) const
    {
        return age >= 0 && age < (int) history.size() ? history[history.size() - 1 - (size_t) age] : 0.0f;
    }

    // A read of d samples: the input of trunc (d) samples ago blended towards
    // the one before it by the fraction. Before this sample's write it gives
    // a delay of d, after it (a tap) d - 1.
    float read (double d) const
    {
        const int n = (int) d;
        const auto fraction = (float) (d - (double) n);
        const float y0 = ago (n - 1), y1 = ago (n);
        return y0 + (y1 - y0) * fraction;
    }
    // A tap's position in single precision, read after the sample's write.
    float tap (float t) const
    {
        const int n = (int) t;
        const float y0 = ago (n - 1), y1 = ago (n);
        return y0 + (y1 - y0) * (t - (float) n);
    }

    void write (float x) { history.push_back (x); }

    // A delay of d samples; none at all passes x.
    float delay (float x, double d)
    {
        if (d <= 0.0)
            return x;
        const float y = read (d);
        write (x);
        return y;
    }

    // A Schroeder allpass of gain g around a delay of d samples.
    float allpass (float x, double d, float g)
    {
        const float delayed = read (d);
        const float v = x + g * delayed;
        write (v);
        return delayed - g * v;
    }

private:
    std::vector<float> history;
};

// The rational sine of the effects' LFOs, about sin (h) for h in [-pi, pi].
inline double referenceSine (double h)
{
    const double u = h * h;
    const double n = ((479249.0 * u - 52785432.0) * u + 1640635920.0) * u - 11511339840.0;
    const double d = ((-18361.0 * u - 3177720.0) * u - 277920720.0) * u - 11511339840.0;
    return h * n / d;
}

// One LFO step of phase 0..1 by increment, and the sine's argument.
inline double referenceLfoStep (float& phase, float increment)
{
    float p = phase + increment;
    if (p >= 1.0f)
        p -= 1.0f;
    phase = p;
    return (double) phase * 6.283185307179586 - (double) 3.142857f;
}
