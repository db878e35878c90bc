/*
 * Builds the wet signal in stages and mixes it with the dry input in place. Setters store base
 * values and set ramp targets, and processChunk adds per-sample modulation to those bases. Both
 * file and image loads go through requestResponse, which remembers source, key and rate so that
 * setSampleRate can ask for the same response again. process installs a finished filter at the
 * start of a block, hands the replaced one back to the loader, then works in chunks that fit the
 * work buffers.
 */
#include "ConvolutionReverb.h"

#include "BinaryData.h"

#include "audio/WavHeaderValidator.h"

namespace
{
// At 44.1 kHz these are about 6241, 1954 and 394 samples. Both taps must stay shorter than the
// widening line, whose buffer is sized from wideningMs.
constexpr double wideningMs = 141.51927437641723;
constexpr float leftTapMs = 44.30839157104492f;
constexpr float rightTapMs = 8.934240341186523f;
} // namespace

ConvolutionReverb::ConvolutionReverb()
{
    // The source key is still empty here, so this sizes the delay lines without asking for a
    // response. The load that follows makes the first request.
    setSampleRate (44100.0);
    loadImpulseResponse (juce::File(), false, 0);
    // The default load is not counted as a request, though responsesBuilt keeps its 1.
    impulseResponsesGiven = 0;
    // Set last, because process returns at once while this is false.
    ready = true;
}

const void* ConvolutionReverb::builtInResponseData()
{
    return BinaryData::BuiltInImpulseResponse_wav;
}

size_t ConvolutionReverb::builtInResponseSize()
{
    return (size_t) BinaryData::BuiltInImpulseResponse_wavSize;
}

void ConvolutionReverb::prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels)
{
    setSampleRate (newSampleRate);
    samplesPerBlock = newSamplesPerBlock;
    numChannels = newNumChannels;
    wetRamp.setLength (0.03, sampleRate);
}

void ConvolutionReverb::setSampleRate (double newSampleRate)
{
    ReverbBase::setSampleRate (newSampleRate);
    embedded.setSampleRate (sampleRate);
    preDelay.setSampleRate (sampleRate);
    // Half a second plus ten spare samples, 22060 at 44.1 kHz. The delay is set again afterwards,
    // since its milliseconds mean another number of samples at the new rate.
    preDelay.setBufferLength ((int) (0.5 * sampleRate) + 10);
    preDelay.setDelay (preDelay.delayMilliseconds);
    widening.setSampleRate (sampleRate);
    widening.setBufferLength ((int) (wideningMs * 0.001 * sampleRate) + 10);
    widening.setDelay (wideningMs);
    reset();

    // A response built for another rate would play at the wrong pitch: the
    // wet path stays silent until the one for this rate is in.
    if (sampleRate != responseRate && sourceKey.isNotEmpty())
    {
        // The removed filter is handed back to the caller, so it is freed here. The kept source
        // then goes to the loader again with the new rate.
        delete convolution.remove();
        responseRate = sampleRate;
        ++responsesBuilt;
        loader.request (source, responseRate);
    }
}

void ConvolutionReverb::setPreDelay (float milliseconds)
{
    preDelayRamp.setTarget (milliseconds);
    preDelay.setDelay (milliseconds);
    embedded.setPreDelay (milliseconds);
}

void ConvolutionReverb::setHighCut (float value)
{
    // The base value is kept apart from the filter's coefficient, which processChunk overwrites
    // with base plus modulation.
    highCut = value;
    inputLowPass.coefficient = value;
    embedded.setHighCut (value);
}

void ConvolutionReverb::setDamping (float value)
{
    embedded.setDamping (value);
}

void ConvolutionReverb::setMix (float value)
{
    mix = value;
    const float m = juce::jlimit (0.0f, 1.0f, value);
    // Equal at the middle, with one side fading on either half: a mix of 0.25 gives wet 0.5 and
    // dry 1, 0.5 gives 1 and 1, 0.75 gives wet 1 and dry 0.5.
    wetLevel = 2.0f * juce::jmin (m, 0.5f);
    dryLevel = 2.0f * juce::jmin (1.0f - m, 0.5f);
    dryRamp.setTarget (dryLevel);
    wetRamp.setTarget (wetLevel);
}

void ConvolutionReverb::setWidth (float value)
{
    width = value;
    // At width 1 only the two delayed taps sound; at 0 both sides get the same undelayed signal.
    directRamp.setTarget (value);
    crossRamp.setTarget (1.0f - value);
}

void ConvolutionReverb::setModulationDepth (double depth)
{
    // A depth of 0.5 gives the embedded reverb a decay target of 0.4 and a mix of 0.25. At 0
    // processChunk skips it.
    blendAmount = (float) depth;
    embedded.decayRamp.setTarget ((float) ((double) 0.8f * depth));
    embedded.setMix ((float) (0.5 * depth));
}

