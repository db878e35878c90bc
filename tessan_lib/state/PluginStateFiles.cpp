// The file half of PluginState: presets, the settings file and data folders.
// Files are written in JUCE's default XML text format (declaration, lines
// wrapped at 60, "\r\n"), through a temporary file that replaces the target
// only when all of it reached the disk.
#include "platform/SafeFileReplacement.h"
#include "state/FileListing.h"
#include "state/PluginState.h"
#include "state/SafeXmlParser.h"
#include "state/XmlAttributeSalvage.h"

namespace tessan
{
namespace
{
// A settings file that does not parse is put aside under a name of its own,
// and what could still be read of it becomes the new settings file, so that
// the next change does not write defaults over the addresses and switches
// it held. Null when the damaged file cannot be moved out of the way.
std::unique_ptr<juce::XmlElement> recoverSettingsFile (const juce::File& file)
{
    const auto attributes = XmlAttributeSalvage::read (file);
    const auto aside = file.getParentDirectory().getNonexistentChildFile ("Settings damaged", ".txt", true);
    if (!file.moveFileTo (aside))
        return nullptr;

    auto recovered = std::make_unique<juce::XmlElement> ("Settings");
    for (const auto& a : attributes)
        recovered->setAttribute (a.name, a.value);
    SafeFileReplacement::writeXml (file, *recovered);
    return recovered;
}
} // namespace

bool PluginState::savePreset (const juce::File& file)
{
    const auto previousPreset = presetName;
    const auto previousBank = bankName;

    presetName = file.getFileNameWithoutExtension();
    bankName = file.getParentDirectory().getFileName();

    if (SafeFileReplacement::writeXml (file, *convertStateToXml()).wasOk())
    {
        updatePresetList();
        return true;
    }

    presetName = previousPreset;
    bankName = previousBank;
    return false;
}

bool PluginState::loadPreset (const juce::File& file)
{
    if (!file.existsAsFile())
        return false;

    const auto parsed = SafeXmlParser::parse (file);
    const auto& xml = parsed.element;
    if (xml == nullptr)
    {
        if (dataFolder != juce::File())
        {
            const auto debugFile = dataFolder.getChildFile ("Preset Debug.txt");
            debugFile.getParentDirectory().createDirectory();
            SafeFileReplacement::writeText (debugFile, parsed.error);
        }
        return false;
    }
    // Another document (a settings file under a preset's name) is no preset:
    // taking its name would label the sound in use after it.
    if (!xml->hasTagName ("PluginState"))
        return false;

    updateStateFromXML (xml.get());
    presetName = file.getFileNameWithoutExtension();
    bankName = file.getParentDirectory().getFileName();
    return true;
}

void PluginState::updatePresetList()
{
    listFilesAsFileArray (presetsFolder, presetList, "*." + presetExtension, false);
}

juce::File PluginState::getPluginDataFolder (const juce::String& productName) const
{
    const auto candidate = settingsRoot.getChildFile (productName);
    if (candidate.getChildFile ("Settings.txt").existsAsFile() ||
        candidate.getChildFile ("Settings.xml").existsAsFile())
        return candidate;

    const auto pointer = settingsRoot.getChildFile (productName + " Data Location.txt");
    if (pointer.existsAsFile())
    {
        if (const auto xml = SafeXmlParser::parse (pointer, SafeXmlParser::maxSmallFileBytes).element;
            xml != nullptr && xml->hasTagName ("Data"))
        {
            const auto location = xml->getStringAttribute ("Location");
            if (juce::File::isAbsolutePath (location) && juce::File (location).isDirectory())
                return juce::File (location);
        }
    }
    return {};
}

bool PluginState::saveSettingsFile (const juce::XmlElement* settings)
{
    return settings != nullptr &&
           SafeFileReplacement::writeXml (dataFolder.getChildFile ("Settings.txt"), *settings).wasOk();
}

std::unique_ptr<juce::XmlElement> PluginState::loadSettingsFile()
{
    if (!dataFolder.isDirectory())
        return nullptr;

    const auto file = dataFolder.getChildFile ("Settings.txt");
    if (!file.existsAsFile())
    {
        auto defaults = std::make_unique<juce::XmlElement> ("Settings");
        defaults->setAttribute ("SkinName", "Black");
        defaults->setAttribute ("Rainbow", "0");
        defaults->setAttribute ("Voices", "24");
        skinName = "Black";
        saveSettingsFile (defaults.get());
        return defaults;
    }

    auto xml = std::move (SafeXmlParser::parse (file, SafeXmlParser::maxSmallFileBytes).element);
    if (xml == nullptr)
        xml = recoverSettingsFile (file);
    if (xml != nullptr && xml->hasAttribute ("SkinName"))
        skinName = xml->getStringAttribute ("SkinName");
    return xml;
}
} // namespace tessan
