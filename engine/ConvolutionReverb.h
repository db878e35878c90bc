#pragma once

#include "AR1Reverb.h"

#include "dsp/InterpolatedDelay.h"
#include "dsp/LinearRamp.h"
#include "dsp/ReverbBase.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// The convolution reverb: a mono, pre-delayed, band-limited copy of the input,
// optionally blurred by an embedded AR1, convolved with an impulse response
// and widened by a two-tap delay. Responses load on the convolution's own
// background thread; the audio thread never waits for them.
class ConvolutionReverb : public tessan::ReverbBase
{
public:
    static constexpr int headSize = 4096;

    ConvolutionReverb();

    using tessan::ReverbBase::process;
    // Splits blocks longer than the block the convolution was prepared for.
    void process (float* left, float* right, int numSamples) override;
    void prepare (double newSampleRate, int newSamplesPerBlock, int newNumChannels) override;
    void setSampleRate (double newSampleRate) override;

    void setPreDelay (float milliseconds) override;
    void setHighCut (float value) override;
    void setDamping (float value) override;
    void setMix (float value) override;
    void setWidth (float value) override;
    void setModulationDepth (double depth) override;
    // A missing file, an empty path, a folder or a file whose header fails
    // the WAV check loads the built-in response. The flag is not used.
    void loadImpulseResponse (const juce::File& file, bool flag, size_t size) override;
    // Whether loadImpulseResponse hands this file to the convolution.
    static bool isLoadable (const juce::File& file);
    // The convolution's tail, the pre-delay and the embedded reverb go on.
    void reset() override;

    // The built-in response: a RIFF WAVE file compiled into the program.
    static const void* builtInResponseData();
    static size_t builtInResponseSize();

    // The file last asked for (empty for none) and how many requests came.
    juce::File impulseResponse;
    int impulseResponsesGiven = 0;

    std::atomic<bool> ready{ false };
    AR1Reverb embedded;
    // Only channel 0 reaches the output, so the convolution runs on it alone.
    juce::dsp::Convolution convolution{ juce::dsp::Convolution::NonUniform{ headSize } };
    tessan::LinearRamp wetRamp;
    float blendAmount = 0.0f;
    float highCut = 0.0f;
    OnePole inputLowPass{ 0.99f }, highPass{ 0.95f };
    tessan::InterpolatedDelay preDelay, widening;

private:
    void processChunk (float* left, float* right, int numSamples, const Inputs& in);
    void prepareConvolution();

    // The longest block the convolution is prepared for, at most headSize.
    int convolutionBlock = 0;
    double convolutionRate = 0.0;
    float work[2][headSize] = {};
    float* workChannels[2] = { work[0], work[1] };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionReverb)
};
