/*
 * Holds five web addresses as plain strings and decides which servers archives may come from. A
 * new object starts from the process-wide defaults once setProcessDefaults has run, otherwise from
 * the built-in constants; read then lays the settings file's values over them. The process-wide
 * copy is shared between threads behind one spin lock, while objects built earlier keep their own
 * strings. isPermittedServer judges only the URL it is given and uses none of this state.
 */
#include "ContentSettings.h"

#include "state/SafeXmlParser.h"

namespace
{
juce::SpinLock defaultsLock;

// Null until setProcessDefaults has run. Callers hold defaultsLock, for the pointer as well as for
// the strings behind it.
ContentSettings*& processDefaults()
{
    static ContentSettings* defaults = nullptr;
    return defaults;
}
} // namespace

ContentSettings ContentSettings::builtInDefaults()
{
    // The constructor may fill this with process defaults, so every field is overwritten with its
    // constant. It also takes defaultsLock, so this must not be called with the lock held.
    ContentSettings s;
    s.contentServer = defaultContentServer;
    s.connectionTest = defaultConnectionTest;
    s.supportPage = defaultSupportPage;
    s.expansionsPage = defaultExpansionsPage;
    s.manualPage = defaultManualPage;
    return s;
}

ContentSettings::ContentSettings()
{
    const juce::SpinLock::ScopedLockType sl (defaultsLock);
    if (const auto* d = processDefaults())
    {
        contentServer = d->contentServer;
        connectionTest = d->connectionTest;
        supportPage = d->supportPage;
        expansionsPage = d->expansionsPage;
        manualPage = d->manualPage;
        return;
    }
    contentServer = defaultContentServer;
    connectionTest = defaultConnectionTest;
    supportPage = defaultSupportPage;
    expansionsPage = defaultExpansionsPage;
    manualPage = defaultManualPage;
}

void ContentSettings::setProcessDefaults (const ContentSettings& defaults)
{
    // Initialised before the lock is taken: builtInDefaults locks too, and a SpinLock is not
    // re-entrant. Being static, it outlives every reader of the pointer.
    static ContentSettings stored = builtInDefaults();
    const juce::SpinLock::ScopedLockType sl (defaultsLock);
    stored.contentServer = defaults.contentServer;
    stored.connectionTest = defaults.connectionTest;
    stored.supportPage = defaults.supportPage;
    stored.expansionsPage = defaults.expansionsPage;
    stored.manualPage = defaults.manualPage;
    processDefaults() = &stored;
}

ContentSettings ContentSettings::read (const juce::File& dataFolder)
{
    // No folder, no file or unreadable XML all leave these defaults in force.
    ContentSettings settings;
    if (dataFolder == juce::File())
        return settings;
    const auto file = dataFolder.getChildFile ("Settings.txt");
    if (!file.existsAsFile())
        return settings;
    const auto xml = tessan::SafeXmlParser::parse (file, tessan::SafeXmlParser::maxSmallFileBytes).element;
    if (xml == nullptr)
        return settings;

    const auto take = [&xml] (const char* key, juce::String& value)
    {
        // A missing or blank attribute keeps the default, so an address cannot be emptied from the
        // file.
        const auto text = xml->getStringAttribute (key).trim();
        if (text.isNotEmpty())
            value = text;
    };
    take ("ContentServer", settings.contentServer);
    take ("ConnectionTest", settings.connectionTest);
    take ("SupportPage", settings.supportPage);
    take ("ExpansionsPage", settings.expansionsPage);
    take ("ManualPage", settings.manualPage);
    return settings;
}

juce::URL ContentSettings::getArchiveBase() const
{
    auto text = contentServer;
    if (!text.endsWithChar ('/'))
        text << '/';
    return juce::URL (text + archivePath);
}

bool ContentSettings::isPermittedServer (const juce::URL& url)
{
    const auto text = url.toString (false);
    const auto scheme = text.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    if (scheme == "https")
        return url.getDomain().isNotEmpty();
    if (scheme != "http")
        return false;

    // The host as written, without user part or port ("[::1]:8080" keeps its brackets).
    auto authority =
        text.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);
    authority = authority.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    if (authority.containsChar ('@'))
        return false;
    juce::String host;
    // An IPv6 host contains colons itself, so it ends at the bracket; "localhost:8080" is cut at
    // its colon to "localhost".
    if (authority.startsWithChar ('['))
        host = authority.upToFirstOccurrenceOf ("]", true, false);
    else
        host = authority.upToFirstOccurrenceOf (":", false, false);
    host = host.toLowerCase();
    return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}
