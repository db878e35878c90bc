// Lock-wait benchmark: an audio thread plays the real processor in blocks of
// 256 at 44.1 kHz while the message thread loads presets, rebuilds the voices,
// switches the MPE mode and edits matrix rows. Before each block the audio
// thread takes, with a timestamp on either side, each lock the design names
// for its block: the callback lock (held through the block, as a host holds
// it), then the step sequencer's, the effect-rack order's, the synthesiser's
// voice-choice and controller locks (each taken and let go again before the
// block; the block takes them itself). It prints the longest wait for each
// against the longest the message thread spent in each kind of change (an
// upper bound on that writer's critical section), and the worst block time.
//   build/bench/LockWaitBenchmark [--seconds S]
#include "Identifiers.h"
#include "PluginProcessor.h"
#include "offline_renderer/OfflineRenderer.h"
#include "platform/SettingsRoot.h"
#include "starter_library/StarterLibraryWriter.h"
#include "starter_library/StarterPresets.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

double microsecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
}

// Running maximum kept without a lock, so recording a time cannot itself make the audio thread
// wait. It starts at 0.0, which is also what gets printed for a lock or change that never
// happened.
struct Worst
{
    std::atomic<double> value{ 0.0 };
    void add (double v)
    {
        // A failed exchange reloads old with the current value, and the loop ends once v is stored
        // or no longer larger. With 5.0 stored, adding 3.0 leaves at once and adding 7.0 stores
        // 7.0.
        for (double old = value.load(); v > old && !value.compare_exchange_weak (old, v);)
        {
        }
    }
};

double timedTakeAndRelease (std::recursive_mutex& lock)
{
    // The clock starts before the guard is built, and the return value is worked out before the
    // guard is destroyed. The result therefore covers getting the lock but not letting it go.
    const auto start = Clock::now();
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return microsecondsSince (start);
}

