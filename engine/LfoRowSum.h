#pragma once

#include "SSEBandlimitedWavetableOsc.h"
#include "VoiceLanes.h"

// LFO 1 and 2 of a wavetable oscillator stepped over a block, with the matrix
// rows that lead to LFO destinations summed per sample, so that one LFO can
// modulate the other's speed or level. The synthesiser's shared LFOs and each
// voice's own run through this one pass.
//
// Audio thread only; nothing here allocates.
class LfoRowSum
{
public:
    static constexpr int maxRows = 64;
    // Lanes of the oscillator: LFO 1 plays lane 3, LFO 2 lane 2.
    static constexpr int lanes[2] = { 3, 2 };

    // One connection summed per sample: dest[i] += amount * source[i].
    struct Row
    {
        float* dest;
        const float* source;
        float amount;
        int index; // its destination, for the polled value
    };

    // What one LFO reads and writes for the block.
    struct Lfo
    {
        float* output = nullptr;
        const float* speed = nullptr;      // the speed destination's sum, or none
        const float* levelScale = nullptr; // the level destination's sum when a row modulates it
        bool oscillatorMode = false;       // pitch follows the note (plus octave) instead of the rate
        float octave = 0.0f;
        float ratePitch = 69.0f;
    };

    Row rows[maxRows];
    int numRows = 0;

    void clearRows() noexcept { numRows = 0; }
    // Rows past maxRows are left out.
    void addRow (float* dest, const float* source, float amount, int index) noexcept;

    // Renders samples first .. end - 1 of both LFOs into their outputs and
    // sums the rows; notePitch[i] is the pitch an oscillator-mode LFO follows.
    // values (the polled destination values) receive each row's last sum.
    void render (SSEBandlimitedWavetableOsc& oscillator, const Lfo (&lfos)[2], const float* notePitch,
                 int first, int end, float* values) const noexcept;

    // The same pass for voices stepped side by side (VoiceLanes::renderLfos),
    // with the same operations on the same values: beginLanes() takes the
    // block's tables and fills the voice's lane; at each update the lane sums
    // the speed rows up to the sample and sets the pitches; endLanes() sums
    // the other rows, scales the levels and hands the state back. In between
    // the oscillator, the arguments and the rows' buffers belong to the pass.
    void beginLanes (SSEBandlimitedWavetableOsc& oscillator, const Lfo (&lfos)[2], const float* notePitch,
                     int first, int end, VoiceLanes::LfoLane& lane) noexcept;
    void endLanes (const VoiceLanes::LfoLane& lane, float* values) noexcept;

private:
    // The pitch of sample i, from the speed sums of the sample before.
    static void setPitch (SSEBandlimitedWavetableOsc& oscillator, const Lfo (&lfos)[2],
                          const float* notePitch, int i) noexcept;
    static void updateLanes (void* owner, int sample, VoiceLanes::LfoLane& lane) noexcept;
    // Samples from .. to - 1 of the rows into a speed destination, or of the others.
    void sumRows (bool speedRows, int from, int to) const noexcept;
    bool isSpeedRow (const Row& row) const noexcept;

    SSEBandlimitedWavetableOsc* passOscillator = nullptr;
    const Lfo (*passLfos)[2] = nullptr;
    const float* passNotePitch = nullptr;
    int passFirst = 0, passEnd = 0;
    int speedRowsSummed = 0; // the speed rows hold their sums up to here
};
