#include "TavoriExpansionInstaller.h"

TavoriExpansionInstaller::TavoriExpansionInstaller()
    : juce::ThreadPoolJob ("Expansion Install TA3")
    , pool (std::make_unique<juce::ThreadPool> (1, 0, juce::Thread::Priority::background))
{
}

TavoriExpansionInstaller::~TavoriExpansionInstaller()
{
    cancelPendingUpdate();
    pool->removeJob (this, true, -1);
    pool.reset();
}

juce::ThreadPoolJob::JobStatus TavoriExpansionInstaller::runJob()
{
    // Nothing is installed yet, with or without a package.
    return jobHasFinished;
}