double timedTakeAndRelease (const juce::CriticalSection& lock)
{
    const auto start = Clock::now();
    const juce::ScopedLock guard (lock);
    return microsecondsSince (start);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInit;
    double seconds = 10.0;
    // Stopping one short of argc means a trailing --seconds without a value is ignored. Text that
    // is not a number reads as 0 and is raised to the one-second minimum.
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--seconds")
            seconds = juce::jmax (1.0, juce::String (argv[i + 1]).getDoubleValue());

    const auto root = juce::File::createTempFile ("lock-bench");
    const tessan::SettingsRoot::ScopedOverride useRoot (root);
    const auto report = tavori::starter::StarterLibraryWriter (root).write (false);
    if (report.outcome != tavori::starter::StarterLibraryWriter::Outcome::installed)
    {
        std::fprintf (stderr, "could not write the starter library: %s\n",
                      report.messages.joinIntoString (" ").toRawUTF8());
        root.deleteRecursively();
        return 1;
    }

    auto processor = std::make_unique<TavoriAudioProcessor>();
    auto& p = *processor;
    std::vector<juce::File> presets;
    for (const auto& preset : tavori::starter::StarterPresets::getPresets())
        presets.push_back (root.getChildFile ("Tavori3").getChildFile (preset.relativePath));
    if (const auto loaded = tavori::render::OfflineRenderer (p).loadPreset (presets.front()); loaded.failed())
    {
        std::fprintf (stderr, "%s\n", loaded.getErrorMessage().toRawUTF8());
        return 1;
    }
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    // JUCE hosts set the rate and block size on the processor before calling prepareToPlay, and
    // the same order is kept here.
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);
    p.state.getParameter (SEQ_ON)->setValue (1.0f);

    // These values index both lockNames and waits, so a new lock needs its name at the same
    // position. numLocks must stay last because it sizes the arrays.
    enum
    {
        callbackLock,
        sequencerLock,
        rackOrderLock,
        voiceChoiceLock,
        controllerLock,
        numLocks
    };
    const char* const lockNames[numLocks] = { "callback lock (host, whole block)", "step sequencer",
                                              "effect-rack order", "voice choice", "synth controllers" };
    // Written by the audio thread alone and read by this one after the join.
    Worst waits[numLocks], worstBlock;
    std::atomic<bool> stop{ false };
    std::atomic<long> blocks{ 0 };

    // The lambda captures by reference, so the processor, the counters and the arrays must outlive
    // the thread. The join below guarantees that.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            // Reserves room up front so that adding notes does not allocate on the audio thread.
            midi.ensureSize (4096);
            for (int block = 0; !stop.load(); ++block)
            {
                // One note starts every eight blocks and ends six blocks later. Blocks 8 and 14
                // both give 8/8 = 14/8 = 1, hence note 41 for on and off alike. The notes run from
                // 40 to 79 and then repeat.
                if (block % 8 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (block / 8) % 40, (juce::uint8) 100),
                                   0);
                if (block % 8 == 6)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block / 8) % 40), 0);
                // Taken before the callback lock, so waiting for that lock counts in its own
                // figure and in the worst block. It also sets the pace: 256 samples at 44.1 kHz
                // put the next block about 5805 us after this point, and a block that overruns is
                // followed at once by the next.
                const auto start = Clock::now();
                {
                    const juce::ScopedLock sl (p.getCallbackLock());
                    waits[callbackLock].add (microsecondsSince (start));
                    waits[sequencerLock].add (timedTakeAndRelease (p.stepSequencer.getLock()));
                    if (p.effectRack.order != nullptr)
                        waits[rackOrderLock].add (timedTakeAndRelease (p.effectRack.order->getLock()));
                    waits[voiceChoiceLock].add (timedTakeAndRelease (p.synth.voiceChoiceLock));
                    waits[controllerLock].add (timedTakeAndRelease (p.synth.controllerLock));
                    // Checked with the callback lock held, since JUCE changes the suspended flag
                    // under that same lock. A suspended processor gets a silent buffer, as a host
                    // would give it.
                    if (p.isSuspended())
                        buffer.clear();
                    else
                        p.processBlock (buffer, midi);
                }
                // Without this the same notes would be sent again in the next block, along with
                // anything the processor left in the buffer.
                midi.clear();
                worstBlock.add (microsecondsSince (start));
                ++blocks;
                // A device's pace, roughly: the block's time minus what it took.
                std::this_thread::sleep_until (start +
                                               std::chrono::microseconds ((int) (1.0e6 * blockSize / rate)));
            }
        });

    enum
    {
        presetLoad,
        voiceCount,
        mpeSwitch,
        rowEdit,
        numChanges
    };
    const char* const changeNames[numChanges] = { "preset load", "voice count", "MPE mode", "matrix row" };
    Worst changes[numChanges];
    // Times the whole change as seen by the message thread, including work it does outside any
    // lock. That is why the figure is only an upper bound on how long a lock was held.
    const auto timed = [&changes] (int kind, const std::function<void()>& change)
    {
        const auto start = Clock::now();
        change();
        changes[kind].add (microsecondsSince (start));
    };

    // The fixed seed gives the same order of voice counts and matrix rows in every run, though the
    // number of rounds depends on the machine.
    juce::Random random (7);
    auto& matrix = *p.state.matrixState;
    const auto end = Clock::now() + std::chrono::duration<double> (seconds);
    for (int round = 0; Clock::now() < end; ++round)
    {
        timed (presetLoad, [&] { p.state.loadPreset (presets[(size_t) round % presets.size()]); });
        // Lets messages posted by the change be delivered, and gives the audio thread time for
        // about three blocks before the next change. This time is not part of any measured change.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        timed (voiceCount,
               [&]
               {
                   auto* voices = p.state.getParameter (NUMBER_OF_VOICES);
                   // setValue takes a normalised value, so the count of 8 to 48 voices is first
                   // mapped through the parameter's own range.
                   voices->setValue (voices->getRange().convertTo0to1 ((float) (8 + random.nextInt (41))));
               });
        timed (mpeSwitch, [&] { p.enableGlobalMPEMode (round % 2 == 0); });
        timed (rowEdit,
               [&]
               {
                   const int row = random.nextInt (16);
                   // Adding 1 skips entry 0 in both name lists. Each list needs at least two
                   // entries, because nextInt wants a bound above zero.
                   const int source = 1 + random.nextInt (matrix.sourceNames.size() - 1);
                   const int dest = 1 + random.nextInt (matrix.destinationNames.size() - 1);
                   matrix.setRow (row, source, dest, matrix.sourceNames[source],
                                  matrix.destinationNames[dest]);
               });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    // The flag is read once per block, so the thread finishes its current block and sleep before
    // it ends. Joining first means the figures printed below no longer change.
    stop = true;
    audio.join();

    std::printf ("%ld blocks of %d at %.0f Hz; deadline %.0f us\n", blocks.load(), blockSize, rate,
                 1.0e6 * blockSize / rate);
    std::printf ("%-36s %14s\n", "lock the audio thread took", "longest wait us");
    for (int i = 0; i < numLocks; ++i)
        std::printf ("%-36s %14.1f\n", lockNames[i], waits[i].value.load());
    std::printf ("%-36s %14s\n", "message-thread change", "longest us");
    for (int i = 0; i < numChanges; ++i)
        std::printf ("%-36s %14.1f\n", changeNames[i], changes[i].value.load());
    std::printf ("%-36s %14.1f\n", "worst block, waits included", worstBlock.value.load());

    // The processor goes before its settings folder is deleted and while JUCE is still
    // initialised. The references p and matrix must not be used after this.
    processor.reset();
    root.deleteRecursively();
    return 0;
}
