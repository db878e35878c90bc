#pragma once

#include "state/PluginState.h"

// The file-system steps of the processor's start: the data and preset folders
// with the start-up preset and LFO names, where the instrument library lives,
// the default LFO shape, and the saved settings with the skin's layout. Each
// step works on the state alone, so it can be run and tested on its own.
class StartupFolders
{
public:
    // Names the product, fixes the data and preset folders, loads "Init.tessan"
    // and lists the "*.wav" shapes of "LFOs".
    static void setUpFolders (tessan::PluginState& state);

    struct LibraryLocation
    {
        juce::File defaultInstrumentFolder;
        juce::File instrumentFolder;
        bool downloadComplete = false; // no downloader is needed
    };

    // Reads the completion file and the library-location file ("Tavori2" /
    // "Settings.xml" under the settings root, written with its defaults when
    // missing) and sets the state's libraryFound.
    static LibraryLocation locateLibrary (tessan::PluginState& state);

    // Loads "LFOs" / "CLEAN-SINE.wav" into both LFO wavetables.
    static void loadDefaultLfoShape (tessan::PluginState& state);

    // Applies "Voices" (clamped to 1..48) to NUMBER_OF_VOICES's range, the skin
    // name and the skin's "Positions.txt"; returns "MPEMode", or false when no
    // settings could be read.
    static bool applySavedSettings (tessan::PluginState& state);

    static constexpr const char* probeEntry = "bass blakk rims 808";
};
