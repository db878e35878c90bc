// Effects benchmark: plays a fixed-seed stereo signal (10 s of a chord with
// a little noise, then 5 s of silence) through every effect case at 44.1 and
// 48 kHz in blocks of 64 and 512, and prints the cost against real time, the
// worst block against its deadline, the silent tail's cost beside the
// signal's and the allocations made while processing. Run on demand:
//   build/bench/EffectsBenchmark [--case NAME] [--seconds S] [--tail S] [--blocks 64,128,512]
// Exits with 1 when any case allocated or freed memory while processing.
// The cases live in bench/effects/*.cpp.
#include "EffectBench.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main (int argc, char** argv)
{
    tavori::bench::RunSettings settings;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp (argv[i], "--case") == 0)
            settings.filter = argv[i + 1];
        else if (std::strcmp (argv[i], "--seconds") == 0)
            settings.signalSeconds = juce::jmax (0.1, std::atof (argv[i + 1]));
        else if (std::strcmp (argv[i], "--tail") == 0)
            settings.tailSeconds = juce::jmax (0.0, std::atof (argv[i + 1]));
        else if (std::strcmp (argv[i], "--blocks") == 0)
        {
            settings.blockSizes.clear();
            for (const auto& size : juce::StringArray::fromTokens (argv[i + 1], ",", ""))
                if (size.getIntValue() > 0)
                    settings.blockSizes.push_back (juce::jmin (4096, size.getIntValue()));
        }
        else
        {
            std::fprintf (stderr, "usage: %s [--case NAME] [--seconds S] [--tail S] [--blocks 64,128,512]\n",
                          argv[0]);
            return 2;
        }
    }
    const int allocating = tavori::bench::runRegisteredCases (settings);
    if (allocating > 0)
        std::printf ("%d runs allocated or freed memory while processing\n", allocating);
    return allocating > 0 ? 1 : 0;
}
