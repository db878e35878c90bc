#pragma once

#include <juce_core/juce_core.h>

class Wave;

// Reads every numbered sample file of an instrument folder into new child
// Waves and swaps them into its Wave when the folder is done.
class MultiSampleLoader : public juce::ThreadPoolJob
{
public:
    explicit MultiSampleLoader (Wave& owner);

    JobStatus runJob() override;

    // The leading decimal number of a file name without extension; 0 without one.
    static int getFileNumber (const juce::File& file);

    Wave* wave;
};
