// Sample files through the sample loader: the same bytes as a WAV (".tessan")
// and as a FLAC (".tessanx") instrument file.
#include "FuzzEnvironment.h"
#include "SampleLoader.h"

namespace
{
struct NeverStop : juce::ThreadPoolJob
{
    NeverStop()
        : juce::ThreadPoolJob ("fuzz")
    {
    }
    JobStatus runJob() override { return jobHasFinished; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& environment = tavori::fuzz::FuzzEnvironment::get();
    static NeverStop controller;
    for (const auto* name : { "1.tessan", "1.tessanx" })
    {
        const auto file = environment.write (environment.scratch().getChildFile (name), data, size);
        double rate = 44100.0;
        juce::String problem;
        SampleLoader::readFile (file, rate, controller, problem);
    }
    return 0;
}
