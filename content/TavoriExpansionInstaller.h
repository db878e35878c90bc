#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

// Installs expansion packages ("*.tavoriExp", ZIP archives) on its own
// one-thread pool: entries below the data folder's name go into the data
// folder, every other entry below the instrument folder. Each request keeps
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

private:
    struct Request
    {
        juce::File package, instrumentFolder, dataFolder;
    };
    struct Report
    {
        juce::String expansionName;
        juce::StringArray errors;
    };

    Report installPackage (const Request& request);

    std::mutex lock;
    std::deque<Request> pending;
    std::deque<Report> finished;
    bool runActive = false;
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavoriExpansionInstaller)
};
