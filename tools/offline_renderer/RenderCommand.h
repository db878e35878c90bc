#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace tavori::render
{
// The command line of tavori_render: a MIDI file in, a WAV file out, through
// a processor built on the settings root and a preset of its library.
class RenderCommand
{
public:
    enum ExitCode
    {
        rendered = 0,
        failed = 1,
        badUsage = 2
    };

    // The arguments without the program's name. Reports go to out, failures
    // to err. Message thread only, with JUCE initialised.
    static int run (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);

    static juce::String getUsage();
};
} // namespace tavori::render
