#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace tessan
{
// One routing of the modulation matrix. Owned by ModulationMatrixState; the
// audio side keeps pointers to the rows it sums.
struct MatrixRow
{
    bool enabled = false;
    juce::String sourceName{ "---" };
    juce::String destName{ "---" };
    int source = 0;
    int dest = 0;
    int index = 0;
    // Written by the pages' amount knobs without a lock while the audio thread reads it.
    std::atomic<float> modAmt{ 1.0f };
    // Destination as of the last completed change, so listeners can release it.
    int previousDest = 0;
};
} // namespace tessan
