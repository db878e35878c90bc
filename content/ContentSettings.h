#pragma once

#include <juce_core/juce_core.h>

// The outside addresses the content library talks to, in one place: the
// content server, the connection test and the web pages. Each is read from
// the data folder's "Settings.txt" (attributes "ContentServer",
// "ConnectionTest", "SupportPage", "ExpansionsPage", "ManualPage") and falls
// back to its default, so a test or a mirror can point them elsewhere.
class ContentSettings
{
public:
    // The process's defaults (see setProcessDefaults) or the built-in ones.
    ContentSettings();
    // The defaults overridden by the attributes the data folder's settings file holds.
    static ContentSettings read (const juce::File& dataFolder);

    juce::String contentServer;
    juce::String connectionTest;
    juce::String supportPage;
    juce::String expansionsPage;
    juce::String manualPage;

    // Replaces the built-in defaults for this process (the tests point every
    // address at this machine, so no test can reach an outside host).
    static void setProcessDefaults (const ContentSettings& defaults);
    static ContentSettings builtInDefaults();

    // The server's download folder: the server address, then "Datastream/Tavori/".
    juce::URL getArchiveBase() const;

    // Archives come only from https:// (verified by curl); plain http:// only
    // from this machine (127.0.0.1, ::1, localhost), which the tests use.
    static bool isPermittedServer (const juce::URL& url);

    static constexpr const char* defaultContentServer = "https://content.ostrelaudio.com/";
    // Only reachability is tested; nothing it sends is used.
    static constexpr const char* defaultConnectionTest = "http://connectivity.ostrelaudio.com/";
    static constexpr const char* defaultSupportPage = "https://www.ostrelaudio.com/support";
    static constexpr const char* defaultExpansionsPage = "https://www.ostrelaudio.com/expansions";
    static constexpr const char* defaultManualPage = "https://www.ostrelaudio.com/manual";
    static constexpr const char* archivePath = "Datastream/Tavori/";
};
