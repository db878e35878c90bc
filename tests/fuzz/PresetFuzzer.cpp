// Preset files, loaded through the state as the preset browser loads them.
#include "FuzzEnvironment.h"
#include "PluginProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& environment = tavori::fuzz::FuzzEnvironment::get();
    static auto* processor = new TavoriAudioProcessor();
    const auto file =
        environment.write (environment.scratch().getChildFile ("Fuzz/input.tavoriPreset"), data, size);
    processor->state.loadPreset (file);
    return 0;
}
