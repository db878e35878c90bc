#include "ConvolutionReverb.h"

#include "BinaryData.h"

#include "audio/WavHeaderValidator.h"

namespace
{
constexpr double wideningMs = 141.51927437641723;
constexpr float leftTapMs = 44.30839157104492f;
constexpr float rightTapMs = 8.934240341186523f;
} // namespace

ConvolutionReverb::ConvolutionReverb()
{
    setSampleRate (44100.0);
    // Prepared first, so that the load below is built once, for this rate and
    // block, on the convolution's thread; blocks pick it up when it is ready.
    prepareConvolution();
    ready = false;
    convolution.loadImpulseResponse (builtInResponseData(), builtInResponseSize(),
                                     juce::dsp::Convolution::Stereo::no, juce::dsp::Convolution::Trim::yes, 0,
                                     juce::dsp::Convolution::Normalise::yes);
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

void ConvolutionReverb::prepareConvolution()
{
    // JUCE's engine transforms a whole prepared block on every call, so it is
    // prepared for the host's block, not for the work buffers' length.
    const int block = samplesPerBlock > 0 ? juce::jmin ((int) samplesPerBlock, (int) headSize) : 512;
    // Rebuilding a long response's engine is costly; the same rate and block
    // would give the same engine.
    if (block == convolutionBlock && sampleRate == convolutionRate)
        return;
    convolutionBlock = block;
    convolutionRate = sampleRate;
    convolution.prepare ({ sampleRate, (juce::uint32) convolutionBlock, 1 });
}

void ConvolutionReverb::prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels)
{
    setSampleRate (newSampleRate);
    samplesPerBlock = newSamplesPerBlock;
    numChannels = newNumChannels;
    wetRamp.setLength (0.03, sampleRate);
    prepareConvolution();
}

void ConvolutionReverb::setSampleRate (double newSampleRate)
{
    ReverbBase::setSampleRate (newSampleRate);
    embedded.setSampleRate (sampleRate);
    preDelay.setSampleRate (sampleRate);
    preDelay.setBufferLength ((int) (0.5 * sampleRate) + 10);
    preDelay.setDelay (preDelay.delayMilliseconds);
    widening.setSampleRate (sampleRate);
    widening.setBufferLength ((int) (wideningMs * 0.001 * sampleRate) + 10);
    widening.setDelay (wideningMs);
    reset();
}

void ConvolutionReverb::setPreDelay (float milliseconds)
{
    preDelayRamp.setTarget (milliseconds);
    preDelay.setDelay (milliseconds);
    embedded.setPreDelay (milliseconds);
}

void ConvolutionReverb::setHighCut (float value)
{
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
    wetLevel = 2.0f * juce::jmin (m, 0.5f);
    dryLevel = 2.0f * juce::jmin (1.0f - m, 0.5f);
    dryRamp.setTarget (dryLevel);
    wetRamp.setTarget (wetLevel);
}

void ConvolutionReverb::setWidth (float value)
{
    width = value;
    directRamp.setTarget (value);
    crossRamp.setTarget (1.0f - value);
}

void ConvolutionReverb::setModulationDepth (double depth)
{
    blendAmount = (float) depth;
    embedded.decayRamp.setTarget ((float) ((double) 0.8f * depth));
    embedded.setMix ((float) (0.5 * depth));
}

void ConvolutionReverb::loadImpulseResponse (const juce::File& file, bool, size_t size)
{
    ready = false;
    impulseResponse = file;
    ++impulseResponsesGiven;
    if (isLoadable (file))
        convolution.loadImpulseResponse (file, juce::dsp::Convolution::Stereo::no,
                                         juce::dsp::Convolution::Trim::yes, size,
                                         juce::dsp::Convolution::Normalise::yes);
    else
        convolution.loadImpulseResponse (
            builtInResponseData(), builtInResponseSize(), juce::dsp::Convolution::Stereo::no,
            juce::dsp::Convolution::Trim::yes, 0, juce::dsp::Convolution::Normalise::yes);
    ready = true;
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

    const auto in = fetchInputs (numSamples);
    for (int start = 0; start < numSamples; start += convolutionBlock)
    {
        // Each chunk reads the modulation from its own place in the block.
        auto chunkInputs = in;
        for (auto*& b : chunkInputs.buffer)
            if (b != nullptr)
                b += start;
        processChunk (left + start, right + start, juce::jmin (convolutionBlock, numSamples - start),
                      chunkInputs);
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
        channel0[i] = 5.0f * highPass.highPass (inputLowPass.lowPass (x));
        channel1[i] = 0.0f;
    }

    if (blendAmount > 0.0f)
        embedded.process (channel0, channel1, numSamples);

    juce::dsp::AudioBlock<float> block (workChannels, 1, (size_t) numSamples);
    convolution.process (juce::dsp::ProcessContextReplacing<float> (block));

    const float tL = (float) widening.sampleRate * leftTapMs * 0.001f;
    const float tR = (float) widening.sampleRate * rightTapMs * 0.001f;

    for (int i = 0; i < numSamples; ++i)
    {
        if (in.buffer[mixInput] != nullptr)
        {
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
        widening.process (y);
        left[i] = dry * left[i] + wet * (direct * widening.tap (tL) + cross * y);
        right[i] = dry * right[i] + wet * (direct * widening.tap (tR) + cross * y);
    }
}
