// Engine benchmark: renders two sounds with many held notes offline and prints
// what a voice costs. Run on demand:
//   build/bench/EngineBenchmark [--seconds S] [--runs R] [--sounds heavy,plain]
//       [--notes 1,8,24,48,128] [--rates 44100,48000] [--blocks 64,512,4096]
//       [--no-processor] [--dump DIR]
//
// Each case renders a fresh engine with distinct held notes on samples that
// outlast the run, so every voice sounds from the first block to the last.
// Only the render is timed, in processor time of the rendering thread (as
// FluidSynth's user time is taken), the worst block by the wall clock and by
// the thread's processor time; each figure is the median of interleaved runs.
// The fixed cost (the same engine with no note held) is reported apart and
// taken off before dividing by the voices.
//
// --dump DIR renders fixed phrases (notes, releases, wheels) with both sounds
// and writes their raw float samples to DIR, so that two builds can be
// compared sample for sample (bench/compare-output.sh).
#include "DravikMPESynthesiser.h"
#include "DravikVoice.h"
#include "Identifiers.h"
#include "ParameterTables.h"
#include "PluginProcessor.h"
#include "Wave.h"
#include "state/ModulationMatrixState.h"
#include "state/ZelAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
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

constexpr int firstInstrumentNote = 24;
constexpr int instrumentNoteStep = 2;
// Roots 24 .. 126: every note 0 .. 127 plays at most a semitone above its root.
constexpr int numInstrumentFiles = 52;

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

void setParameter (tessan::PluginState& state, const juce::String& id, float normalised)
{
    state.getParameter (id)->setValue (normalised);
}

