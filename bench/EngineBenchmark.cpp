// Engine benchmark: renders a heavy sound with many held notes offline and
// prints how fast it runs against real time. Run on demand:
//   build/bench/EngineBenchmark [--seconds S]
#include "DravikMPESynthesiser.h"
#include "DravikVoice.h"
#include "Identifiers.h"
#include "ParameterTables.h"
#include "PluginProcessor.h"
#include "Wave.h"
#include "state/ModulationMatrixState.h"
#include "state/ZelAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// The framework processor with nothing of its own: the engine lives beside it.
class BenchProcessor : public tessan::ZelAudioProcessor
{
public:
    BenchProcessor()
        : tessan::ZelAudioProcessor (
              BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }
    using tessan::ZelAudioProcessor::processBlock;
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
};

struct NoListener : tessan::StringParameter::Listener
{
    void StringChanged (juce::String, juce::String) override {}
};

// A harmonic tone with a natural decay, as a multi-sample file would hold it.
bool writeTone (const juce::File& file, double frequency, int numSamples, bool flac)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / 44100.0;
        double v = 0.0;
        for (int h = 1; h <= 8 && h * frequency < 18000.0; ++h)
            v += std::sin (juce::MathConstants<double>::twoPi * h * frequency * t) / h *
                 std::exp (-t * (0.8 + 0.4 * h));
        const auto fade = juce::jmin (1.0, i / 64.0, (numSamples - 1 - i) / 256.0);
        buffer.setSample (0, i, (float) (0.3 * v * fade));
        buffer.setSample (1, i, (float) (0.3 * v * fade));
    }
    file.deleteFile();
    std::unique_ptr<juce::AudioFormat> format;
    if (flac)
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
}

bool waitFor (Wave& wave)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (wave.isBusy())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// The heavy sound: 24 dB low-pass with envelope and resonance, the sample
// layer through the filter, retriggered LFOs, release samples and rows
// including one per-sample LFO destination.
void setHeavySound (tessan::PluginState& state)
{
    auto set = [&state] (const juce::String& id, float normalised)
    { state.getParameter (id)->setValue (normalised); };
    set (FILTER_TYPE, 0.75f);  // "Lowpass"
    set (FILTER_SLOPE, 0.25f); // "24"
    set (FILTER_CUTOFF, 0.45f);
    set (FILTER_RES, 0.6f);
    set (FILTER_ENV_AMOUNT, 0.8f);
    set (SAMPLE_ON, 1.0f);
    set (SAMPLE_BYPASS_FILTER, 0.0f);
    set (SAMPLE_LOOP, 1.0f);
    set (RELEASE_SAMPLE_ON, 1.0f);
    set (RELEASE_SAMPLE_ALWAYS, 1.0f);
    set (LFO1_RETRIG, 1.0f);
    set (LFO2_RETRIG, 1.0f);
    auto& matrix = *state.matrixState;
    const auto& sources = matrix.sourceNames;
    const auto& dests = matrix.destinationNames;
    auto row = [&] (int r, int source, int dest)
    { matrix.setRow (r, source, dest, sources[source], dests[dest]); };
    row (0, 1, 7);  // envelope 1 -> cutoff
    row (8, 3, 8);  // LFO 1 -> resonance
    row (9, 3, 18); // LFO 1 -> LFO 2 speed (per sample)
    row (12, 4, 5); // LFO 2 -> sample level
    row (16, 5, 7); // expression 1 -> cutoff
}

struct Result
{
    double realTimeFactor = 0, nsPerVoiceSample = 0, worstBlockShare = 0;
    bool finite = true;
    std::vector<float> output;
};

