/*
 * Assigns wavetables to the four lanes and keeps the oscillator registered as a listener on the
 * tables they hold. The public setters all go through setLaneWavetable, which swaps the pointer
 * atomically so that beginBlock() on the audio thread loads either the old table or the new one.
 */
#include "SSEBandlimitedWavetableOsc.h"

SSEBandlimitedWavetableOsc::~SSEBandlimitedWavetableOsc()
{
    for (auto& lane : wavetables)
        if (auto* table = lane.load())
            table->removeListener (this);
}

void SSEBandlimitedWavetableOsc::setLaneWavetable (int lane, tessan::Wavetable* table)
{
    auto* previous = wavetables[lane].exchange (table, std::memory_order_acq_rel);
    if (table != nullptr)
        table->addListener (this);

    // A table no lane uses any more must not keep calling a destroyed oscillator.
    if (previous != nullptr && previous != table)
    {
        bool stillUsed = false;
        for (auto& other : wavetables)
            stillUsed = stillUsed || other.load() == previous;
        if (!stillUsed)
            previous->removeListener (this);
    }
}

void SSEBandlimitedWavetableOsc::setOsc1Wavetable (tessan::Wavetable* table)
{
    setLaneWavetable (3, table);
    if (table == nullptr)
        return;
    tableSize = table->size;
    // The phase stays below 1, so with a size of 2048 the read position stays below 2047 and the
    // neighbour used for interpolation is at most entry 2047.
    std::fill (std::begin (wrapLength), std::end (wrapLength), (float) (table->size - 1));
    indexLimit = table->size * 54;
}

void SSEBandlimitedWavetableOsc::setOsc2Wavetable (tessan::Wavetable* table)
{
    setLaneWavetable (2, table);
}

void SSEBandlimitedWavetableOsc::setOsc3Wavetable (tessan::Wavetable* table)
{
    setLaneWavetable (1, table);
}

void SSEBandlimitedWavetableOsc::setOsc4Wavetable (tessan::Wavetable* table)
{
    setLaneWavetable (0, table);
}

void SSEBandlimitedWavetableOsc::setSampleRate (float newSampleRate)
{
    if (!(newSampleRate > 0.0f) || !std::isfinite (newSampleRate))
        return;
    oscSampleRate = newSampleRate;
    inverseSampleRate = 1.0f / newSampleRate;
}
