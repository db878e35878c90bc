// Step-sequencer pattern files.
#include "FuzzEnvironment.h"
#include "state/SequencerSteps.h"

// Writes the input to one scratch file and has a SequencerSteps object load it; that object is
// kept between inputs.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& environment = tavori::fuzz::FuzzEnvironment::get();
    static auto* steps = new tessan::SequencerSteps();
    const auto file = environment.write (environment.scratch().getChildFile ("input.tavoriSeq"), data, size);
    steps->loadSequence (file);
    return 0;
}
