/*
 * Points a settings file at a library folder: record locates the file through get, loads or
 * creates its root element, sets two attributes and writes the whole element back.
 */
#include "pages/library/LibraryLocationFile.h"

#include "platform/SafeFileReplacement.h"
#include "state/SafeXmlParser.h"

juce::File LibraryLocationFile::get (const tessan::PluginState& state)
{
    return state.settingsRoot.getChildFile ("Tavori2").getChildFile ("Settings.xml");
}

bool LibraryLocationFile::record (const tessan::PluginState& state, const juce::File& folder,
                                  bool createWhenMissing)
{
    // Without a settings root there is no place for the file, so nothing is read or created.
    if (state.settingsRoot == juce::File())
        return false;
    const auto file = get (state);

    std::unique_ptr<juce::XmlElement> settings;
    if (!file.existsAsFile())
    {
        // A folder in the way is never replaced.
        if (!createWhenMissing || file.isDirectory())
            return false;
        settings = std::make_unique<juce::XmlElement> ("Settings");
        if (!file.getParentDirectory().createDirectory())
            return false;
    }
    else
    {
        // An existing file that does not parse is left untouched, since a new element in its place
        // would drop its other attributes.
        settings = tessan::SafeXmlParser::parse (file, tessan::SafeXmlParser::maxSmallFileBytes).element;
        if (settings == nullptr)
            return false;
    }

    settings->setAttribute ("UserInstrDir", "1");
    settings->setAttribute ("InstrumentDir", folder.getFullPathName());
    // Written aside and moved over the old file, so a failed write keeps it.
    return tessan::SafeFileReplacement::writeXml (file, *settings).wasOk();
}