// One run: a fresh engine, the heavy sound, the notes held for the whole run.
Result run (const juce::File& folder, int numNotes, double sampleRate, int blockSize, double seconds,
            bool keep)
{
    BenchProcessor processor;
    auto& state = processor.state;
    std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());
    state.matrixState = std::make_unique<tessan::ModulationMatrixState> (processor, *names);
    state.matrixState->firstGlobalDestination = 19;
    NoListener listener;
    ParameterTables tables (state, &listener);
    tables.addVoiceParameters (LAYERALL);
    tables.addGlobalParameters();

    Wave sampleLayer, instrument, release;
    instrument.loadMultiSample (folder.getChildFile ("instrument"), MultiSampleInfo{ 24, 2 });
    sampleLayer.loadSound (folder.getChildFile ("layer.wav"));
    release.loadSound (folder.getChildFile ("release.wav"));
    waitFor (instrument);
    waitFor (sampleLayer);
    waitFor (release);

    DravikMPESynthesiser synth;
    synth.enableLegacyMode (48);
    synth.setVoiceStealingEnabled (true);
    synth.setMinimumRenderingSubdivisionSize (128, false);
    synth.setReleaseWave (&release);
    synth.setRandomSeed (7);
    synth.bindState (state);
    synth.bindVoiceParameters (&state);
    for (int i = 0; i < numNotes; ++i)
        synth.addVoice (new DravikVoice (state, sampleLayer, instrument, release));
    synth.setCurrentPlaybackSampleRate (sampleRate);

    setHeavySound (state);

    juce::MidiBuffer start;
    for (int n = 0; n < numNotes; ++n)
        start.addEvent (juce::MidiMessage::noteOn (1, 36 + (n * 7) % 72, (juce::uint8) 100), 0);

    const auto totalSamples = (juce::int64) (seconds * sampleRate);
    const double blockDeadline = blockSize / sampleRate;
    juce::AudioBuffer<float> block (2, blockSize);
    Result result;
    double worst = 0.0;
    const auto begin = std::chrono::steady_clock::now();
    for (juce::int64 done = 0; done < totalSamples; done += blockSize)
    {
        block.clear();
        juce::MidiBuffer midi;
        if (done == 0)
            midi = start;
        const auto t0 = std::chrono::steady_clock::now();
        synth.renderNextBlock (block, midi, 0, blockSize);
        const auto t1 = std::chrono::steady_clock::now();
        worst = juce::jmax (worst, std::chrono::duration<double> (t1 - t0).count());
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* d = block.getReadPointer (ch);
            for (int i = 0; i < blockSize; ++i)
            {
                if (!std::isfinite (d[i]))
                    result.finite = false;
                if (keep)
                    result.output.push_back (d[i]);
            }
        }
    }
    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
    result.realTimeFactor = seconds / elapsed;
    result.nsPerVoiceSample = elapsed * 1e9 / ((double) totalSamples * numNotes);
    result.worstBlockShare = worst / blockDeadline;
    return result;
}

