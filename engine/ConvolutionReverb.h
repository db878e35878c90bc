#pragma once

#include "AR1Reverb.h"
#include "ImpulseResponseLoader.h"
#include "PartitionedConvolution.h"

#include "dsp/InterpolatedDelay.h"
#include "dsp/LinearRamp.h"
#include "dsp/ReverbBase.h"

#include <atomic>

// The convolution reverb: a mono, pre-delayed, band-limited copy of the input,
// optionally blurred by an embedded AR1, convolved with an impulse response
// and widened by a two-tap delay. Responses load on the loader's own thread
// and are swapped in between blocks; the audio thread never waits for them.
// Until the first response is in, the wet path is silent.
class ConvolutionReverb : public tessan::ReverbBase
{
public:
    // The longest piece of a block processed at once (the work buffers').
    static constexpr int chunkSize = 4096;

    ConvolutionReverb();

    using tessan::ReverbBase::process;
    // Splits blocks longer than the work buffers.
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
    // the WAV check (also when the loader reads it) loads the built-in
    // response. The flag is not used. The
    // response is built again only when the file (its location, size or
    // time) or the size asked for differs from the last one, or the rate
    // changes.
    void loadImpulseResponse (const juce::File& file, bool flag, size_t size) override;
    // Loads a WAV file's image (tools and benchmarks); every image builds.
    void loadImpulseResponse (const juce::MemoryBlock& wavData);
    // Whether loadImpulseResponse hands this file to the convolution.
    static bool isLoadable (const juce::File& file);
    // The convolution's tail, the pre-delay and the embedded reverb go on.
    void reset() override;

    // The built-in response: a RIFF WAVE file compiled into the program.
    static const void* builtInResponseData();
    static size_t builtInResponseSize();

    // A response is being built, or a replaced one is not yet freed.
    bool isLoading() const noexcept { return loader.isBusy(); }
    // Blocks the calling thread (never the audio thread) until the loader is
    // idle; the next block then starts with the newest response.
    bool waitUntilLoaded (int timeoutMs) const { return loader.waitUntilIdle (timeoutMs); }

    // The file last asked for (empty for none), how many requests came and
    // how many of them built a response.
    juce::File impulseResponse;
    int impulseResponsesGiven = 0;
    int responsesBuilt = 0;

    std::atomic<bool> ready{ false };
    AR1Reverb embedded;
    // Only channel 0 reaches the output, so the convolution runs on it alone.
    PartitionedConvolution convolution;
    tessan::LinearRamp wetRamp;
    float blendAmount = 0.0f;
    float highCut = 0.0f;
    OnePole inputLowPass{ 0.99f }, highPass{ 0.95f };
    tessan::InterpolatedDelay preDelay, widening;

private:
    void processChunk (float* left, float* right, int numSamples, const Inputs& in);
    void requestResponse (ImpulseResponseLoader::Source source, const juce::String& key);

    ImpulseResponseLoader loader{ convolution };
    // What the current response was built from, and for which rate.
    ImpulseResponseLoader::Source source;
    juce::String sourceKey;
    int imagesGiven = 0;
    double responseRate = 0.0;
    float work[2][chunkSize] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionReverb)
};
