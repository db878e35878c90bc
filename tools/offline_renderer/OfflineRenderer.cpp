/*
 * Renders a MIDI phrase through a processor without an audio device, into a callback, a buffer or
 * a WAV file. loadPreset() comes first and waits for the samples; render() then prepares the
 * processor, waits again for background loads, seeds the random generators and runs the blocks.
 * renderToBuffer() and renderToWav() are sinks wrapped around render(). Waiting runs the message
 * loop, so loading and rendering belong on the message thread.
 */
#include "offline_renderer/OfflineRenderer.h"

#include "ConvolutionReverb.h"
#include "Identifiers.h"
#include "InstrumentNameScramble.h"
#include "PluginProcessor.h"
#include "platform/SafeFileReplacement.h"
#include "state/SafeXmlParser.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <memory>

#include <sys/stat.h>

namespace tavori::render
{
namespace
{
// Any fixed seed: what matters is that every render starts from the same one.
constexpr juce::int64 randomSeed = 0x7a3;

bool isIdle (const Wave& wave)
{
    // The end-of-load call reaches the listeners through an async update.
    return !wave.isBusy() && !wave.isUpdatePending();
}

bool isIdle (TavoriAudioProcessor& processor)
{
    if (!isIdle (processor.instrumentWave) || !isIdle (processor.sampleLayerWave) ||
        !isIdle (processor.releaseSampleWave))
        return false;
    // The response an instrument load or a rate change asked for, so that
    // the first block starts with it.
    const auto* reverb = processor.effectRack.reverb;
    // Without a reverb, or with an algorithm of another type, the pointer is null and counts as
    // idle.
    const auto* convolver =
        reverb != nullptr
            ? dynamic_cast<const ConvolutionReverb*> (reverb->getAlgorithm (tessan::MultiReverb::convolver))
            : nullptr;
    return convolver == nullptr || !convolver->isLoading();
}
} // namespace

OfflineRenderer::OfflineRenderer (TavoriAudioProcessor& processorToDrive)
    : processor (processorToDrive)
{
}

bool OfflineRenderer::waitForLoads (int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    // Idleness is tested before the clock, so a timeout of zero still succeeds when nothing is
    // loading.
    while (!isIdle (processor))
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        // Runs the message loop instead of sleeping: the async updates isIdle() waits for are
        // delivered by it, and a plain sleep would hold them up until the timeout.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

juce::Result OfflineRenderer::loadPreset (const juce::File& preset, int timeoutMs)
{
    // Cleared before any check, so a failed call does not leave the warnings of an earlier preset
    // behind.
    warnings.clear();
    const auto path = preset.getFullPathName();
    if (!preset.existsAsFile())
        return juce::Result::fail ("There is no preset file " + path + ".");
    {
        // Checked here, so that a wrong file gets a message of its own; the
        // state would apply nothing and still report success.
        const auto parsed = tessan::SafeXmlParser::parse (preset);
        if (parsed.element == nullptr)
            return juce::Result::fail (path + " is not a preset: " + parsed.error);
        if (!parsed.element->hasTagName ("PluginState"))
            return juce::Result::fail (path + " is not a preset of this instrument.");
    }

    auto& state = processor.state;
    // Reset before loading, so that the flag read below speaks of this preset alone.
    state.instrumentMissing = false;
    if (!state.loadPreset (preset))
        return juce::Result::fail ("Could not load the preset " + path + ".");

    if (state.instrumentMissing.load())
    {
        const auto* name = state.getStringParameter (INSTRUMENT_NAME);
        // The parameter holds the name in scrambled form; it is turned back only for the message.
        const auto plain =
            name != nullptr ? InstrumentNameScramble::descramble (name->value) : juce::String();
        return juce::Result::fail ("The preset " + path + " plays the instrument \"" + plain +
                                   "\", which is not in the library " +
                                   processor.instrumentFolder.getFullPathName() + ".");
    }
    if (!waitForLoads (timeoutMs))
        return juce::Result::fail ("The samples of " + path + " were still loading after " +
                                   juce::String (timeoutMs / 1000) + " seconds.");
    // Read only after the wait, when the result is final. An instrument that did not load fails
    // the call, while a failed child below only adds a warning.
    if (processor.instrumentWave.getLoadResult() != Wave::LoadResult::loaded)
        return juce::Result::fail ("The instrument " + processor.instrumentWave.getFile().getFullPathName() +
                                   " of the preset " + path + " could not be loaded.");

    // Every load has ended, so the children stay as they are while we look.
    for (const auto* child : processor.instrumentWave.children)
        if (child->getLoadResult() == Wave::LoadResult::failed)
            warnings.add ("The instrument file " + child->getFile().getFullPathName() +
                          " could not be loaded; the notes it covers are silent.");
        else
            warnings.addArray (child->getLoadWarnings());
    // The atmosphere and the release samples: missing or damaged files play silent.
    for (const auto* wave : { &processor.sampleLayerWave, &processor.releaseSampleWave })
        warnings.addArray (wave->getLoadWarnings());
    return juce::Result::ok();
}

juce::Result OfflineRenderer::checkSettings (const Settings& settings)
{
    // Written as "not inside the range" so that NaN is refused as well: every comparison with NaN
    // is false, and a plain "below or above" test would let it through.
    if (!(settings.sampleRate >= lowestSampleRate && settings.sampleRate <= highestSampleRate))
        return juce::Result::fail ("The sample rate must lie between " + juce::String (lowestSampleRate, 0) +
                                   " and " + juce::String (highestSampleRate, 0) + " Hz.");
    if (settings.blockSize < 1 || settings.blockSize > largestBlockSize)
        return juce::Result::fail ("The block size must lie between 1 and " +
                                   juce::String (largestBlockSize) + " samples.");
    // Infinity passes the first test, so it needs the second.
    if (!(settings.tailSeconds >= 0.0 && std::isfinite (settings.tailSeconds)))
        return juce::Result::fail ("The tail must be a time of zero seconds or more.");
    return juce::Result::ok();
}

bool OfflineRenderer::isSameFile (const juce::File& a, const juce::File& b)
{
    // Settles equal paths without touching the disk, even when the file does not exist yet.
    if (a == b)
        return true;
    struct stat first, second;
    // stat() follows symbolic links, so a link and its target count as one file. If either path
    // cannot be looked up, such as an output not yet written, the two count as different.
    if (stat (a.getFullPathName().toRawUTF8(), &first) != 0 ||
        stat (b.getFullPathName().toRawUTF8(), &second) != 0)
        return false;
    // Inode numbers are unique only within a device, so both have to match; this also catches hard
    // links.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

juce::Result OfflineRenderer::checkOutput (const juce::File& output, const juce::Array<juce::File>& inputs)
{
    const auto path = output.getFullPathName();
    if (output.isDirectory())
        return juce::Result::fail ("The output " + path + " is a folder.");
    if (!output.getParentDirectory().isDirectory())
        return juce::Result::fail ("The folder of the output " + path + " does not exist.");
    // Default-constructed entries are skipped, so an input that was not given can stay in the
    // list.
    for (const auto& input : inputs)
        if (input != juce::File() && isSameFile (output, input))
            return juce::Result::fail ("The output " + path + " is the input " + input.getFullPathName() +
                                       "; it would be overwritten.");
    return juce::Result::ok();
}

juce::Result OfflineRenderer::checkRender (const MidiPhrase& phrase, const Settings& settings)
{
    if (const auto check = checkSettings (settings); check.failed())
        return check;
    // With a tail until quiet the longest possible tail is counted, although the render may stop
    // well before it.
    const auto seconds =
        phrase.getLengthSeconds() + (settings.tailUntilQuiet ? longestTailSeconds : settings.tailSeconds);
    if (!(seconds <= settings.longestSeconds))
        return juce::Result::fail ("The phrase with its tail lasts " + juce::String (seconds, 1) +
                                   " seconds; renders are limited to " +
                                   juce::String (settings.longestSeconds, 0) + " seconds.");
    return juce::Result::ok();
}

juce::int64 OfflineRenderer::getLengthInSamples (const MidiPhrase& phrase, const Settings& settings)
{
    const auto tail = settings.tailUntilQuiet ? longestTailSeconds : settings.tailSeconds;
    // Rounded up so that a fraction of a sample at the end is not cut off: 44100.4 samples become
    // 44101.
    return (juce::int64) std::ceil ((phrase.getLengthSeconds() + tail) * settings.sampleRate);
}

juce::Result OfflineRenderer::render (const MidiPhrase& phrase, const Settings& settings,
                                      const BlockSink& sink)
{
    // Both counters are reset before the check, so a refused render reports zeros and not the
    // figures of the last one.
    nonFiniteSamples = 0;
    renderedSamples = 0;
    if (const auto check = checkRender (phrase, settings); check.failed())
        return check;

    const auto rate = settings.sampleRate;
    const auto blockSize = settings.blockSize;
    const auto total = getLengthInSamples (phrase, settings);
    const auto& events = phrase.getEvents();
    // With a tail until quiet: the first sample after the phrase's end from
    // which the output has stayed below the quiet level.
    const auto phraseEnd = (juce::int64) std::ceil (phrase.getLengthSeconds() * rate);
    const auto quietLevel = juce::Decibels::decibelsToGain ((float) quietDecibels);
    const auto quietLength = (juce::int64) std::ceil (quietSeconds * rate);
    // Starts at the phrase's end, so rests within the phrase never count as the quiet that ends
    // the render.
    auto quietFrom = phraseEnd;

    // The mode, rate and block size are set before prepareToPlay(), so the processor can rely on
    // them while it prepares.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    // Every background load ends before the first block, so a render never
    // depends on when one lands.
    if (!waitForLoads (120000))
    {
        // The processor is already prepared at this point, so this early way out has to release it
        // too.
        processor.releaseResources();
        return juce::Result::fail ("The impulse response was still loading after 120 seconds.");
    }
    // Seeded last, right before the first block, so that nothing drawn while preparing or loading
    // can shift the sequence.
    processor.synth.setRandomSeed (randomSeed);
    processor.stepSequencer.setRandomSeed (randomSeed);

    // processBlock() takes input and output in one buffer, so it needs the larger of the two
    // counts; the sink is handed two channels, hence the minimum.
    const auto channels =
        juce::jmax (2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::AudioBuffer<float> stereo;
    juce::MidiBuffer midi;
    // Carries on from block to block. The events are in time order, so each is visited once and
    // none is searched for again.
    size_t next = 0;
    auto result = juce::Result::ok();

    for (juce::int64 start = 0; start < total; start += blockSize)
    {
        const auto n = (int) juce::jmin ((juce::int64) blockSize, total - start);
        midi.clear();
        for (; next < events.size(); ++next)
        {
            // Rounds to the nearest sample: 0.0101 s at 44100 Hz is 445.41, so sample 445.
            const auto at = (juce::int64) std::floor (events[next].seconds * rate + 0.5);
            // An event for a later block stays at next and is tried again there. One that rounds
            // to total or beyond is never sent.
            if (at >= start + n)
                break;
            midi.addEvent (events[next].message, (int) juce::jmax ((juce::int64) 0, at - start));
        }

        // The last flag avoids reallocation, so a shorter last block reuses the same memory.
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();
        {
            // As JUCE's audio player runs a block: under the callback lock,
            // and silence while processing is suspended.
            const juce::ScopedLock lock (processor.getCallbackLock());
            if (processor.isSuspended())
                buffer.clear();
            else
                processor.processBlock (buffer, midi);
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* x = buffer.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
                if (!std::isfinite (x[i]))
                    ++nonFiniteSamples;
        }
        // Refers to the buffer without copying, so a sink must copy whatever it wants to keep: the
        // next block overwrites it.
        stereo.setDataToReferTo (buffer.getArrayOfWritePointers(), 2, n);
        if (!sink (stereo))
        {
            result = juce::Result::fail ("The rendered audio could not be stored.");
            break;
        }
        // Counted only once the sink has accepted the block, so a refused one is left out.
        renderedSamples = start + n;

        if (settings.tailUntilQuiet)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto* x = buffer.getReadPointer (ch);
                // Starts at the phrase's end within this block: with the end at 1000 and a block
                // from 512, at index 488. Blocks before the end are passed over, since the index
                // begins at n or later.
                for (auto i = juce::jmax ((juce::int64) 0, phraseEnd - start); i < n; ++i)
                    if (!(std::abs (x[i]) < quietLevel))
                        quietFrom = juce::jmax (quietFrom, start + i + 1);
            }
            // Tested once per block, so the render stops at a block's end. With quietFrom at 1000,
            // a quiet length of 22050 and blocks of 512, it stops after 23552 samples, the first
            // multiple of 512 from 23050 on.
            if (renderedSamples - quietFrom >= quietLength)
                break;
        }
    }

    // Also reached when the sink refused a block, with the failure kept in result.
    processor.releaseResources();
    return result;
}

juce::Result OfflineRenderer::renderToBuffer (const MidiPhrase& phrase, const Settings& settings,
                                              juce::AudioBuffer<float>& output)
{
    // render() checks again, but the length must be known to be valid before memory is set aside
    // for it.
    if (const auto check = checkRender (phrase, settings); check.failed())
        return check;
    const auto total = getLengthInSamples (phrase, settings);
    // Buffer lengths are ints; the limit of 2147483647 samples is about 12.4 hours at 48 kHz.
    if (total > std::numeric_limits<int>::max())
        return juce::Result::fail ("The render is too long to keep in memory.");

    output.setSize (2, (int) total);
    output.clear();
    int written = 0;
    const auto result = render (phrase, settings,
                                [&] (const juce::AudioBuffer<float>& block)
                                {
                                    // Keeps a block from being written past the end of output.
                                    const auto n =
                                        juce::jmin (block.getNumSamples(), output.getNumSamples() - written);
                                    for (int ch = 0; ch < 2; ++ch)
                                        output.copyFrom (ch, written, block, ch, 0, n);
                                    written += n;
                                    return true;
                                });
    // A tail until quiet ends when it is quiet, before the most it may take.
    if (written < output.getNumSamples())
        output.setSize (2, written, true);
    // After a failure output holds just the part rendered up to then, possibly nothing.
    return result;
}

juce::Result OfflineRenderer::renderToWav (const MidiPhrase& phrase, const Settings& settings,
                                           const juce::File& output, bool floatSamples)
{
    const auto path = output.getFullPathName();
    // No inputs are passed, so comparing the output with the input files is left to the caller.
    if (const auto check = checkOutput (output); check.failed())
        return check;
    if (const auto check = checkRender (phrase, settings); check.failed())
        return check;

    // Declared before the writer and so destroyed after it. commit() is reached only after a
    // complete render and once the writer is gone; an early return skips it.
    tessan::SafeFileReplacement replacement (output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = replacement.createStreamAlias();
        if (stream == nullptr)
            return juce::Result::fail ("Cannot write into the folder of " + path + ".");
        juce::WavAudioFormat wav;
        writer.reset (
            wav.createWriterFor (stream.get(), settings.sampleRate, 2, floatSamples ? 32 : 24, {}, 0));
        // createWriterFor() takes over the stream only when it succeeds. On failure the unique_ptr
        // still owns it and deletes it, so release() must come after this test.
        if (writer == nullptr)
            return juce::Result::fail ("Cannot write a WAV file at " + juce::String (settings.sampleRate, 0) +
                                       " Hz.");
        stream.release(); // the writer owns it now
    }

    const auto result =
        render (phrase, settings,
                [&writer] (const juce::AudioBuffer<float>& block)
                { return writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()); });
    if (result.failed())
        return result;
    writer.reset(); // completes the header
    return replacement.commit();
}
} // namespace tavori::render
