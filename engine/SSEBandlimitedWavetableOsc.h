#pragma once

#include "dsp/Wavetable.h"
#include "dsp/WavetableReader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

// Four band-limited wavetable oscillators ("lanes") stepped together, each with
// its own table, pitch, phase and output shaping. Oscillator 1 feeds lane 3,
// 2 lane 2, 3 lane 1 and 4 lane 0. The owner writes the per-lane values and
// calls nextSamples() once per sample on the audio thread; each lane's output
// is then in smoothedOutput. Increments and table choices are recomputed once
// every 33 samples.
class SSEBandlimitedWavetableOsc : public tessan::Wavetable::Listener
{
public:
    static constexpr int numLanes = 4;

    SSEBandlimitedWavetableOsc() = default;
    ~SSEBandlimitedWavetableOsc() override;

    // The band-limited tables publish new storage whole, which each step picks up.
    void wavetableChanged (tessan::Wavetable*) override {}

    // Oscillator 1's table also sets the table size, wrap length and index limit of all lanes.
    void setOsc1Wavetable (tessan::Wavetable* table);
    void setOsc2Wavetable (tessan::Wavetable* table);
    void setOsc3Wavetable (tessan::Wavetable* table);
    void setOsc4Wavetable (tessan::Wavetable* table);

    void setSampleRate (float newSampleRate);

    // 2^((pitch - 69) / 12) by the exponent field and a polynomial, in single precision.
    static float pitchToRatio (float pitch) noexcept;

    // One sample of all four lanes. No allocation, no lock, no wait.
    inline void nextSamples() noexcept;

    // A block of steps under one read of the tables: beginBlock() takes the
    // published storage once, nextSamplesOfLanes() steps only the lanes the
    // caller reads (the others keep their state), endBlock() ends the read.
    // A table published meanwhile is picked up by the next block.
    inline void beginBlock() noexcept;
    template <int firstLane, int laneCount>
    forcedinline void nextSamplesOfLanes() noexcept;
    inline void endBlock() noexcept;
    // Within a block: what nextSamplesOfLanes() does to a lane when the
    // counter is 0 (its increment and table from its pitch), and the table
    // storage, wrap length and read limit it steps over.
    forcedinline void updateLane (int lane) noexcept;
    const float* blockTable (int lane) const noexcept { return blockStorage[lane]->data; }
    float blockWrapLength (int lane) const noexcept { return blockWrap[lane]; }
    juce::uint32 blockReadLimit (int lane) const noexcept { return blockLimit[lane]; }

    std::atomic<bool> running{ true };
    juce::int32 indexLimit = 0;
    juce::int32 updateCounter = 0;
    alignas (16) float wrapLength[numLanes] = {};
    alignas (16) float bipolar[numLanes] = {};
    alignas (16) float smoothing[numLanes] = {};
    alignas (16) float smoothedOutput[numLanes] = {};
    alignas (16) float phase[numLanes] = {};
    alignas (16) float pitch[numLanes] = {};
    alignas (16) float startPhase[numLanes] = {};
    alignas (16) float gain[numLanes] = { 1.0f, 1.0f, 1.0f, 1.0f };
    alignas (16) float increment[numLanes] = {};
    alignas (16) juce::int32 tableOffset[numLanes] = {};
    juce::int32 tableSize = 32768;
    std::atomic<tessan::Wavetable*> wavetables[numLanes] = {};
    float oscSampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;

private:
    void setLaneWavetable (int lane, tessan::Wavetable* table);
    static float wrapPhase (float p) noexcept;

    tessan::WavetableReader reader;
    // Taken by beginBlock(): the storage, the wrap length it allows and the read limit.
    const tessan::Wavetable::Storage* blockStorage[numLanes] = {};
    float blockWrap[numLanes] = {};
    juce::uint32 blockLimit[numLanes] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SSEBandlimitedWavetableOsc)
};

