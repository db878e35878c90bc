#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

// Installs expansion packages ("*.tavoriExp", ZIP archives) on its own
// one-thread pool: entries below the data folder's name go into the data
// folder, every other entry below the instrument folder. A package is
// unpacked into staging folders and moved into place only when every entry
// was written; a failed install changes no file. Each request keeps
// its own copy of the package and targets, and requests made while one runs
// are installed after it, in order.
class TavoriExpansionInstaller : public juce::ThreadPoolJob, public juce::AsyncUpdater
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void installFinished (juce::String expansionName, bool hadErrors) = 0;
        virtual void installStarted (juce::String expansionName) = 0;
    };

    TavoriExpansionInstaller();
    // Stops and waits for a running install before the pool goes.
    ~TavoriExpansionInstaller() override;

    // True for an existing file (not a folder) with the extension "tavoriExp".
    static bool isPackageFile (const juce::File& file);

    // Message thread: sets the inputs, empties `errors`, tells the listener
    // and queues the install.
    void install (const juce::File& package, const juce::File& instrumentTarget,
                  const juce::File& dataTarget);

    JobStatus runJob() override;
    // Message thread: reports each finished install to the listener.
    void handleAsyncUpdate() override;

    juce::ThreadPool& getPool() { return *pool; }

    // Stops after more than this many failed entries.
    static constexpr int maxErrors = 10;

    Listener* listener = nullptr;
    // Written by the install, read by the page's timer.
    std::atomic<double> progress{ 0.0 };
    // Inputs of the latest request and, after its report, the errors of the
    // latest finished install; message thread only.
    juce::File packageFile;
    juce::File dataFolder;
    juce::File instrumentFolder;
    juce::StringArray errors;
    // The user's own presets ("Presets/CUSTOM", "Presets/Favorites") that the
    // latest finished install found in place and kept, by full path.
    juce::StringArray keptFiles;

private:
    struct Request
    {
        juce::File package, instrumentFolder, dataFolder;
    };
    struct Report
    {
        juce::String expansionName;
        juce::StringArray errors;
        juce::StringArray kept;
    };

    // A hidden folder inside one target folder that receives the package's
    // entries for it; removed when the install ends.
    struct Staging
    {
        explicit Staging (const juce::File& target);
        ~Staging();
        juce::Result prepare();
        bool leadsThroughLink (const juce::String& path) const;
        // Moves every staged file over its live one, keeping the user's own
        // presets where they exist.
        void moveIntoPlace (bool isDataFolder, Report& report) const;
        static bool isUserPreset (const juce::String& relativePath);

        const juce::File folder, staging;
    };

    Report installPackage (const Request& request);

    std::mutex lock;
    std::deque<Request> pending;
    std::deque<Report> finished;
    bool runActive = false;
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavoriExpansionInstaller)
};
