/*
 * Steps two LFO lanes of a wavetable oscillator over a block and adds up the modulation rows, in
 * one of two ways. render() runs the whole block itself, stretch by stretch. beginLanes(),
 * updateLanes() and endLanes() put the same work around an outside stepping loop, copying the
 * oscillator's state into a lane and back. In both, the speed sums must be complete up to the
 * sample before a pitch update, because the pitch is taken from them there.
 */
#include "LfoRowSum.h"

#include "audio/PolledFloat.h"

void LfoRowSum::addRow (float* dest, const float* source, float amount, int index) noexcept
{
    if (numRows < maxRows)
        rows[numRows++] = { dest, source, amount, index };
}

void LfoRowSum::setPitch (SSEBandlimitedWavetableOsc& oscillator, const Lfo (&lfos)[2],
                          const float* notePitch, int i) noexcept
{
    // The speed is read one sample back: i = 5 reads index 4. Sample 0 has none before it and
    // reads index 0, as sample 1 does.
    const int previous = juce::jmax (i, 1) - 1;
    for (int k = 0; k < 2; ++k)
    {
        const auto& lfo = lfos[k];
        const float speed = lfo.speed != nullptr ? lfo.speed[previous] : 0.0f;
        // In oscillator mode the speed is added to the note. Otherwise it scales ratePitch: with
        // 69, a speed of 0 gives 69, 0.5 gives 0 and 1 gives -69.
        oscillator.pitch[lanes[k]] =
            lfo.oscillatorMode ? speed + notePitch[i] + lfo.octave : (1.0f - 2.0f * speed) * lfo.ratePitch;
    }
}

void LfoRowSum::render (SSEBandlimitedWavetableOsc& oscillator, const Lfo (&lfos)[2], const float* notePitch,
                        int first, int end, float* values) const noexcept
{
    if (end <= first)
        return;

    const auto setPitch = [&] (int i) { LfoRowSum::setPitch (oscillator, lfos, notePitch, i); };

    // The oscillator takes the pitch up once every 33 steps, and only there can
    // a sum reach back into it. So each stretch between two such steps is
    // stepped first, then summed and scaled: the same operations on the same
    // values as sample by sample. Only the lanes of LFO 1 and 2 are stepped.
    static_assert (lanes[1] + 1 == lanes[0]);
    float* const out1 = lfos[0].output;
    float* const out2 = lfos[1].output;
    const float* const scaled1 = lfos[0].levelScale;
    const float* const scaled2 = lfos[1].levelScale;
    oscillator.beginBlock();
    for (int from = first; from < end;)
    {
        // A counter of 0 allows a stretch of 33 samples, a counter of 30 one of 3. The lower bound
        // of 1 keeps the loop moving forward.
        const int to = juce::jmin (end, from + juce::jmax (1, 33 - oscillator.updateCounter));
        if (oscillator.updateCounter == 0)
            setPitch (from);
        for (int i = from; i < to; ++i)
        {
            oscillator.nextSamplesOfLanes<lanes[1], 2>();
            out1[i] = oscillator.smoothedOutput[lanes[0]];
            out2[i] = oscillator.smoothedOutput[lanes[1]];
        }
        // The outputs are stepped before this, as a row may have one of them as its source, and it
        // then reads the output before level scaling. The scaling has to follow, since levelScale
        // is itself a sum these rows complete.
        for (int r = 0; r < numRows; ++r)
        {
            float* d = rows[r].dest;
            const float* src = rows[r].source;
            const float amount = rows[r].amount;
            for (int i = from; i < to; ++i)
                d[i] += amount * src[i];
        }
        if (scaled1 != nullptr)
            for (int i = from; i < to; ++i)
                out1[i] *= scaled1[i];
        if (scaled2 != nullptr)
            for (int i = from; i < to; ++i)
                out2[i] *= scaled2[i];
        from = to;
    }
    oscillator.endBlock();
    // The pitch is left as the last sample sets it.
    setPitch (end - 1);

    // With the adding finished, rows that share a destination write the same final value.
    if (values != nullptr)
        for (int r = 0; r < numRows; ++r)
            tessan::PolledFloat::write (&values[rows[r].index], rows[r].dest[end - 1]);
}

// Tells the rows apart by destination pointer, so it needs passLfos as set by beginLanes().
bool LfoRowSum::isSpeedRow (const Row& row) const noexcept
{
    return row.dest == (*passLfos)[0].speed || row.dest == (*passLfos)[1].speed;
}