//==============================================================================
inline float SSEBandlimitedWavetableOsc::pitchToRatio (float p) noexcept
{
    // Keeps the exponent field valid; a NaN pitch lands on the low end.
    p = std::fmin (std::fmax (p, -1400.0f), 1500.0f);
    const float t = p * 0.0833333358f;
    const auto e = (juce::int32) (t + 120.75f);
    const float f = t + 121.25f - (float) e;

    const juce::uint32 bits = (juce::uint32) e << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));

    const float poly =
        1.0f +
        f * (0.6931470633f +
             f * (0.2402295023f +
                  f * (0.0554841645f + f * (0.0096781086f + f * (0.0012439990f + f * 0.0002171930f)))));
    return scale * poly;
}

inline float SSEBandlimitedWavetableOsc::wrapPhase (float p) noexcept
{
    if (!std::isfinite (p))
        return 0.0f;
    p -= std::floor (p);
    return p < 1.0f ? p : 0.0f;
}

inline void SSEBandlimitedWavetableOsc::beginBlock() noexcept
{
    reader.beginRead();
    for (int l = 0; l < numLanes; ++l)
    {
        const auto* table = wavetables[l].load (std::memory_order_acquire);
        const auto* published = table != nullptr ? table->getPublishedStorage() : nullptr;
        const auto* storage = published != nullptr ? published : &tessan::Wavetable::getSilentStorage();
        blockStorage[l] = storage;
        blockWrap[l] = std::fmin (wrapLength[l], (float) (storage->size - 1));
        blockLimit[l] = (juce::uint32) std::min (indexLimit, storage->readLimit);
    }
}

inline void SSEBandlimitedWavetableOsc::endBlock() noexcept
{
    reader.endRead();
}

forcedinline void SSEBandlimitedWavetableOsc::updateLane (int l) noexcept
{
    const float base = 440.0f / oscSampleRate;
    increment[l] = base * pitchToRatio (pitch[l]);
    // Table n was built for note 24 + 2n; the last one serves every pitch above it.
    const auto number = (juce::int32) (std::fmin (std::fmax (pitch[l] - 12.0f, 0.0f), 107.0f) * 0.5f);
    tableOffset[l] = std::min (number, blockStorage[l]->tables - 1) * blockStorage[l]->stride;
}

template <int firstLane, int laneCount>
forcedinline void SSEBandlimitedWavetableOsc::nextSamplesOfLanes() noexcept
{
    static_assert (firstLane >= 0 && laneCount > 0 && firstLane + laneCount <= numLanes);
    constexpr int endLane = firstLane + laneCount;
    const tessan::Wavetable::Storage* const* storage = blockStorage;

    if (updateCounter == 0)
        for (int l = firstLane; l < endLane; ++l)
            updateLane (l);
    updateCounter = updateCounter >= 32 ? 0 : updateCounter + 1;

    alignas (16) float value[numLanes];
    for (int l = firstLane; l < endLane; ++l)
    {
        float p = phase[l] + increment[l];
        if (p >= 1.0f)
            p -= 1.0f;
        if (!(p >= 0.0f && p < 1.0f))
            p = wrapPhase (p);
        phase[l] = p;

        const auto& s = *storage[l];
        const float pos = p * blockWrap[l];
        const auto whole = (juce::int32) pos;
        const float frac = pos - (float) whole;

        auto i0 = (juce::uint32) (tableOffset[l] + whole);
        const auto limit = blockLimit[l];
        if (i0 > limit)
            i0 = limit;
        const float a = s.data[i0];
        value[l] = a + (s.data[i0 + 1] - a) * frac;
    }

    for (int l = firstLane; l < endLane; ++l)
    {
        const float v = value[l];
        const float shaped = (bipolar[l] > 0.0f ? v : 0.0f) + (bipolar[l] < 1.0f ? 0.5f * v + 0.5f : 0.0f);
        smoothedOutput[l] += (shaped * gain[l] - smoothedOutput[l]) * smoothing[l];
    }
}

inline void SSEBandlimitedWavetableOsc::nextSamples() noexcept
{
    beginBlock();
    nextSamplesOfLanes<0, numLanes>();
    endBlock();
}
