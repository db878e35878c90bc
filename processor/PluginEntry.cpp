#include "PluginProcessor.h"

// The plug-in client's factory: JUCE's stand-alone wrapper asks it for the one processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TavoriAudioProcessor();
}
