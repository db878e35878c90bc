// The whole rack as the processor runs it: a real state with every parameter
// registered and the rack's bindings, all twelve effects on in the default
// order, then the master limiter and drive. Each reverb algorithm in turn,
// and the same with a slow sine on every effect destination and the drive's.
#include "Distortion.h"
#include "DravikEffectRack.h"
#include "EffectBench.h"
#include "Identifiers.h"
#include "OstrelLimiter.h"
#include "ParameterTables.h"

#include "dsp/ModulationMatrix.h"
#include "state/ZelAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Exists for the things that hang on a processor: the state, its parameters and the callback lock.
// Its own audio callback produces silence, because FullChain calls the rack and the master stages
// directly.
class BenchProcessor : public tessan::ZelAudioProcessor
{
public:
    BenchProcessor()
        : tessan::ZelAudioProcessor (
              BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    using juce::AudioProcessor::processBlock;
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    void presetLoaded() override {}
};

// Listener that ignores every change; it is here because ParameterTables takes a listener's
// address when it is built.
struct Edited : tessan::StringParameter::Listener
{
    void StringChanged (juce::String, juce::String) override {}
};

// Builds the chain in its constructor and runs one block per process call. When modulated, it
// plays the matrix's part itself: it owns the destination buffers, lends their addresses to the
// matrix and the drive, and refills them before each block.
struct FullChain
{
    FullChain (double rate, int block, int reverbAlgorithm, float drive, bool modulated)
    {
        // The function returns a bare pointer; the unique_ptr takes ownership, so the list is
        // freed when the constructor ends.
        std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());
        // Must exist before the matrix, which is built from its bare pointer further down.
        processor.state.matrixState = std::make_unique<tessan::ModulationMatrixState> (processor, *names);
        tables = std::make_unique<ParameterTables> (processor.state, &edited);
        // Registration comes before the rack binds and before the lookups by ID below, which use
        // the returned parameter pointers without a null check.
        tables->addVoiceParameters (LAYERALL);
        tables->addGlobalParameters();
        matrix = std::make_unique<tessan::ModulationMatrix> (processor.state.matrixState.get());

        rack.modulationMatrix = matrix.get();
        rack.order = processor.state.getEffectRackOrder (EFFECT_RACK);
        rack.bindParameters (processor.state, EFFECT_RACK);
        // setValue takes the normalised 0 to 1 scale, so 1.0 is the top of each switch's range.
        for (auto* id : { &REVERB_ONOFF, &COMPRESSOR_ONOFF, &PHASER_ONOFF, &CHORUS_ONOFF, &DELAY_ONOFF,
                          &PANNER_ONOFF, &TRANCE_GATE_ONOFF, &MULTIEQ_ONOFF, &MULTI_DISTORTION_ONOFF,
                          &VIBRATO_ONOFF, &TREMOLO_ONOFF, &REVERSE_ON })
            processor.state.getParameter (*id)->setValue (1.0f);
        auto* algorithm = processor.state.getParameter (REVERB_ALGORITHM);
        // The case index counts from 0 but the parameter from 1: index 2 becomes 3.0, which is
        // then converted to the normalised scale that setValue expects.
        algorithm->setValue (algorithm->getRange().convertTo0to1 ((float) reverbAlgorithm + 1.0f));

        rack.prepare (rate, block, 2);
        limiter.isOn = true;
        limiter.specificSwitch (true);
        // Must precede the next two lines, which read the limiter's sampleRate.
        limiter.setSampleRate ((double) (float) rate);
        limiter.inputGain.setLength (0.04, limiter.sampleRate);
        limiter.releaseCoefficient = std::exp (-0.5 / limiter.sampleRate);
        masterDrive.prepare (rate, block, 2);
        // Maps the 0 to 1 parameter to a gain-like amount from 1 to 6: 0 gives 1.0 and 0.5 gives
        // 3.5.
        masterDrive.setDrive (1.0f + 5.0f * drive);

        if (modulated)
        {
            // Each destination its own phase of a 0.3 Hz sine, ±0.2, copied
            // from one period computed here, as cheap as the matrix's own sums.
            period = (int) std::lround (rate / 0.3);
            sine.resize ((size_t) period);
            for (int i = 0; i < period; ++i)
                sine[(size_t) i] = 0.2f * (float) std::sin (6.283185307179586 * i / period);
            // Takes 19 and 23 to 62, which makes 41 destinations; process divides the period by
            // the same 41. Because 19 comes first, its buffer is buffers[0].
            for (int d = 19; d <= 62; ++d)
                if (d == 19 || d >= 23)
                {
                    destinations.push_back (d);
                    buffers.emplace_back ((size_t) tessan::ModulationMatrix::bufferSize, 0.0f);
                }
            // A separate loop, so the addresses are taken once the list of buffers has stopped
            // growing. Destination 19 is left out of the matrix and goes straight to the drive
            // below.
            for (size_t k = 0; k < destinations.size(); ++k)
                if (destinations[k] != 19)
                    matrix->destinationBuffers[destinations[k]] = buffers[k].data();
            masterDrive.modulation = buffers[0].data();
        }
    }

