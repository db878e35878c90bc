// Expansion packages through the installer's own thread.
#include "FuzzEnvironment.h"
#include "TavoriExpansionInstaller.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& environment = tavori::fuzz::FuzzEnvironment::get();
    static auto* installer = new TavoriExpansionInstaller();
    const auto base = environment.scratch().getChildFile ("install");
    base.deleteRecursively();
    const auto package = environment.write (base.getChildFile ("fuzz.tavoriExp"), data, size);
    const auto instruments = base.getChildFile ("instruments");
    const auto dataFolder = base.getChildFile ("Tavori3");
    instruments.createDirectory();
    dataFolder.createDirectory();
    installer->install (package, instruments, dataFolder);
    installer->getPool().waitForJobToFinish (installer, -1);
    // The reports go out on the message thread, which no one runs here.
    installer->cancelPendingUpdate();
    installer->handleAsyncUpdate();
    base.deleteRecursively();
    return 0;
}
