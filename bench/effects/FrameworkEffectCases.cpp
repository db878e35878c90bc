// The framework effects of the rack: mega chorus, stereo delay, compressor and phaser.
#include "EffectBench.h"
#include "dsp/Delay.h"
#include "dsp/MegaChorus.h"
#include "dsp/Phaser.h"
#include "dsp/ZelCompressor.h"

#include <memory>
#include <vector>

namespace
{
// The returned closure holds its own reference to the effect, so the effect lives as long as the
// harness keeps the callable. One instance serves every block, and whatever it holds between
// blocks, such as delay contents or envelopes, carries on from one call to the next. Any type with
// a matching process can be passed, ModulatedCompressor included.
template <typename Effect>
tavori::bench::BlockProcess run (std::shared_ptr<Effect> fx)
{
    return [fx] (float* l, float* r, int n) { fx->process (l, r, n); };
}

// A compressor whose attack and release follow a modulation row: the detector
// coefficients are recomputed with exp on every sample.
struct ModulatedCompressor
{
    // The parts belong together because the table below holds bare pointers into the two rows.
    // Once it is filled, the rows must not be resized, and a copy of this struct would still point
    // at the rows of the first.
    tessan::ZelCompressor compressor;
    std::vector<float> attack, release;
    // One slot per modulation destination, null where there is no row. Only the attack and release
    // slots are filled in this case.
    float* table[64] = {};

    // Forwards to the compressor so that run can treat this struct like a plain effect.
    void process (float* l, float* r, int n) { compressor.process (l, r, n); }
};
} // namespace

// The factory builds a new effect on each call, so nothing left in its buffers passes from one
// rate and block size to another.
TAVORI_EFFECT_BENCH_CASE (megaChorus, "mega chorus", 1.0,
                          [] (double rate, int block) -> tavori::bench::BlockProcess
                          {
                              auto fx = std::make_shared<tessan::MegaChorus>();
                              fx->setRate (0.14f);
                              fx->setDepth (5.0f);
                              fx->setMix (0.5f);
                              fx->setFeedback (0.3f);
                              fx->setLowPass (200.0f);
                              fx->prepare (rate, block, 2);
                              fx->isOn = true;
                              return run (fx);
                          })

TAVORI_EFFECT_BENCH_CASE (stereoDelay, "stereo delay", 1.0,
                          [] (double rate, int block) -> tavori::bench::BlockProcess
                          {
                              auto fx = std::make_shared<tessan::Delay>();
                              fx->prepare (rate, block, 2);
                              // The left side gets about 1.333 and the right 2.0, a ratio of 2 to
                              // 3, so the two sides run at different speeds.
                              fx->setSpeedLeft (1.0f / 0.75f);
                              fx->setSpeedRight (2.0f);
                              fx->setFeedbackLeft (0.5f);
                              fx->setFeedbackRight (0.5f);
                              fx->setDamping (0.8f);
                              fx->setMix (0.5f);
                              fx->setLowCut (50.0f);
                              fx->isOn = true;
                              return run (fx);
                          })

TAVORI_EFFECT_BENCH_CASE (compressor, "compressor", 1.0,
                          [] (double rate, int block) -> tavori::bench::BlockProcess
                          {
                              auto fx = std::make_shared<tessan::ZelCompressor>();
                              fx->prepare (rate, block, 2);
                              fx->setThreshold (-20.0f);
                              fx->setRatio (4.0f);
                              fx->setAttack (8.0f);
                              fx->setRelease (100.0f);
                              fx->setLookAhead (1.0f);
                              fx->setSaturation (0.3f);
                              fx->isOn = true;
                              return run (fx);
                          })

TAVORI_EFFECT_BENCH_CASE (compressorModulated, "compressor attack+release modulated", 1.0,
                          [] (double rate, int block) -> tavori::bench::BlockProcess
                          {
                              auto fx = std::make_shared<ModulatedCompressor>();
                              // A reference, not a copy: the settings must land on the compressor
                              // inside the shared struct that run keeps. Attack and release are
                              // not set here because the rows below supply them.
                              auto& c = fx->compressor;
                              c.prepare (rate, block, 2);
                              c.setThreshold (-20.0f);
                              c.setRatio (4.0f);
                              c.setLookAhead (1.0f);
                              // The longest block the harness plays; filled once, read per block.
                              fx->attack.assign (16384, 0.01f);
                              // Both rows are constant, 0.01 and 0.1, so the case measures the
                              // cost of following a row and not that of a moving value. A block
                              // above 16384 samples would run past their end.
                              fx->release.assign (16384, 0.1f);
                              // The pointers are taken only after both assign calls, since assign
                              // may allocate new storage and leave an earlier pointer dangling.
                              fx->table[tessan::ZelCompressor::attackModulationDestination] =
                                  fx->attack.data();
                              fx->table[tessan::ZelCompressor::releaseModulationDestination] =
                                  fx->release.data();
                              // The table is a member of the shared struct, so this pointer stays
                              // good for as long as the closure returned by run exists.
                              c.modulationBuffers = fx->table;
                              // These must be the same constants that index the table above;
                              // another number would lead to a slot that holds null.
                              c.attackDestination = tessan::ZelCompressor::attackModulationDestination;
                              c.releaseDestination = tessan::ZelCompressor::releaseModulationDestination;
                              c.isOn = true;
                              return run (fx);
                          })

TAVORI_EFFECT_BENCH_CASE (phaser, "phaser", 1.0,
                          [] (double rate, int block) -> tavori::bench::BlockProcess
                          {
                              auto fx = std::make_shared<tessan::Phaser>();
                              fx->setRate (0.2f);
                              fx->setDepth (0.5f);
                              fx->setFeedback (0.5f);
                              fx->prepare (rate, block, 2);
                              fx->isOn = true;
                              return run (fx);
                          })