// Rows to one destination are all of one kind and are added in list order, so taking the two kinds
// in separate passes leaves each sum's order of additions as in render().
void LfoRowSum::sumRows (bool speedRows, int from, int to) const noexcept
{
    for (int r = 0; r < numRows; ++r)
    {
        if (isSpeedRow (rows[r]) != speedRows)
            continue;
        if (to > from)
            juce::FloatVectorOperations::addWithMultiply (rows[r].dest + from, rows[r].source + from,
                                                          rows[r].amount, to - from);
    }
}

void LfoRowSum::beginLanes (SSEBandlimitedWavetableOsc& oscillator, const Lfo (&lfos)[2],
                            const float* notePitch, int first, int end, VoiceLanes::LfoLane& lane) noexcept
{
    passOscillator = &oscillator;
    passLfos = &lfos;
    passNotePitch = notePitch;
    passFirst = first;
    passEnd = end;
    // No speed row is summed yet; updateLanes() and endLanes() carry on from this mark, so that no
    // sample is added twice.
    speedRowsSummed = first;

    auto& o = oscillator;
    o.beginBlock();
    for (int k = 0; k < 2; ++k)
    {
        const int l = lanes[k];
        lane.output[k] = lfos[k].output;
        // Table, wrap length and read limit are taken once for the block; an update refreshes just
        // the increment and the table offset.
        lane.table[k] = o.blockTable (l);
        lane.wrap[k] = o.blockWrapLength (l);
        lane.limit[k] = o.blockReadLimit (l);
        lane.offset[k] = o.tableOffset[l];
        lane.phase[k] = o.phase[l];
        lane.increment[k] = o.increment[l];
        lane.smoothed[k] = o.smoothedOutput[l];
        lane.bipolar[k] = o.bipolar[l];
        lane.gain[k] = o.gain[l];
        lane.smoothing[k] = o.smoothing[l];
    }
    // The counter runs 0 .. 32; one past that returns to 0 at the next step.
    const int counter = o.updateCounter;
    // With an interval of 33, a counter of 30 and first = 64 put the next update at sample 67; a
    // counter of 0 puts it at 64.
    lane.nextUpdate = first + (counter == 0 ? 0 : juce::jmax (1, VoiceLanes::lfoUpdateInterval - counter));
    lane.update = &LfoRowSum::updateLanes;
    lane.owner = this;
}

// Leaves lane.nextUpdate as it is. endLanes() works the counter out from it, so the caller has to
// move it on.
void LfoRowSum::updateLanes (void* owner, int sample, VoiceLanes::LfoLane& lane) noexcept
{
    auto& self = *static_cast<LfoRowSum*> (owner);
    auto& o = *self.passOscillator;
    // Only here does a sum reach back into the oscillator.
    if (sample > self.speedRowsSummed)
    {
        // Sums up to sample - 1, the one setPitch() reads next. Sources that are LFO outputs must
        // have been stepped that far.
        self.sumRows (true, self.speedRowsSummed, sample);
        self.speedRowsSummed = sample;
    }
    setPitch (o, *self.passLfos, self.passNotePitch, sample);
    for (int k = 0; k < 2; ++k)
    {
        const int l = lanes[k];
        o.updateLane (l);
        lane.increment[k] = o.increment[l];
        lane.offset[k] = o.tableOffset[l];
    }
}

void LfoRowSum::endLanes (const VoiceLanes::LfoLane& lane, float* values) noexcept
{
    auto& o = *passOscillator;
    const auto& lfos = *passLfos;
    const int first = passFirst, end = passEnd;
    for (int k = 0; k < 2; ++k)
    {
        const int l = lanes[k];
        o.phase[l] = lane.phase[k];
        o.smoothedOutput[l] = lane.smoothed[k];
    }
    // Reverses the sum in beginLanes(): with an interval of 33, 3 samples left until the update
    // give a counter of 30.
    const int left = lane.nextUpdate - end;
    o.updateCounter = left == 0 ? 0 : VoiceLanes::lfoUpdateInterval - left;

    // The speed rows go on from the last update, while the others can wait for the whole block
    // because no pitch reads them. Both come before the scaling, which changes outputs that rows
    // may read and needs finished level sums.
    sumRows (true, speedRowsSummed, end);
    sumRows (false, first, end);
    for (int k = 0; k < 2; ++k)
        if (const float* scale = lfos[k].levelScale; scale != nullptr && end > first)
            juce::FloatVectorOperations::multiply (lfos[k].output + first, scale + first, end - first);
    o.endBlock();
    // The pitch is left as the last sample sets it.
    setPitch (o, lfos, passNotePitch, end - 1);

    if (values != nullptr)
        for (int r = 0; r < numRows; ++r)
            tessan::PolledFloat::write (&values[rows[r].index], rows[r].dest[end - 1]);
    passOscillator = nullptr;
}
