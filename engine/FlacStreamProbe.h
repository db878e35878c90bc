#pragma once

#include <juce_core/juce_core.h>

// Tells whether a FLAC file really holds the frames its header claims. JUCE's
// FLAC reader fills whatever it cannot decode with silence and reports
// success, so a file cut short would load as a near-silent sample.
class FlacStreamProbe
{
public:
    // True when frame `frames` - 1 of `file` can be found and decoded.
    static bool holdsFrames (const juce::File& file, juce::int64 frames);
};
