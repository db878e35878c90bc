/*
 * Holds a table that pairs each file name with a function of phase, and samples the matching
 * function into one period on request. The names from getFileNames() are the keys make() accepts.
 */
#include "starter_library/LfoShapes.h"

#include <cmath>

namespace tavori::starter
{
namespace
{
// Phase 0..1 in, value -1..1 out.
struct Shape
{
    const char* fileName;
    float (*value) (double phase);
};

const Shape shapes[] = {
    { "CLEAN-SINE.wav", [] (double p) { return (float) std::sin (juce::MathConstants<double>::twoPi * p); } },
    { "TRIANGLE.wav",
      [] (double p)
      {
          // A quarter-period shift makes the triangle start at 0 and rise: phase 0 gives q = 0.25
          // and value 0, phase 0.25 gives 1, phase 0.75 gives -1.
          const auto q = std::fmod (p + 0.25, 1.0);
          return (float) (q < 0.5 ? 4.0 * q - 1.0 : 3.0 - 4.0 * q);
      } },
    { "SAW.wav", [] (double p) { return (float) (2.0 * std::fmod (p + 0.5, 1.0) - 1.0); } },
    { "RAMP-DOWN.wav", [] (double p) { return (float) (1.0 - 2.0 * std::fmod (p + 0.5, 1.0)); } },
    { "SQUARE.wav", [] (double p) { return p < 0.5 ? 1.0f : -1.0f; } },
};
} // namespace

juce::StringArray LfoShapes::getFileNames()
{
    juce::StringArray names;
    for (const auto& shape : shapes)
        names.add (shape.fileName);
    return names;
}

std::vector<float> LfoShapes::make (const juce::String& fileName)
{
    for (const auto& shape : shapes)
    {
        if (fileName != shape.fileName)
            continue;
        // The phase stops one step short of 1, so the first sample is not repeated at the end.
        std::vector<float> table ((size_t) length);
        for (int i = 0; i < length; ++i)
            table[(size_t) i] = shape.value ((double) i / length);
        return table;
    }
    return {};
}
} // namespace tavori::starter
