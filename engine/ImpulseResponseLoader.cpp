/*
 * Turns audio file data into convolution filters on a background thread. request() stores the
 * newest source under a lock and numbers it; run() picks it up, prepares the response, builds the
 * filter and publishes it in the pending slot. The audio thread collects it with take() and gives
 * replaced filters back through retire(), whose slots run() empties. The request number travels
 * with the filter, so a result overtaken by a later request is dropped at either end.
 */
#include "ImpulseResponseLoader.h"

#include "audio/WavHeaderValidator.h"

#include <cmath>

namespace
{
std::unique_ptr<juce::AudioFormatReader> makeReader (const juce::MemoryBlock& data)
{
    // Checked here, on the bytes that are read: the file may have changed
    // since it was asked for, and some damaged headers hang JUCE's reader.
    juce::MemoryInputStream check (data, false);
    if (!tessan::WavHeaderValidator::isSafe (check))
        return nullptr;
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    // The stream refers to the bytes without copying them, so the data must outlive the reader.
    return std::unique_ptr<juce::AudioFormatReader> (
        manager.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, false)));
}

// Cuts both ends at the first and last sample of at least 0.0001 in magnitude; quieter samples in
// between stay. An empty or wholly quiet buffer becomes one zero sample, so later steps have
// something to work on.
juce::AudioBuffer<float> trim (const juce::AudioBuffer<float>& buffer)
{
    const float threshold = juce::Decibels::decibelsToGain (-80.0f);
    const int n = buffer.getNumSamples();
    const float* x = buffer.getReadPointer (0);
    int begin = 0;
    while (begin < n && std::abs (x[begin]) < threshold)
        ++begin;
    if (begin == n)
    {
        juce::AudioBuffer<float> silent (1, 1);
        silent.clear();
        return silent;
    }
    int end = n;
    // Needs no lower bound, because the sample at begin stops it.
    while (std::abs (x[end - 1]) < threshold)
        --end;
    juce::AudioBuffer<float> result (1, end - begin);
    result.copyFrom (0, 0, x + begin, end - begin);
    return result;
}

juce::AudioBuffer<float> resample (juce::AudioBuffer<float>& buffer, double from, double to)
{
    if (from == to)
        return buffer;
    // Input samples consumed per output sample: 1000 samples going from 96000 to 48000 Hz give
    // ratio 2 and length 500.
    const auto ratio = from / to;
    juce::MemoryAudioSource memory (buffer, false);
    juce::ResamplingAudioSource resampler (&memory, false, 1);
    const auto length = juce::roundToInt (juce::jmax (1.0, buffer.getNumSamples() / ratio));
    // Set before prepareToPlay(), which sizes the resampler's internal buffer by the ratio.
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (length, from);
    juce::AudioBuffer<float> result (1, length);
    resampler.getNextAudioBlock ({ &result, 0, length });
    return result;
}

void normalise (juce::AudioBuffer<float>& buffer)
{
    float sum = 0.0f;
    const float* x = buffer.getReadPointer (0);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        sum = sum + x[i] * x[i];
    // A sum of 4 gives the factor 0.0625 and so an energy of 4 / 256 = 1/64. Near-silent responses
    // keep their level, which also avoids dividing by zero.
    const float factor = sum < 1e-8f ? 1.0f : 0.125f / std::sqrt (sum);
    juce::FloatVectorOperations::multiply (buffer.getWritePointer (0), factor, buffer.getNumSamples());
}
} // namespace

ImpulseResponseLoader::ImpulseResponseLoader (const PartitionedConvolution& target)
    : juce::Thread ("Convolution loader")
    , convolution (target)
{
    startThread();
}

ImpulseResponseLoader::~ImpulseResponseLoader()
{
    signalThreadShouldExit();
    notify();
    // The long timeout lets a build in progress finish, since run() checks for exit just between
    // builds. The slots are emptied after the thread has stopped and can no longer fill them.
    stopThread (60000);
    delete pending.exchange (nullptr);
    freeRetired();
}

void ImpulseResponseLoader::request (const Source& source, double sampleRate)
{
    {
        // Source, rate and number change together under the lock, so run() never pairs one
        // request's source with another's number. A request not yet picked up is overwritten.
        const juce::ScopedLock sl (requestLock);
        nextSource = source;
        nextRate = sampleRate;
        hasRequest = true;
        ++requested;
    }
    notify();
}

