/*
 * Prepares the plug-in state from what is on disk when the processor starts. setUpFolders has to
 * run first, because the other steps build their paths from the dataFolder it sets. Missing files
 * are normal here: each step then keeps defaults or skips its work.
 */
#include "StartupFolders.h"

#include "SkinPositions.h"

#include "Identifiers.h"
#include "platform/SafeFileReplacement.h"
#include "state/SafeXmlParser.h"
#include "state/TextNumbers.h"

void StartupFolders::setUpFolders (tessan::PluginState& state)
{
    state.bankName = {};
    state.presetVersion = 1;
    state.productId = "Tavori3";
    // Each path builds on the one before, so settingsRoot must be set by the caller.
    state.dataFolder = state.settingsRoot.getChildFile (state.productId);
    state.presetsFolder = state.dataFolder.getChildFile ("Presets");
    state.presetExtension = "tessan";
    state.updatePresetList();

    // Nothing is registered yet, so this sets the names, the version and the
    // step pattern only.
    if (state.loadPreset (state.presetsFolder.getChildFile ("Init." + state.presetExtension)))
        state.presetName = "Init";

    // Only the top level of the folder is searched, and the names are added without clearing the
    // list first.
    state.lfoFolder = state.dataFolder.getChildFile ("LFOs");
    if (state.lfoFolder.isDirectory())
        for (const auto& f : state.lfoFolder.findChildFiles (juce::File::findFiles, false, "*.wav"))
            state.lfoNames.add (f.getFileNameWithoutExtension());
}

StartupFolders::LibraryLocation StartupFolders::locateLibrary (tessan::PluginState& state)
{
    LibraryLocation location;
    location.defaultInstrumentFolder = state.getPluginDataFolder ("Tavori2").getChildFile ("instruments");
    location.instrumentFolder = location.defaultInstrumentFolder;

    const auto completion = state.dataFolder.getChildFile ("LibraryDownloadCompleted.xml");
    if (completion.existsAsFile())
        if (const auto xml =
                tessan::SafeXmlParser::parse (completion, tessan::SafeXmlParser::maxSmallFileBytes).element)
            location.downloadComplete = xml->getBoolAttribute ("Done", false);

    // This file sits under "Tavori2", not under the product's own data folder.
    const auto locationFile = state.settingsRoot.getChildFile ("Tavori2").getChildFile ("Settings.xml");
    if (!locationFile.exists() || locationFile.isDirectory())
    {
        juce::XmlElement defaults ("Settings");
        // "0" reads back as false, so the next start returns before it would use "Not Set" as a
        // path.
        defaults.setAttribute ("UserInstrDir", "0");
        defaults.setAttribute ("InstrumentDir", "Not Set");
        // A folder in the way is left alone: the write could only replace it.
        if (!locationFile.isDirectory())
        {
            locationFile.getParentDirectory().createDirectory();
            tessan::SafeFileReplacement::writeXml (locationFile, defaults);
        }
        state.libraryFound = false;
        return location;
    }

    const auto xml =
        tessan::SafeXmlParser::parse (locationFile, tessan::SafeXmlParser::maxSmallFileBytes).element;
    // Without a user folder the default location set above stands, and libraryFound keeps its
    // earlier value.
    if (xml == nullptr || !xml->getBoolAttribute ("UserInstrDir", false))
        return location;

    // An absolute path replaces the working folder in getChildFile. The empty text is caught
    // first, as it would name the working folder itself.
    const auto path = xml->getStringAttribute ("InstrumentDir").replaceCharacter ('\\', '/');
    // A relative text is taken relative to the current working folder, as JUCE's File does.
    location.instrumentFolder =
        path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (location.instrumentFolder != juce::File() && location.instrumentFolder.isDirectory())
    {
        // A folder alone is not enough: without the probe entry a "Done" mark no longer counts and
        // downloadComplete goes back to false.
        state.libraryFound = location.instrumentFolder.getChildFile (probeEntry).exists();
        if (!state.libraryFound)
            location.downloadComplete = false;
    }
    else
    {
        state.libraryFound = false;
    }
    return location;
}

// A wavetable the state does not have is skipped, so calling this before they exist loads nothing.
void StartupFolders::loadDefaultLfoShape (tessan::PluginState& state)
{
    const auto shape = state.dataFolder.getChildFile ("LFOs").getChildFile ("CLEAN-SINE.wav");
    for (auto* name : { &LFO1_WAVETABLE, &LFO2_WAVETABLE })
        if (auto* table = state.getWavetable (*name))
            table->updateTableFromFile (shape, false);
}

bool StartupFolders::applySavedSettings (tessan::PluginState& state)
{
    const auto settings = state.loadSettingsFile();
    if (settings == nullptr)
        return false;

    // A missing "Voices" gives 24, "64" gives 48 and "0" gives 1.
    if (auto* voices = state.getParameter (NUMBER_OF_VOICES))
    {
        // 0 or less leaves a silent instrument, a huge count exhausts memory.
        const auto count =
            juce::jlimit (1, 48, tessan::parseInt (settings->getStringAttribute ("Voices", "24")));
        voices->setRange (1.0f, (float) count, 1.0f, 1.0f);
    }

    const auto mpeMode = settings->getBoolAttribute ("MPEMode", false);
    state.skinName = settings->getStringAttribute ("SkinName", "Light");

    // Must follow the skinName assignment, since load builds its folder from it. A failed load
    // does not change the returned mode.
    SkinPositions::load (state);
    return mpeMode;
}
