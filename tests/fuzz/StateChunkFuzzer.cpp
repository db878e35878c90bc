// The host's state chunk, read by the processor as a host would hand it over.
#include "FuzzEnvironment.h"
#include "PluginProcessor.h"

#include <climits>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    tavori::fuzz::FuzzEnvironment::get();
    static auto* processor = new TavoriAudioProcessor();
    if (size > (size_t) INT_MAX)
        return 0;
    processor->setStateInformation (data, (int) size);
    juce::MemoryBlock out;
    processor->getStateInformation (out);
    return 0;
}
