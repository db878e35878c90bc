// The reverb algorithms alone, and the convolver with responses of several
// lengths, including blocks where a new response is switched in.
#include "AR1Reverb.h"
#include "ConvolutionReverb.h"
#include "EffectBench.h"

#include "dsp/DattorroPlateReverb.h"
#include "dsp/MultiReverb.h"
#include "dsp/RoomReverb.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
// The settings a typical sound leaves on the reverb.
void setUp (tessan::ReverbBase& r, double rate, double modulation)
{
    r.setPreDelay (20.0f);
    r.setHighCut (tessan::MultiReverb::highCutCoefficient (12000.0f, rate));
    r.setDecayTime (0.8f);
    r.setDamping (0.95f * 0.5f);
    r.setMix (0.4f);
    r.setWidth (0.7f);
    r.setModulationDepth (modulation);
}

template <typename Reverb>
tavori::bench::BlockProcess makeAlgorithm (double rate, int block)
{
    auto r = std::make_shared<Reverb>();
    r->prepare (rate, block, 2);
    setUp (*r, rate, 0.5);
    r->isOn = true;
    return [r] (float* l, float* rr, int n) { r->process (l, rr, n); };
}

// Exponentially decaying noise of the given length as a 24-bit mono WAV file
// image, about 70 dB down at its end so trimming keeps nearly all of it.
juce::MemoryBlock makeResponse (double seconds)
{
    const int n = (int) (seconds * 44100.0);
    juce::AudioBuffer<float> buffer (1, n);
    juce::Random random (42);
    for (int i = 0; i < n; ++i)
        buffer.setSample (0, i, (random.nextFloat() - 0.5f) * std::exp (-8.0f * (float) i / (float) n));

    juce::MemoryBlock data;
    {
        auto* stream = new juce::MemoryOutputStream (data, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, 44100.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, n);
    }
    return data;
}

// A convolver with one response, or two that a second thread swaps every
// second as the message thread would: under a lock the blocks also take.
struct ConvolverRig
{
    ~ConvolverRig()
    {
        stop = true;
        if (switcher.joinable())
            switcher.join();
    }

    void load (const juce::MemoryBlock& response)
    {
        if (response.getSize() == 0)
            reverb.loadImpulseResponse (juce::File(), false, 0);
        else
            reverb.loadImpulseResponse (response);
    }

    void startSwitching()
    {
        switcher = std::thread (
            [this]
            {
                for (int k = 1; !stop; ++k)
                {
                    for (int i = 0; i < 100 && !stop; ++i)
                        std::this_thread::sleep_for (std::chrono::milliseconds (10));
                    const std::lock_guard<std::mutex> g (lock);
                    load (responses[k % 2]);
                }
            });
    }

    ConvolutionReverb reverb;
    juce::MemoryBlock responses[2];
    std::mutex lock;
    std::thread switcher;
    std::atomic<bool> stop{ false };
};

// seconds 0: the built-in response. A second length: switch between the two.
tavori::bench::BlockProcess makeConvolver (double rate, int block, double modulation, double seconds,
                                           double switchTo = -1.0)
{
    auto rig = std::make_shared<ConvolverRig>();
    if (seconds > 0.0)
        rig->responses[0] = makeResponse (seconds);
    rig->load (rig->responses[0]);
    rig->reverb.prepare (rate, block, 2);
    // The response is built before any timing; the first block takes it over.
    rig->reverb.waitUntilLoaded (120000);
    setUp (rig->reverb, rate, modulation);
    rig->reverb.isOn = true;
    if (switchTo < 0.0)
        return [rig] (float* l, float* r, int n) { rig->reverb.process (l, r, n); };

    if (switchTo > 0.0)
        rig->responses[1] = makeResponse (switchTo);
    rig->startSwitching();
    return [rig] (float* l, float* r, int n)
    {
        const std::lock_guard<std::mutex> g (rig->lock);
        rig->reverb.process (l, r, n);
    };
}
} // namespace

TAVORI_EFFECT_BENCH_CASE (plate, "reverb plate", 1.0, makeAlgorithm<tessan::DattorroPlateReverb>)
TAVORI_EFFECT_BENCH_CASE (room, "reverb room", 1.0, makeAlgorithm<tessan::RoomReverb>)
TAVORI_EFFECT_BENCH_CASE (ar1, "reverb AR1", 1.0, makeAlgorithm<AR1Reverb>)

TAVORI_EFFECT_BENCH_CASE (convolver0, "reverb convolver mod 0", 10.0,
                          [] (double rate, int block) { return makeConvolver (rate, block, 0.0, 0.0); })
TAVORI_EFFECT_BENCH_CASE (convolver1, "reverb convolver mod 1", 10.0,
                          [] (double rate, int block) { return makeConvolver (rate, block, 1.0, 0.0); })
TAVORI_EFFECT_BENCH_CASE (convolverHalf, "reverb convolver IR 0.5 s", 10.0,
                          [] (double rate, int block) { return makeConvolver (rate, block, 0.0, 0.5); })
TAVORI_EFFECT_BENCH_CASE (convolver1s, "reverb convolver IR 1 s", 10.0,
                          [] (double rate, int block) { return makeConvolver (rate, block, 0.0, 1.0); })
TAVORI_EFFECT_BENCH_CASE (convolver3s, "reverb convolver IR 3 s", 10.0,
                          [] (double rate, int block) { return makeConvolver (rate, block, 0.0, 3.0); })
TAVORI_EFFECT_BENCH_CASE (convolver12s, "reverb convolver IR 12 s", 10.0,
                          [] (double rate, int block) { return makeConvolver (rate, block, 0.0, 12.0); })
TAVORI_EFFECT_BENCH_CASE (convolverSwitch, "reverb convolver switching", 10.0,
                          [] (double rate, int block) { return makeConvolver (rate, block, 0.0, 0.0, 3.0); })
