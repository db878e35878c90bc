#include "Wave.h"

#include "MultiSampleLoader.h"

Wave::ScopedRead::ScopedRead (const Wave& waveToRead) noexcept
    : wave (waveToRead)
{
    // Announce the read first, then look for a replacement: a replacement
    // announces itself first, then waits for reads, so one of the two sees the other.
    wave.openReads.fetch_add (1);
    readable = wave.replacements.load() == 0;
}

Wave::ScopedRead::~ScopedRead() noexcept
{
    wave.openReads.fetch_sub (1);
}

Wave::ScopedReplace::ScopedReplace (Wave& waveToChange)
    : wave (waveToChange)
{
    wave.replacements.fetch_add (1);
    while (wave.openReads.load() != 0)
        juce::Thread::yield();
}

Wave::ScopedReplace::~ScopedReplace()
{
    wave.replacements.fetch_sub (1);
}

Wave::Wave() = default;

Wave::~Wave()
{
    // No job may outlive the Wave it works on.
    if (loadPool != nullptr)
    {
        loadPool->removeAllJobs (true, -1);
        loadPool.reset();
    }
    cancelPendingUpdate();
}

void Wave::setOwner (tessan::ZelAudioProcessor* processor)
{
    jassert (loadPool == nullptr); // set before the first load
    suspension.reset();
    owner = processor;
    if (owner != nullptr)
        suspension = std::make_unique<tessan::SuspensionHolder> (owner->getSuspension());
}

juce::StringArray Wave::getLoadWarnings() const
{
    const juce::ScopedLock sl (lock);
    auto lines = juce::StringArray::fromLines (loadWarning);
    lines.removeEmptyStrings();
    return lines;
}

void Wave::noteMissingFile (const juce::File& missing)
{
    const juce::ScopedLock sl (lock);
    loadWarning = "The sample file " + missing.getFullPathName() + " cannot be loaded: it is missing.";
}

juce::File Wave::getFile() const
{
    const juce::ScopedLock sl (fileLock);
    return file;
}

void Wave::setFile (const juce::File& newFile)
{
    const juce::ScopedLock sl (fileLock);
    file = newFile;
}

bool Wave::isBusy() const
{
    return loadPool != nullptr && loadPool->getNumJobs() > 0;
}

int Wave::getChildIndexForNote (int note) const
{
    const auto count = children.size();
    if (count == 0)
        return -1;
    const MultiSampleInfo info = multiSampleInfo;
    if (info.noteStep == 0)
        return 0;
    const auto difference = std::max ((juce::int64) note - info.firstNote, (juce::int64) 0);
    return (int) juce::jlimit ((juce::int64) 0, (juce::int64) count - 1, difference / info.noteStep);
}

const juce::CriticalSection& Wave::getRequestLock() const
{
    return owner != nullptr ? owner->getCallbackLock() : ownRequestLock;
}

void Wave::loadSound (const juce::File& fileToLoad, bool)
{
    setFile (fileToLoad);

    if (fileToLoad.getFullPathName().isEmpty() || !fileToLoad.exists())
    {
        // Nothing to read: the sample that is there stays, and the request counts as failed.
        loadResult = LoadResult::failed;
        return;
    }

    const juce::ScopedLock sl (getRequestLock());

    if (owner != nullptr)
    {
        isMultiSample = false;
        suspension->hold();
    }

    if (loadPool == nullptr)
        loadPool = std::make_unique<juce::ThreadPool> (1);

    loadPool->removeAllJobs (false, 0);

    // A running single-file job is not queued again.
    if (!loadPool->contains (&sampleLoader))
        loadPool->addJob (&sampleLoader, false);
}

void Wave::loadMultiSample (const juce::File& folder, MultiSampleInfo info)
{
    if (folder.getFullPathName().isEmpty() || !folder.exists())
        return;

    const juce::ScopedLock sl (getRequestLock());

    if (owner != nullptr)
        suspension->hold();

    std::unique_ptr<juce::AudioBuffer<float>> oldBuffer;
    {
        const juce::ScopedLock l (lock);
        const ScopedReplace replace (*this);
        oldBuffer = std::move (buffer);
        numSamples = 0;
        isMultiSample = false;
    }

    multiSampleInfo = info;
    setFile (folder);

    if (loadPool == nullptr)
        loadPool = std::make_unique<juce::ThreadPool> (1);

    loadPool->removeAllJobs (false, 0);
    loadPool->addJob (new MultiSampleLoader (*this), true);
}

void Wave::clear()
{
    // Outside the owner's callback lock this keeps the audio thread between
    // blocks while the sample goes; the read bracket covers Waves without owner.
    const juce::ScopedLock sl (getRequestLock());
    const juce::ScopedLock l (lock);

    std::unique_ptr<juce::AudioBuffer<float>> oldBuffer;
    juce::OwnedArray<Wave> oldChildren;
    {
        const ScopedReplace replace (*this);
        oldBuffer = std::move (buffer);
        numSamples = 0;
        children.swapWith (oldChildren);
    }
    loadWarning.clear();
}

void Wave::loadJobEnded()
{
    if (owner == nullptr)
        return;

    const juce::ScopedLock sl (getRequestLock());
    // The ending job still counts itself; a job queued behind it keeps the suspension.
    if (loadPool == nullptr || loadPool->getNumJobs() <= 1)
        suspension->release();
}

void Wave::handleAsyncUpdate()
{
    callListeners();
}

void Wave::callListeners()
{
    listeners.call ([] (Listener& l) { l.sampleFinishedLoading(); });
}

void Wave::addListener (Listener* listener)
{
    listeners.add (listener);
}

void Wave::removeListener (Listener* listener)
{
    listeners.remove (listener);
}