void ConvolutionReverb::loadImpulseResponse (const juce::File& file, bool, size_t size)
{
    impulseResponse = file;
    ++impulseResponsesGiven;
    ImpulseResponseLoader::Source next;
    next.maxLength = size;
    juce::String key;
    // Copied once and shared by every instance; the shared pointer keeps the data alive while a
    // load still reads it.
    static const auto builtIn =
        std::make_shared<const juce::MemoryBlock> (builtInResponseData(), builtInResponseSize());
    if (isLoadable (file))
    {
        next.file = file;
        next.fallback = builtIn;
        // Size and time are part of the key, so a file rewritten under the same path is built
        // again.
        key = file.getFullPathName() + "|" + juce::String (file.getSize()) + "|" +
              juce::String (file.getLastModificationTime().toMilliseconds());
    }
    else
    {
        next.data = builtIn;
        // The size asked for is dropped, so repeated requests that end here share the key
        // "built-in|0" and build only once.
        next.maxLength = 0;
        key = "built-in";
    }
    key << "|" << (juce::int64) next.maxLength;
    requestResponse (std::move (next), key);
}

void ConvolutionReverb::loadImpulseResponse (const juce::MemoryBlock& wavData)
{
    // An image is the caller's: the loader reads a copy of its own, which
    // lives as long as the load needs it.
    ImpulseResponseLoader::Source next;
    next.data = std::make_shared<const juce::MemoryBlock> (wavData);
    // The counter makes each key new, so requestResponse never takes an image for a repeat.
    requestResponse (std::move (next), "image " + juce::String (++imagesGiven));
}

void ConvolutionReverb::requestResponse (ImpulseResponseLoader::Source next, const juce::String& key)
{
    // The same response again would only restart what already sounds.
    if (key == sourceKey && responseRate == sampleRate)
        return;
    // Source, key and rate are stored together, as setSampleRate compares the rate and reuses the
    // source.
    source = std::move (next);
    sourceKey = key;
    responseRate = sampleRate;
    ++responsesBuilt;
    loader.request (source, responseRate);
}

bool ConvolutionReverb::isLoadable (const juce::File& file)
{
    // Some damaged headers hang JUCE's reader, here on the loader thread that
    // the destructor waits for: such a file gets the built-in response.
    return file.getFullPathName().isNotEmpty() && file.existsAsFile() &&
           tessan::WavHeaderValidator::isSafe (file);
}

void ConvolutionReverb::reset()
{
    inputLowPass.state = 0.0f;
    widening.clear();
}

void ConvolutionReverb::process (float* left, float* right, int numSamples)
{
    if (!ready.load())
        return;

    // A response built since the last block takes over here, between blocks.
    if (auto* filter = loader.take())
        loader.retire (convolution.install (filter));

    const auto in = fetchInputs (numSamples);
    // A block of 10000 samples runs as 4096, 4096 and 1808.
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        // Each chunk reads the modulation from its own place in the block.
        auto chunkInputs = in;
        // A null buffer means the input is not modulated, so it must stay null and not be moved
        // on.
        for (auto*& b : chunkInputs.buffer)
            if (b != nullptr)
                b += start;
        processChunk (left + start, right + start, juce::jmin (chunkSize, numSamples - start), chunkInputs);
    }
}

void ConvolutionReverb::processChunk (float* left, float* right, int numSamples, const Inputs& in)
{
    float* const channel0 = work[0];
    float* const channel1 = work[1];

    for (int i = 0; i < numSamples; ++i)
    {
        modulatePreDelay (in, i, preDelay);
        if (in.buffer[highCutInput] != nullptr)
            inputLowPass.coefficient = juce::jlimit (0.0f, 1.0f, highCut + in.buffer[highCutInput][i]);
        float x = (left[i] + right[i]) * 0.5f;
        x = preDelay.process (x);
        // The mono sum is delayed first, then low-passed, high-passed and raised by a fixed gain
        // of 5. The input buffers stay unwritten until the last loop, which still needs them as
        // the dry signal.
        channel0[i] = 5.0f * highPass.highPass (inputLowPass.lowPass (x));
        // Cleared for each chunk, since the embedded reverb may have written to it in the last
        // one.
        channel1[i] = 0.0f;
    }

    if (blendAmount > 0.0f)
        embedded.process (channel0, channel1, numSamples);

    convolution.process (channel0, channel0, numSamples);

    const float tL = (float) widening.sampleRate * leftTapMs * 0.001f;
    const float tR = (float) widening.sampleRate * rightTapMs * 0.001f;

    for (int i = 0; i < numSamples; ++i)
    {
        if (in.buffer[mixInput] != nullptr)
        {
            // Modulation is added to the base mix and clamped before the same law as in setMix.
            // Only the targets change, so the ramps still smooth the result.
            const float m = juce::jlimit (0.0f, 1.0f, mix + in.buffer[mixInput][i]);
            dryLevel = 2.0f * juce::jmin (1.0f - m, 0.5f);
            wetLevel = 2.0f * juce::jmin (m, 0.5f);
            dryRamp.setTarget (dryLevel);
            wetRamp.setTarget (wetLevel);
        }
        if (in.buffer[widthInput] != nullptr)
        {
            const float w = juce::jlimit (0.0f, 1.0f, width + in.buffer[widthInput][i]);
            directRamp.setTarget (w);
            crossRamp.setTarget (1.0f - w);
        }

        const float dry = dryRamp.getNextValue();
        const float direct = directRamp.getNextValue();
        const float cross = crossRamp.getNextValue();
        const float wet = wetRamp.getNextValue();

        const float y = channel0[i];
        // Puts the sample into the line before the taps read from it; the returned value is not
        // needed.
        widening.process (y);
        left[i] = dry * left[i] + wet * (direct * widening.tap (tL) + cross * y);
        right[i] = dry * right[i] + wet * (direct * widening.tap (tR) + cross * y);
    }
}
