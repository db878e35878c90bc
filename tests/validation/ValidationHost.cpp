/*
 * Plays a processor block by block as a host would and measures what comes out. render() cuts a
 * list of timed events into blocks and hands them to processBlock(), which runs the processor,
 * advances the position and adds the result to the running checks. The block it returns only
 * borrows the memory of storage, so the next call overwrites it. prepare() has to come before the
 * first block.
 */
#include "validation/ValidationHost.h"

#include "Identifiers.h"
#include "support/AllocationCounter.h"

#include <cmath>

namespace tavori::test
{
void OutputChecks::add (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* x = buffer.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Bad samples are counted but kept out of the peak, so a single infinity does not hide
            // the level of the rest.
            const auto c = std::fpclassify (x[i]);
            if (c == FP_NAN || c == FP_INFINITE)
                ++nonFinite;
            else if (c == FP_SUBNORMAL)
                ++denormals;
            else
                peak = std::max (peak, std::abs (x[i]));
        }
    }
}

ValidationHost::ValidationHost (TavoriAudioProcessor& processorToDrive)
    : processor (processorToDrive)
    , storage (2, largestBlock)
{
    blockMidi.ensureSize (65536);
}

void ValidationHost::prepare (double sampleRate, int blockSize)
{
    rate = sampleRate;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

const juce::AudioBuffer<float>& ValidationHost::processBlock (int numSamples, juce::MidiBuffer& midi)
{
    jassert (numSamples <= largestBlock);
    // No copy: block points into storage, which holds largestBlock samples per channel, hence the
    // assertion above.
    block.setDataToReferTo (storage.getArrayOfWritePointers(), 2, numSamples);
    // Hosts hand over buffers with whatever the last block left in them.
    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        // Opened after the lock is taken and closed before the checks run, so the counter does not
        // see the host's own bookkeeping.
        const AllocationCounter::ScopedAudioThread audioThread;
        if (processor.isSuspended())
            block.clear();
        else
            processor.processBlock (block, midi);
    }
    // Done for a suspended block too: its events are dropped, not played late.
    midi.clear();
    position += numSamples;
    checks.add (block);
    return block;
}

juce::AudioBuffer<float> ValidationHost::render (const std::vector<TimedMidi>& events, int numSamples,
                                                 int blockSize)
{
    juce::AudioBuffer<float> out (2, numSamples);
    const auto start = position;
    for (int done = 0; done < numSamples;)
    {
        // The last block is cut to what is left: 1000 samples at 512 give blocks of 512 and 488.
        // blockSize must be positive, or done would never advance.
        const int n = juce::jmin (blockSize, numSamples - done, largestBlock);
        blockMidi.clear();
        // The whole list is scanned for each block, so it need not be sorted. With blocks of 512,
        // an event at 600 lands in the second block at offset 88.
        for (const auto& e : events)
            if (e.sample >= done && e.sample < done + n)
                blockMidi.addEvent (e.message, (int) (e.sample - done));
        processBlock (n, blockMidi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, done, block, ch, 0, n);
        done += n;
    }
    jassert (position == start + numSamples);
    juce::ignoreUnused (start);
    return out;
}

double releaseSecondsOf (TavoriAudioProcessor& processor)
{
    const auto ranged = [&processor] (const juce::String& id)
    {
        auto* p = processor.state.getParameter (id);
        return p != nullptr ? (double) p->getRangedValue() : 0.0;
    };
    const auto on = [&processor] (const juce::String& id)
    {
        auto* p = processor.state.getParameter (id);
        return p != nullptr && p->getValue() != 0.0f;
    };
    double seconds = ranged (ENV_RELEASE);
    if (on (SAMPLE_ON))
        seconds = std::max (seconds, ranged (SAMPLE_RELEASE));
    if (on (RELEASE_SAMPLE_ON))
    {
        auto& wave = processor.releaseSampleWave;
        const Wave::ScopedRead read (wave);
        // The length is taken at the wave's own rate: 88200 samples at 44100 Hz give 2 seconds.
        if (read.canRead() && wave.buffer != nullptr && wave.sampleRate > 0.0)
            seconds = std::max (seconds, wave.buffer->getNumSamples() / wave.sampleRate);
    }
    return seconds;
}

std::vector<TimedMidi> chord (std::initializer_list<int> notes, juce::int64 start, juce::int64 holdSamples,
                              int channel)
{
    std::vector<TimedMidi> events;
    for (int note : notes)
        events.push_back ({ start, juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100) });
    for (int note : notes)
        events.push_back ({ start + holdSamples, juce::MidiMessage::noteOff (channel, note) });
    return events;
}

double differenceDecibels (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int first)
{
    double difference = 0.0, reference = 0.0;
    const int n = juce::jmin (a.getNumSamples(), b.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = first; i < n; ++i)
        {
            const double d = (double) a.getSample (ch, i) - (double) b.getSample (ch, i);
            difference += d * d;
            reference += (double) b.getSample (ch, i) * b.getSample (ch, i);
        }
    // Tested first, so two silent buffers count as equal. Both early returns keep zero out of the
    // logarithm and the division.
    if (difference == 0.0)
        return -400.0;
    if (reference == 0.0)
        return 400.0;
    // Energies take 10 log10 where levels take 20, and the sample counts cancel. An error a tenth
    // as large as b gives 10 log10 (0.01) = -20 dB.
    return 10.0 * std::log10 (difference / reference);
}

float peakFrom (const juce::AudioBuffer<float>& buffer, int first)
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = first; i < buffer.getNumSamples(); ++i)
            peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
    return peak;
}
} // namespace tavori::test