// The heavy sound: 24 dB low-pass with envelope and resonance, the sample
// layer through the filter, retriggered LFOs, release samples and rows
// including one per-sample LFO destination.
void setHeavySound (tessan::PluginState& state)
{
    const auto set = [&state] (const juce::String& id, float v) { setParameter (state, id, v); };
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

// The plain sound, a sample player's voice: the instrument through the
// amplitude envelope, no filter, no layer, no release sample, no LFO, no row.
void setPlainSound (tessan::PluginState& state)
{
    const auto set = [&state] (const juce::String& id, float v) { setParameter (state, id, v); };
    set (FILTER_TYPE, 1.0f); // "Off"
    set (SAMPLE_ON, 0.0f);
    set (RELEASE_SAMPLE_ON, 0.0f);
}

struct Sound
{
    const char* name;
    void (*apply) (tessan::PluginState&);
};

const Sound sounds[] = { { "heavy", setHeavySound }, { "plain", setPlainSound } };

int noteFor (int n)
{
    // 7 and 128 share no factor: 128 notes, all distinct, starting in the middle.
    return (36 + n * 7) % 128;
}

// The generated files and the three Waves the synthesiser cases share.
struct Library
{
    juce::File folder;
    Wave sampleLayer, instrument, release;

    bool write (double seconds)
    {
        folder = juce::File::createTempFile ("engine-bench");
        folder.getChildFile ("instrument").createDirectory();
        // Long enough for the run at a semitone above the root.
        const int length = (int) ((seconds * 1.1 + 0.5) * 44100.0);
        for (int n = 1; n <= numInstrumentFiles; ++n)
        {
            const auto note = firstInstrumentNote + (n - 1) * instrumentNoteStep;
            if (!writeTone (folder.getChildFile ("instrument").getChildFile (juce::String (n) + ".tessanx"),
                            440.0 * std::pow (2.0, (note - 69) / 12.0), length, true))
                return false;
        }
        return writeTone (folder.getChildFile ("layer.wav"), 110.0, 44100 * 2, false) &&
               writeTone (folder.getChildFile ("release.wav"), 880.0, 4410, false);
    }

    static MultiSampleInfo info() { return MultiSampleInfo{ firstInstrumentNote, instrumentNoteStep }; }

    bool load()
    {
        instrument.loadMultiSample (folder.getChildFile ("instrument"), info());
        sampleLayer.loadSound (folder.getChildFile ("layer.wav"));
        release.loadSound (folder.getChildFile ("release.wav"));
        return waitFor (instrument) && waitFor (sampleLayer) && waitFor (release) &&
               instrument.children.size() == numInstrumentFiles;
    }
};

// A synthesiser as the processor builds it, on the shared Waves.
struct SynthEngine
{
    BenchProcessor processor;
    std::unique_ptr<juce::StringArray> names{ ParameterTables::createListOfDestinations() };
    NoListener listener;
    std::unique_ptr<ParameterTables> tables;
    DravikMPESynthesiser synth;

    // asProcessor: the synthesiser set up as the processor sets it up (its
    // portamento parameter bound, so no glide by default; pitch bend,
    // pressure and timbre tracked over the channel). Otherwise the setup the
    // fixed phrases have always used (a half-second glide on each note after
    // the first), which keeps their renders comparable with earlier builds.
    SynthEngine (Library& library, const Sound& sound, int numVoices, double sampleRate, bool asProcessor)
    {
        auto& state = processor.state;
        state.matrixState = std::make_unique<tessan::ModulationMatrixState> (processor, *names);
        state.matrixState->firstGlobalDestination = 19;
        tables = std::make_unique<ParameterTables> (state, &listener);
        tables->addVoiceParameters (LAYERALL);
        tables->addGlobalParameters();

        synth.enableLegacyMode (48);
        synth.setVoiceStealingEnabled (true);
        synth.setMinimumRenderingSubdivisionSize (128, false);
        synth.setReleaseWave (&library.release);
        synth.setRandomSeed (7);
        if (asProcessor)
        {
            synth.setPitchbendTrackingMode (juce::MPEInstrument::allNotesOnChannel);
            synth.setPressureTrackingMode (juce::MPEInstrument::allNotesOnChannel);
            synth.setTimbreTrackingMode (juce::MPEInstrument::allNotesOnChannel);
        }
        synth.bindState (state);
        synth.bindVoiceParameters (&state);
        if (asProcessor)
            state.bindToFunction (
                PORTAMENTO, [this] (float v) { synth.portamentoTime = v; }, true);
        for (int i = 0; i < numVoices; ++i)
            synth.addVoice (
                new DravikVoice (state, library.sampleLayer, library.instrument, library.release));
        synth.setCurrentPlaybackSampleRate (sampleRate);
        sound.apply (state);
    }

    int activeVoices() const
    {
        int count = 0;
        for (int i = 0; i < synth.getNumVoices(); ++i)
            count += synth.getVoice (i)->isActive() ? 1 : 0;
        return count;
    }
};

struct Figures
{
    // The worst block by the wall clock, and by the thread's processor time:
    // the first takes in time the thread waited while other threads or
    // programs ran on its core, which an audio thread of real-time priority
    // does not wait for.
    double renderSeconds = 0, audioSeconds = 0, worstBlockShare = 0, worstBlockCpuShare = 0;
    int activeAtStart = 0, activeAtEnd = 0;
    bool finite = true;
};

bool allFinite (const juce::AudioBuffer<float>& block)
{
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (!std::isfinite (block.getSample (ch, i)))
                return false;
    return true;
}

double secondsSince (std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// The render's processor time: the loop's thread time less the wall time spent
// outside the render (clearing, checking), so that time the thread spent
// preempted by other programs does not count. Blocks are timed by the wall
// clock, against their deadline.
struct RenderClock
{
    double cpuStart = threadCpuSeconds();
    std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();
    double inside = 0.0;

    double renderSeconds() const
    {
        const double outside = secondsSince (wallStart) - inside;
        return juce::jmax (0.0, threadCpuSeconds() - cpuStart - outside);
    }
};

// One run of the synthesiser: the notes held from the first sample to the last.
Figures runSynth (Library& library, const Sound& sound, int numNotes, double sampleRate, int blockSize,
                  double seconds)
{
    SynthEngine engine (library, sound, juce::jmax (numNotes, 48), sampleRate, true);
    juce::MidiBuffer start;
    for (int n = 0; n < numNotes; ++n)
        start.addEvent (juce::MidiMessage::noteOn (1, noteFor (n), (juce::uint8) 100), 0);

    const auto totalSamples = (juce::int64) (seconds * sampleRate);
    const double deadline = blockSize / sampleRate;
    juce::AudioBuffer<float> block (2, blockSize);
    Figures f;
    RenderClock clock;
    for (juce::int64 done = 0; done < totalSamples; done += blockSize)
    {
        block.clear();
        juce::MidiBuffer midi;
        if (done == 0)
            midi = start;
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = threadCpuSeconds();
        engine.synth.renderNextBlock (block, midi, 0, blockSize);
        const double cpuTook = threadCpuSeconds() - cpu0;
        const auto took = secondsSince (t0);
        clock.inside += took;
        f.worstBlockShare = juce::jmax (f.worstBlockShare, took / deadline);
        f.worstBlockCpuShare = juce::jmax (f.worstBlockCpuShare, cpuTook / deadline);
        f.audioSeconds += blockSize / sampleRate;
        if (done == 0)
            f.activeAtStart = engine.activeVoices();
        f.finite = f.finite && allFinite (block);
    }
    f.renderSeconds = clock.renderSeconds();
    f.activeAtEnd = engine.activeVoices();
    return f;
}

// The processor reads its settings from a private settings root that allows 48 voices.
void useSettingsRoot (const juce::File& folder)
{
    const auto settingsHome = folder.getChildFile ("home");
    settingsHome.getChildFile ("TessanVST").getChildFile ("Tavori3").createDirectory();
    settingsHome.getChildFile ("TessanVST/Tavori3/Settings.txt")
        .replaceWithText ("<Settings Voices=\"48\"/>");
    ::setenv ("XDG_DATA_HOME", settingsHome.getFullPathName().toRawUTF8(), 1);
}

int activeVoices (TavoriAudioProcessor& processor)
{
    int count = 0;
    for (int i = 0; i < processor.synth.getNumVoices(); ++i)
        count += processor.synth.getVoice (i)->isActive() ? 1 : 0;
    return count;
}

// The whole processBlock (sequencer, synthesiser, rack, master chain), as the
// stand-alone application runs it.
Figures runProcessor (const Library& library, const Sound& sound, int numNotes, double sampleRate,
                      int blockSize, double seconds)
{
    TavoriAudioProcessor processor;
    auto& state = processor.state;
    processor.instrumentWave.loadMultiSample (library.folder.getChildFile ("instrument"), Library::info());
    processor.sampleLayerWave.loadSound (library.folder.getChildFile ("layer.wav"));
    processor.releaseSampleWave.loadSound (library.folder.getChildFile ("release.wav"));
    waitFor (processor.instrumentWave);
    waitFor (processor.sampleLayerWave);
    waitFor (processor.releaseSampleWave);
    sound.apply (state);
    // The rack as a full sound uses it: all twelve effects on.
    for (auto* id : { &REVERB_ONOFF, &COMPRESSOR_ONOFF, &PHASER_ONOFF, &CHORUS_ONOFF, &DELAY_ONOFF,
                      &PANNER_ONOFF, &TRANCE_GATE_ONOFF, &MULTIEQ_ONOFF, &MULTI_DISTORTION_ONOFF,
                      &VIBRATO_ONOFF, &TREMOLO_ONOFF, &REVERSE_ON })
        state.getParameter (*id)->setValue (1.0f);
    auto* voices = state.getParameter (NUMBER_OF_VOICES);
    voices->setValue (voices->getRange().convertTo0to1 (48.0f));

    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer start;
    for (int n = 0; n < numNotes; ++n)
        start.addEvent (juce::MidiMessage::noteOn (1, noteFor (n), (juce::uint8) 100), 0);

    const auto totalSamples = (juce::int64) (seconds * sampleRate);
    const double deadline = blockSize / sampleRate;
    juce::AudioBuffer<float> block (2, blockSize);
    Figures f;
    RenderClock clock;
    for (juce::int64 done = 0; done < totalSamples; done += blockSize)
    {
        juce::MidiBuffer midi;
        if (done == 0)
            midi = start;
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = threadCpuSeconds();
        processor.processBlock (block, midi);
        const double cpuTook = threadCpuSeconds() - cpu0;
        const auto took = secondsSince (t0);
        clock.inside += took;
        f.worstBlockShare = juce::jmax (f.worstBlockShare, took / deadline);
        f.worstBlockCpuShare = juce::jmax (f.worstBlockCpuShare, cpuTook / deadline);
        f.audioSeconds += blockSize / sampleRate;
        if (done == 0)
            f.activeAtStart = activeVoices (processor);
        f.finite = f.finite && allFinite (block);
    }
    f.renderSeconds = clock.renderSeconds();
    f.activeAtEnd = activeVoices (processor);
    return f;
}

double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    const auto m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

struct Case
{
    bool processor;
    const Sound* sound;
    int notes;
    double rate;
    int block;
    std::vector<Figures> runs;

    std::string key() const
    {
        return std::string (processor ? "p" : "s") + sound->name + "/" + std::to_string (notes) + "/" +
               std::to_string ((int) rate) + "/" + std::to_string (block);
    }
    double medianRender() const
    {
        std::vector<double> v;
        for (const auto& r : runs)
            v.push_back (r.renderSeconds);
        return median (v);
    }
    double medianWorst() const
    {
        std::vector<double> v;
        for (const auto& r : runs)
            v.push_back (r.worstBlockShare);
        return median (v);
    }
    double medianWorstCpu() const
    {
        std::vector<double> v;
        for (const auto& r : runs)
            v.push_back (r.worstBlockCpuShare);
        return median (v);
    }
    double audioSeconds() const { return runs.empty() ? 0.0 : runs.front().audioSeconds; }
    int minActive (bool atEnd) const
    {
        int m = notes;
        for (const auto& r : runs)
            m = juce::jmin (m, atEnd ? r.activeAtEnd : r.activeAtStart);
        return m;
    }
    bool finite() const
    {
        return std::all_of (runs.begin(), runs.end(), [] (const Figures& r) { return r.finite; });
    }
};

std::vector<int> parseInts (const juce::String& list)
{
    std::vector<int> v;
    for (const auto& item : juce::StringArray::fromTokens (list, ",", ""))
        if (item.trim().getIntValue() >= 0 && item.trim().isNotEmpty())
            v.push_back (item.trim().getIntValue());
    return v;
}

// Prints the cases of one kind, each with its fixed cost (no note) taken off.
void printTable (const std::vector<Case>& cases, bool processor)
{
    std::map<std::string, const Case*> byKey;
    for (const auto& c : cases)
        byKey[c.key()] = &c;

    std::printf ("%-5s %6s %6s %6s %7s %11s %9s %16s %12s %10s %10s\n", "sound", "notes", "rate", "block",
                 "voices", "x realtime", "% core", "ns/voice-sample", "worst/dead", "cpu worst", "active");
    for (const auto& c : cases)
    {
        if (c.processor != processor)
            continue;
        const double render = c.medianRender();
        const double audio = c.audioSeconds();
        const double samples = audio * c.rate;
        double perVoice = 0.0;
        if (c.notes > 0)
        {
            Case fixedKey = c;
            fixedKey.notes = 0;
            const auto it = byKey.find (fixedKey.key());
            const double fixed = it != byKey.end() ? it->second->medianRender() : 0.0;
            perVoice = (render - fixed) * 1e9 / (samples * c.notes);
        }
        char active[32];
        std::snprintf (active, sizeof (active), "%d..%d", c.minActive (false), c.minActive (true));
        if (c.notes > 0)
            std::printf ("%-5s %6d %6.0f %6d %7d %11.1f %9.2f %16.1f %12.3f %10.3f %10s%s\n", c.sound->name,
                         c.notes, c.rate, c.block, c.notes, audio / render, 100.0 * render / audio, perVoice,
                         c.medianWorst(), c.medianWorstCpu(), active,
                         c.finite() ? "" : "  NON-FINITE OUTPUT");
        else
            std::printf ("%-5s %6s %6.0f %6d %7d %11.1f %9.2f %16s %12.3f %10.3f %10s%s\n", c.sound->name,
                         "none", c.rate, c.block, 0, audio / render, 100.0 * render / audio,
                         (juce::String (render * 1e9 / samples, 1) + " /sample").toRawUTF8(), c.medianWorst(),
                         c.medianWorstCpu(), "-", c.finite() ? "" : "  NON-FINITE OUTPUT");
    }
}

//==============================================================================
// Fixed phrases for comparing two builds sample for sample.
bool dumpPhrase (Library& library, const Sound& sound, double rate, int blockSize, const juce::File& file)
{
    SynthEngine engine (library, sound, 24, rate, false);
    const int total = (int) (2.5 * rate);
    const auto at = [rate] (double seconds) { return (int) (seconds * rate); };
    juce::MidiBuffer events;
    for (int n = 0; n < 24; ++n)
        events.addEvent (juce::MidiMessage::noteOn (1, noteFor (n), (juce::uint8) (40 + 3 * n)),
                         at (0.013 * n));
    events.addEvent (juce::MidiMessage::pitchWheel (1, 12000), at (0.4));
    events.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), at (0.5));
    events.addEvent (juce::MidiMessage::channelPressureChange (1, 70), at (0.6));
    events.addEvent (juce::MidiMessage::pitchWheel (1, 8192), at (0.9));
    for (int n = 0; n < 24; n += 2)
        events.addEvent (juce::MidiMessage::noteOff (1, noteFor (n), (juce::uint8) 64), at (1.0 + 0.02 * n));
    // Retriggers of sounding notes crossfade their heads.
    for (int n = 1; n < 8; n += 2)
        events.addEvent (juce::MidiMessage::noteOn (1, noteFor (n), (juce::uint8) 110), at (1.3 + 0.01 * n));
    for (int n = 1; n < 24; n += 2)
        events.addEvent (juce::MidiMessage::noteOff (1, noteFor (n), (juce::uint8) 0), at (1.8));

    juce::MemoryOutputStream out;
    juce::AudioBuffer<float> block (2, blockSize);
    bool finite = true;
    for (int done = 0; done < total; done += blockSize)
    {
        block.clear();
        juce::MidiBuffer midi;
        midi.addEvents (events, done, blockSize, -done);
        engine.synth.renderNextBlock (block, midi, 0, blockSize);
        finite = finite && allFinite (block);
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < 2; ++ch)
                out.writeFloat (block.getSample (ch, i));
    }
    return finite && file.replaceWithData (out.getData(), out.getDataSize());
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    double seconds = 2.0;
    int numRuns = 5;
    bool withProcessor = true;
    juce::StringArray soundNames{ "heavy", "plain" };
    std::vector<int> noteCounts{ 1, 8, 24, 48, 128 }, rates{ 44100, 48000 }, blocks{ 64, 512, 4096 };
    juce::File dumpFolder;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const juce::String value = i + 1 < argc ? juce::String (argv[i + 1]) : juce::String();
        if (arg == "--seconds")
            seconds = juce::jmax (0.1, value.getDoubleValue()), ++i;
        else if (arg == "--runs")
            numRuns = juce::jmax (1, value.getIntValue()), ++i;
        else if (arg == "--sounds")
            soundNames = juce::StringArray::fromTokens (value, ",", ""), ++i;
        else if (arg == "--notes")
            noteCounts = parseInts (value), ++i;
        else if (arg == "--rates")
            rates = parseInts (value), ++i;
        else if (arg == "--blocks")
            blocks = parseInts (value), ++i;
        else if (arg == "--no-processor")
            withProcessor = false;
        else if (arg == "--dump")
            dumpFolder = juce::File::getCurrentWorkingDirectory().getChildFile (value), ++i;
        else
        {
            std::fprintf (stderr, "unknown option %s\n", arg.toRawUTF8());
            return 2;
        }
    }

    Library library;
    if (!library.write (dumpFolder != juce::File() ? 3.0 : seconds) || !library.load())
    {
        std::fprintf (stderr, "could not write or load the instrument\n");
        library.folder.deleteRecursively();
        return 1;
    }

    if (dumpFolder != juce::File())
    {
        dumpFolder.createDirectory();
        bool ok = true;
        for (const auto& sound : sounds)
            for (const auto& [rate, block] : { std::pair<double, int>{ 44100.0, 512 }, { 48000.0, 64 } })
            {
                const auto name = juce::String (sound.name) + "-" + juce::String ((int) rate) + "-" +
                                  juce::String (block) + ".f32";
                const bool written = dumpPhrase (library, sound, rate, block, dumpFolder.getChildFile (name));
                std::printf ("%s %s\n", name.toRawUTF8(), written ? "written" : "FAILED");
                ok = ok && written;
            }
        library.folder.deleteRecursively();
        return ok ? 0 : 1;
    }

    std::vector<Case> cases;
    for (const auto& sound : sounds)
    {
        if (!soundNames.contains (sound.name))
            continue;
        for (const int rate : rates)
            for (const int block : blocks)
                for (const int notes : noteCounts)
                {
                    if (notes == 0)
                        continue;
                    cases.push_back ({ false, &sound, notes, (double) rate, block, {} });
                }
    }
    // The fixed cost of every rate and block size, once per sound.
    {
        std::vector<Case> fixed;
        for (const auto& c : cases)
        {
            auto f = c;
            f.notes = 0;
            if (std::none_of (fixed.begin(), fixed.end(),
                              [&f] (const Case& o) { return o.key() == f.key(); }))
                fixed.push_back (f);
        }
        cases.insert (cases.begin(), fixed.begin(), fixed.end());
    }
    if (withProcessor)
    {
        useSettingsRoot (library.folder);
        for (const int block : { 64, 512 })
            for (const int notes : { 0, 1, 24, 48 })
                cases.push_back ({ true, &sounds[0], notes, 48000.0, block, {} });
    }

    std::printf ("%d runs of %.1f s each, interleaved; medians\n", numRuns, seconds);
    std::fflush (stdout);
    for (int run = 0; run < numRuns; ++run)
    {
        for (auto& c : cases)
            c.runs.push_back (c.processor
                                  ? runProcessor (library, *c.sound, c.notes, c.rate, c.block, seconds)
                                  : runSynth (library, *c.sound, c.notes, c.rate, c.block, seconds));
        std::fprintf (stderr, "run %d of %d done\n", run + 1, numRuns);
    }

    std::printf ("\nsynthesiser (voices, global sources, release sample)\n");
    printTable (cases, false);
    if (withProcessor)
    {
        std::printf ("\nwhole processBlock (sequencer, synthesiser, effect rack, master chain)\n");
        printTable (cases, true);
    }

    bool ok = true;
    for (const auto& c : cases)
        ok = ok && c.finite() && c.minActive (true) == c.notes && c.minActive (false) == c.notes;
    std::printf ("\noutput finite and every note sounding to the end: %s\n", ok ? "yes" : "NO");
    library.folder.deleteRecursively();
    return ok ? 0 : 1;
}
