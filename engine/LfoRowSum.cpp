#include "LfoRowSum.h"

#include "audio/PolledFloat.h"

void LfoRowSum::addRow (float* dest, const float* source, float amount, int index) noexcept
{
    if (numRows < maxRows)
        rows[numRows++] = { dest, source, amount, index };
}

void LfoRowSum::render (SSEBandlimitedWavetableOsc& oscillator, const Lfo (&lfos)[2], const float* notePitch,
                        int first, int end, float* values) const noexcept
{
    if (end <= first)
        return;

    // The pitch of sample i, from the speed sums of the sample before.
    const auto setPitch = [&] (int i)
    {
        const int previous = juce::jmax (i, 1) - 1;
        for (int k = 0; k < 2; ++k)
        {
            const auto& lfo = lfos[k];
            const float speed = lfo.speed != nullptr ? lfo.speed[previous] : 0.0f;
            oscillator.pitch[lanes[k]] = lfo.oscillatorMode ? speed + notePitch[i] + lfo.octave
                                                            : (1.0f - 2.0f * speed) * lfo.ratePitch;
        }
    };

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
        const int to = juce::jmin (end, from + juce::jmax (1, 33 - oscillator.updateCounter));
        if (oscillator.updateCounter == 0)
            setPitch (from);
        for (int i = from; i < to; ++i)
        {
            oscillator.nextSamplesOfLanes<lanes[1], 2>();
            out1[i] = oscillator.smoothedOutput[lanes[0]];
            out2[i] = oscillator.smoothedOutput[lanes[1]];
        }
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

    if (values != nullptr)
        for (int r = 0; r < numRows; ++r)
            tessan::PolledFloat::write (&values[rows[r].index], rows[r].dest[end - 1]);
}
