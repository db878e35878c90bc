#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <memory>

// Installs an expansion package into the data and instrument folders on its
// own one-thread pool. The installing itself is not built yet: the job
// finishes at once, and without a package it does nothing at all.
class TavoriExpansionInstaller : public juce::ThreadPoolJob, public juce::AsyncUpdater
{
public:
    TavoriExpansionInstaller();
    // Waits for a running job before the pool goes.
    ~TavoriExpansionInstaller() override;

    JobStatus runJob() override;
    // Message thread, after a job: reports the outcome (nothing to report yet).
    void handleAsyncUpdate() override {}

    juce::ThreadPool& getPool() { return *pool; }

    juce::File packageFile;
    juce::File dataFolder;
    juce::File instrumentFolder;
    juce::StringArray errors;

private:
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavoriExpansionInstaller)
};