juce::AudioBuffer<float> ImpulseResponseLoader::readResponse (const Source& source, double sampleRate)
{
    juce::MemoryBlock fileData;
    const juce::MemoryBlock* data = source.data.get();
    // The in-memory image takes precedence; the file is read when there is none.
    if (data == nullptr && source.file.loadFileAsData (fileData))
        data = &fileData;
    auto reader = data != nullptr ? makeReader (*data) : nullptr;
    if (reader == nullptr && source.fallback != nullptr)
        reader = makeReader (*source.fallback);
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return {};
    const auto fileLength = (size_t) juce::jmax ((juce::int64) 0, reader->lengthInSamples);
    const auto length = source.maxLength == 0 ? fileLength : juce::jmin (source.maxLength, fileLength);
    // Keeps the length well inside int range for the casts below.
    if (length > (size_t) std::numeric_limits<int>::max() / 4)
        return {};

    juce::AudioBuffer<float> read (juce::jlimit (1, 2, (int) reader->numChannels), (int) length);
    read.clear();
    reader->read (read.getArrayOfWritePointers(), read.getNumChannels(), 0, read.getNumSamples());

    juce::AudioBuffer<float> first (1, juce::jmax (1, (int) length));
    // Audio without samples becomes a unit impulse, which normalise() then scales to 0.125.
    if (length == 0)
        first.setSample (0, 0, 1.0f);
    else
        first.copyFrom (0, 0, read, 0, 0, (int) length);

    auto trimmed = trim (first);
    auto result = resample (trimmed, reader->sampleRate, sampleRate);
    normalise (result);
    return result;
}

void ImpulseResponseLoader::run()
{
    while (!threadShouldExit())
    {
        freeRetired();

        Source source;
        double rate = 0.0;
        juce::uint64 generation = 0;
        {
            const juce::ScopedLock sl (requestLock);
            if (hasRequest)
            {
                source = nextSource;
                rate = nextRate;
                generation = requested.load();
                hasRequest = false;
            }
        }
        // Numbers start at 1, so 0 means nothing was requested. The wait is short because retire()
        // does not wake this thread, and retired filters are freed on the next pass.
        if (generation == 0)
        {
            wait (10);
            continue;
        }

        const auto response = readResponse (source, rate);
        std::unique_ptr<Filter> filter;
        // An unreadable source still yields an empty filter, so it too replaces the previous
        // response.
        if (response.getNumSamples() > 0)
            filter = std::make_unique<Filter> (response.getReadPointer (0), response.getNumSamples(),
                                               convolution.getHistoryCapacity());
        else
            filter = std::make_unique<Filter> (nullptr, 0, 0);
        filter->generation = generation;

        // A newer request makes this one stale; it is built next.
        if (generation == requested.load())
            delete pending.exchange (filter.release());
        // Stored after publishing, so whoever sees the loader idle also finds the filter in place.
        // A stale build leaves this behind the newest number, and the loader stays busy.
        completed = generation;
    }
    freeRetired();
}

ImpulseResponseLoader::Filter* ImpulseResponseLoader::take() noexcept
{
    if (pending.load() == nullptr)
        return nullptr;
    // The count cannot go stale in the harmful direction: the loader thread just empties slots,
    // and the audio thread, which fills them, is here.
    int free = 0;
    for (auto& slot : retired)
        free += slot.load() == nullptr ? 1 : 0;
    // Room for a stale filter and for the one a fresh filter replaces.
    if (free < 2)
        return nullptr;
    auto* filter = pending.exchange (nullptr);
    if (filter != nullptr && filter->generation != requested.load())
    {
        retire (filter);
        return nullptr;
    }
    return filter;
}

void ImpulseResponseLoader::retire (Filter* filter) noexcept
{
    if (filter == nullptr)
        return;
    for (auto& slot : retired)
    {
        Filter* expected = nullptr;
        // Claims the slot in one atomic step if it is still empty.
        if (slot.compare_exchange_strong (expected, filter))
            return;
    }
    jassertfalse; // take() made sure there was room
}

void ImpulseResponseLoader::freeRetired() noexcept
{
    for (auto& slot : retired)
        delete slot.exchange (nullptr);
}

// A filter waiting in the pending slot does not count as busy, so waiting for idle does not depend
// on audio running.
bool ImpulseResponseLoader::isBusy() const noexcept
{
    if (completed.load() != requested.load())
        return true;
    for (const auto& slot : retired)
        if (slot.load() != nullptr)
            return true;
    return false;
}

bool ImpulseResponseLoader::waitUntilIdle (int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (isBusy())
    {
        // Tested after isBusy(), so a timeout of 0 still reports an idle loader as idle.
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}
