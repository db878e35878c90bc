#include "JackStartupQuiet.h"
#include "PluginProcessor.h"

// The plug-in client's factory: JUCE's stand-alone wrapper asks it for the one
// processor, before it opens any audio device.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    JackStartupQuiet::apply();
    return new TavoriAudioProcessor();
}
