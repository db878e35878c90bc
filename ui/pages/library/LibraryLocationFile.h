#pragma once

#include "state/PluginState.h"

// The library-location file "Settings.xml" in "Tavori2" below the settings
// root, as the library pages change it: "UserInstrDir" "1" and the folder's
// full path in "InstrumentDir", every other attribute of an existing file kept.
class LibraryLocationFile
{
public:
    static juce::File get (const tessan::PluginState& state);

    // A missing file (or a folder in its place, which is left alone) gets a
    // new "Settings" element, when createWhenMissing; an existing file must
    // parse. Returns whether the file now names the folder.
    static bool record (const tessan::PluginState& state, const juce::File& folder, bool createWhenMissing);
};