// The whole processBlock (sequencer, synthesiser, rack, master chain) with the
// heavy sound, as the stand-alone application runs it.
Result runProcessor (const juce::File& folder, int numNotes, double seconds)
{
    TavoriAudioProcessor processor;
    auto& state = processor.state;
    processor.instrumentWave.loadMultiSample (folder.getChildFile ("instrument"), MultiSampleInfo{ 24, 2 });
    processor.sampleLayerWave.loadSound (folder.getChildFile ("layer.wav"));
    processor.releaseSampleWave.loadSound (folder.getChildFile ("release.wav"));
    waitFor (processor.instrumentWave);
    waitFor (processor.sampleLayerWave);
    waitFor (processor.releaseSampleWave);
    setHeavySound (state);
    auto* voices = state.getParameter (NUMBER_OF_VOICES);
    voices->setValue (voices->getRange().convertTo0to1 ((float) numNotes));

    constexpr int blockSize = 512;
    constexpr double sampleRate = 44100.0;
    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer start;
    for (int n = 0; n < numNotes; ++n)
        start.addEvent (juce::MidiMessage::noteOn (1, 36 + (n * 7) % 72, (juce::uint8) 100), 0);

    const auto totalSamples = (juce::int64) (seconds * sampleRate);
    juce::AudioBuffer<float> block (2, blockSize);
    Result result;
    double worst = 0.0;
    const auto begin = std::chrono::steady_clock::now();
    for (juce::int64 done = 0; done < totalSamples; done += blockSize)
    {
        juce::MidiBuffer midi;
        if (done == 0)
            midi = start;
        const auto t0 = std::chrono::steady_clock::now();
        processor.processBlock (block, midi);
        worst =
            juce::jmax (worst, std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (!std::isfinite (block.getSample (ch, i)))
                    result.finite = false;
    }
    const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
    result.realTimeFactor = seconds / elapsed;
    result.nsPerVoiceSample = elapsed * 1e9 / ((double) totalSamples * numNotes);
    result.worstBlockShare = worst / (blockSize / sampleRate);
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    double seconds = 20.0;
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--seconds")
            seconds = juce::jmax (0.1, juce::String (argv[i + 1]).getDoubleValue());

    const auto folder = juce::File::createTempFile ("engine-bench");
    folder.getChildFile ("instrument").createDirectory();
    // About 40 numbered files, two semitones apart from note 24.
    for (int n = 1; n <= 40; ++n)
    {
        const auto note = 24 + (n - 1) * 2;
        if (!writeTone (folder.getChildFile ("instrument").getChildFile (juce::String (n) + ".tessanx"),
                        440.0 * std::pow (2.0, (note - 69) / 12.0), 44100 * 3, true))
        {
            std::fprintf (stderr, "could not write the instrument\n");
            return 1;
        }
    }
    writeTone (folder.getChildFile ("layer.wav"), 110.0, 44100 * 2, false);
    writeTone (folder.getChildFile ("release.wav"), 880.0, 4410, false);

    std::printf ("%6s %8s %6s %12s %16s %20s\n", "notes", "rate", "block", "x realtime", "ns/voice-sample",
                 "worst block/deadline");
    bool allFinite = true;
    for (const int notes : { 1, 8, 24, 48, 128 })
        for (const double rate : { 44100.0, 48000.0 })
            for (const int block : { 64, 512, 4096 })
            {
                const auto r = run (folder, notes, rate, block, seconds, false);
                allFinite = allFinite && r.finite;
                std::printf ("%6d %8.0f %6d %12.1f %16.1f %20.3f%s\n", notes, rate, block, r.realTimeFactor,
                             r.nsPerVoiceSample, r.worstBlockShare, r.finite ? "" : "  NON-FINITE OUTPUT");
                std::fflush (stdout);
            }

    // The processor reads its settings from a private settings root that allows 48 voices.
    const auto settingsHome = folder.getChildFile ("home");
    settingsHome.getChildFile ("TessanVST").getChildFile ("Tavori3").createDirectory();
    settingsHome.getChildFile ("TessanVST/Tavori3/Settings.txt")
        .replaceWithText ("<Settings Voices=\"48\"/>");
    ::setenv ("XDG_DATA_HOME", settingsHome.getFullPathName().toRawUTF8(), 1);
    std::printf ("\nwhole processBlock, 44100 Hz, 512-sample blocks\n");
    std::printf ("%6s %12s %16s %20s\n", "voices", "x realtime", "ns/voice-sample", "worst block/deadline");
    for (const int notes : { 24, 48 })
    {
        const auto r = runProcessor (folder, notes, seconds);
        allFinite = allFinite && r.finite;
        std::printf ("%6d %12.1f %16.1f %20.3f%s\n", notes, r.realTimeFactor, r.nsPerVoiceSample,
                     r.worstBlockShare, r.finite ? "" : "  NON-FINITE OUTPUT");
    }

    // Two runs of one case must give the same samples.
    const auto a = run (folder, 24, 44100.0, 512, 2.0, true);
    const auto b = run (folder, 24, 44100.0, 512, 2.0, true);
    const bool identical = a.output == b.output;
    std::printf ("output finite: %s, two runs identical: %s\n", allFinite ? "yes" : "NO",
                 identical ? "yes" : "NO");
    folder.deleteRecursively();
    return allFinite && identical ? 0 : 1;
}
