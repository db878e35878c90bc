// Renders a MIDI file through the instrument into a WAV file.
#include "offline_renderer/RenderCommand.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    // The processor's timers and the sample loaders' end-of-load calls need
    // JUCE's message thread, which this thread becomes.
    const juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    return tavori::render::RenderCommand::run (arguments, std::cout, std::cerr);
}
