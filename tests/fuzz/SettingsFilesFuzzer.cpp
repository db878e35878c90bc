// "Settings.txt", the data-location pointer, the library-location file and the
// download-completion file, each read by the code that reads it at start-up.
#include "ContentSettings.h"
#include "FuzzEnvironment.h"
#include "StartupFolders.h"
#include "pages/library/LibraryLocationFile.h"
#include "support/TestProcessor.h"

// Feeds the same input bytes to the start-up readers under the several file names they look for.
// Each run points a long-lived state at a scratch root, writes the files there and then calls the
// readers one after another. The folders must be set first, because both the file paths and the
// readers start from them.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& environment = tavori::fuzz::FuzzEnvironment::get();
    static auto* processor = new tavori::test::TestProcessor();
    auto& state = processor->state;
    const auto root = environment.scratch().getChildFile ("root");
    // The state outlives a run, so its folders are set afresh before the files are written.
    state.settingsRoot = root;
    state.dataFolder = root.getChildFile ("Tavori3");
    state.dataFolder.createDirectory();

    using tavori::fuzz::FuzzEnvironment;
    FuzzEnvironment::write (state.dataFolder.getChildFile ("Settings.txt"), data, size);
    FuzzEnvironment::write (state.dataFolder.getChildFile ("LibraryDownloadCompleted.xml"), data, size);
    FuzzEnvironment::write (root.getChildFile ("Tavori2 Data Location.txt"), data, size);
    FuzzEnvironment::write (root.getChildFile ("Tavori2").getChildFile ("Settings.xml"), data, size);

    state.loadSettingsFile();
    ContentSettings::read (state.dataFolder);
    state.getPluginDataFolder ("Tavori2");
    StartupFolders::locateLibrary (state);
    LibraryLocationFile::record (state, root.getChildFile ("library"), false);
    return 0;
}
