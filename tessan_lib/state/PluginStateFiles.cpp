// The file half of PluginState: presets, the settings file and data folders.
// Files are written in JUCE's default XML text format (declaration, lines
// wrapped at 60, "\r\n"), through a temporary file that replaces the target
// only when the write succeeded.
#include "state/FileListing.h"
#include "state/PluginState.h"
#include "state/SafeXmlParser.h"

namespace tessan
{
bool PluginState::savePreset (const juce::File& file)
{
    const auto previousPreset = presetName;
    const auto previousBank = bankName;

    presetName = file.getFileNameWithoutExtension();
    bankName = file.getParentDirectory().getFileName();

    if (convertStateToXml()->writeTo (file, juce::XmlElement::TextFormat()))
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
            debugFile.replaceWithText (parsed.error, false, false, "\r\n");
        }
        return false;
    }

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

void PluginState::saveSettingsFile (const juce::XmlElement* settings)
{
    if (settings != nullptr)
        settings->writeTo (dataFolder.getChildFile ("Settings.txt"), juce::XmlElement::TextFormat());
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
    if (xml != nullptr && xml->hasAttribute ("SkinName"))
        skinName = xml->getStringAttribute ("SkinName");
    return xml;
}
} // namespace tessan
