#pragma once

#include "MultiSampleInfo.h"
#include "SampleLoader.h"

#include "audio/PolledFloat.h"
#include "state/SuspensionHolder.h"
#include "state/ZelAudioProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// One sound the voices play: a single sample file read into a stereo buffer,
// or a multi-sample instrument made of child Waves, one per numbered file.
// Loads run on the Wave's own one-thread pool and never block the caller.
//
// The audio thread reads a Wave only inside a ScopedRead that can read, and
// only while isLoading is clear. Everything that replaces or frees the buffer
// or the children waits until no ScopedRead is open and makes new ones fail
// meanwhile, so nothing is freed under a player. A Wave with an owner also
// keeps the owner's processing suspended from a load request to the end of
// the last queued job.
class Wave : public juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // A load ended; getLoadResult() tells whether it brought a new sound
        // (failed: the previous one is still there).
        virtual void sampleFinishedLoading() = 0;
    };

    enum class LoadResult
    {
        none,
        loaded,
        // No reader took the file, it was too short or missing, or an
        // instrument folder held no sample file that loaded. The sample or
        // instrument loaded before stays in place.
        failed
    };

    // Lock-free bracket around an audio-thread read: the members below stay in
    // place until it ends. When canRead() is false a replacement is under way:
    // play nothing for now.
    class ScopedRead
    {
    public:
        explicit ScopedRead (const Wave& waveToRead) noexcept;
        ~ScopedRead() noexcept;
        bool canRead() const noexcept { return readable; }

    private:
        const Wave& wave;
        bool readable;

        JUCE_DECLARE_NON_COPYABLE (ScopedRead)
    };

    Wave();
    // Stops the pool, waiting for a running job. A job ends by taking the
    // owner's callback lock, so never destroy a Wave while holding that lock.
    ~Wave() override;

    // Requests a single-file load; returns at once. The flag is not read.
    void loadSound (const juce::File& fileToLoad, bool unused = false);
    // Requests an instrument load of a folder; returns at once.
    void loadMultiSample (const juce::File& folder, MultiSampleInfo info);
    // Frees the sample, the children and the load warnings; the flags, the file
    // and the root note stay.
    void clear();

    void handleAsyncUpdate() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Set once, before the first load: loads of this Wave then suspend the
    // processor's audio processing until they end.
    void setOwner (tessan::ZelAudioProcessor* processor);
    tessan::ZelAudioProcessor* getOwner() const { return owner; }

    // The file or folder of the last load request.
    juce::File getFile() const;
    LoadResult getLoadResult() const { return loadResult.load(); }
    // What the last load found wrong, one line per file naming it: this
    // Wave's own file, then each child's. Empty after a sound load.
    juce::StringArray getLoadWarnings() const;
    // Records, in place of a load, that `missing` (which a preset names) is not
    // there; the sound loaded before stays.
    void noteMissingFile (const juce::File& missing);
    // True while a load is queued or running.
    bool isBusy() const;

    // The child a multi-sample Wave plays for a note: (note - firstNote) /
    // noteStep, a negative difference taken as 0, clamped to the children; -1
    // without children. A note step of 0 (from a broken preset) picks the first.
    int getChildIndexForNote (int note) const;

    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    double sampleRate = 44100.0;
    double rootNote = 60.0;
    juce::int32 numSamples = 0;
    std::atomic<MultiSampleInfo> multiSampleInfo{ MultiSampleInfo{} };
    std::atomic<bool> isMultiSample{ false };
    std::atomic<bool> isLoading{ false };
    // The multi-sample loader's estimate 0..1, 1 while idle. Written by the
    // loader through tessan::PolledFloat, polled by the sample menus' progress bar.
    float loadProgress = 1.0f;
    juce::OwnedArray<Wave> children;

private:
    friend class SampleLoader;
    friend class MultiSampleLoader;

    // Held by whoever swaps or frees what the audio thread reads; waits until
    // open reads have ended.
    class ScopedReplace
    {
    public:
        explicit ScopedReplace (Wave& waveToChange);
        ~ScopedReplace();

    private:
        Wave& wave;

        JUCE_DECLARE_NON_COPYABLE (ScopedReplace)
    };

    void setFile (const juce::File& newFile);
    // Serialises requests against the end of jobs: the owner's callback lock,
    // or a lock of our own without an owner.
    const juce::CriticalSection& getRequestLock() const;
    void queueJob (juce::ThreadPoolJob* job, bool deleteWhenFinished);
    // Called by a job as it ends: releases the suspension unless another job waits.
    void loadJobEnded();
    void callListeners();

    juce::File file;
    juce::CriticalSection fileLock;
    tessan::ZelAudioProcessor* owner = nullptr;
    std::unique_ptr<tessan::SuspensionHolder> suspension;
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    juce::CriticalSection lock;
    juce::CriticalSection ownRequestLock;
    std::atomic<LoadResult> loadResult{ LoadResult::none };
    // Under `lock`.
    juce::String loadWarning;
    mutable std::atomic<int> openReads{ 0 };
    std::atomic<int> replacements{ 0 };
    SampleLoader sampleLoader{ *this };
    std::unique_ptr<juce::ThreadPool> loadPool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Wave)
};