    ~FullChain()
    {
        // Members are destroyed in reverse order, so the buffers go before the matrix. Clearing
        // its table first means the matrix never ends its life holding pointers to freed storage
        // it does not own.
        std::fill (std::begin (matrix->destinationBuffers), std::end (matrix->destinationBuffers), nullptr);
    }

    void process (float* left, float* right, int n)
    {
        // The matrix's part: fresh destination values for the block.
        for (size_t k = 0; k < buffers.size(); ++k)
        {
            auto* out = buffers[k].data();
            // Spreads the phases evenly. At 44100 Hz the step is 147000 / 41 = 3585 samples, so
            // the last buffer, k = 40, is 143400 ahead, still inside one period.
            int p = (position + (int) k * (period / 41)) % period;
            for (int i = 0; i < n;)
            {
                // Copies up to the end of the period, then starts again at 0. With p = 146900 and
                // n = 512 that is 100 samples, then 412. n must not exceed the matrix's
                // bufferSize, the length of each buffer.
                const int run = std::min (n - i, period - p);
                std::copy (sine.data() + p, sine.data() + p + run, out + i);
                i += run;
                p = 0;
            }
        }
        // Period stays 0 without modulation, and the guard avoids a division by zero. The position
        // moves once per block, after all buffers were filled from the same start.
        if (period > 0)
            position = (position + n) % period;

        // Held over the whole chain, as JUCE's plugin wrappers hold it around a processor's
        // callback.
        const juce::ScopedLock sl (processor.getCallbackLock());
        rack.process (left, right, n);
        limiter.limitBlock (left, right, n);
        masterDrive.process (left, right, n);
    }

    // Declared first and so destroyed last: the tables, the matrix and the rack are all set up
    // from its state.
    BenchProcessor processor;
    Edited edited;
    std::unique_ptr<ParameterTables> tables;
    std::unique_ptr<tessan::ModulationMatrix> matrix;
    DravikEffectRack rack;
    OstrelLimiter limiter;
    Distortion masterDrive;
    std::vector<float> sine;
    std::vector<int> destinations;
    std::vector<std::vector<float>> buffers;
    int period = 0, position = 0;
};

tavori::bench::CaseFactory fullChain (int reverbAlgorithm, float drive, bool modulated)
{
    // Captures by value because the factory runs long after fullChain has returned. The costly
    // setup happens when it is called, not when the case is registered.
    return [=] (double rate, int block) -> tavori::bench::BlockProcess
    {
        auto chain = std::make_shared<FullChain> (rate, block, reverbAlgorithm, drive, modulated);
        return [chain] (float* l, float* r, int n) { chain->process (l, r, n); };
    };
}
} // namespace

// The first argument is the reverb index: 0 plate, 1 room, 2 AR1, 3 convolver. Modulated cases use
// drive 0.5, so the unmodulated case with the same drive is the one to compare them with.
TAVORI_EFFECT_BENCH_CASE (chainPlate, "chain plate drive 0", 5.0, fullChain (0, 0.0f, false))
TAVORI_EFFECT_BENCH_CASE (chainPlateDrive, "chain plate drive 0.5", 5.0, fullChain (0, 0.5f, false))
TAVORI_EFFECT_BENCH_CASE (chainRoom, "chain room drive 0", 5.0, fullChain (1, 0.0f, false))
TAVORI_EFFECT_BENCH_CASE (chainRoomDrive, "chain room drive 0.5", 5.0, fullChain (1, 0.5f, false))
TAVORI_EFFECT_BENCH_CASE (chainAR1, "chain AR1 drive 0", 5.0, fullChain (2, 0.0f, false))
TAVORI_EFFECT_BENCH_CASE (chainAR1Drive, "chain AR1 drive 0.5", 5.0, fullChain (2, 0.5f, false))
TAVORI_EFFECT_BENCH_CASE (chainConvolver, "chain convolver drive 0", 10.0, fullChain (3, 0.0f, false))
TAVORI_EFFECT_BENCH_CASE (chainConvolverDrive, "chain convolver drive 0.5", 10.0, fullChain (3, 0.5f, false))
TAVORI_EFFECT_BENCH_CASE (chainPlateMod, "chain plate modulated", 5.0, fullChain (0, 0.5f, true))
TAVORI_EFFECT_BENCH_CASE (chainRoomMod, "chain room modulated", 5.0, fullChain (1, 0.5f, true))
TAVORI_EFFECT_BENCH_CASE (chainAR1Mod, "chain AR1 modulated", 5.0, fullChain (2, 0.5f, true))
TAVORI_EFFECT_BENCH_CASE (chainConvolverMod, "chain convolver modulated", 10.0, fullChain (3, 0.5f, true))
