// Library archives through the extractor, as a finished download unpacks them.
#include "ArchiveExtractor.h"
#include "FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& environment = tavori::fuzz::FuzzEnvironment::get();
    const auto library = environment.scratch().getChildFile ("library");
    library.deleteRecursively();
    library.createDirectory();
    const auto archive = environment.write (library.getChildFile ("inst.zip"), data, size);
    ArchiveExtractor::extractFolder (archive, library, "inst");
    library.deleteRecursively();
    return 0;
}
