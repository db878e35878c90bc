/*
 * Loads a folder of sample files on a pool thread, one child Wave per file, sorted by file number,
 * and then swaps the whole set into the owner. The slow work is done on children held only by this
 * job, so the owner's lock is needed just for the swap and the state that goes with it.
 */
#include "MultiSampleLoader.h"

#include "Wave.h"

#include <limits>

MultiSampleLoader::MultiSampleLoader (Wave& owner)
    : juce::ThreadPoolJob ("MultiSampleLoader")
    , wave (&owner)
{
}

// Reads the leading digits: "12 C3" gives 12, and a name that starts with anything else gives 0.
int MultiSampleLoader::getFileNumber (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    juce::int64 number = 0;
    for (auto c : name)
    {
        if (c < '0' || c > '9')
            break;
        // Capping at each digit keeps the product within 64 bits however long the number is.
        number = std::min (number * 10 + (c - '0'), (juce::int64) std::numeric_limits<int>::max());
    }
    return (int) number;
}

juce::ThreadPoolJob::JobStatus MultiSampleLoader::runJob()
{
    auto& w = *wave;
    w.isLoading = true;

    const MultiSampleInfo info = w.multiSampleInfo;
    juce::OwnedArray<Wave> newChildren;
    juce::Array<int> numbers;

    for (const auto& entry :
         juce::RangedDirectoryIterator (w.getFile(), false, "*.tessanx;*.tessan", juce::File::findFiles,
                                        juce::File::FollowSymlinks::yes))
    {
        if (shouldExit())
            break;

        const auto childFile = entry.getFile();
        auto child = std::make_unique<Wave>();
        child->isMultiSample = true; // its load must not touch any owner
        child->setFile (childFile);
        if (childFile.existsAsFile())
            child->sampleLoader.load (*this);

        const auto number = getFileNumber (childFile);
        // With the default placement file 3 gets 2 x 3 + 24 = 30. A number of 0 counts as 1, and
        // 64 bits hold the product for large numbers.
        child->rootNote =
            (double) ((juce::int64) (std::max (number, 1) - 1) * info.noteStep + info.firstNote);

        // Bisection; an equal number goes after the first equal entry met.
        int low = 0, high = numbers.size();
        while (low < high)
        {
            const auto mid = (low + high) / 2;
            if (numbers[mid] == number)
            {
                low = mid + 1;
                break;
            }
            if (number < numbers[mid])
                high = mid;
            else
                low = mid + 1;
        }
        // Both arrays insert at the same index, so numbers[i] stays the number of newChildren[i]
        // for the next search.
        numbers.insert (low, number);
        newChildren.insert (low, child.release());

        tessan::PolledFloat::write (&w.loadProgress, entry.getEstimatedProgress());
    }

    // Leaving the loop early gives a partial set, which must not replace the instrument.
    if (shouldExit())
    {
        // Only a Wave being destroyed stops its jobs.
        tessan::PolledFloat::write (&w.loadProgress, 1.0f);
        w.loadJobEnded();
        return jobHasFinished;
    }

    bool anyLoaded = false;
    juce::StringArray problems;
    for (auto* child : newChildren)
    {
        // One loaded file is enough to replace the instrument. Failed children go in with it, and
        // their warnings are gathered too.
        anyLoaded = anyLoaded || child->buffer != nullptr;
        problems.addArray (child->getLoadWarnings());
    }

    // Declared outside the locked scope so that the old audio is freed after the lock is released.
    std::unique_ptr<juce::AudioBuffer<float>> oldBuffer;
    {
        const juce::ScopedLock sl (w.lock);
        const Wave::ScopedReplace replace (w);
        if (anyLoaded)
        {
            w.isMultiSample = true;
            w.children.swapWith (newChildren);
            oldBuffer = std::move (w.buffer);
            w.numSamples = 0;
        }
        else
        {
            // Nothing of the folder loaded: the instrument that was there plays on.
            w.isMultiSample = !w.children.isEmpty();
        }
        w.isLoading = false;
        w.loadWarning = problems.joinIntoString ("\n");
    }
    // newChildren now holds the old children (or the failed new ones); they go
    // when this returns, after the replacement.

    w.loadResult = anyLoaded ? Wave::LoadResult::loaded : Wave::LoadResult::failed;
    tessan::PolledFloat::write (&w.loadProgress, 1.0f);
    w.loadJobEnded();
    w.triggerAsyncUpdate();
    return jobHasFinished;
}
