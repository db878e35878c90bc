// Render benchmark: writes the starter library into a scratch settings root,
// then plays a phrase of four-note chords with each starter preset through the
// offline renderer and prints how fast that runs against real time. Run on demand:
//   build/bench/RenderBenchmark [--seconds S] [--dump DIR]
// --dump DIR also writes each render's raw float samples to DIR, so that two
// builds can be compared sample for sample (bench/compare-output.sh).
#include "PluginProcessor.h"
#include "offline_renderer/MidiPhrase.h"
#include "offline_renderer/OfflineRenderer.h"
#include "platform/SettingsRoot.h"
#include "starter_library/StarterLibraryWriter.h"
#include "starter_library/StarterPresets.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace
{
using tavori::render::MidiPhrase;
using tavori::render::OfflineRenderer;

// A chord every half second, held for 0.4 s, walking up and down two octaves.
bool makePhrase (MidiPhrase& phrase, int lowestNote, double seconds)
{
    juce::MidiMessageSequence track;
    // Semitones above the root: a major seventh chord.
    const int chord[] = { 0, 4, 7, 11 };
    int step = 0;
    for (double t = 0.0; t < seconds; t += 0.5, ++step)
    {
        // Over eight steps the root rises and falls by 0, 3, 6, 9, 12, 9, 6 and 3 semitones, then
        // repeats. From a lowest note of 48 the roots stay within 48 to 60, and the highest chord
        // note is 71.
        const auto root = lowestNote + (step % 8 < 4 ? step % 8 : 8 - step % 8) * 3;
        for (const auto interval : chord)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, root + interval, (juce::uint8) 96), t * 960.0);
            // The first chord ends at tick 384 and the second begins at tick 480, so repeated
            // notes are released before they are struck again.
            track.addEvent (juce::MidiMessage::noteOff (1, root + interval), (t + 0.4) * 960.0);
        }
    }
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480); // 120 BPM: 960 ticks a second
    midi.addTrack (track);
    // The phrase is written as MIDI file bytes in memory and read back, so it enters through the
    // same parser as a real file. A failed write skips the read and returns false.
    juce::MemoryOutputStream out;
    return midi.writeTo (out) && phrase.read (out.getData(), out.getDataSize()).wasOk();
}

int lowestNoteFor (const juce::String& instrumentFolder)
{
    // One instrument folder is played lower, with chords between notes 28 and 51 instead of 48 and
    // 71.
    return instrumentFolder == "bass blakk rims 808" ? 28 : 48;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInit;
    double seconds = 20.0;
    juce::File dumpFolder;
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (juce::String (argv[i]) == "--seconds")
            seconds = juce::jmax (1.0, juce::String (argv[i + 1]).getDoubleValue());
        else if (juce::String (argv[i]) == "--dump")
            dumpFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
    }
    if (dumpFolder != juce::File())
        dumpFolder.createDirectory();

    const auto root = juce::File::createTempFile ("render-bench");
    const tessan::SettingsRoot::ScopedOverride useRoot (root);
    const auto report = tavori::starter::StarterLibraryWriter (root).write (false);
    if (report.outcome != tavori::starter::StarterLibraryWriter::Outcome::installed)
    {
        std::fprintf (stderr, "could not write the starter library: %s\n",
                      report.messages.joinIntoString (" ").toRawUTF8());
        root.deleteRecursively();
        return 1;
    }

    std::printf ("%-16s %8s %6s %10s %12s\n", "preset", "rate", "block", "seconds", "x realtime");
    // Collects failures from all runs into the exit code, so one bad preset does not keep the
    // others from being measured.
    bool ok = true;
    for (const auto& preset : tavori::starter::StarterPresets::getPresets())
    {
        const auto file = root.getChildFile ("Tavori3").getChildFile (preset.relativePath);
        MidiPhrase phrase;
        if (!makePhrase (phrase, lowestNoteFor (preset.instrumentFolder), seconds))
            return 1;
        for (const auto& [rate, block] : { std::pair<double, int>{ 44100.0, 512 }, { 48000.0, 128 } })
        {
            // A new processor for each run keeps voices, effect tails and settings of one render
            // out of the next.
            auto processor = std::make_unique<TavoriAudioProcessor>();
            OfflineRenderer renderer (*processor);
            if (const auto loaded = renderer.loadPreset (file); loaded.failed())
            {
                std::fprintf (stderr, "%s\n", loaded.getErrorMessage().toRawUTF8());
                ok = false;
                continue;
            }
            OfflineRenderer::Settings settings;
            settings.sampleRate = rate;
            settings.blockSize = block;
            juce::MemoryOutputStream samples;
            const bool dump = dumpFolder != juce::File();
            // Writes the samples interleaved, one value per channel for each frame. Without --dump
            // it does no work; with it the copying falls inside the timed render, so speeds from
            // the two modes should not be compared.
            const auto sink = [&samples, dump] (const juce::AudioBuffer<float>& b)
            {
                if (dump)
                    for (int i = 0; i < b.getNumSamples(); ++i)
                        for (int ch = 0; ch < b.getNumChannels(); ++ch)
                            samples.writeFloat (b.getSample (ch, i));
                return true;
            };
            // Only the render is timed; building the processor and loading the preset are already
            // done.
            const auto begin = std::chrono::steady_clock::now();
            const auto result = renderer.render (phrase, settings, sink);
            const auto elapsed =
                std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
            // Length of the rendered audio in seconds. Divided by the elapsed time it gives the
            // speed: 20 s rendered in 0.5 s prints 40.0.
            const auto rendered = (double) OfflineRenderer::getLengthInSamples (phrase, settings) / rate;
            const auto finite = renderer.getNonFiniteSamples() == 0;
            ok = ok && result.wasOk() && finite;
            // The write stands before && ok so that the dump is still saved after an earlier
            // failure. The name joins preset, rate and block, for example Name-44100-512.f32,
            // which keeps the two runs of a preset apart.
            if (dump)
                ok = dumpFolder
                         .getChildFile (juce::File (preset.relativePath).getFileNameWithoutExtension() + "-" +
                                        juce::String ((int) rate) + "-" + juce::String (block) + ".f32")
                         .replaceWithData (samples.getData(), samples.getDataSize()) &&
                     ok;
            std::printf ("%-16s %8.0f %6d %10.1f %12.1f%s\n",
                         juce::File (preset.relativePath).getFileNameWithoutExtension().toRawUTF8(), rate,
                         block, rendered, rendered / elapsed, finite ? "" : "  NON-FINITE OUTPUT");
            // Shows each row as soon as its render is done, even when the output goes to a pipe.
            std::fflush (stdout);
        }
    }
    root.deleteRecursively();
    // Non-zero if a preset failed to load, a render failed, a sample was not finite or a dump
    // could not be written.
    return ok ? 0 : 1;
}
